#pragma once

#include "voice/PanLaw.h"
#include "voice/SampleRowReaderWide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace plvq
{
/** One render call of a sample voice whose every per-sample value but the play position is fixed
    for the call (no volume, modulation or filter envelope, no layer filter: a new sample layer).
    From its positions each sample goes straight to the panned output: the read (0 outside the
    active range), times the gain, through the pan law, in the operations and order of the voice's
    general loop and row stages, so the output is bit for bit theirs. Groups of eight samples
    (AVX2), then four (SSE2), then single samples; a group inside the active range and outside
    both fades is read without the range masks and fade gains.

    The play position advances by step per sample, each sum rounded as the general loop rounds
    it. The start, the step and so every position are whole multiples of the smaller of the
    start's and the step's lowest set bits; when no position of the call exceeds 2^52 of those
    units (the usual case: a start at a whole sample and a step that is a float), every sum is
    exact, so position k is start + k * step: the groups form their positions side by side
    instead of one after another.

    Threads: the audio thread of the voice. Positions in samples of the sample's own audio.
*/
struct SteadySampleRun
{
    const TriggerSample::Settings& sample;
    const float* d0;
    const float* d1; ///< channel 1, read only by stereo runs
    double end;      ///< the active end
    double step;     ///< the play rate
    float gain;      ///< signed gain times gain target times the shaped volume level
    PanLaw pan;      ///< coefficients for the call's pan
    float* left;
    float* right;
    double start;            ///< the play position at the call's first sample
    double position = start; ///< the play position of the next sample not yet rendered
    bool exactSteps = false; ///< position k is start + k * step without rounding
    bool outside = false;    ///< some position lay outside the active range

    /** True when start + k * step needs no rounding for k = 0 .. numSteps (see above). */
    static bool stepsAreExact (double start, double step, int numSteps) noexcept
    {
        if (! std::isfinite (start) || ! std::isfinite (step))
            return false;
        const int unit = std::min (lowestBit (start), lowestBit (step));
        const double largest = std::abs (start) + (double) numSteps * std::abs (step);
        // One bit of margin for the rounding of largest itself.
        return unit < 1024 && largest < std::ldexp (1.0, std::min (52 + unit, 1023));
    }

    /** Renders samples i .. n - 1, the largest groups first; i must be the next sample. */
    template <bool stereo>
    void render (bool wide, int i, int n) noexcept
    {
#if PLVQ_AVX2_READS
        if (wide)
            i = renderOctets<stereo> (i, n);
#else
        juce::ignoreUnused (wide);
#endif
#if PLVQ_SSE2
        i = renderQuads<stereo> (i, n);
#endif
        renderSingles<stereo> (i, n);
    }

private:
    /** The exponent of the lowest set bit of x; a large number for 0. */
    static int lowestBit (double x) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const auto exponent = (int) ((bits >> 52) & 0x7ff);
        std::uint64_t significand = bits & ((std::uint64_t (1) << 52) - 1);
        if (exponent != 0)
            significand |= std::uint64_t (1) << 52;
        if (significand == 0)
            return 1 << 20;
        return (exponent == 0 ? -1074 : exponent - 1075) + __builtin_ctzll (significand);
    }

    /** The position of sample i, which must be the next one when the steps are not exact. */
    double positionAt (int i) const noexcept { return exactSteps ? start + (double) i * step : position; }

    template <bool stereo>
    void renderSingles (int i, int n) noexcept
    {
        for (; i < n; ++i)
        {
            const double p = positionAt (i);
            float a = 0.0f, b = 0.0f;
            if (p < end && p >= 0.0)
                SampleInterpolator::readFrame<stereo> (sample, d0, d1, p, a, b);
            else
                outside = true;
            position = p + step;

            const float x = a * gain;
            if constexpr (stereo)
            {
                const float y = b * gain;
                left[i] = pan.leftFromLeft * x + pan.leftFromRight * y;
                right[i] = pan.rightFromLeft * x + pan.rightFromRight * y;
            }
            else
            {
                left[i] = pan.monoLeft * x;
                right[i] = pan.monoRight * x;
            }
        }
    }

    /** True when a rising group from p to last lies inside the active range and outside both fades. */
    bool isPlain (double first, double last) const noexcept
    {
        return step >= 0.0 && first >= 0.0 && first >= sample.fadeInEnd && last < end && last <= sample.fadeOutStart;
    }

#if PLVQ_SSE2
    template <bool stereo>
    int renderQuads (int i, int n) noexcept
    {
        const __m128 g = _mm_set1_ps (gain);
        for (; i + 4 <= n; i += 4)
        {
            double p[4];
            p[0] = positionAt (i);
            for (int k = 1; k < 4; ++k)
                p[k] = exactSteps ? start + (double) (i + k) * step : p[k - 1] + step;
            position = p[3] + step;

            const __m128d p01 = _mm_set_pd (p[1], p[0]), p23 = _mm_set_pd (p[3], p[2]);
            __m128 x, y;
            if (isPlain (p[0], p[3]))
            {
                const SampleRowReader::Quad q (p01, p23);
                x = _mm_mul_ps (SampleRowReader::interpolate (d0, q), g);
                y = stereo ? _mm_mul_ps (SampleRowReader::interpolate (d1, q), g) : x;
            }
            else
            {
                const SampleRowReader::Quad q (p01, p23, end);
                outside = outside || q.anyOutside();
                const SampleRowReader::Fades fades (sample, q);
                x = _mm_mul_ps (q.keepInside (fades.apply (SampleRowReader::interpolate (d0, q))), g);
                y = stereo ? _mm_mul_ps (q.keepInside (fades.apply (SampleRowReader::interpolate (d1, q))), g) : x;
            }

            if constexpr (stereo)
            {
                _mm_storeu_ps (left + i, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (pan.leftFromLeft), x),
                                                     _mm_mul_ps (_mm_set1_ps (pan.leftFromRight), y)));
                _mm_storeu_ps (right + i, _mm_add_ps (_mm_mul_ps (_mm_set1_ps (pan.rightFromLeft), x),
                                                      _mm_mul_ps (_mm_set1_ps (pan.rightFromRight), y)));
            }
            else
            {
                _mm_storeu_ps (left + i, _mm_mul_ps (_mm_set1_ps (pan.monoLeft), x));
                _mm_storeu_ps (right + i, _mm_mul_ps (_mm_set1_ps (pan.monoRight), x));
            }
        }
        return i;
    }
#endif

#if PLVQ_AVX2_READS
    template <bool stereo>
    PLVQ_AVX2_FUNCTION int renderOctets (int i, int n) noexcept
    {
        using Wide = SampleRowReaderWide;
        const __m256 g = _mm256_set1_ps (gain);
        const __m256d base = _mm256_set1_pd (start), stride = _mm256_set1_pd (step);
        for (; i + 8 <= n; i += 8)
        {
            __m256d p03, p47;
            double first, last;
            if (exactSteps)
            {
                const auto at = (double) i;
                p03 = _mm256_add_pd (base, _mm256_mul_pd (_mm256_set_pd (at + 3, at + 2, at + 1, at), stride));
                p47 = _mm256_add_pd (base, _mm256_mul_pd (_mm256_set_pd (at + 7, at + 6, at + 5, at + 4), stride));
                first = start + at * step;
                last = start + (at + 7) * step;
            }
            else
            {
                double p[8];
                p[0] = position;
                for (int k = 1; k < 8; ++k)
                    p[k] = p[k - 1] + step;
                p03 = _mm256_loadu_pd (p);
                p47 = _mm256_loadu_pd (p + 4);
                first = p[0];
                last = p[7];
            }
            position = last + step;

            __m256 x, y;
            if (isPlain (first, last))
            {
                const Wide::Octet o (p03, p47);
                x = _mm256_mul_ps (Wide::interpolate (d0, o), g);
                y = stereo ? _mm256_mul_ps (Wide::interpolate (d1, o), g) : x;
            }
            else
            {
                const Wide::Octet o (p03, p47, end);
                outside = outside || o.anyOutside();
                const Wide::Fades fades (sample, o);
                x = _mm256_mul_ps (o.keepInside (fades.apply (Wide::interpolate (d0, o))), g);
                y = stereo ? _mm256_mul_ps (o.keepInside (fades.apply (Wide::interpolate (d1, o))), g) : x;
            }

            if constexpr (stereo)
            {
                _mm256_storeu_ps (left + i, _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (pan.leftFromLeft), x),
                                                           _mm256_mul_ps (_mm256_set1_ps (pan.leftFromRight), y)));
                _mm256_storeu_ps (right + i, _mm256_add_ps (_mm256_mul_ps (_mm256_set1_ps (pan.rightFromLeft), x),
                                                            _mm256_mul_ps (_mm256_set1_ps (pan.rightFromRight), y)));
            }
            else
            {
                _mm256_storeu_ps (left + i, _mm256_mul_ps (_mm256_set1_ps (pan.monoLeft), x));
                _mm256_storeu_ps (right + i, _mm256_mul_ps (_mm256_set1_ps (pan.monoRight), x));
            }
        }
        return i;
    }
#endif
};
} // namespace plvq
