#pragma once

/** A linear gain ramp of 2 ms: a new target starts a full-length ramp from the current gain, the
    gain of every sample lies on the straight line between them and the ramp ends exactly on its
    target (each step is measured back from the target).

    Plain data; `prepare` while audio is stopped, the rest on the audio thread. Units: linear
    gain, samples, seconds.
*/
struct GainSmoother
{
    double sampleRate = 44100.0;
    float rampSeconds = 0.002f;
    float current = 1.0f;
    float target = 1.0f;
    float step = 0.0f;        ///< gain change per sample of the running ramp
    float samplesLeft = 0.0f; ///< 0 = no ramp running
    float length = 88.0f;     ///< max (1, integer part of sample rate x ramp time) samples

    /** Sets the rate and the ramp length and snaps current to target (no ramp). */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        const auto samples = static_cast<int> (newSampleRate * static_cast<double> (rampSeconds));
        length = static_cast<float> (samples > 1 ? samples : 1);
        current = target;
        samplesLeft = 0.0f;
    }

    /** A gain different from the target starts a new ramp; an equal one changes nothing. */
    void setTarget (float gain) noexcept
    {
        if (gain != target)
        {
            target = gain;
            step = (gain - current) / length;
            samplesLeft = length;
        }
    }

    /** Writes the gain of each of the next numSamples samples into gains and advances the ramp. */
    void fillGains (float* gains, int numSamples) noexcept;
};
