# `cmake --install` puts the plug-in where Linux hosts look for it.
#
#   cmake --install build/release                       for the current user:
#       ~/.vst3/Nuvel.vst3   ~/.lv2/Nuvel.lv2   ~/.local/bin/Nuvel (Standalone) and ~/.local/bin/nuvel
#   cmake --install build/release --prefix /usr/local   for everybody:
#       /usr/local/lib/vst3  /usr/local/lib/lv2  /usr/local/bin
#
# The per-user case is the default prefix, ~/.local: plug-in hosts do not search ~/.local/lib,
# so the bundles go to the user folders they do search. Any other prefix is a system install.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local" CACHE PATH "Install prefix: ~/.local installs for the current user" FORCE)
endif()

# The folders are chosen when installing, from the prefix in force then (--prefix included).
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "$ENV{HOME}/.local")
        set(nuvel_vst3 "$ENV{HOME}/.vst3")
        set(nuvel_lv2 "$ENV{HOME}/.lv2")
    else()
        set(nuvel_vst3 "${CMAKE_INSTALL_PREFIX}/lib/vst3")
        set(nuvel_lv2 "${CMAKE_INSTALL_PREFIX}/lib/lv2")
    endif()
    file(INSTALL DESTINATION "${nuvel_vst3}" TYPE DIRECTORY USE_SOURCE_PERMISSIONS
         FILES "$<GENEX_EVAL:$<TARGET_PROPERTY:Nuvel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
    file(INSTALL DESTINATION "${nuvel_lv2}" TYPE DIRECTORY USE_SOURCE_PERMISSIONS
         FILES "$<GENEX_EVAL:$<TARGET_PROPERTY:Nuvel_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
]])
install(TARGETS Nuvel_Standalone RUNTIME DESTINATION bin)
if(TARGET nuvel)
    install(TARGETS nuvel RUNTIME DESTINATION bin)
endif()
