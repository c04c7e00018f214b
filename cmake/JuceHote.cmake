# JUCE with its plug-in hosting (VST3 and LV2), compiled once for every program that loads the
# built plug-in as a host would: the host tests and the comparison benchmark. The host is not
# what these programs examine, the plug-in it loads is: this library keeps the plain Release
# flags in the Release and AddressSanitizer builds (the directory's sanitizer options are taken
# off it), so that its command lines are the same there and the second build takes it from the
# compiler cache. ThreadSanitizer must see the host's own synchronisation (its threads, locks
# and atomics) or it reports races the host does not have: under it the host is instrumented
# like everything else.
add_library(juce_hote STATIC)
target_link_libraries(juce_hote
    PRIVATE
        juce::juce_audio_processors
        juce::juce_audio_formats
    PUBLIC
        nuvel_juce_images)

# A build that times nothing through the host may compile it at -O1 instead of JUCE's
# recommended -O3, in about half the time: NUVEL_HOTE_LEGER (the test scripts' builds, which build
# the benchmarks without running them). A build that runs comparaison_lsp keeps it off.
option(NUVEL_HOTE_LEGER "Compile the test host's JUCE at -O1 (quicker to build; not for timing plug-ins)" OFF)
if(NUVEL_HOTE_LEGER AND NUVEL_BENCH)
    message(STATUS "NUVEL_HOTE_LEGER: comparaison_lsp would time the plug-ins through a lightly optimised host")
endif()
if(NOT NUVEL_SANITIZE STREQUAL "thread")
    # CMake has no per-target opt-out of a directory's add_compile_options: emptying the
    # target's own COMPILE_OPTIONS, which it copied from the directory, is that opt-out.
    set_property(TARGET juce_hote PROPERTY COMPILE_OPTIONS "")
    if(NUVEL_HOTE_LEGER)
        target_compile_options(juce_hote PRIVATE -O1)
    else()
        target_link_libraries(juce_hote PRIVATE juce::juce_recommended_config_flags)
    endif()
endif()
target_compile_definitions(juce_hote PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    # The host's message loop runs for a while between steps, as a DAW's does.
    JUCE_MODAL_LOOPS_PERMITTED=1)
nuvel_reglages_juce(juce_hote)
# Users get the headers and settings the modules were compiled with, not the modules again.
target_compile_definitions(juce_hote INTERFACE $<TARGET_PROPERTY:juce_hote,COMPILE_DEFINITIONS>)
target_include_directories(juce_hote INTERFACE $<TARGET_PROPERTY:juce_hote,INCLUDE_DIRECTORIES>)
