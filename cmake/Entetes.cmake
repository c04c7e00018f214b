# nuvel_publier_entetes(<cible> <dossier>…): gives <cible> and whoever links it the headers of
# the product's source folders <dossier>… (matcheq, plugin…) under their usual spelling,
# `#include "matcheq/Moteur.h"`, without putting the repository's root on their include path:
# from there every folder would be reachable, the tests' own included (tests/commun holds the
# engine's test seam, AccesMoteur, which product code must not reach).
#
# The target's include root is a folder of the build, entetes/<cible>, that holds only those
# folders: in each, one line per header of the source folder, an #include of that header by its
# path relative to the line's file, so that a compiler follows it to the source itself (and the
# paths, the same in every checkout, keep the compiler cache shared). The lines are written
# again at each configure, only where they change; a header added to one of the folders makes
# the build configure again, a header removed takes its line with it.
function(nuvel_publier_entetes cible)
    set(racine "${PROJECT_BINARY_DIR}/entetes/${cible}")
    foreach(dossier ${ARGN})
        set(source "${PROJECT_SOURCE_DIR}/${dossier}")
        set(publie "${racine}/${dossier}")
        file(GLOB entetes CONFIGURE_DEPENDS RELATIVE "${source}" "${source}/*.h")
        file(GLOB anciens RELATIVE "${publie}" "${publie}/*.h")
        foreach(ancien ${anciens})
            if(NOT ancien IN_LIST entetes)
                file(REMOVE "${publie}/${ancien}")
            endif()
        endforeach()
        foreach(entete ${entetes})
            file(RELATIVE_PATH chemin "${publie}" "${source}/${entete}")
            file(CONFIGURE OUTPUT "${publie}/${entete}" CONTENT "#include \"${chemin}\"\n" @ONLY)
        endforeach()
    endforeach()
    target_include_directories(${cible} PUBLIC $<BUILD_INTERFACE:${racine}>)
endfunction()
