// The vector types of the bell kernels, over the intrinsics that GCC, Clang, MSVC and clang-cl
// all provide (immintrin.h on x86-64, arm_neon.h on ARM64), and plain pairs of doubles on any
// other processor. Standard C++17 otherwise: no compiler extension.
//
// Vecteur<W> holds the 2 × W doubles of W bands (each band's left and right lanes side by
// side), Masque<W> one flag per lane. They offer what the kernel does and nothing more:
// lane-wise arithmetic, comparisons and choices, the fused multiply-adds and the rounding to
// float of the wide kernels, the hand-up of outputs between groups (`entreeGroupe`), and the
// per-band division of the glides (`inverserParBande`).
//
// Like NoyauGenerique.h, this file is included only by the kernel sources, inside each one's
// unnamed namespace, after the source has included the intrinsics header of its instruction
// set: every function here is compiled for that one instruction set, and never shared with
// code built for another. Which types exist follows from what the source is built for:
//   Vecteur<1>  every source: SSE2 (every x86-64), NEON (every ARM64), or two plain doubles;
//   Vecteur<2>  built with AVX2 and FMA (NoyauAvx2.cpp);
//   Vecteur<4>  built with AVX-512 F, DQ and VL and FMA (NoyauAvx512.cpp).
// The including source defines NOYAU_AVX2 or NOYAU_AVX512 for the last two.

#if defined(__x86_64__) || defined(_M_X64) || defined(_M_AMD64)
    #define NOYAU_SSE2
#elif defined(__aarch64__) || defined(_M_ARM64)
    #define NOYAU_NEON
#endif

template <int W>
struct Vecteur;
template <int W>
struct Masque;

// ---- One band: 2 lanes ----------------------------------------------------------------------

#if defined(NOYAU_SSE2)
template <>
struct Masque<1>
{
    __m128d m;
    static Masque charger (const long long* p) noexcept
    {
        return { _mm_castsi128_pd (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (p))) };
    }
};
template <>
struct Vecteur<1>
{
    __m128d v;
    Vecteur() = default; // uninitialised; Vecteur {} is zero
    Vecteur (double x) noexcept : v (_mm_set1_pd (x)) {}
    explicit Vecteur (__m128d x) noexcept : v (x) {}
    static Vecteur charger (const double* p) noexcept { return Vecteur (_mm_loadu_pd (p)); }
};
inline void ranger (double* p, Vecteur<1> a) noexcept { _mm_storeu_pd (p, a.v); }
inline Vecteur<1> operator+ (Vecteur<1> a, Vecteur<1> b) noexcept { return Vecteur<1> (_mm_add_pd (a.v, b.v)); }
inline Vecteur<1> operator- (Vecteur<1> a, Vecteur<1> b) noexcept { return Vecteur<1> (_mm_sub_pd (a.v, b.v)); }
inline Vecteur<1> operator* (Vecteur<1> a, Vecteur<1> b) noexcept { return Vecteur<1> (_mm_mul_pd (a.v, b.v)); }
inline Masque<1> operator== (Vecteur<1> a, Vecteur<1> b) noexcept { return { _mm_cmpeq_pd (a.v, b.v) }; }
inline Masque<1> operator>= (Vecteur<1> a, Vecteur<1> b) noexcept { return { _mm_cmpge_pd (a.v, b.v) }; }
inline Masque<1> operator<(Vecteur<1> a, Vecteur<1> b) noexcept { return { _mm_cmplt_pd (a.v, b.v) }; }
inline Masque<1> operator& (Masque<1> a, Masque<1> b) noexcept { return { _mm_and_pd (a.m, b.m) }; }
inline Masque<1> operator| (Masque<1> a, Masque<1> b) noexcept { return { _mm_or_pd (a.m, b.m) }; }
inline Masque<1> operator~(Masque<1> a) noexcept { return { _mm_xor_pd (a.m, _mm_castsi128_pd (_mm_set1_epi32 (-1))) }; }
inline bool toutes (Masque<1> a) noexcept { return _mm_movemask_pd (a.m) == 0x3; }
/** `oui` where the mask is set, `non` elsewhere. */
inline Vecteur<1> choisir (Masque<1> m, Vecteur<1> oui, Vecteur<1> non) noexcept
{
    return Vecteur<1> (_mm_or_pd (_mm_and_pd (m.m, oui.v), _mm_andnot_pd (m.m, non.v)));
}
/** Each lane rounded to float and back, as a conversion does. */
inline Vecteur<1> arrondiFloat (Vecteur<1> a) noexcept { return Vecteur<1> (_mm_cvtps_pd (_mm_cvtpd_ps (a.v))); }
inline Vecteur<1> inverserParBande (Vecteur<1> d) noexcept { return Vecteur<1> (_mm_div_pd (_mm_set1_pd (1.0), d.v)); }
/** Band `bande` (here always 0) of `a` at `p`, left then right. */
inline void rangerBande (double* p, Vecteur<1> a, int) noexcept { _mm_storeu_pd (p, a.v); }

#elif defined(NOYAU_NEON)
template <>
struct Masque<1>
{
    uint64x2_t m;
    static Masque charger (const long long* p) noexcept
    {
        return { vreinterpretq_u64_u8 (vld1q_u8 (reinterpret_cast<const unsigned char*> (p))) };
    }
};
template <>
struct Vecteur<1>
{
    float64x2_t v;
    Vecteur() = default; // uninitialised; Vecteur {} is zero
    Vecteur (double x) noexcept : v (vdupq_n_f64 (x)) {}
    explicit Vecteur (float64x2_t x) noexcept : v (x) {}
    static Vecteur charger (const double* p) noexcept { return Vecteur (vld1q_f64 (p)); }
};
inline void ranger (double* p, Vecteur<1> a) noexcept { vst1q_f64 (p, a.v); }
inline Vecteur<1> operator+ (Vecteur<1> a, Vecteur<1> b) noexcept { return Vecteur<1> (vaddq_f64 (a.v, b.v)); }
inline Vecteur<1> operator- (Vecteur<1> a, Vecteur<1> b) noexcept { return Vecteur<1> (vsubq_f64 (a.v, b.v)); }
inline Vecteur<1> operator* (Vecteur<1> a, Vecteur<1> b) noexcept { return Vecteur<1> (vmulq_f64 (a.v, b.v)); }
inline Masque<1> operator== (Vecteur<1> a, Vecteur<1> b) noexcept { return { vceqq_f64 (a.v, b.v) }; }
inline Masque<1> operator>= (Vecteur<1> a, Vecteur<1> b) noexcept { return { vcgeq_f64 (a.v, b.v) }; }
inline Masque<1> operator<(Vecteur<1> a, Vecteur<1> b) noexcept { return { vcltq_f64 (a.v, b.v) }; }
inline Masque<1> operator& (Masque<1> a, Masque<1> b) noexcept { return { vandq_u64 (a.m, b.m) }; }
inline Masque<1> operator| (Masque<1> a, Masque<1> b) noexcept { return { vorrq_u64 (a.m, b.m) }; }
inline Masque<1> operator~(Masque<1> a) noexcept { return { vreinterpretq_u64_u32 (vmvnq_u32 (vreinterpretq_u32_u64 (a.m))) }; }
inline bool toutes (Masque<1> a) noexcept { return (vgetq_lane_u64 (a.m, 0) & vgetq_lane_u64 (a.m, 1)) != 0; }
/** `oui` where the mask is set, `non` elsewhere. */
inline Vecteur<1> choisir (Masque<1> m, Vecteur<1> oui, Vecteur<1> non) noexcept { return Vecteur<1> (vbslq_f64 (m.m, oui.v, non.v)); }
/** Each lane rounded to float and back, as a conversion does. */
inline Vecteur<1> arrondiFloat (Vecteur<1> a) noexcept { return Vecteur<1> (vcvt_f64_f32 (vcvt_f32_f64 (a.v))); }
inline Vecteur<1> inverserParBande (Vecteur<1> d) noexcept { return Vecteur<1> (vdivq_f64 (vdupq_n_f64 (1.0), d.v)); }
/** Band `bande` (here always 0) of `a` at `p`, left then right. */
inline void rangerBande (double* p, Vecteur<1> a, int) noexcept { vst1q_f64 (p, a.v); }

#else
// Any other processor: the same operations on two plain doubles.
template <>
struct Masque<1>
{
    bool m[2];
    static Masque charger (const long long* p) noexcept { return { { p[0] != 0, p[1] != 0 } }; }
};
template <>
struct Vecteur<1>
{
    double v[2];
    Vecteur() = default; // uninitialised; Vecteur {} is zero
    Vecteur (double x) noexcept : v { x, x } {}
    Vecteur (double g, double d) noexcept : v { g, d } {}
    static Vecteur charger (const double* p) noexcept { return { p[0], p[1] }; }
};
inline void ranger (double* p, Vecteur<1> a) noexcept { p[0] = a.v[0], p[1] = a.v[1]; }
inline Vecteur<1> operator+ (Vecteur<1> a, Vecteur<1> b) noexcept { return { a.v[0] + b.v[0], a.v[1] + b.v[1] }; }
inline Vecteur<1> operator- (Vecteur<1> a, Vecteur<1> b) noexcept { return { a.v[0] - b.v[0], a.v[1] - b.v[1] }; }
inline Vecteur<1> operator* (Vecteur<1> a, Vecteur<1> b) noexcept { return { a.v[0] * b.v[0], a.v[1] * b.v[1] }; }
inline Masque<1> operator== (Vecteur<1> a, Vecteur<1> b) noexcept { return { { a.v[0] == b.v[0], a.v[1] == b.v[1] } }; }
inline Masque<1> operator>= (Vecteur<1> a, Vecteur<1> b) noexcept { return { { a.v[0] >= b.v[0], a.v[1] >= b.v[1] } }; }
inline Masque<1> operator<(Vecteur<1> a, Vecteur<1> b) noexcept { return { { a.v[0] < b.v[0], a.v[1] < b.v[1] } }; }
inline Masque<1> operator& (Masque<1> a, Masque<1> b) noexcept { return { { a.m[0] && b.m[0], a.m[1] && b.m[1] } }; }
inline Masque<1> operator| (Masque<1> a, Masque<1> b) noexcept { return { { a.m[0] || b.m[0], a.m[1] || b.m[1] } }; }
inline Masque<1> operator~(Masque<1> a) noexcept { return { { ! a.m[0], ! a.m[1] } }; }
inline bool toutes (Masque<1> a) noexcept { return a.m[0] && a.m[1]; }
/** `oui` where the mask is set, `non` elsewhere. */
inline Vecteur<1> choisir (Masque<1> m, Vecteur<1> oui, Vecteur<1> non) noexcept
{
    return { m.m[0] ? oui.v[0] : non.v[0], m.m[1] ? oui.v[1] : non.v[1] };
}
/** Each lane rounded to float and back, as a conversion does. */
inline Vecteur<1> arrondiFloat (Vecteur<1> a) noexcept { return { (double) (float) a.v[0], (double) (float) a.v[1] }; }
inline Vecteur<1> inverserParBande (Vecteur<1> d) noexcept { return { 1.0 / d.v[0], 1.0 / d.v[1] }; }
/** Band `bande` (here always 0) of `a` at `p`, left then right. */
inline void rangerBande (double* p, Vecteur<1> a, int) noexcept { ranger (p, a); }
#endif

/** One band per vector: a group's input is the band below's output (or the input sample). */
inline Vecteur<1> entreeGroupe (Vecteur<1> dessous, Vecteur<1>) noexcept { return dessous; }

// ---- Two bands: 4 lanes, AVX2 and FMA ----------------------------------------------------------

#if defined(NOYAU_AVX2)
template <>
struct Masque<2>
{
    __m256d m;
    static Masque charger (const long long* p) noexcept
    {
        return { _mm256_castsi256_pd (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (p))) };
    }
};
template <>
struct Vecteur<2>
{
    __m256d v;
    Vecteur() = default; // uninitialised; Vecteur {} is zero
    Vecteur (double x) noexcept : v (_mm256_set1_pd (x)) {}
    explicit Vecteur (__m256d x) noexcept : v (x) {}
    static Vecteur charger (const double* p) noexcept { return Vecteur (_mm256_loadu_pd (p)); }
};
inline void ranger (double* p, Vecteur<2> a) noexcept { _mm256_storeu_pd (p, a.v); }
inline Vecteur<2> operator+ (Vecteur<2> a, Vecteur<2> b) noexcept { return Vecteur<2> (_mm256_add_pd (a.v, b.v)); }
inline Vecteur<2> operator- (Vecteur<2> a, Vecteur<2> b) noexcept { return Vecteur<2> (_mm256_sub_pd (a.v, b.v)); }
inline Vecteur<2> operator* (Vecteur<2> a, Vecteur<2> b) noexcept { return Vecteur<2> (_mm256_mul_pd (a.v, b.v)); }
inline Masque<2> operator== (Vecteur<2> a, Vecteur<2> b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_EQ_OQ) }; }
inline Masque<2> operator>= (Vecteur<2> a, Vecteur<2> b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_GE_OQ) }; }
inline Masque<2> operator<(Vecteur<2> a, Vecteur<2> b) noexcept { return { _mm256_cmp_pd (a.v, b.v, _CMP_LT_OQ) }; }
inline Masque<2> operator& (Masque<2> a, Masque<2> b) noexcept { return { _mm256_and_pd (a.m, b.m) }; }
inline Masque<2> operator| (Masque<2> a, Masque<2> b) noexcept { return { _mm256_or_pd (a.m, b.m) }; }
inline Masque<2> operator~(Masque<2> a) noexcept { return { _mm256_xor_pd (a.m, _mm256_castsi256_pd (_mm256_set1_epi32 (-1))) }; }
inline bool toutes (Masque<2> a) noexcept { return _mm256_movemask_pd (a.m) == 0xF; }
/** `oui` where the mask is set, `non` elsewhere. */
inline Vecteur<2> choisir (Masque<2> m, Vecteur<2> oui, Vecteur<2> non) noexcept { return Vecteur<2> (_mm256_blendv_pd (non.v, oui.v, m.m)); }
/** a × b + c and a × b − c, rounded once. */
inline Vecteur<2> fusionner (Vecteur<2> a, Vecteur<2> b, Vecteur<2> c) noexcept { return Vecteur<2> (_mm256_fmadd_pd (a.v, b.v, c.v)); }
inline Vecteur<2> fusionnerMoins (Vecteur<2> a, Vecteur<2> b, Vecteur<2> c) noexcept { return Vecteur<2> (_mm256_fmsub_pd (a.v, b.v, c.v)); }
/** Each lane rounded to float and back, as a conversion does. */
inline Vecteur<2> arrondiFloat (Vecteur<2> a) noexcept { return Vecteur<2> (_mm256_cvtps_pd (_mm256_cvtpd_ps (a.v))); }
/** Each lane rounded to a float's significand on its own bits: half a unit of the float's last
    place added to the magnitude, then the 29 bits a float does not keep cleared. */
inline Vecteur<2> arrondiParBits (Vecteur<2> a) noexcept
{
    const __m256i bits = _mm256_add_epi64 (_mm256_castpd_si256 (a.v), _mm256_set1_epi64x (0x10000000));
    return Vecteur<2> (_mm256_castsi256_pd (_mm256_and_si256 (bits, _mm256_set1_epi64x (~0x1FFFFFFFLL))));
}
/** Lanes of a group's input: the higher band of `dessous` (the group below), then the lower
    band of `propre` (this group, one step ago). */
inline Vecteur<2> entreeGroupe (Vecteur<2> dessous, Vecteur<2> propre) noexcept
{
    return Vecteur<2> (_mm256_permute2f128_pd (dessous.v, propre.v, 0x21));
}
/** 1 / d where the two lanes of each band are equal: one division per band. */
inline Vecteur<2> inverserParBande (Vecteur<2> d) noexcept
{
    const __m128d parBande = _mm256_castpd256_pd128 (_mm256_permute4x64_pd (d.v, 0x08)); // lanes 0, 2
    const __m128d inverse = _mm_div_pd (_mm_set1_pd (1.0), parBande);
    // Lanes 0, 0, 1, 1 of the inverses (the upper half of the cast, undefined, is not read).
    return Vecteur<2> (_mm256_permute4x64_pd (_mm256_castpd128_pd256 (inverse), 0x50));
}
/** Band `bande` (0 or 1) of `a` at `p`, left then right. */
inline void rangerBande (double* p, Vecteur<2> a, int bande) noexcept
{
    _mm_storeu_pd (p, bande == 0 ? _mm256_castpd256_pd128 (a.v) : _mm256_extractf128_pd (a.v, 1));
}
#endif

// ---- Four bands: 8 lanes, AVX-512 and FMA ------------------------------------------------------

#if defined(NOYAU_AVX512)
template <>
struct Masque<4>
{
    __mmask8 m;
    static Masque charger (const long long* p) noexcept
    {
        const __m512i x = _mm512_loadu_si512 (p);
        return { _mm512_test_epi64_mask (x, x) };
    }
};
template <>
struct Vecteur<4>
{
    __m512d v;
    Vecteur() = default; // uninitialised; Vecteur {} is zero
    Vecteur (double x) noexcept : v (_mm512_set1_pd (x)) {}
    explicit Vecteur (__m512d x) noexcept : v (x) {}
    static Vecteur charger (const double* p) noexcept { return Vecteur (_mm512_loadu_pd (p)); }
};
inline void ranger (double* p, Vecteur<4> a) noexcept { _mm512_storeu_pd (p, a.v); }
inline Vecteur<4> operator+ (Vecteur<4> a, Vecteur<4> b) noexcept { return Vecteur<4> (_mm512_add_pd (a.v, b.v)); }
inline Vecteur<4> operator- (Vecteur<4> a, Vecteur<4> b) noexcept { return Vecteur<4> (_mm512_sub_pd (a.v, b.v)); }
inline Vecteur<4> operator* (Vecteur<4> a, Vecteur<4> b) noexcept { return Vecteur<4> (_mm512_mul_pd (a.v, b.v)); }
inline Masque<4> operator== (Vecteur<4> a, Vecteur<4> b) noexcept { return { _mm512_cmp_pd_mask (a.v, b.v, _CMP_EQ_OQ) }; }
inline Masque<4> operator>= (Vecteur<4> a, Vecteur<4> b) noexcept { return { _mm512_cmp_pd_mask (a.v, b.v, _CMP_GE_OQ) }; }
inline Masque<4> operator<(Vecteur<4> a, Vecteur<4> b) noexcept { return { _mm512_cmp_pd_mask (a.v, b.v, _CMP_LT_OQ) }; }
inline Masque<4> operator& (Masque<4> a, Masque<4> b) noexcept { return { (__mmask8) (a.m & b.m) }; }
inline Masque<4> operator| (Masque<4> a, Masque<4> b) noexcept { return { (__mmask8) (a.m | b.m) }; }
inline Masque<4> operator~(Masque<4> a) noexcept { return { (__mmask8) ~a.m }; }
inline bool toutes (Masque<4> a) noexcept { return a.m == 0xFF; }
/** `oui` where the mask is set, `non` elsewhere. */
inline Vecteur<4> choisir (Masque<4> m, Vecteur<4> oui, Vecteur<4> non) noexcept { return Vecteur<4> (_mm512_mask_blend_pd (m.m, non.v, oui.v)); }
/** a × b + c and a × b − c, rounded once. */
inline Vecteur<4> fusionner (Vecteur<4> a, Vecteur<4> b, Vecteur<4> c) noexcept { return Vecteur<4> (_mm512_fmadd_pd (a.v, b.v, c.v)); }
inline Vecteur<4> fusionnerMoins (Vecteur<4> a, Vecteur<4> b, Vecteur<4> c) noexcept { return Vecteur<4> (_mm512_fmsub_pd (a.v, b.v, c.v)); }
/** Each lane rounded to float and back, as a conversion does. */
inline Vecteur<4> arrondiFloat (Vecteur<4> a) noexcept { return Vecteur<4> (_mm512_cvtps_pd (_mm512_cvtpd_ps (a.v))); }
/** Each lane rounded to a float's significand on its own bits (see the two-band form). */
inline Vecteur<4> arrondiParBits (Vecteur<4> a) noexcept
{
    const __m512i bits = _mm512_add_epi64 (_mm512_castpd_si512 (a.v), _mm512_set1_epi64 (0x10000000));
    return Vecteur<4> (_mm512_castsi512_pd (_mm512_and_si512 (bits, _mm512_set1_epi64 (~0x1FFFFFFFLL))));
}
/** Lanes of a group's input: the highest band of `dessous` (the group below), then the three
    lower bands of `propre` (this group, one step ago). */
inline Vecteur<4> entreeGroupe (Vecteur<4> dessous, Vecteur<4> propre) noexcept
{
    return Vecteur<4> (_mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (propre.v), _mm512_castpd_si512 (dessous.v), 6)));
}
/** 1 / d where the two lanes of each band are equal: one division per band. */
inline Vecteur<4> inverserParBande (Vecteur<4> d) noexcept
{
    const __m512d rangees = _mm512_permutexvar_pd (_mm512_set_epi64 (6, 4, 2, 0, 6, 4, 2, 0), d.v);
    const __m256d inverse = _mm256_div_pd (_mm256_set1_pd (1.0), _mm512_castpd512_pd256 (rangees));
    // Lanes 0, 0, 1, 1, 2, 2, 3, 3 of the inverses (the upper half of the cast, undefined, is
    // not read).
    return Vecteur<4> (_mm512_permutexvar_pd (_mm512_set_epi64 (3, 3, 2, 2, 1, 1, 0, 0), _mm512_castpd256_pd512 (inverse)));
}
/** Band `bande` (0 to 3) of `a` at `p`, left then right. */
inline void rangerBande (double* p, Vecteur<4> a, int bande) noexcept
{
    switch (bande)
    {
        case 0: _mm_storeu_pd (p, _mm512_castpd512_pd128 (a.v)); break;
        case 1: _mm_storeu_pd (p, _mm512_extractf64x2_pd (a.v, 1)); break;
        case 2: _mm_storeu_pd (p, _mm512_extractf64x2_pd (a.v, 2)); break;
        default: _mm_storeu_pd (p, _mm512_extractf64x2_pd (a.v, 3)); break;
    }
}
#endif
