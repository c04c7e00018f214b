# The JUCE settings, in one place. Two targets compile the JUCE modules: the plug-in's shared
# code (`Nuvel`) and the host library (`juce_hote`); every other program of ours uses JUCE
# through one of them (`NuvelCode` or `juce_hote`) and gets the headers and settings the
# modules were compiled with from there, never a setting list of its own.

# Every copy of JUCE we compile: no web browser, no network, no codec libraries (Debian's JUCE
# bundles none of them).
set(NUVEL_REGLAGES_JUCE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0)

# The plug-in's own, on top: no VST2 header to look for, no splash screen, strict reference
# counted pointers.
set(NUVEL_REGLAGES_JUCE_PLUGIN
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

# nuvel_reglages_juce(<cible> [PLUGIN])
#   <cible> compiles JUCE modules with the settings above (PLUGIN: the plug-in's as well). They
#   are PUBLIC: whatever includes the same JUCE headers sees the same settings.
function(nuvel_reglages_juce cible)
    cmake_parse_arguments(PARSE_ARGV 1 arg "PLUGIN" "" "")
    set(reglages ${NUVEL_REGLAGES_JUCE})
    if(arg_PLUGIN)
        list(APPEND reglages ${NUVEL_REGLAGES_JUCE_PLUGIN})
    endif()
    target_compile_definitions(${cible} PUBLIC ${reglages})
endfunction()

# nuvel_entetes_juce(<utilisateur> <cible>)
#   <utilisateur>, an INTERFACE library, gives whatever links it the JUCE headers of the
#   modules <cible> (made by juce_add_plugin or juce_add_gui_app…) compiled: the modules'
#   folder as the JUCE package declares it, and the folder where JUCE generated <cible>'s
#   JuceHeader and settings. The definitions come with <cible> itself (JUCE hands on those of a
#   shared-code target).
function(nuvel_entetes_juce utilisateur cible)
    target_include_directories(${utilisateur} INTERFACE
        $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:${cible},JUCE_GENERATED_SOURCES_DIRECTORY>)
endfunction()
