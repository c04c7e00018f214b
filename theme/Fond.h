#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <vector>

namespace bramlet::decor
{
/** A picture background with baked drop shadows. The embedded JPEG is decoded once, then
    rendered at the window's physical pixel size, covering it, with a soft shadow under each
    registered rounded rectangle; afterwards every paint is one scaled image draw. */
class Fond final
{
public:
    /** A rounded rectangle in the owner's coordinates: x, y, width, height, corner radius. */
    using Ombre = std::array<float, 5>;

    Fond (const void* donnees, std::size_t taille) noexcept;

    /** Replaces the shadowed rectangles; the picture is rendered again at the next draw. */
    void definirOmbres (std::vector<Ombre> nouvelles);

    /** Draws the decor over (0, 0, largeur, hauteur) of a component of that size. */
    void dessiner (juce::Graphics& g, int largeur, int hauteur);

    /** The rendered picture (empty before the first draw), for inspection. */
    [[nodiscard]] const juce::Image& imageRendue() const noexcept { return cache; }

private:
    const void* donnees;
    std::size_t taille;
    juce::Image imageDecor;
    juce::Image cache;
    std::vector<Ombre> ombres;
};
} // namespace bramlet::decor
