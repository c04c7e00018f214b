# Brings the Turtle of the LV2 bundle JUCE writes in line with the LV2 schemas, without taking
# away anything a host reads:
#
#   cmake -DBUNDLE=<bundle> -DURI=<plug-in URI> -P TurtleLv2.cmake
#
#  - dsp.ttl: the plug-in is also a doap:Project, the class doap:maintainer and doap:release
#    apply to (lilv reads the maker's name from doap:maintainer, so it stays);
#  - dsp.ttl: the state property that holds the program index in the bundle's preset
#    (<URI:Program>) is declared, with a label;
#  - ui.ttl: ui:noUserResize leaves the editor's extension data (it is a feature: with a
#    resizable editor it is not declared at all) and opts:interface its optional features (it
#    is extension data, and stays there).
#
# The parameters' lv2:portProperty (lv2:enumeration, lv2:toggled) stays although the schema
# gives that property to ports only: JUCE's LV2 hosting reads a parameter's menu and toggle
# from it. Each change is made where the text JUCE writes is found, and only there: a second
# run, or a run on files already right, leaves them byte for byte as they are. Text JUCE no
# longer writes as expected stops the build rather than passing unchecked.

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}" OR NOT DEFINED URI)
    message(FATAL_ERROR "TurtleLv2.cmake: BUNDLE='${BUNDLE}' (a bundle folder) and URI='${URI}' are needed")
endif()

# remplacer(<variable> <before> <after> <already>): in the text held by <variable>, replaces the
# one occurrence of <before> by <after>; when <before> is absent, <already> must be there.
function(remplacer variable avant apres deja)
    string(FIND "${${variable}}" "${avant}" ici)
    if(ici EQUAL -1)
        string(FIND "${${variable}}" "${deja}" fait)
        if(fait EQUAL -1)
            message(FATAL_ERROR "TurtleLv2.cmake: neither the text to change nor its change found:\n${avant}")
        endif()
        return()
    endif()
    string(REPLACE "${avant}" "${apres}" texte "${${variable}}")
    set(${variable} "${texte}" PARENT_SCOPE)
endfunction()

# ecrire(<file> <new text> <old text>): writes the file only when its text changed.
function(ecrire fichier nouveau ancien)
    if(NOT nouveau STREQUAL ancien)
        file(WRITE "${fichier}" "${nouveau}")
        message(STATUS "${fichier}: brought in line with the LV2 schemas")
    endif()
endfunction()

# dsp.ttl
set(dsp "${BUNDLE}/dsp.ttl")
file(READ "${dsp}" ancien)
set(texte "${ancien}")
remplacer(texte "\n\ta lv2:Plugin ;\n\tdoap:name" "\n\ta lv2:Plugin , doap:Project ;\n\tdoap:name"
          "\n\ta lv2:Plugin , doap:Project ;\n\tdoap:name")
file(READ "${BUNDLE}/manifest.ttl" manifeste)
string(FIND "${manifeste}" "<${URI}:Program>" programme)
string(FIND "${texte}" "\n<${URI}:Program>\n" declare)
if(NOT programme EQUAL -1 AND declare EQUAL -1)
    string(APPEND texte
        "\n<${URI}:Program>\n"
        "\ta rdf:Property ;\n"
        "\trdfs:label \"Program\" ;\n"
        "\trdfs:comment \"Index of the program a preset of this bundle selects.\" ;\n"
        "\trdfs:range xsd:int .\n")
endif()
ecrire("${dsp}" "${texte}" "${ancien}")

# ui.ttl (there is none without an editor)
set(ui "${BUNDLE}/ui.ttl")
if(EXISTS "${ui}")
    file(READ "${ui}" ancien)
    set(texte "${ancien}")
    remplacer(texte "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;\n"
              "\t\topts:interface ,\n\t\tui:resize ;\n"
              "\t\topts:interface ,\n\t\tui:resize ;\n")
    remplacer(texte "\t\topts:interface ,\n\t\topts:options ;\n" "\t\topts:options ;\n"
              "\t\topts:options ;\n")
    ecrire("${ui}" "${texte}" "${ancien}")
endif()
