# The CLAP format: clap-juce-extensions wraps the shared code (`Nuvel`) as `Nuvel_CLAP`, a
# single file <artefacts>/<config>/CLAP/Nuvel.clap, and clap-info, a command-line checker the
# tests run on it. Both are taken as source trees:
#
#   -DNUVEL_CLAP_JUCE_EXTENSIONS_DIR=<folder>  a clap-juce-extensions tree on disk (with its
#                                              clap-libs submodules filled in)
#   -DNUVEL_CLAP_INFO_DIR=<folder>             a clap-info tree on disk
#   -DNUVEL_CLAP_ARCHIVES=<folder>             where their source archives are
#                                              (clap-juce-extensions-<commit>.tar.gz,
#                                              clap-info-<commit>.tar.gz, checked against the
#                                              SHA256SUMS beside them): each is extracted into
#                                              the build folder, once
#   none of these                              clap-juce-extensions is downloaded at the
#                                              commit below; clap-info is left out (with its test)

# Linux only for now: the wrapper's macOS bundle and Windows module are not built or tested here.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

set(NUVEL_CLAP_ID "audio.bramlet.nuvel")
set(NUVEL_CLAP_JUCE_EXTENSIONS_COMMIT 51a9359315298de632cf44e9d7524940868441e6)

set(NUVEL_CLAP_JUCE_EXTENSIONS_DIR "" CACHE PATH "A clap-juce-extensions source tree")
set(NUVEL_CLAP_INFO_DIR "" CACHE PATH "A clap-info source tree (for the tests)")
set(nuvel_archives_trouvees "")
foreach(nuvel_dossier "${CMAKE_SOURCE_DIR}/../shared/clap" "/work/shared/clap")
    if(NOT nuvel_archives_trouvees AND EXISTS "${nuvel_dossier}/SHA256SUMS")
        get_filename_component(nuvel_archives_trouvees "${nuvel_dossier}" REALPATH)
    endif()
endforeach()
set(NUVEL_CLAP_ARCHIVES "${nuvel_archives_trouvees}" CACHE PATH "Folder of the clap-juce-extensions and clap-info source archives")

# nuvel_extraire_clap(<nom> <variable>): when <variable> names no tree and the archives folder
# holds <nom>-*.tar.gz, checks its sha256 and extracts it into the build folder (renamed into
# place once complete, so that an interrupted extraction never passes for a tree); sets
# <variable> to the tree in the caller's scope.
function(nuvel_extraire_clap nom variable)
    if(${variable} OR NOT NUVEL_CLAP_ARCHIVES)
        return()
    endif()
    file(GLOB archive "${NUVEL_CLAP_ARCHIVES}/${nom}-*.tar.gz")
    list(LENGTH archive nombre)
    if(NOT nombre EQUAL 1)
        return()
    endif()
    get_filename_component(fichier "${archive}" NAME)
    string(REGEX REPLACE "\\.tar\\.gz$" "" arbre "${fichier}")
    set(arbre "${CMAKE_BINARY_DIR}/_clap/${arbre}")
    if(NOT EXISTS "${arbre}/CMakeLists.txt")
        file(STRINGS "${NUVEL_CLAP_ARCHIVES}/SHA256SUMS" ligne REGEX " ${fichier}$")
        string(REGEX MATCH "^[0-9a-f]+" attendu "${ligne}")
        file(SHA256 "${archive}" somme)
        if(NOT somme STREQUAL attendu)
            message(FATAL_ERROR "${archive}: sha256 ${somme}, SHA256SUMS says '${attendu}'")
        endif()
        file(REMOVE_RECURSE "${arbre}.provisoire")
        file(ARCHIVE_EXTRACT INPUT "${archive}" DESTINATION "${arbre}.provisoire")
        file(GLOB contenu "${arbre}.provisoire/*")
        file(REMOVE_RECURSE "${arbre}")
        file(RENAME "${contenu}" "${arbre}")
        file(REMOVE_RECURSE "${arbre}.provisoire")
    endif()
    set(${variable} "${arbre}" PARENT_SCOPE)
endfunction()

set(nuvel_cje "${NUVEL_CLAP_JUCE_EXTENSIONS_DIR}")
nuvel_extraire_clap(clap-juce-extensions nuvel_cje)
if(NOT nuvel_cje)
    include(FetchContent)
    FetchContent_Declare(clap_juce_extensions
        GIT_REPOSITORY https://github.com/free-audio/clap-juce-extensions.git
        GIT_TAG ${NUVEL_CLAP_JUCE_EXTENSIONS_COMMIT}
        GIT_SUBMODULES_RECURSE TRUE)
    FetchContent_GetProperties(clap_juce_extensions)
    if(NOT clap_juce_extensions_POPULATED)
        FetchContent_Populate(clap_juce_extensions)
    endif()
    set(nuvel_cje "${clap_juce_extensions_SOURCE_DIR}")
endif()
message(STATUS "clap-juce-extensions: ${nuvel_cje}")

# The wrapper's own sources build with its own flags: no warnings of ours (it has a few), none
# of them as errors.
add_subdirectory("${nuvel_cje}" "${CMAKE_BINARY_DIR}/clap-juce-extensions" EXCLUDE_FROM_ALL)

# Parameter values on each parameter's own scale (CLAP_USE_JUCE_PARAMETER_RANGES ALL): Amount
# 0 to 200, Pente −9 to 3, Famille 0 to 13, Cible 0 to 3, Bypass 0 or 1, so that a host's
# generic controls and automation lanes read in the plug-in's units and a choice moves between
# whole indices, each shown by its name. This is what hosts store in their projects'
# automation: it never changes (tests/hote/test_clap.cpp pins it).
clap_juce_extensions_plugin(TARGET Nuvel
    CLAP_ID "${NUVEL_CLAP_ID}"
    CLAP_FEATURES audio-effect equalizer mono stereo
    CLAP_MANUAL_URL "https://bramlet.audio/plugins/nuvel"
    CLAP_SUPPORT_URL "https://bramlet.audio"
    CLAP_USE_JUCE_PARAMETER_RANGES ALL)

# The wrapper links its small extensions library into the shared code, which would change the
# compile lines of the shared code every format uses: it goes into the CLAP module alone (the
# processor uses none of its extensions).
foreach(propriete LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(liens Nuvel ${propriete})
    list(REMOVE_ITEM liens clap_juce_extensions)
    set_property(TARGET Nuvel PROPERTY ${propriete} ${liens})
endforeach()
target_link_libraries(Nuvel_CLAP PRIVATE clap_juce_extensions)

# clap-info, for the tests: its own project, built apart with its own flags, in `all` (the
# sanitizer builds, which build only what their tests run, leave it and its test out).
if(NUVEL_TESTS)
    set(nuvel_clap_info "${NUVEL_CLAP_INFO_DIR}")
    nuvel_extraire_clap(clap-info nuvel_clap_info)
    if(nuvel_clap_info)
        include(ExternalProject)
        ExternalProject_Add(clap_info
            SOURCE_DIR "${nuvel_clap_info}"
            BINARY_DIR "${CMAKE_BINARY_DIR}/clap-info"
            CMAKE_GENERATOR Ninja
            CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
                       -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
            INSTALL_COMMAND ""
            BUILD_BYPRODUCTS "${CMAKE_BINARY_DIR}/clap-info/clap-info")
        set(NUVEL_CLAP_INFO "${CMAKE_BINARY_DIR}/clap-info/clap-info")
    else()
        message(STATUS "clap-info: no source tree or archive, its test is left out")
    endif()
endif()
