#pragma once

#include "dsp/Avx2.h"

#include <cmath>
#include <cstdint>

namespace plvq
{
/** sin (angle) in single precision without a library call: the angle in half turns is split
    into a whole part k and a fraction, and a 4th-degree polynomial in f^2 approximates
    cos (pi f) on -0.5 <= f <= 0.5; the sign follows k's parity.

    Over a period the result is within 1e-6 of the true sine and its magnitude never exceeds 1;
    fastSin (pi / 2) is exactly 1. Every product and sum is single precision in the order written
    (a fused multiply-add would change the last bits), so the engine is built without
    floating-point contraction.

    The oscillators pass angles of 0 .. 2 pi; |angle| must stay below 6.7e9 (the half-turn count
    must fit an int32). Any thread; no allocation.
*/
inline float fastSin (float angle) noexcept
{
    const float x = angle * 0.31830987f; // 1 / pi: half turns

    // Truncated toward zero, one lower when the sign bit is set, so the fraction is in [0, 1].
    auto k = static_cast<std::int32_t> (x);
    if (std::signbit (x))
        --k;

    const float f = (x - static_cast<float> (k)) - 0.5f;
    const float z = f * f;
    const float s = (((0.22017372f * z - 1.3321544f) * z + 4.0584617f) * z - 4.934796f) * z + 1.0f;

    const float magnitude = std::fabs (s);
    return (k & 1) != 0 ? -magnitude : magnitude;
}

#if PLVQ_SSE2
/** fastSin of four angles, with the scalar form's operations lane by lane: the same truncation
    (one lower where the sign bit is set), products and sums in the same order, and the sign of
    k's parity put onto the magnitude. */
inline __m128 fastSin4 (__m128 angle) noexcept
{
    const __m128 x = _mm_mul_ps (angle, _mm_set1_ps (0.31830987f));
    const __m128i signMask = _mm_srai_epi32 (_mm_castps_si128 (x), 31); // -1 where the sign bit is set
    const __m128i k = _mm_add_epi32 (_mm_cvttps_epi32 (x), signMask);

    const __m128 f = _mm_sub_ps (_mm_sub_ps (x, _mm_cvtepi32_ps (k)), _mm_set1_ps (0.5f));
    const __m128 z = _mm_mul_ps (f, f);
    __m128 s = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (0.22017372f), z), _mm_set1_ps (1.3321544f));
    s = _mm_add_ps (_mm_mul_ps (s, z), _mm_set1_ps (4.0584617f));
    s = _mm_sub_ps (_mm_mul_ps (s, z), _mm_set1_ps (4.934796f));
    s = _mm_add_ps (_mm_mul_ps (s, z), _mm_set1_ps (1.0f));

    const __m128 magnitude = _mm_and_ps (s, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
    const __m128i paritySign = _mm_slli_epi32 (_mm_and_si128 (k, _mm_set1_epi32 (1)), 31);
    return _mm_xor_ps (magnitude, _mm_castsi128_ps (paritySign));
}
#endif

#if PLVQ_AVX2_READS
/** fastSin4 over eight angles (AVX2). */
PLVQ_AVX2_INLINE inline __m256 fastSin8 (__m256 angle) noexcept
{
    const __m256 x = _mm256_mul_ps (angle, _mm256_set1_ps (0.31830987f));
    const __m256i signMask = _mm256_srai_epi32 (_mm256_castps_si256 (x), 31);
    const __m256i k = _mm256_add_epi32 (_mm256_cvttps_epi32 (x), signMask);

    const __m256 f = _mm256_sub_ps (_mm256_sub_ps (x, _mm256_cvtepi32_ps (k)), _mm256_set1_ps (0.5f));
    const __m256 z = _mm256_mul_ps (f, f);
    __m256 s = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (0.22017372f), z), _mm256_set1_ps (1.3321544f));
    s = _mm256_add_ps (_mm256_mul_ps (s, z), _mm256_set1_ps (4.0584617f));
    s = _mm256_sub_ps (_mm256_mul_ps (s, z), _mm256_set1_ps (4.934796f));
    s = _mm256_add_ps (_mm256_mul_ps (s, z), _mm256_set1_ps (1.0f));

    const __m256 magnitude = _mm256_and_ps (s, _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff)));
    const __m256i paritySign = _mm256_slli_epi32 (_mm256_and_si256 (k, _mm256_set1_epi32 (1)), 31);
    return _mm256_xor_ps (magnitude, _mm256_castsi256_ps (paritySign));
}
#endif
} // namespace plvq
