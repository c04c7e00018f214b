# Which JUCE the plug-in builds against, decided here and nowhere else.
#
#   -DFETCHCONTENT_SOURCE_DIR_JUCE=<folder>   an upstream JUCE source tree already on disk
#                                             (CMake's standard FetchContent override)
#   -DNUVEL_JUCE_TELECHARGER=ON               upstream JUCE downloaded at its release tag below
#   neither                                   the JUCE package installed on the system
#                                             (Debian 12's 7.0.5), found as a CMake package
#
# An upstream tree is added with add_subdirectory, which defines juce_add_plugin and the juce::
# module targets exactly as the package does; the rest of the build uses only those, and
# JUCE_MODULES_DIR (set by both) when it needs the modules' folder.

set(NUVEL_JUCE_ETIQUETTE 8.0.12)
option(NUVEL_JUCE_TELECHARGER "Download JUCE ${NUVEL_JUCE_ETIQUETTE} instead of using the installed package" OFF)

if(FETCHCONTENT_SOURCE_DIR_JUCE OR NUVEL_JUCE_TELECHARGER)
    include(FetchContent)
    # 8.0.12 is commit 29396c22c93392d6738e021b83196283d6e4d850.
    set(juce_git
        GIT_REPOSITORY https://github.com/juce-framework/JUCE.git
        GIT_TAG ${NUVEL_JUCE_ETIQUETTE}
        GIT_SHALLOW TRUE)
    # Out of `all` and of `cmake --install`: JUCE's own install rules would put its modules,
    # headers and tools beside the plug-in.
    if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.28)
        FetchContent_Declare(JUCE ${juce_git} EXCLUDE_FROM_ALL)
        FetchContent_MakeAvailable(JUCE)
    else()
        FetchContent_Declare(JUCE ${juce_git})
        FetchContent_GetProperties(JUCE)
        if(NOT juce_POPULATED)
            FetchContent_Populate(JUCE)
        endif()
        add_subdirectory(${juce_SOURCE_DIR} ${juce_BINARY_DIR} EXCLUDE_FROM_ALL)
    endif()
    set(NUVEL_JUCE_ORIGINE "source tree ${juce_SOURCE_DIR}")
else()
    find_package(JUCE CONFIG REQUIRED)
    set(NUVEL_JUCE_ORIGINE "package ${JUCE_DIR}")
endif()

if(NOT COMMAND juce_add_plugin OR NOT TARGET juce::juce_core)
    message(FATAL_ERROR "JUCE (${NUVEL_JUCE_ORIGINE}) defines no juce_add_plugin or juce::juce_core")
endif()
# The version as the modules declare it (an upstream tree sets JUCE_VERSION in its own scope only).
file(STRINGS "${JUCE_MODULES_DIR}/juce_core/juce_core.h" NUVEL_JUCE_VERSION REGEX "^ *version: ")
string(REGEX REPLACE "^ *version: *" "" NUVEL_JUCE_VERSION "${NUVEL_JUCE_VERSION}")
message(STATUS "JUCE ${NUVEL_JUCE_VERSION}, ${NUVEL_JUCE_ORIGINE}")

# Debian's JUCE decodes PNG and JPEG with the system's libpng and libjpeg, which only its
# juce_add_* targets link: whatever else links compiled JUCE graphics code links this too.
# Upstream JUCE compiles its own copies into juce_graphics, and this stays empty.
add_library(nuvel_juce_images INTERFACE)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(nuvel_juce_images INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
