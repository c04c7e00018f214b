# The plug-in: one shared-code target (`Nuvel`) holding the processor, its state and the
# editor, wrapped as VST3, LV2 and Standalone (AU and VST3 on macOS).

set(NUVEL_LV2_URI "https://bramlet.audio/plugins/nuvel")

if(APPLE)
    set(NUVEL_FORMATS AU VST3 Standalone)
else()
    set(NUVEL_FORMATS VST3 LV2 Standalone)
endif()

juce_add_plugin(Nuvel
    PRODUCT_NAME "Nuvel"
    VERSION "${PROJECT_VERSION}"
    COMPANY_NAME "Bramlet"
    COMPANY_WEBSITE "https://bramlet.audio"
    BUNDLE_ID "audio.bramlet.nuvel"
    PLUGIN_MANUFACTURER_CODE Brml
    PLUGIN_CODE Nuvl
    FORMATS ${NUVEL_FORMATS}
    LV2URI "${NUVEL_LV2_URI}"
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    AU_MAIN_TYPE kAudioUnitType_Effect
    VST3_CATEGORIES Fx EQ
    DESCRIPTION "Match EQ automatique, calé sur le bruit rose")

# JUCE writes the LV2 scale points of a choice parameter normalised while it declares the
# parameter's plain range: put them in that range, right after JUCE's own post-build step has
# (re)written dsp.ttl (post-build commands run in the order they were added).
if(TARGET Nuvel_LV2)
    add_custom_command(TARGET Nuvel_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} "-DTTL=$<TARGET_FILE_DIR:Nuvel_LV2>/dsp.ttl"
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/EchelleLv2.cmake
        COMMENT "Scale points of the LV2 enumerations in their parameters' ranges"
        VERBATIM)
    # Then the rest of what the LV2 schemas reject in JUCE's Turtle.
    add_custom_command(TARGET Nuvel_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} "-DBUNDLE=$<TARGET_FILE_DIR:Nuvel_LV2>" "-DURI=${NUVEL_LV2_URI}"
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/TurtleLv2.cmake
        COMMENT "LV2 Turtle in line with the LV2 schemas"
        VERBATIM)
endif()

# Each source folder lists its own files.
add_subdirectory(plugin)
add_subdirectory(editor)
add_subdirectory(theme)
add_subdirectory(resources)
nuvel_avertissements(Nuvel RECOMMANDES_JUCE)

nuvel_publier_entetes(Nuvel plugin editor theme resources)

nuvel_reglages_juce(Nuvel PLUGIN)
target_compile_definitions(Nuvel PUBLIC JucePlugin_LV2URI="${NUVEL_LV2_URI}")

# The JUCE modules are compiled once, inside this target: link them PRIVATE so that the
# format wrappers, the tests and the tools reuse those objects instead of compiling them again.
# Dependants get the headers and definitions through the interface below. JUCE's recommended
# warnings are not linked: they would reach the module sources too (see nuvel_avertissements).
target_link_libraries(Nuvel
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
    PUBLIC
        matcheq)
# What the instrumented builds instrument in this target, where our sources and JUCE's modules
# are compiled side by side:
#  - ThreadSanitizer: everything, or it reports races in JUCE's own synchronisation it cannot see;
#  - AddressSanitizer: our sources. The modules keep the plain Release flags, the very command
#    lines of the Release build, and come from the compiler cache (as the test host does);
#  - the fuzzer: our sources and the modules that read a saved state (its XML, value trees and
#    the processor's state calls), lightly optimised. The others, the drawing and the devices,
#    are left plain: the fuzzer never reaches them, and instrumenting them doubles their time.
# JUCE's recommended -O3 goes to the Release and AddressSanitizer builds; it would override the
# others' light optimisation (see the top-level CMakeLists.txt).
if(NUVEL_SANITIZE STREQUAL "address" OR NUVEL_FUZZ)
    get_target_property(instrumentation Nuvel COMPILE_OPTIONS)
    get_target_property(instrumentees Nuvel SOURCES)
    # (The hardening flags are the Release build's too: every source keeps them.)
    set_property(TARGET Nuvel PROPERTY COMPILE_OPTIONS ${NUVEL_DURCISSEMENT_COMPILATION})
    if(NUVEL_FUZZ)
        target_compile_options(Nuvel PRIVATE ${NUVEL_OPTIONS_LEGERES})
        foreach(module juce_core juce_data_structures juce_audio_processors juce_audio_processors_headless)
            file(GLOB sources_module "${JUCE_MODULES_DIR}/${module}/*.cpp")
            list(APPEND instrumentees ${sources_module})
        endforeach()
    endif()
    set_property(SOURCE ${instrumentees} TARGET_DIRECTORY Nuvel APPEND PROPERTY COMPILE_OPTIONS ${instrumentation})
endif()
if(NOT NUVEL_SANITIZE STREQUAL "thread" AND NOT NUVEL_FUZZ)
    target_link_libraries(Nuvel PRIVATE juce::juce_recommended_config_flags)
endif()

# `NuvelCode` is what the tests and tools link: the shared code plus the JUCE headers and
# settings it was compiled with, without compiling the modules a second time (the settings
# come with `Nuvel`, whose interface JUCE fills with its compile definitions).
add_library(NuvelCode INTERFACE)
target_link_libraries(NuvelCode INTERFACE Nuvel nuvel_juce_images)
nuvel_entetes_juce(NuvelCode Nuvel)

add_subdirectory(tools)
# Where `cmake --install` puts everything.
include(cmake/Installation.cmake)
