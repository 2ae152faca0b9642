#pragma once

#include "dsp/Avx2.h"
#include "voice/AmplitudeCurve.h"
#include "voice/FastSin.h"
#include "voice/PolyBLEP.h"
#include "voice/VoiceEnvelope.h"

#include <algorithm>

namespace plvq
{
/** One render call of a sine voice in which nothing moves the pitch, gain or pan and no layer
    filter runs (a new synth layer): each sample's phase and volume level go straight to the
    panned output, or onto a mix (adding). The operations and their order are those of the
    voice's separate stages (the envelope's steps and levels, the phase chain, the sine, the
    amplitude curve, gain times that, the sine times the product, the mono pan law, the mix's
    sum), so the output is theirs to the bit.

    A straight section of the volume envelope runs in stretches of up to 64 samples: first the
    progress and phase steps, two chains of one addition per sample, four samples to a loop turn
    with one test of the section's end and one of the phase's wrap; then the outputs of the stretch, eight at a time (AVX2,
    where wide) or four. Where the phase and its increment lie in 0 .. 1 (every usual pitch), a
    phase step wraps by one subtraction when the sum reaches 1, which is what PolyBLEP::wrapped
    gives there; other phases take wrapped itself. Single samples take a curved section.

    With adding, left[i] += the left output, then right[i] += the right one: left and right may be
    the same row (a mono mix), which then takes both sums in that order.

    Threads: the audio thread of the voice. Phases in cycles.
*/
template <bool adding>
struct SteadySineRun
{
    double phase;     ///< the oscillator's phase at the next sample
    double phaseStep; ///< the increment of every sample of the call
    float gain;       ///< signed gain times the gain target
    float monoLeft, monoRight;
    float* left;
    float* right;
    bool wide; ///< outputs eight at a time (the processor runs AVX2)

    /** Samples whose phase steps stay within 0 .. 2 before the wrap. */
    bool plainPhases = phase >= 0.0 && phase < 1.0 && phaseStep >= 0.0 && phaseStep < 1.0;

    static constexpr int stretchSamples = 64;

    /** VoiceEnvelope::stepRuns's straight run: samples first .. while the section runs, before count. */
    int straight (int first, int count, double& progress, double step, const VoiceEnvelope::LevelLine& line,
                  float& lastShape) noexcept
    {
        alignas (32) double phases[stretchSamples];
        alignas (32) float shapes[stretchSamples];
        double p = progress;
        int i = first;
        bool running = true;
        while (running && i < count)
        {
            const int end = std::min (count, i + stretchSamples);
            int m = 0;
            while (i + m + 4 <= end)
            {
                // The progress before each of the four advances; a step is never negative, so
                // when the fourth is below 1 the section runs through the whole group.
                const double p0 = p, p1 = step + p0, p2 = step + p1, p3 = step + p2;
                if (! (p3 < 1.0))
                    break;
                p = step + p3;
                shapes[m] = (float) p0;
                shapes[m + 1] = (float) p1;
                shapes[m + 2] = (float) p2;
                shapes[m + 3] = (float) p3;
                // The phase's four steps; below 1 after the fourth, none of them wraps.
                const double f1 = phase + phaseStep, f2 = f1 + phaseStep, f3 = f2 + phaseStep, f4 = f3 + phaseStep;
                if (f4 < 1.0 && plainPhases)
                {
                    phases[m] = phase;
                    phases[m + 1] = f1;
                    phases[m + 2] = f2;
                    phases[m + 3] = f3;
                    phase = f4;
                }
                else
                {
                    for (int k = 0; k < 4; ++k)
                    {
                        phases[m + k] = phase;
                        phase = nextPhase (phase);
                    }
                }
                m += 4;
                if (p >= 1.0)
                {
                    running = false;
                    break;
                }
            }
            while (running && i + m < end)
            {
                shapes[m] = (float) p;
                p = step + p;
                phases[m] = phase;
                phase = nextPhase (phase);
                ++m;
                running = ! (p >= 1.0);
            }

            lastShape = shapes[m - 1];
            outputs (i, phases, shapes, line, m);
            i += m;
        }
        progress = p;
        return i - first;
    }

    /** One sample at volume level x: its output, then the phase step. */
    void single (int i, float x) noexcept
    {
        output (i, PolyBLEP::sineAt (phase), x);
        phase = nextPhase (phase);
    }

private:
    double nextPhase (double f) const noexcept
    {
        const double t = f + phaseStep;
        if (t < 1.0 && plainPhases)
            return t;
        return PolyBLEP::wrapped (t);
    }

    void output (int i, float sine, float x) noexcept
    {
        const float value = sine * (gain * AmplitudeCurve::apply (x));
        const float l = monoLeft * value;
        const float r = monoRight * value;
        if constexpr (adding)
        {
            left[i] = left[i] + l;
            right[i] = right[i] + r;
        }
        else
        {
            left[i] = l;
            right[i] = r;
        }
    }

    /** The outputs of samples at .. at + m - 1 from their phases and shape values. */
    void outputs (int at, const double* phases, const float* shapes, const VoiceEnvelope::LevelLine& line,
                  int m) noexcept
    {
        int j = 0;
#if PLVQ_AVX2_READS
        if (wide)
            j = outputsWide (at, phases, shapes, line, m);
#endif
#if PLVQ_SSE2
        const __m128 start = _mm_set1_ps (line.start), span = _mm_set1_ps (line.span);
        const __m128d turn = _mm_set1_pd (PolyBLEP::twoPi);
        const __m128 g = _mm_set1_ps (gain), ml = _mm_set1_ps (monoLeft), mr = _mm_set1_ps (monoRight);
        for (; j + 4 <= m; j += 4)
        {
            const __m128 shape = _mm_loadu_ps (shapes + j);
            const __m128 x = line.flat ? start : _mm_add_ps (_mm_mul_ps (span, shape), start);
            const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_loadu_pd (phases + j), turn));
            const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_loadu_pd (phases + j + 2), turn));
            const __m128 value = _mm_mul_ps (fastSin4 (_mm_movelh_ps (low, high)), _mm_mul_ps (g, AmplitudeCurve::apply4 (x)));
            store (at + j, _mm_mul_ps (ml, value), _mm_mul_ps (mr, value));
        }
#endif
        for (; j < m; ++j)
            output (at + j, PolyBLEP::sineAt (phases[j]), line.at (shapes[j]));
    }

#if PLVQ_SSE2
    void store (int i, __m128 l, __m128 r) noexcept
    {
        if constexpr (adding)
        {
            _mm_storeu_ps (left + i, _mm_add_ps (_mm_loadu_ps (left + i), l));
            _mm_storeu_ps (right + i, _mm_add_ps (_mm_loadu_ps (right + i), r));
        }
        else
        {
            _mm_storeu_ps (left + i, l);
            _mm_storeu_ps (right + i, r);
        }
    }
#endif

#if PLVQ_AVX2_READS
    PLVQ_AVX2_FUNCTION int outputsWide (int at, const double* phases, const float* shapes,
                                        const VoiceEnvelope::LevelLine& line, int m) noexcept
    {
        const __m256 start = _mm256_set1_ps (line.start), span = _mm256_set1_ps (line.span);
        const __m256d turn = _mm256_set1_pd (PolyBLEP::twoPi);
        const __m256 g = _mm256_set1_ps (gain), ml = _mm256_set1_ps (monoLeft), mr = _mm256_set1_ps (monoRight);
        int j = 0;
        for (; j + 8 <= m; j += 8)
        {
            const __m256 shape = _mm256_loadu_ps (shapes + j);
            const __m256 x = line.flat ? start : _mm256_add_ps (_mm256_mul_ps (span, shape), start);
            const __m128 low = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_loadu_pd (phases + j), turn));
            const __m128 high = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_loadu_pd (phases + j + 4), turn));
            const __m256 angle = _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
            const __m256 value = _mm256_mul_ps (fastSin8 (angle), _mm256_mul_ps (g, AmplitudeCurve::apply8 (x)));
            const __m256 l = _mm256_mul_ps (ml, value);
            const __m256 r = _mm256_mul_ps (mr, value);
            const int i = at + j;
            if constexpr (adding)
            {
                _mm256_storeu_ps (left + i, _mm256_add_ps (_mm256_loadu_ps (left + i), l));
                _mm256_storeu_ps (right + i, _mm256_add_ps (_mm256_loadu_ps (right + i), r));
            }
            else
            {
                _mm256_storeu_ps (left + i, l);
                _mm256_storeu_ps (right + i, r);
            }
        }
        return j;
    }
#endif
};
} // namespace plvq
