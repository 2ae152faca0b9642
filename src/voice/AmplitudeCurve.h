#pragma once

#include "dsp/Avx2.h"

namespace plvq
{
/** The volume envelope's level (0..1) as an amplitude: the quintic
    0.13886917 x - 0.54234707 x^2 + 2.373033 x^3 - 3.2364821 x^4 + 2.266927 x^5, which maps 0 to 0
    and 1 to 1 and gives 0.0990 (about -20 dB) at 0.5. Evaluated in float in one fixed grouping so
    that every render variant gets the same bits. Any thread.
*/
struct AmplitudeCurve
{
    static float apply (float x) noexcept
    {
        const float xx = x * x;
        return ((2.266927f * x - 3.2364821f) * xx + (2.373033f * x - 0.54234707f)) * xx + 0.13886917f * x;
    }

    /** In place over 4 * ceil(numSamples / 4) entries, four at a time: the row needs that much room
        (the work rows keep 8 floats of padding). */
    static void applyToRow (float* row, int numSamples) noexcept
    {
        const int rounded = (numSamples + 3) & ~3;
        for (int i = 0; i < rounded; i += 4)
        {
            row[i] = apply (row[i]);
            row[i + 1] = apply (row[i + 1]);
            row[i + 2] = apply (row[i + 2]);
            row[i + 3] = apply (row[i + 3]);
        }
    }

#if PLVQ_SSE2
    /** apply over four levels, in the same grouping lane by lane. */
    static __m128 apply4 (__m128 x) noexcept
    {
        const __m128 xx = _mm_mul_ps (x, x);
        const __m128 a = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.266927f), x), _mm_set1_ps (3.2364821f));
        const __m128 b = _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.373033f), x), _mm_set1_ps (0.54234707f));
        return _mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (a, xx), b), xx), _mm_mul_ps (_mm_set1_ps (0.13886917f), x));
    }
#endif

#if PLVQ_AVX2_READS
    /** apply over eight levels (AVX2). */
    PLVQ_AVX2_INLINE static __m256 apply8 (__m256 x) noexcept
    {
        const __m256 xx = _mm256_mul_ps (x, x);
        const __m256 a = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.266927f), x), _mm256_set1_ps (3.2364821f));
        const __m256 b = _mm256_sub_ps (_mm256_mul_ps (_mm256_set1_ps (2.373033f), x), _mm256_set1_ps (0.54234707f));
        return _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (a, xx), b), xx),
                              _mm256_mul_ps (_mm256_set1_ps (0.13886917f), x));
    }
#endif
};
} // namespace plvq
