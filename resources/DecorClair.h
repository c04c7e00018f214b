#pragma once

#include <cstddef>

/** The background picture of the light theme: a baseline JPEG of 1840 × 1336 pixels,
    made by resources/decor.py and compiled into the plug-in. */
namespace decorclair
{
extern const unsigned char donnees[];
extern const std::size_t taille;
} // namespace decorclair
