#pragma once

#include "sound/TriggerSample.h"

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace plvq
{
/** The sample read of a sample voice: the value of one channel at a fractional position by the
    6-point, 5th-order Lagrange polynomial through the stored samples i - 2 .. i + 3, times the
    linear fade-in below fadeInEnd and the linear fade-out above fadeOutStart.

    The polynomial is evaluated in float in one fixed grouping, so results are reproducible to the
    bit; a whole position returns the stored sample untouched. The read goes from i - 2 to i + 3,
    which the 4 zero samples of padding around the decoded audio cover for every position in
    0 .. length.

    Threads: any; allocates nothing, reads only. Positions in samples of the sample's own audio.
*/
struct SampleInterpolator
{
    /** The polynomial alone. d is the channel's first sample; 0 <= position < length + 1. */
    static float interpolate (const float* d, double position) noexcept
    {
        const int i = (int) position;
        const float f = (float) (position - (double) i);
        if (f == 0.0f)
            return d[i];

        const float ym2 = d[i - 2], ym1 = d[i - 1], y0 = d[i], y1 = d[i + 1], y2 = d[i + 2], y3 = d[i + 3];
        const float c1 = ((-0.5f * ym1 + y1) + (-0.25f * y2 + 0.05f * ym2)) + (0.033333335f * y3 + (-0.33333334f) * y0);
        const float c2 = (-1.25f * y0 + 0.6666667f * (y1 + ym1)) - (y2 + ym2) * 0.041666668f;
        const float c3 = ((ym2 + ym1) + y3) * (-0.041666668f) + ((0.29166666f * y2 + (-0.5833333f) * y1) + 0.41666666f * y0);
        const float c4 = (0.25f * y0 + (y2 + ym2) * 0.041666668f) + (y1 + ym1) * (-0.16666667f);
        const float c5 = ((y1 - y0) * 0.083333336f + (ym1 - y2) * 0.041666668f) + (y3 - ym2) * 0.008333334f;
        const float ff = f * f;
        return (c1 * f + y0) + ((c5 * f + c4) * ff + (c3 * f + c2)) * ff;
    }

    /** interpolate of two channels at one position: the same float operations in the same
        grouping, the channels side by side in the two low lanes of SSE registers, so both values
        are bit for bit those of interpolate (d0, position) and interpolate (d1, position). One
        vector polynomial in place of two scalar ones: 16.5 % of the stereo voice's time went to
        the two scalar calls. */
    static forcedinline void interpolateStereo (const float* d0, const float* d1, double position, float& v0,
                                                float& v1) noexcept
    {
#if defined(__SSE2__) || defined(_M_X64)
        const int i = (int) position;
        const float f = (float) (position - (double) i);
        if (f == 0.0f)
        {
            v0 = d0[i];
            v1 = d1[i];
            return;
        }

        // Samples i - 2 .. i + 1 of each channel, then i + 2 and i + 3 (an 8-byte load, so the
        // read ends at i + 3 as the scalar one does). Lanes 0 and 1 are channels 0 and 1; the
        // upper lanes repeat them and are never stored.
        const __m128 head0 = _mm_loadu_ps (d0 + i - 2), head1 = _mm_loadu_ps (d1 + i - 2);
        // _mm_loadl_epi64 reads through an unaligned type; a sample index is only 4-byte aligned.
        const __m128 tail0 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d0 + i + 2)));
        const __m128 tail1 = _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (d1 + i + 2)));
        const __m128 low = _mm_unpacklo_ps (head0, head1);   // ym2 ym2' ym1 ym1'
        const __m128 high = _mm_unpackhi_ps (head0, head1);  // y0 y0' y1 y1'
        const __m128 after = _mm_unpacklo_ps (tail0, tail1); // y2 y2' y3 y3'
        const __m128 ym2 = low, ym1 = _mm_movehl_ps (low, low);
        const __m128 y0 = high, y1 = _mm_movehl_ps (high, high);
        const __m128 y2 = after, y3 = _mm_movehl_ps (after, after);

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
        const __m128 fv = k (f);
        const __m128 ff = k (f * f);
        const __m128 result =
            add (add (mul (c1, fv), y0), mul (add (mul (add (mul (c5, fv), c4), ff), add (mul (c3, fv), c2)), ff));
        v0 = _mm_cvtss_f32 (result);
        v1 = _mm_cvtss_f32 (_mm_shuffle_ps (result, result, _MM_SHUFFLE (1, 1, 1, 1)));
#else
        v0 = interpolate (d0, position);
        v1 = interpolate (d1, position);
#endif
    }

    /** read of one channel (d0 into v0) or of two (d0 and d1 into v0 and v1) at one position: the
        same operations per channel, the fade gains formed once for both. v1 is left alone for one. */
    template <bool stereo>
    static forcedinline void readFrame (const TriggerSample::Settings& s, const float* d0, const float* d1,
                                        double position, float& v0, float& v1) noexcept
    {
        float a, b = 0.0f;
        if constexpr (stereo)
            interpolateStereo (d0, d1, position, a, b);
        else
            a = interpolate (d0, position);
        if (! (position >= s.fadeInEnd))
        {
            const auto g = (float) ((double) s.fadeInSlope * (position - s.fadeInEnd) + 1.0);
            a = a * g;
            if constexpr (stereo)
                b = b * g;
        }
        if (position > s.fadeOutStart)
        {
            const auto g = (float) ((double) s.fadeOutSlope * (s.fadeOutStart - position) + 1.0);
            a = a * g;
            if constexpr (stereo)
                b = b * g;
        }
        v0 = a;
        if constexpr (stereo)
            v1 = b;
    }

    /** Value of channel data d at position with the fades of s. */
    static float read (const TriggerSample::Settings& s, const float* d, double position) noexcept
    {
        float v = interpolate (d, position);
        if (! (position >= s.fadeInEnd))
            v = v * (float) ((double) s.fadeInSlope * (position - s.fadeInEnd) + 1.0);
        if (position > s.fadeOutStart)
            v = v * (float) ((double) s.fadeOutSlope * (s.fadeOutStart - position) + 1.0);
        return v;
    }
};
} // namespace plvq
