#pragma once

#include <BinaireDecor.h>

#include <cstddef>

/** The background picture of the light theme: a baseline JPEG of 1840 × 1336 pixels,
    made by resources/decor.py and compiled into the plug-in (resources/CMakeLists.txt).
    Painted only under the light palette, which the editor never selects (see `CLAIR` in
    editor/Palette.h). */
namespace decorclair
{
inline const unsigned char* const donnees = reinterpret_cast<const unsigned char*> (binaire::decorclair_jpg);
inline constexpr std::size_t taille = (std::size_t) binaire::decorclair_jpgSize;
} // namespace decorclair
