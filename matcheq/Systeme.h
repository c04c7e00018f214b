#pragma once

/** Dense linear systems, for the design's least-squares fits. */
namespace matcheq
{
/** Solves h · x = g for n unknowns by Gaussian elimination with partial pivoting; `h` (n × n,
    row-major) and `g` are overwritten. An unknown whose pivot vanishes (below 1e-12 in
    magnitude) gets 0, so a rank-deficient system still gives finite values. */
void resoudreSysteme (double* h, double* g, double* x, int n) noexcept;
} // namespace matcheq
