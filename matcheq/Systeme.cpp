#include "Systeme.h"

#include <cmath>
#include <utility>

namespace matcheq
{
namespace
{
constexpr double pivotMin = 1e-12;
}

void resoudreSysteme (double* h, double* g, double* x, int n) noexcept
{
    const auto at = [h, n] (int r, int c) -> double& { return h[r * n + c]; };
    for (int c = 0; c < n; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs (at (r, c)) > std::abs (at (pivot, c)))
                pivot = r;
        if (pivot != c)
        {
            for (int k = 0; k < n; ++k)
                std::swap (at (c, k), at (pivot, k));
            std::swap (g[c], g[pivot]);
        }
        if (std::abs (at (c, c)) < pivotMin)
            continue;
        for (int r = c + 1; r < n; ++r)
        {
            const double facteur = at (r, c) / at (c, c);
            if (facteur == 0.0)
                continue;
            for (int k = c; k < n; ++k)
                at (r, k) -= facteur * at (c, k);
            g[r] -= facteur * g[c];
        }
    }
    // Row c is left as it stood after its own step: later steps only change the rows below
    // theirs, so its pivot still tells whether it vanished.
    for (int c = n - 1; c >= 0; --c)
    {
        if (std::abs (at (c, c)) < pivotMin)
        {
            x[c] = 0.0;
            continue;
        }
        double somme = g[c];
        for (int k = c + 1; k < n; ++k)
            somme -= at (c, k) * x[k];
        x[c] = somme / at (c, c);
    }
}
} // namespace matcheq
