#pragma once

#include "dsp/Sse2.h"
#include "voice/FastSin.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

namespace plvq
{
/** The oscillator of one synth voice: phase and phase increment of a band-limited sine, triangle,
    square or falling saw. Below a quarter of the sample rate the square and the saw carry a
    two-sample polynomial correction at each jump (PolyBLEP) and the triangle a cubic one at each
    corner (PolyBLAMP); at or above it all four play the sine, whose harmonics would otherwise fold
    back from above the Nyquist frequency.

    How the render loop uses it (each voice owns one PolyBLEP for its whole life):

        // voice start, every voice (sample or synth), with the voice's sample rate:
        oscillator.setSampleRate (sampleRate);            // keeps the frequency in Hz
        // voice start, synth voices only, "osctype" 0..6 from TriggerSynth::Settings::oscType:
        oscillator.startWaveform (synth.oscType);         // waveform code and start phase

        // per sample i, inside the loop of the variant for the word's waveform bit:
        signal[i] = oscillator.getSine();                 // or getTriangle / getSquare / getSaw,
                                                          // or getValue<PolyBLEP::sawCode>()
        ...                                               // modulation envelope, pitch target
        const float rate = increment * pitchTarget.output;
        ...
        oscillator.advance (rate, synth.frequency);       // last step of the sample

    The value comes from the phase and increment that the previous sample left (the first sample
    of a voice uses the start phase and the increment rescaled at voice start), so a pitch change
    made at sample i first shows at sample i + 1. The settings frequency is read at every advance,
    so a retuned synth changes pitch without a jump of phase.

    Units: phase in cycles (0 <= phase < 1 between samples), increment in cycles per sample,
    sample rate and frequency in Hz. The band-limited forms are computed in double precision and
    rounded to float at the end; the sine angle is formed in double and rounded before fastSin.

    Threads: audio thread (one voice at a time); nothing allocates, locks or calls a library
    function per sample. Every value stays within -1 .. 1.
*/
class PolyBLEP
{
public:
    /** Waveform codes. */
    static constexpr int sineCode = 0;
    static constexpr int triangleCode = 2;
    static constexpr int squareCode = 3;
    static constexpr int sawCode = 6;

    static constexpr double twoPi = 6.2831853071795862;

    /** Voice start, for every voice: takes the voice's sample rate (44100 when not above 0 or not
        finite) and rescales the increment so that the frequency in Hz stays the same. */
    void setSampleRate (double newSampleRate) noexcept
    {
        const double rate = (newSampleRate > 0.0 && newSampleRate < 1.0e300) ? newSampleRate : 44100.0;
        phaseIncrement = sampleRate * phaseIncrement / rate;
        sampleRate = rate;
        samplePeriod = 1.0 / rate;
        quarterRate = rate * 0.25;
    }

    /** Voice start, for a synth voice: waveform code and start phase of "osctype" 0 sine,
        1 triangle, 2 saw, 3 square (the sine, triangle and square start at their peak, the saw at
        its jump); the noise types and unknown codes set code 0 and phase 0. */
    void startWaveform (int oscType) noexcept
    {
        switch (oscType)
        {
            case 0: waveform = sineCode; phase = 0.25; break;
            case 1: waveform = triangleCode; phase = 0.25; break;
            case 2: waveform = sawCode; phase = 0.0; break;
            case 3: waveform = squareCode; phase = 0.25; break;
            default: waveform = sineCode; phase = 0.0; break;
        }
    }

    /** The phase advance, the last per-sample step: increment = rate * sample period * frequency
        (multiplied in that order, in double), phase += increment, then only the fraction is kept,
        so the phase wraps even when the increment is 1 or more.

        Outside input (a NaN or negative pitch, an infinite frequency) must not leave the phase
        outside 0 .. 1 or put a NaN or an infinity into the corrections (4 * inf * 0 is NaN): a NaN
        increment becomes 0 and holds the phase, an infinite one is limited to +-1e300, a phase
        beyond the int64 range restarts at 0, and a negative one wraps up into 0 .. 1. For positive
        finite values these guards change nothing. */
    void advance (float rate, double frequencyHz) noexcept
    {
        phaseIncrement = incrementFor (rate, frequencyHz);
        phase = wrapped (phase + phaseIncrement);
    }

    /** True while the band-limited forms play: sample rate * increment below the quarter rate. */
    bool isBelowQuarterRate() const noexcept { return sampleRate * phaseIncrement < quarterRate; }

    float getSine() const noexcept { return sineAt (phase); }

    /** +1 in the first half of the period, -1 in the second, with both jumps corrected. The switch
        point is always half a period (pulseWidth is not read). */
    float getSquare() const noexcept { return valueAt<squareCode> (phase, phaseIncrement); }

    /** Falling saw 1 - 2t with its jump at t = 0 corrected; its first value is exactly 0. */
    float getSaw() const noexcept { return valueAt<sawCode> (phase, phaseIncrement); }

    /** Triangle 4t folded at +-1 (0 at phase 0, +1 at 0.25, -1 at 0.75) with cubic corrections
        where the phase passes the peak and the trough. Reads the state, writes nothing. */
    float getTriangle() const noexcept { return valueAt<triangleCode> (phase, phaseIncrement); }

    /** The value of one waveform by code, for a loop compiled per waveform. */
    template <int code>
    float getValue() const noexcept
    {
        static_assert (code == sineCode || code == triangleCode || code == squareCode || code == sawCode);
        return valueAt<code> (phase, phaseIncrement);
    }

    /** The sine at phase t (cycles): the angle formed in double, rounded, then fastSin. */
    static float sineAt (double t) noexcept { return fastSin (static_cast<float> (t * twoPi)); }

    /** The value of waveform code at phase t with increment dt, as the getters give it for that
        state; the band-limited forms fall back to the sine at or above the quarter rate. */
    template <int code>
    float valueAt (double t, double dt) const noexcept
    {
        if constexpr (code == sineCode)
        {
            return sineAt (t);
        }
        else
        {
            if (! (sampleRate * dt < quarterRate))
                return sineAt (t);

            if constexpr (code == squareCode)
            {
                double u = t + 0.5;
                if (u >= 1.0)
                    u -= 1.0;
                const double naive = t < 0.5 ? 1.0 : -1.0;
                return static_cast<float> (naive + residual (t, dt) - residual (u, dt));
            }
            else if constexpr (code == sawCode)
            {
                return static_cast<float> ((1.0 - 2.0 * t) + residual (t, dt));
            }
            else
            {
                double t1 = 0.25 + t; // 0 at the trough
                if (t1 >= 1.0)
                    t1 -= 1.0;
                double t2 = 0.75 + t; // 0 at the peak
                if (t2 >= 1.0)
                    t2 -= 1.0;

                double v = 4.0 * t;
                if (v >= 3.0)
                    v = v - 4.0;
                else if (v > 1.0)
                    v = 2.0 - v;

                return static_cast<float> (4.0 * dt * (rampResidual (t1, dt) - rampResidual (t2, dt)) + v);
            }
        }
    }

    /** The values of waveform code for a row of recorded states (phases[i], increments[i]), in
        out[0 .. n - 1]: what getValue gave in each state. The sine takes only the phases (increments
        may be null) and runs four at a time where SSE2 is available, with the scalar operations
        lane by lane; the others are independent per position, so the processor overlaps them. */
    template <int code>
    void valuesForRow (const double* phases, const double* increments, float* out, int n) const noexcept
    {
        if constexpr (code == sineCode)
        {
            juce::ignoreUnused (increments);
            sineRow (phases, out, n);
        }
        else
        {
            for (int i = 0; i < n; ++i)
                out[i] = valueAt<code> (phases[i], increments[i]);
        }
    }

    /** sineAt over a row, four at a time where SSE2 is available. */
    static void sineRow (const double* phases, float* out, int n) noexcept
    {
        int i = 0;
#if PLVQ_SSE2
        const __m128d turn = _mm_set1_pd (twoPi);
        for (; i + 4 <= n; i += 4)
        {
            const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (_mm_loadu_pd (phases + i), turn));
            const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (_mm_loadu_pd (phases + i + 2), turn));
            _mm_storeu_ps (out + i, fastSin4 (_mm_movelh_ps (low, high)));
        }
#endif
        for (; i < n; ++i)
            out[i] = sineAt (phases[i]);
    }

    /** The step correction for a unit jump at u = 0, non-zero within one increment of the jump. */
    double residual (double u) const noexcept { return residual (u, phaseIncrement); }

    /** The integrated step correction for a corner at t = 0 (1/3 at the corner itself). */
    double rampResidual (double t) const noexcept { return rampResidual (t, phaseIncrement); }

    static double residual (double u, double d) noexcept
    {
        if (u < d)
        {
            const double v = u / d - 1.0;
            return -(v * v);
        }
        if (u > 1.0 - d)
        {
            const double v = (u - 1.0) / d + 1.0;
            return v * v;
        }
        return 0.0;
    }

    static double rampResidual (double t, double dt) noexcept
    {
        if (t < dt)
        {
            const double u = t / dt - 1.0;
            return (u * u * (-1.0 / 3.0)) * u;
        }
        if (t > 1.0 - dt)
        {
            const double u = (t - 1.0) / dt + 1.0;
            return (u * u * (1.0 / 3.0)) * u;
        }
        return 0.0;
    }

    /** The increment that advance sets for rate and frequencyHz, with its guards. */
    double incrementFor (float rate, double frequencyHz) const noexcept
    {
        double d = static_cast<double> (rate) * samplePeriod * frequencyHz;
        if (! (std::fabs (d) <= maxIncrement))
            d = d != d ? 0.0 : (d > 0.0 ? maxIncrement : -maxIncrement);
        return d;
    }

    /** The phase that advance keeps from phase + increment t: brought back into 0 .. 1. A loop
        that advances at one increment for a whole call uses it with incrementFor, in advance's
        order, and stores the state back. */
    static double wrapped (double t) noexcept
    {
        if (t >= 1.0)
            t = t < wrapLimit ? t - static_cast<double> (static_cast<std::int64_t> (t)) : 0.0;
        else if (! (t >= 0.0))
            t = wrapUp (t);
        return t;
    }

    // The state, read by tests and written only by the functions above.
    int waveform = squareCode;                  ///< code of the last synth start; no render loop reads it
    double sampleRate = 44100.0;                ///< Hz
    double quarterRate = 11025.0;               ///< sampleRate * 0.25
    double phaseIncrement = 100.0 / 44100.0;    ///< cycles per sample; 100 Hz before the first advance
    double pulseWidth = 0.5;                    ///< kept for the record; the square switches at 0.5
    double phase = 0.0;                         ///< cycles, 0 <= phase < 1
    double samplePeriod = 1.0 / 44100.0;        ///< 1 / sampleRate, the factor of every advance

private:
    /** Beyond this the int64 truncation would overflow; such a phase (only from an infinite or
        absurd frequency) restarts at 0. */
    static constexpr double wrapLimit = 4.0e18;
    static constexpr double maxIncrement = 1.0e300;

    static double wrapUp (double t) noexcept
    {
        if (! (t > -wrapLimit))
            return 0.0; // NaN or -infinity
        t = t - static_cast<double> (static_cast<std::int64_t> (t)) + 1.0;
        return t < 1.0 ? t : 0.0;
    }
};
} // namespace plvq
