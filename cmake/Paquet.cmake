# The Debian package, made by CPack from the install rules (`bash scripts/paquet.sh`):
#
#   /usr/lib/lv2/Nuvel.lv2/  /usr/lib/vst3/Nuvel.vst3/     the plug-ins       (component greffons)
#   /usr/lib/clap/Nuvel.clap
#   /usr/bin/nuvel                                        the command line   (component outil)
#   /usr/bin/nuvel-autonome, its menu entry and icon,     what only the package carries
#   the manual pages, copyright and changelog             (component paquet)
#
# The Standalone is named nuvel-autonome in the package: programs in /usr/bin are lower case,
# `nuvel` is already the command-line tool, and "autonome" is what the French texts call the
# Standalone. `cmake --install` keeps its own layout (cmake/Installation.cmake) and leaves the
# package's component out.
#
# The version is the project's (project(Nuvel VERSION …)); CHANGELOG.md must open on it.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TARGET nuvel)
    return()
endif()

set(NUVEL_PAQUET_SOURCES ${CMAKE_SOURCE_DIR}/paquet)
set(NUVEL_PAQUET_FICHIERS ${CMAKE_BINARY_DIR}/paquet-fichiers)

# CHANGELOG.md's newest entry, "## <version> — <date>", must be this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md nuvel_titres REGEX "^## " ENCODING UTF-8)
list(GET nuvel_titres 0 nuvel_titre)
if(NOT nuvel_titre MATCHES "^## ([0-9.]+) — ([0-9]+-[0-9]+-[0-9]+)$")
    message(FATAL_ERROR "CHANGELOG.md: the first entry must read \"## <version> — <AAAA-MM-JJ>\", not \"${nuvel_titre}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md opens on ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: add its entry")
endif()
set(nuvel_date_version "${CMAKE_MATCH_2}")

# The package's changelog, in Debian's format, from that entry: its items folded at 78 columns.
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md nuvel_journal)
string(REGEX REPLACE "^.*\n## [^\n]*\n(.*)$" "\\1" nuvel_journal "${nuvel_journal}")
string(REGEX REPLACE "\n## .*$" "" nuvel_journal "${nuvel_journal}")
# (A ";" would split CMake's lists: it travels as "@PV@" until written.)
string(REPLACE ";" "@PV@" nuvel_journal "${nuvel_journal}")
string(REGEX MATCHALL "(^|\n)- [^\n]+" nuvel_elements "${nuvel_journal}")
set(nuvel_entree "")
foreach(nuvel_element IN LISTS nuvel_elements)
    string(REGEX REPLACE "^\n?- " "" nuvel_element "${nuvel_element}")
    string(REPLACE "`" "" nuvel_element "${nuvel_element}")
    string(REPLACE " " ";" nuvel_mots "${nuvel_element}")
    set(nuvel_ligne "  *")
    foreach(nuvel_mot IN LISTS nuvel_mots)
        string(LENGTH "${nuvel_ligne} ${nuvel_mot}" nuvel_longueur)
        if(nuvel_longueur GREATER 78 AND NOT nuvel_ligne MATCHES "^ +\\*?$")
            string(APPEND nuvel_entree "${nuvel_ligne}\n")
            set(nuvel_ligne "   ")
        endif()
        string(APPEND nuvel_ligne " ${nuvel_mot}")
    endforeach()
    string(APPEND nuvel_entree "${nuvel_ligne}\n")
endforeach()
string(REPLACE "@PV@" ";" nuvel_entree "${nuvel_entree}")
set(NUVEL_MAINTENEUR "Bramlet <nuvel@bramlet.audio>")
execute_process(COMMAND date -R -u -d "${nuvel_date_version} 12:00" OUTPUT_VARIABLE nuvel_date
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
# (Written only when it changes, so that it is not compressed again at every configuration.)
file(WRITE ${NUVEL_PAQUET_FICHIERS}/changelog.nouveau
    "nuvel (${PROJECT_VERSION}) unstable; urgency=medium\n\n${nuvel_entree}\n -- ${NUVEL_MAINTENEUR}  ${nuvel_date}\n")
configure_file(${NUVEL_PAQUET_FICHIERS}/changelog.nouveau ${NUVEL_PAQUET_FICHIERS}/changelog COPYONLY)

# The manual pages carry the version and its date.
set(NUVEL_DATE_VERSION "${nuvel_date_version}")
foreach(nuvel_page nuvel nuvel-autonome)
    configure_file(${NUVEL_PAQUET_SOURCES}/${nuvel_page}.1 ${NUVEL_PAQUET_FICHIERS}/${nuvel_page}.1 @ONLY)
endforeach()

# Manual pages and changelog compressed as Debian wants them: best compression, no name or
# time stamp in the gzip header (the same bytes at every build).
set(nuvel_compresses "")
foreach(nuvel_fichier IN ITEMS
        "${NUVEL_PAQUET_FICHIERS}/nuvel.1|nuvel.1.gz"
        "${NUVEL_PAQUET_FICHIERS}/nuvel-autonome.1|nuvel-autonome.1.gz"
        "${NUVEL_PAQUET_FICHIERS}/changelog|changelog.gz")
    string(REPLACE "|" ";" nuvel_fichier "${nuvel_fichier}")
    list(GET nuvel_fichier 0 nuvel_source)
    list(GET nuvel_fichier 1 nuvel_sortie)
    add_custom_command(OUTPUT ${NUVEL_PAQUET_FICHIERS}/${nuvel_sortie}
        COMMAND sh -c "gzip -9 -n -c \"$1\" > \"$2\"" sh ${nuvel_source} ${NUVEL_PAQUET_FICHIERS}/${nuvel_sortie}
        DEPENDS ${nuvel_source}
        VERBATIM)
    list(APPEND nuvel_compresses ${NUVEL_PAQUET_FICHIERS}/${nuvel_sortie})
endforeach()
add_custom_target(nuvel_paquet_fichiers ALL DEPENDS ${nuvel_compresses})

# What only the package installs.
install(PROGRAMS $<TARGET_FILE:Nuvel_Standalone> DESTINATION bin RENAME nuvel-autonome
        COMPONENT paquet EXCLUDE_FROM_ALL)
# Both programs stripped as Debian strips them: the compiler's notes go too.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(programme nuvel nuvel-autonome)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/\${programme}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()" COMPONENT paquet EXCLUDE_FROM_ALL)
install(FILES ${NUVEL_PAQUET_FICHIERS}/nuvel.1.gz ${NUVEL_PAQUET_FICHIERS}/nuvel-autonome.1.gz
        DESTINATION share/man/man1 COMPONENT paquet EXCLUDE_FROM_ALL)
install(FILES ${NUVEL_PAQUET_SOURCES}/nuvel-autonome.desktop
        DESTINATION share/applications COMPONENT paquet EXCLUDE_FROM_ALL)
install(FILES ${NUVEL_PAQUET_SOURCES}/nuvel-autonome.svg
        DESTINATION share/icons/hicolor/scalable/apps COMPONENT paquet EXCLUDE_FROM_ALL)
install(FILES ${NUVEL_PAQUET_SOURCES}/copyright ${NUVEL_PAQUET_FICHIERS}/changelog.gz
        DESTINATION share/doc/nuvel COMPONENT paquet EXCLUDE_FROM_ALL)
install(FILES ${NUVEL_PAQUET_SOURCES}/lintian-overrides DESTINATION share/lintian/overrides RENAME nuvel
        COMPONENT paquet EXCLUDE_FROM_ALL)

# The package itself. `cpack` builds nothing: the targets are built before (scripts/paquet.sh,
# or the test command's full build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nuvel)
set(CPACK_PACKAGE_VENDOR Bramlet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "automatic match EQ aligned on pink noise (LV2, VST3, CLAP)")
set(CPACK_PACKAGE_DESCRIPTION
    "Nuvel listens to a track while the host plays it, learns its spectrum in
third octaves, recognises the instrument (from the track name first, the sound
second) and applies a correction of 29 minimum-phase bells, without latency,
towards a target noise slope, at constant loudness.
.
This package holds the LV2, VST3 and CLAP plug-ins, the standalone application
(nuvel-autonome) and nuvel, which runs the same correction on audio files.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NUVEL_MAINTENEUR}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://bramlet.audio")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends: what dpkg-shlibdeps finds the binaries linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# One package of the components a system install needs (the Standalone under its package name).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL greffons outil paquet)
include(CPack)
