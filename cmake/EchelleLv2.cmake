# Rewrites the scale points of the LV2 bundle's enumerated parameters in their own range.
#
#   cmake -DTTL=<bundle>/dsp.ttl -P EchelleLv2.cmake
#
# JUCE's LV2 wrapper declares a choice parameter with its plain range (lv2:minimum 0,
# lv2:maximum 13) but writes the rdf:value of its scale points normalised (0, 0.0769…, 1),
# while a host sends a scale point's value as the parameter's plain value: a menu built from
# the scale points would pick the wrong entry. Scale point i of a parameter whose range runs
# from `minimum` to `maximum` in steps of one (every JUCE choice, bool and int parameter)
# gets the value minimum + i. Nothing else in the file changes: a value that already says
# minimum + i is left as written (JUCE 8 writes them in range itself), so a second run, or a run
# on a file that needs no fix, leaves the file byte for byte as it is and says so.

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED TTL OR NOT EXISTS "${TTL}")
    message(FATAL_ERROR "EchelleLv2.cmake: no file TTL='${TTL}'")
endif()

file(READ "${TTL}" texte)
# The text is handled as one string (never as a list): Turtle is full of semicolons.
set(sortie "")
set(reste "${texte}")
set(corriges 0)
set(marque "lv2:portProperty lv2:enumeration")
while(TRUE)
    string(FIND "${reste}" "${marque}" ici)
    if(ici EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${reste}" 0 ${ici} avant)
    string(SUBSTRING "${reste}" ${ici} -1 reste)

    # The parameter's bounds are the statements written just before its enumeration.
    if(NOT avant MATCHES "lv2:minimum ([^ \t\n;]+)[ \t]*;[ \t\n]*lv2:maximum ([^ \t\n;]+)[ \t]*;[ \t\n]*$")
        message(FATAL_ERROR "EchelleLv2.cmake: ${TTL}: an enumeration without lv2:minimum and lv2:maximum before it")
    endif()
    set(minimum "${CMAKE_MATCH_1}")
    set(maximum "${CMAKE_MATCH_2}")
    if(NOT minimum MATCHES "^-?[0-9]+$" OR NOT maximum MATCHES "^-?[0-9]+$")
        message(FATAL_ERROR "EchelleLv2.cmake: ${TTL}: enumeration over a range that is not whole (${minimum} to ${maximum})")
    endif()
    string(APPEND sortie "${avant}")

    # The scale points run to the end of the parameter's statement.
    string(FIND "${reste}" "] .\n" fin)
    if(fin EQUAL -1)
        message(FATAL_ERROR "EchelleLv2.cmake: ${TTL}: unterminated scale point list")
    endif()
    string(SUBSTRING "${reste}" 0 ${fin} liste)
    string(SUBSTRING "${reste}" ${fin} -1 reste)

    set(valeur ${minimum})
    while(TRUE)
        string(FIND "${liste}" "rdf:value " point)
        if(point EQUAL -1)
            break()
        endif()
        math(EXPR debut "${point} + 10")
        string(SUBSTRING "${liste}" 0 ${debut} tete)
        string(SUBSTRING "${liste}" ${debut} -1 liste)
        string(FIND "${liste}" " ;" finValeur)
        if(finValeur EQUAL -1)
            message(FATAL_ERROR "EchelleLv2.cmake: ${TTL}: unterminated rdf:value")
        endif()
        string(SUBSTRING "${liste}" 0 ${finValeur} ecrite)
        string(SUBSTRING "${liste}" ${finValeur} -1 liste)
        if(ecrite MATCHES "^${valeur}(\\.0*)?$")
            string(APPEND sortie "${tete}${ecrite}")
        else()
            string(APPEND sortie "${tete}${valeur}")
            math(EXPR corriges "${corriges} + 1")
        endif()
        math(EXPR valeur "${valeur} + 1")
    endwhile()
    string(APPEND sortie "${liste}")

    math(EXPR attendu "${maximum} + 1")
    if(NOT valeur EQUAL attendu)
        math(EXPR nombre "${valeur} - ${minimum}")
        message(FATAL_ERROR "EchelleLv2.cmake: ${TTL}: ${nombre} scale points for the range ${minimum} to ${maximum}")
    endif()
endwhile()
string(APPEND sortie "${reste}")

if(corriges EQUAL 0)
    message(STATUS "${TTL}: every scale point already in its parameter's range, file unchanged")
else()
    file(WRITE "${TTL}" "${sortie}")
    message(STATUS "${TTL}: ${corriges} scale point(s) put in their parameters' ranges")
endif()
