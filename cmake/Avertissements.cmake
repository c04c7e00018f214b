# The warnings every target of ours is compiled with, and NUVEL_WERROR to make them errors
# (the test command, scripts/tester.sh, turns it on).
option(NUVEL_WERROR "Turn the warnings of our own sources into errors" OFF)

if(MSVC)
    # Visual Studio's compilers, clang-cl included (to which -Wall means every warning there is).
    set(NUVEL_AVERTISSEMENTS /W4)
    set(NUVEL_ERREURS /WX)
else()
    # Our code compares floating-point values exactly where it means to (a NaN test, a value that
    # did or did not change, a gain that is exactly 0 dB): JUCE 8 adds -Wfloat-equal to the
    # warnings it recommends for the plug-in's code, and the plug-in is held to the same warnings
    # whichever JUCE builds it. (Options set here come after JUCE's on the command line.)
    set(NUVEL_AVERTISSEMENTS -Wall -Wextra -Wshadow -Wno-float-equal)
    set(NUVEL_ERREURS -Werror)
endif()

# nuvel_avertissements(<cible>... [RECOMMANDES_JUCE])
#   Our own sources of each target get the warnings (RECOMMANDES_JUCE: JUCE's recommended
#   warnings for a plug-in's code first, ours after them). The JUCE module sources compiled
#   inside the plug-in's shared code are JUCE's, not ours: a target made by JUCE (it has a
#   JuceLibraryCode folder) gets the warnings on its listed sources only, the ones we added to
#   it, never on the module sources it compiles, which build with the compiler's defaults.
function(nuvel_avertissements)
    cmake_parse_arguments(PARSE_ARGV 0 arg "RECOMMANDES_JUCE" "" "")
    set(options)
    if(arg_RECOMMANDES_JUCE)
        # The flags as JUCE's helper target holds them (generator expressions included), the
        # same in Debian's package and in an upstream tree.
        get_target_property(options juce::juce_recommended_warning_flags INTERFACE_COMPILE_OPTIONS)
        if(NOT options)
            set(options)
        endif()
    endif()
    list(APPEND options ${NUVEL_AVERTISSEMENTS})
    if(NUVEL_WERROR)
        list(APPEND options ${NUVEL_ERREURS})
    endif()
    foreach(cible IN LISTS arg_UNPARSED_ARGUMENTS)
        get_target_property(code_juce ${cible} JUCE_GENERATED_SOURCES_DIRECTORY)
        if(NOT code_juce)
            target_compile_options(${cible} PRIVATE ${options})
            continue()
        endif()
        get_target_property(sources ${cible} SOURCES)
        get_target_property(dossier ${cible} SOURCE_DIR)
        set(notres)
        foreach(source IN LISTS sources)
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${dossier}/${source}")
            endif()
            cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${source}" NORMALIZE dans_les_sources)
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${source}" NORMALIZE dans_la_construction)
            if(dans_les_sources OR dans_la_construction)
                list(APPEND notres "${source}")
            endif()
        endforeach()
        set_property(SOURCE ${notres} TARGET_DIRECTORY ${cible} APPEND PROPERTY COMPILE_OPTIONS ${options})
    endforeach()
endfunction()
