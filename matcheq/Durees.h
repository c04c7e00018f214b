#pragma once

/** How long a listen lasts and how long a new correction takes to fade in, in seconds. */
namespace matcheq
{
namespace durees
{
/** Seconds of sound (silences excluded) a listen learns. */
inline constexpr double ecoute = 20.0;
/** Seconds of sound that end a listen once `attenteEcouteCourte` seconds have gone by since
    the first sound: a sparse track is not listened to for ever. */
inline constexpr double ecouteCourte = 8.0;
inline constexpr double attenteEcouteCourte = 60.0;

/** Fade to the correction a listen just designed. */
inline constexpr double fonduEcoute = 3.0;
/** Fade to the correction redesigned after a change of family, target or slope. */
inline constexpr double fonduReglage = 0.8;
/** Fade to a correction restored from a saved state or redesigned for a new sample rate, and
    out of one when a state without a learned profile is restored. */
inline constexpr double fonduRestauration = 0.12;
} // namespace durees
} // namespace matcheq
