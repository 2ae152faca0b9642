#pragma once

#include "dsp/Sse2.h"
#include "voice/SampleInterpolator.h"

namespace plvq
{
/** SampleInterpolator::read over many positions, four output samples at a time: the positions'
    whole parts and fractions, the six stored samples around each (loaded per position, then
    transposed so that each register holds one tap of four positions), the polynomial and the two
    fades, all in vector registers. Lane by lane the operations are those of the scalar read in
    the same order, so every value is bit for bit SampleInterpolator::read (a whole position keeps
    its stored sample, a fade multiplies only where the scalar read multiplies).

    A position outside 0 <= p < end (NaN included) reads nothing and gives 0, as the voice's
    scalar loop does for a position beyond its active range; the reads then go to position 0,
    which the padding of the sample data covers.

    Threads: any; allocates nothing, reads only. Positions in samples of the sample's own audio.
*/
struct SampleRowReader
{
    /** Reads channel d0 (and d1 when stereo) at positions[0 .. n-1] into out0 (and out1). True
        when any position lay outside 0 <= p < end. */
    template <bool stereo>
    static bool readRow (const TriggerSample::Settings& s, const float* d0, const float* d1, double end,
                         const double* positions, int n, float* out0, float* out1) noexcept
    {
        bool outside = false;
        int i = 0;
#if PLVQ_SSE2
        for (; i + 4 <= n; i += 4)
        {
            const Quad q (_mm_loadu_pd (positions + i), _mm_loadu_pd (positions + i + 2), end);
            outside = outside || q.anyOutside();
            const Fades fades (s, q);
            _mm_storeu_ps (out0 + i, q.keepInside (fades.apply (interpolate (d0, q))));
            if constexpr (stereo)
                _mm_storeu_ps (out1 + i, q.keepInside (fades.apply (interpolate (d1, q))));
        }
#endif
        for (; i < n; ++i)
        {
            const double p = positions[i];
            if (p < end && p >= 0.0)
            {
                out0[i] = SampleInterpolator::read (s, d0, p);
                if constexpr (stereo)
                    out1[i] = SampleInterpolator::read (s, d1, p);
            }
            else
            {
                outside = true;
                out0[i] = 0.0f;
                if constexpr (stereo)
                    out1[i] = 0.0f;
            }
        }
        return outside;
    }

#if PLVQ_SSE2
    /** Four positions made ready for reading: lanes 0..3 are positions p0..p3 (p01 holds p0 and
        p1, p23 holds p2 and p3). */
    struct Quad
    {
        /** Positions anywhere: the lanes outside 0 <= p < end read at position 0 and are marked. */
        forcedinline Quad (__m128d p01, __m128d p23, double end) noexcept : position01 (p01), position23 (p23)
        {
            const __m128d limit = _mm_set1_pd (end), zero = _mm_setzero_pd();
            const __m128d in01 = _mm_and_pd (_mm_cmplt_pd (p01, limit), _mm_cmpge_pd (p01, zero));
            const __m128d in23 = _mm_and_pd (_mm_cmplt_pd (p23, limit), _mm_cmpge_pd (p23, zero));
            // Each double mask is 64 set or clear bits: either half makes the float mask of its lane.
            inside = _mm_shuffle_ps (_mm_castpd_ps (in01), _mm_castpd_ps (in23), _MM_SHUFFLE (2, 0, 2, 0));
            split (_mm_and_pd (p01, in01), _mm_and_pd (p23, in23));
        }

        /** Positions the caller knows to lie in 0 <= p < end. */
        forcedinline Quad (__m128d p01, __m128d p23) noexcept
            : position01 (p01), position23 (p23), inside (_mm_castsi128_ps (_mm_set1_epi32 (-1)))
        {
            split (p01, p23);
        }

        bool anyOutside() const noexcept { return _mm_movemask_ps (inside) != 0xf; }
        /** v where the position lies inside, +0 elsewhere. */
        __m128 keepInside (__m128 v) const noexcept { return _mm_and_ps (v, inside); }

        __m128d position01, position23;
        __m128 inside;   ///< all bits set in the lanes whose position lies in 0 <= p < end
        __m128 fraction; ///< (float) (p - whole part), as the scalar read forms it
        int index[4];    ///< whole parts (0 for the outside lanes)

    private:
        /** The whole parts and fractions of positions in 0 <= p < end. */
        forcedinline void split (__m128d p01, __m128d p23) noexcept
        {
            const __m128i whole01 = _mm_cvttpd_epi32 (p01), whole23 = _mm_cvttpd_epi32 (p23);
            const __m128 f01 = _mm_cvtpd_ps (_mm_sub_pd (p01, _mm_cvtepi32_pd (whole01)));
            const __m128 f23 = _mm_cvtpd_ps (_mm_sub_pd (p23, _mm_cvtepi32_pd (whole23)));
            fraction = _mm_movelh_ps (f01, f23);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (index), _mm_unpacklo_epi64 (whole01, whole23));
        }
    };

    /** The fade gains of four positions: lanes inside a fade take (float) (slope * distance + 1),
        the others are left alone. */
    struct Fades
    {
        forcedinline Fades (const TriggerSample::Settings& s, const Quad& q) noexcept
        {
            const __m128d one = _mm_set1_pd (1.0);
            const __m128d inEnd = _mm_set1_pd (s.fadeInEnd), inSlope = _mm_set1_pd ((double) s.fadeInSlope);
            const __m128d in01 = _mm_cmpnge_pd (q.position01, inEnd), in23 = _mm_cmpnge_pd (q.position23, inEnd);
            fadingIn = _mm_shuffle_ps (_mm_castpd_ps (in01), _mm_castpd_ps (in23), _MM_SHUFFLE (2, 0, 2, 0));
            const __m128d outStart = _mm_set1_pd (s.fadeOutStart), outSlope = _mm_set1_pd ((double) s.fadeOutSlope);
            const __m128d out01 = _mm_cmpgt_pd (q.position01, outStart), out23 = _mm_cmpgt_pd (q.position23, outStart);
            fadingOut = _mm_shuffle_ps (_mm_castpd_ps (out01), _mm_castpd_ps (out23), _MM_SHUFFLE (2, 0, 2, 0));
            any = _mm_movemask_ps (_mm_or_ps (fadingIn, fadingOut)) != 0;
            if (! any)
                return;

            const auto gain = [&] (__m128d slope, __m128d distance01, __m128d distance23)
            {
                return _mm_movelh_ps (_mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (slope, distance01), one)),
                                      _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (slope, distance23), one)));
            };
            inGain = gain (inSlope, _mm_sub_pd (q.position01, inEnd), _mm_sub_pd (q.position23, inEnd));
            outGain = gain (outSlope, _mm_sub_pd (outStart, q.position01), _mm_sub_pd (outStart, q.position23));
        }

        /** v with the fade-in gain, then the fade-out gain, where each applies. */
        forcedinline __m128 apply (__m128 v) const noexcept
        {
            if (! any)
                return v;
            v = _mm_or_ps (_mm_and_ps (fadingIn, _mm_mul_ps (v, inGain)), _mm_andnot_ps (fadingIn, v));
            return _mm_or_ps (_mm_and_ps (fadingOut, _mm_mul_ps (v, outGain)), _mm_andnot_ps (fadingOut, v));
        }

        __m128 fadingIn, fadingOut, inGain, outGain;
        bool any;
    };

    /** SampleInterpolator::interpolate of channel d at the four positions of q. */
    static forcedinline __m128 interpolate (const float* d, const Quad& q) noexcept
    {
        // Samples i - 2 .. i + 1 of each position in one load, i + 2 and i + 3 in an 8-byte load
        // (so the read ends at i + 3 as the scalar one does); transposed into one register per tap.
        const auto head = [d] (int i) { return _mm_loadu_ps (d + i - 2); };
        // _mm_loadl_epi64 reads through an unaligned type; a sample index is only 4-byte aligned.
        const auto tail = [d] (int i)
        { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d + i + 2))); };

        __m128 ym2 = head (q.index[0]), ym1 = head (q.index[1]), y0 = head (q.index[2]), y1 = head (q.index[3]);
        _MM_TRANSPOSE4_PS (ym2, ym1, y0, y1);
        const __m128 t01 = _mm_unpacklo_ps (tail (q.index[0]), tail (q.index[1])); // y2 y2' y3 y3'
        const __m128 t23 = _mm_unpacklo_ps (tail (q.index[2]), tail (q.index[3]));
        const __m128 y2 = _mm_movelh_ps (t01, t23), y3 = _mm_movehl_ps (t23, t01);

        const auto k = [] (float c) { return _mm_set1_ps (c); };
        const auto add = [] (__m128 a, __m128 b) { return _mm_add_ps (a, b); };
        const auto sub = [] (__m128 a, __m128 b) { return _mm_sub_ps (a, b); };
        const auto mul = [] (__m128 a, __m128 b) { return _mm_mul_ps (a, b); };

        const __m128 c1 = add (add (add (mul (k (-0.5f), ym1), y1), add (mul (k (-0.25f), y2), mul (k (0.05f), ym2))),
                               add (mul (k (0.033333335f), y3), mul (k (-0.33333334f), y0)));
        const __m128 c2 = sub (add (mul (k (-1.25f), y0), mul (k (0.6666667f), add (y1, ym1))),
                               mul (add (y2, ym2), k (0.041666668f)));
        const __m128 c3 = add (mul (add (add (ym2, ym1), y3), k (-0.041666668f)),
                               add (add (mul (k (0.29166666f), y2), mul (k (-0.5833333f), y1)), mul (k (0.41666666f), y0)));
        const __m128 c4 = add (add (mul (k (0.25f), y0), mul (add (y2, ym2), k (0.041666668f))),
                               mul (add (y1, ym1), k (-0.16666667f)));
        const __m128 c5 = add (add (mul (sub (y1, y0), k (0.083333336f)), mul (sub (ym1, y2), k (0.041666668f))),
                               mul (sub (y3, ym2), k (0.008333334f)));
        const __m128 f = q.fraction;
        const __m128 ff = mul (f, f);
        const __m128 polynomial =
            add (add (mul (c1, f), y0), mul (add (mul (add (mul (c5, f), c4), ff), add (mul (c3, f), c2)), ff));

        // A whole position keeps its stored sample, as the scalar read returns it untouched.
        const __m128 whole = _mm_cmpeq_ps (f, _mm_setzero_ps());
        return _mm_or_ps (_mm_and_ps (whole, y0), _mm_andnot_ps (whole, polynomial));
    }
#endif
};
} // namespace plvq
