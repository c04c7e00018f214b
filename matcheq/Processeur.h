#pragma once

/** What the processor this runs on offers the bell kernels, asked of the processor itself
    (CPUID) and of the system (which vector registers it saves, XGETBV), the same way with every
    compiler. Always false on processors other than x86-64. */
namespace matcheq::processeur
{
/** AVX2 and FMA, with the system saving the 256-bit registers. */
[[nodiscard]] bool avx2Fma() noexcept;
/** AVX-512 F, DQ and VL, AVX2 and FMA, with the system saving the 512-bit registers and the
    mask registers. */
[[nodiscard]] bool avx512() noexcept;
} // namespace matcheq::processeur
