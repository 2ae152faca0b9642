#pragma once

#include "generator/sound/TriggerSample.h"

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
