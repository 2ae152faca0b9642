#pragma once

#include "dsp/Avx2.h"
#include "voice/SampleRowReader.h"

namespace plvq
{
#if PLVQ_AVX2_READS
/** SampleRowReader's reads eight output samples at a time in 256-bit registers, for processors
    with AVX2: the same operations lane by lane and in the same order (no fused multiply-add, so
    every value is still bit for bit SampleInterpolator::read). The functions are compiled for
    AVX2 whatever the build's baseline, so callers must check processorRunsAvx2 first.

    Threads: any; allocates nothing, reads only.
*/
struct SampleRowReaderWide
{
    /** SampleRowReader::readRow, eight positions at a time. */
    template <bool stereo>
    PLVQ_AVX2_FUNCTION static bool readRow (const TriggerSample::Settings& s, const float* d0, const float* d1,
                                            double end, const double* positions, int n, float* out0,
                                            float* out1) noexcept
    {
        bool outside = false;
        int i = 0;
        for (; i + 8 <= n; i += 8)
        {
            const Octet o (_mm256_loadu_pd (positions + i), _mm256_loadu_pd (positions + i + 4), end);
            outside = outside || o.anyOutside();
            const Fades fades (s, o);
            _mm256_storeu_ps (out0 + i, o.keepInside (fades.apply (interpolate (d0, o))));
            if constexpr (stereo)
                _mm256_storeu_ps (out1 + i, o.keepInside (fades.apply (interpolate (d1, o))));
        }
        return SampleRowReader::readRow<stereo> (s, d0, d1, end, positions + i, n - i, out0 + i,
                                                 stereo ? out1 + i : out1)
               || outside;
    }

    /** The four lanes of a 64-bit mask as a 32-bit mask. */
    PLVQ_AVX2_INLINE static __m128 narrowMask (__m256d m) noexcept
    {
        const __m256 halves = _mm256_castpd_ps (m);
        return _mm_shuffle_ps (_mm256_castps256_ps128 (halves), _mm256_extractf128_ps (halves, 1),
                               _MM_SHUFFLE (2, 0, 2, 0));
    }

    /** Eight positions made ready for reading: lanes 0..7 are p0..p7 (p03 holds p0 to p3, p47
        holds p4 to p7). */
    struct Octet
    {
        /** Positions anywhere: the lanes outside 0 <= p < end read at position 0 and are marked. */
        PLVQ_AVX2_INLINE Octet (__m256d p03, __m256d p47, double end) noexcept : position03 (p03), position47 (p47)
        {
            const __m256d limit = _mm256_set1_pd (end), zero = _mm256_setzero_pd();
            const __m256d in03 = _mm256_and_pd (_mm256_cmp_pd (p03, limit, _CMP_LT_OQ), _mm256_cmp_pd (p03, zero, _CMP_GE_OQ));
            const __m256d in47 = _mm256_and_pd (_mm256_cmp_pd (p47, limit, _CMP_LT_OQ), _mm256_cmp_pd (p47, zero, _CMP_GE_OQ));
            inside = _mm256_set_m128 (narrowMask (in47), narrowMask (in03));
            split (_mm256_and_pd (p03, in03), _mm256_and_pd (p47, in47));
        }

        /** Positions the caller knows to lie in 0 <= p < end. */
        PLVQ_AVX2_INLINE Octet (__m256d p03, __m256d p47) noexcept
            : position03 (p03), position47 (p47), inside (_mm256_castsi256_ps (_mm256_set1_epi32 (-1)))
        {
            split (p03, p47);
        }

        PLVQ_AVX2_INLINE bool anyOutside() const noexcept { return _mm256_movemask_ps (inside) != 0xff; }
        /** v where the position lies inside, +0 elsewhere. */
        PLVQ_AVX2_INLINE __m256 keepInside (__m256 v) const noexcept { return _mm256_and_ps (v, inside); }

        __m256d position03, position47;
        __m256 inside;   ///< all bits set in the lanes whose position lies in 0 <= p < end
        __m256 fraction; ///< (float) (p - whole part), as the scalar read forms it
        int index[8];    ///< whole parts (0 for the outside lanes)

    private:
        PLVQ_AVX2_INLINE void split (__m256d p03, __m256d p47) noexcept
        {
            const __m128i whole03 = _mm256_cvttpd_epi32 (p03), whole47 = _mm256_cvttpd_epi32 (p47);
            const __m128 f03 = _mm256_cvtpd_ps (_mm256_sub_pd (p03, _mm256_cvtepi32_pd (whole03)));
            const __m128 f47 = _mm256_cvtpd_ps (_mm256_sub_pd (p47, _mm256_cvtepi32_pd (whole47)));
            fraction = _mm256_set_m128 (f47, f03);
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (index), _mm256_set_m128i (whole47, whole03));
        }
    };

    /** The fade gains of eight positions, as SampleRowReader::Fades. */
    struct Fades
    {
        PLVQ_AVX2_INLINE Fades (const TriggerSample::Settings& s, const Octet& o) noexcept
        {
            const __m256d inEnd = _mm256_set1_pd (s.fadeInEnd), outStart = _mm256_set1_pd (s.fadeOutStart);
            fadingIn = _mm256_set_m128 (narrowMask (_mm256_cmp_pd (o.position47, inEnd, _CMP_NGE_UQ)),
                                        narrowMask (_mm256_cmp_pd (o.position03, inEnd, _CMP_NGE_UQ)));
            fadingOut = _mm256_set_m128 (narrowMask (_mm256_cmp_pd (o.position47, outStart, _CMP_GT_OQ)),
                                         narrowMask (_mm256_cmp_pd (o.position03, outStart, _CMP_GT_OQ)));
            any = _mm256_movemask_ps (_mm256_or_ps (fadingIn, fadingOut)) != 0;
            if (! any)
                return;

            const __m256d one = _mm256_set1_pd (1.0);
            const __m256d inSlope = _mm256_set1_pd ((double) s.fadeInSlope);
            const __m256d outSlope = _mm256_set1_pd ((double) s.fadeOutSlope);
            inGain = gain (inSlope, _mm256_sub_pd (o.position03, inEnd), _mm256_sub_pd (o.position47, inEnd), one);
            outGain = gain (outSlope, _mm256_sub_pd (outStart, o.position03), _mm256_sub_pd (outStart, o.position47), one);
        }

        /** v with the fade-in gain, then the fade-out gain, where each applies. */
        PLVQ_AVX2_INLINE __m256 apply (__m256 v) const noexcept
        {
            if (! any)
                return v;
            v = _mm256_blendv_ps (v, _mm256_mul_ps (v, inGain), fadingIn);
            return _mm256_blendv_ps (v, _mm256_mul_ps (v, outGain), fadingOut);
        }

        __m256 fadingIn, fadingOut, inGain, outGain;
        bool any;

    private:
        /** (float) (slope * distance + 1) of eight lanes, in double precision before the rounding. */
        PLVQ_AVX2_INLINE static __m256 gain (__m256d slope, __m256d distance03, __m256d distance47, __m256d one) noexcept
        {
            return _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_add_pd (_mm256_mul_pd (slope, distance47), one)),
                                    _mm256_cvtpd_ps (_mm256_add_pd (_mm256_mul_pd (slope, distance03), one)));
        }
    };

    /** SampleInterpolator::interpolate of channel d at the eight positions of o. */
    PLVQ_AVX2_INLINE static __m256 interpolate (const float* d, const Octet& o) noexcept
    {
        // Samples i - 2 .. i + 1 of positions k and k + 4 in the two halves of one register, then
        // the 4 x 4 transposition in both halves at once; i + 2 and i + 3 in 8-byte loads.
        const auto& i = o.index;
        const __m256 h0 = head (d, i[0], i[4]), h1 = head (d, i[1], i[5]), h2 = head (d, i[2], i[6]),
                     h3 = head (d, i[3], i[7]);
        const __m256 a = _mm256_unpacklo_ps (h0, h1), b = _mm256_unpackhi_ps (h0, h1);
        const __m256 c = _mm256_unpacklo_ps (h2, h3), e = _mm256_unpackhi_ps (h2, h3);
        const __m256 ym2 = _mm256_shuffle_ps (a, c, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 ym1 = _mm256_shuffle_ps (a, c, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 y0 = _mm256_shuffle_ps (b, e, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 y1 = _mm256_shuffle_ps (b, e, _MM_SHUFFLE (3, 2, 3, 2));
        const __m256 t01 = _mm256_unpacklo_ps (tail (d, i[0], i[4]), tail (d, i[1], i[5])); // y2 y2' y3 y3'
        const __m256 t23 = _mm256_unpacklo_ps (tail (d, i[2], i[6]), tail (d, i[3], i[7]));
        const __m256 y2 = _mm256_shuffle_ps (t01, t23, _MM_SHUFFLE (1, 0, 1, 0));
        const __m256 y3 = _mm256_shuffle_ps (t01, t23, _MM_SHUFFLE (3, 2, 3, 2));

        const __m256 c1 = add (add (add (mul (k (-0.5f), ym1), y1), add (mul (k (-0.25f), y2), mul (k (0.05f), ym2))),
                               add (mul (k (0.033333335f), y3), mul (k (-0.33333334f), y0)));
        const __m256 c2 = sub (add (mul (k (-1.25f), y0), mul (k (0.6666667f), add (y1, ym1))),
                               mul (add (y2, ym2), k (0.041666668f)));
        const __m256 c3 = add (mul (add (add (ym2, ym1), y3), k (-0.041666668f)),
                               add (add (mul (k (0.29166666f), y2), mul (k (-0.5833333f), y1)), mul (k (0.41666666f), y0)));
        const __m256 c4 = add (add (mul (k (0.25f), y0), mul (add (y2, ym2), k (0.041666668f))),
                               mul (add (y1, ym1), k (-0.16666667f)));
        const __m256 c5 = add (add (mul (sub (y1, y0), k (0.083333336f)), mul (sub (ym1, y2), k (0.041666668f))),
                               mul (sub (y3, ym2), k (0.008333334f)));
        const __m256 f = o.fraction;
        const __m256 ff = mul (f, f);
        const __m256 polynomial =
            add (add (mul (c1, f), y0), mul (add (mul (add (mul (c5, f), c4), ff), add (mul (c3, f), c2)), ff));

        // A whole position keeps its stored sample, as the scalar read returns it untouched.
        return _mm256_blendv_ps (polynomial, y0, _mm256_cmp_ps (f, _mm256_setzero_ps(), _CMP_EQ_OQ));
    }

private:
    /** Samples i - 2 .. i + 1 in the low half, j - 2 .. j + 1 in the high half. */
    PLVQ_AVX2_INLINE static __m256 head (const float* d, int i, int j) noexcept
    {
        return _mm256_set_m128 (_mm_loadu_ps (d + j - 2), _mm_loadu_ps (d + i - 2));
    }
    /** Samples i + 2 and i + 3 in the low half, j + 2 and j + 3 in the high half (8-byte loads,
        through an unaligned type: a sample index is only 4-byte aligned). */
    PLVQ_AVX2_INLINE static __m256 tail (const float* d, int i, int j) noexcept
    {
        return _mm256_set_m128 (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d + j + 2))),
                                _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d + i + 2))));
    }
    PLVQ_AVX2_INLINE static __m256 k (float value) noexcept { return _mm256_set1_ps (value); }
    PLVQ_AVX2_INLINE static __m256 add (__m256 x, __m256 y) noexcept { return _mm256_add_ps (x, y); }
    PLVQ_AVX2_INLINE static __m256 sub (__m256 x, __m256 y) noexcept { return _mm256_sub_ps (x, y); }
    PLVQ_AVX2_INLINE static __m256 mul (__m256 x, __m256 y) noexcept { return _mm256_mul_ps (x, y); }
};
#endif
} // namespace plvq
