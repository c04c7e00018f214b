/*
 * Paints a picture with soft shadows through a bitmap kept at physical pixel size. Drawing
 * rebuilds that bitmap when it is absent or its size no longer matches, then maps it onto the
 * component. New shadow rectangles empty it, which forces the rebuild.
 */
#include "Fond.h"

#include <cmath>
#include <limits>

namespace bramlet::decor
{
// Only the pointer is kept, so the JPEG bytes must stay alive until a draw has decoded them.
Fond::Fond (const void* donneesJpeg, std::size_t tailleJpeg) noexcept
    : donnees (donneesJpeg), taille (tailleJpeg)
{
}

void Fond::definirOmbres (std::vector<Ombre> nouvelles)
{
    ombres = std::move (nouvelles);
    cache = {};
}

void Fond::dessiner (juce::Graphics& g, int largeur, int hauteur)
{
    const float s = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int pw = juce::roundToInt ((float) largeur * s);
    const int ph = juce::roundToInt ((float) hauteur * s);
    if (pw < 1 || ph < 1)
        return;

    if (! cache.isValid() || cache.getWidth() != pw || cache.getHeight() != ph)
    {
        if (! imageDecor.isValid() && donnees != nullptr && taille > 0)
            imageDecor = juce::ImageCache::getFromMemory (
                donnees, (int) juce::jmin (taille, (std::size_t) std::numeric_limits<int>::max()));

        cache = juce::Image (juce::Image::ARGB, pw, ph, true);
        juce::Graphics gc (cache);
        if (! imageDecor.isValid())
        {
            gc.fillAll (juce::Colour (0xff1a1a22));
        }
        else
        {
            // Cover the whole picture and crop the overflow evenly on both sides.
            const float sw = (float) imageDecor.getWidth(), sh = (float) imageDecor.getHeight();
            // The larger ratio leaves no gap: a 1000 × 500 picture in 800 × 600 gives k = 1.2, so
            // it becomes 1200 wide and shifts by −200.
            const float k = juce::jmax ((float) pw / sw, (float) ph / sh);
            gc.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            gc.drawImageTransformed (imageDecor, juce::AffineTransform::scale (k).translated (
                                                     ((float) pw - sw * k) / 2.0f, ((float) ph - sh * k) / 2.0f));
        }

        // Added after the picture, which is placed in pixels, because the rectangles are in the
        // owner's logical units.
        gc.addTransform (juce::AffineTransform::scale (s));
        const juce::DropShadow ombre (juce::Colours::black.withAlpha ((juce::uint8) 0x6b), 20, { 0, 6 });
        for (const auto& [x, y, l, h, rayon] : ombres)
        {
            juce::Path forme;
            forme.addRoundedRectangle (x, y, l, h, rayon);
            ombre.drawForPath (gc, forme);
        }
    }

    juce::Graphics::ScopedSaveState etat (g);
    g.setOpacity (1.0f);
    // Dividing by the rounded pixel size, not by s, makes the bitmap end exactly at the
    // component's edges.
    g.drawImageTransformed (cache, juce::AffineTransform::scale ((float) largeur / (float) pw,
                                                                 (float) hauteur / (float) ph));
}
} // namespace bramlet::decor
