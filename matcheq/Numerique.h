#pragma once

/** Numerical constants shared by the engine's filters, analysis and models, named as the
    standard library names them from C++20 on (`std::numbers`). */
namespace matcheq::nombres
{
/** π to the precision of a double. */
inline constexpr double pi = 3.14159265358979323846;
} // namespace matcheq::nombres
