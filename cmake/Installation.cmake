# `cmake --install` puts the plug-in where Linux hosts look for it.
#
#   cmake --install build/release                       for the current user:
#       ~/.vst3/Nuvel.vst3   ~/.lv2/Nuvel.lv2   ~/.clap/Nuvel.clap
#       ~/.local/bin/Nuvel (Standalone) and ~/.local/bin/nuvel
#   cmake --install build/release --prefix /usr/local   for everybody:
#       /usr/local/lib/vst3  /usr/local/lib/lv2  /usr/local/lib/clap  /usr/local/bin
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
# A bundle's shared object is loaded, never run: it goes in read-only like any library. With
# --strip (or CPack's CPACK_STRIP_FILES) it is stripped as Debian strips libraries.
install(CODE "set(nuvel_strip \"${CMAKE_STRIP}\")" COMPONENT greffons)
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "$ENV{HOME}/.local")
        set(nuvel_vst3 "$ENV{HOME}/.vst3")
        set(nuvel_lv2 "$ENV{HOME}/.lv2")
        set(nuvel_clap "$ENV{HOME}/.clap")
    else()
        set(nuvel_vst3 "${CMAKE_INSTALL_PREFIX}/lib/vst3")
        set(nuvel_lv2 "${CMAKE_INSTALL_PREFIX}/lib/lv2")
        set(nuvel_clap "${CMAKE_INSTALL_PREFIX}/lib/clap")
    endif()
    foreach(nuvel_bundle IN ITEMS
            "${nuvel_vst3}|$<GENEX_EVAL:$<TARGET_PROPERTY:Nuvel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
            "${nuvel_lv2}|$<GENEX_EVAL:$<TARGET_PROPERTY:Nuvel_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>")
        string(REPLACE "|" ";" nuvel_bundle "${nuvel_bundle}")
        list(GET nuvel_bundle 0 nuvel_dossier)
        list(GET nuvel_bundle 1 nuvel_source)
        file(INSTALL DESTINATION "${nuvel_dossier}" TYPE DIRECTORY FILES "${nuvel_source}"
             FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
             DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                   WORLD_READ WORLD_EXECUTE)
        if(CMAKE_INSTALL_DO_STRIP)
            get_filename_component(nuvel_nom "${nuvel_source}" NAME)
            file(GLOB_RECURSE nuvel_objets "$ENV{DESTDIR}${nuvel_dossier}/${nuvel_nom}/*.so")
            foreach(nuvel_objet IN LISTS nuvel_objets)
                execute_process(COMMAND "${nuvel_strip}" --strip-unneeded --remove-section=.comment
                                        --remove-section=.note "${nuvel_objet}" COMMAND_ERROR_IS_FATAL ANY)
            endforeach()
        endif()
    endforeach()
    # A CLAP plug-in is a single shared object, Nuvel.clap.
    file(INSTALL DESTINATION "${nuvel_clap}" TYPE FILE FILES "$<TARGET_FILE:Nuvel_CLAP>"
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND "${nuvel_strip}" --strip-unneeded --remove-section=.comment
                                --remove-section=.note "$ENV{DESTDIR}${nuvel_clap}/Nuvel.clap" COMMAND_ERROR_IS_FATAL ANY)
    endif()
]] COMPONENT greffons)
install(TARGETS Nuvel_Standalone RUNTIME DESTINATION bin COMPONENT autonome)
if(TARGET nuvel)
    install(TARGETS nuvel RUNTIME DESTINATION bin COMPONENT outil)
endif()
