#pragma once

#include "voice/NoiseHighpass.h"
#include "voice/NoiseRandom.h"
#include "voice/PinkNoiseGenerator.h"
#include "voice/RenderFlags.h"

#include <cmath>

namespace plvq
{
/** The noise sources of one synth voice: white, brown and pink noise, each with its own state
    kept for the voice's whole life, and the pitch-following high pass that every noise passes
    before anything else touches it.

    - White: one draw u per sample, (float) u * 2^-32 - 0.5 in single precision, in
      [-0.5, +0.5]; every u >= 2^32 - 128 rounds to the float 2^32 and gives exactly +0.5.
      RMS 1 / sqrt (12) = 0.2887.
    - Brown: a random walk of steps u * 2^-35 - 1/16 (uniform in [-1/16, +1/16), double); a step
      that would take the walk beyond +-0.5 is taken backwards instead, so the walk stays within
      [-0.5, +0.5] and its spectrum falls 6 dB per octave above the corner its bounds set.
    - Pink: PinkNoiseGenerator, 16 values at a time, at its own level.

    How a noise render loop (render-flags bit 0x10 pink, 0x20 white or 0x40 brown) uses it; the
    voice holds one VoiceNoise and its control counter:

        // voice start of a synth voice: the voice's sample rate, the TriggerSynth::Settings
        // frequency and the pitch target's output once the rules have their first inputs; the
        // voice sets its own control counter to 1:
        noise.start (sampleRate, synth.frequency, pitchTarget.output);

        for (int i = 0; i < numSamples; ++i)
        {
            signal[i] = noise.next<word & (renderflags::pinkNoise | renderflags::whiteNoise
                                           | renderflags::brownNoise)>();
            ...                                            // modulation / filter envelopes
            const float rate = increment * pitchTarget.output;
            if (controlCounter == 0)
                noise.highpass.controlTick (synth.frequency, rate, signal, i);   // then the
                                                           // voice filter's control point
            controlCounter = (controlCounter + 1) & 31;
            ...                                            // volume envelope, gain, pan, position
        }
        noise.highpass.finishBlock (signal, numSamples);   // before the voice filter stage

    The random generator and the pink generator are not touched by start: a voice's sequences run
    on from one sound to the next. Seed the generator through random.setSeed for reproducible runs.

    Threads: construction on the thread that builds the voices; everything else on the audio
    thread, one voice at a time, allocation-free and lock-free.
*/
class VoiceNoise
{
public:
    /** Voice start: the brown walk back to 0 and the high pass set up for the new sound. */
    void start (double sampleRate, double synthFrequencyHz, float pitchRatio) noexcept
    {
        brownState = 0.0;
        highpass.start (sampleRate, synthFrequencyHz, pitchRatio);
    }

    /** White noise from one draw. */
    static float whiteFromDraw (std::uint32_t u) noexcept
    {
        return static_cast<float> (u) * (1.0f / 4294967296.0f) - 0.5f;
    }

    /** One brown step from one draw: u * 2^-35 - 1/16 (exact in double). */
    static double brownStepFromDraw (std::uint32_t u) noexcept
    {
        return static_cast<double> (u) * (1.0 / 34359738368.0) - 0.0625;
    }

    float nextWhite() noexcept { return whiteFromDraw (random.nextUInt32()); }

    float nextBrown() noexcept { return takeBrownStep (brownStepFromDraw (random.nextUInt32())); }

    float nextPink() noexcept { return pink.next(); }

    /** The walk's step: a candidate beyond +-0.5 (strictly) is reflected; exactly +-0.5 is kept. */
    float takeBrownStep (double step) noexcept
    {
        const double candidate = brownState + step;
        if (std::fabs (candidate) > 0.5)
            brownState = brownState - step;
        else
            brownState = candidate;
        return static_cast<float> (brownState);
    }

    /** The value of the colour named by one render-flags bit (pinkNoise, whiteNoise, brownNoise). */
    template <int colourFlag>
    float next() noexcept
    {
        static_assert (colourFlag == renderflags::pinkNoise || colourFlag == renderflags::whiteNoise
                       || colourFlag == renderflags::brownNoise);
        if constexpr (colourFlag == renderflags::pinkNoise)
            return nextPink();
        else if constexpr (colourFlag == renderflags::whiteNoise)
            return nextWhite();
        else
            return nextBrown();
    }

    NoiseRandom random;       ///< white and brown draws; seeded distinctly per voice
    double brownState = 0.0;  ///< the brown walk, within [-0.5, +0.5]
    PinkNoiseGenerator pink;
    NoiseHighpass highpass;
};
} // namespace plvq
