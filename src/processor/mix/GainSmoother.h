#pragma once

/** A linear gain ramp of 2 ms: a new target starts a full-length ramp from the current gain, the
    gain of every sample lies on the straight line between them and the ramp ends exactly on its
    target (each step is measured back from the target).

    The first target after `prepare` or `reset` is taken at once, without a ramp: a stream starts
    at the gains its settings ask for, and only changes within the stream ramp.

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
    bool snapToNextTarget = true; ///< set by prepare and reset: the next target is taken at once

    /** Sets the rate and the ramp length, stops a running ramp and takes the next target at once. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        const auto samples = static_cast<int> (newSampleRate * static_cast<double> (rampSeconds));
        length = static_cast<float> (samples > 1 ? samples : 1);
        reset();
    }

    /** Stops a running ramp (current = target) and takes the next target at once. */
    void reset() noexcept
    {
        current = target;
        samplesLeft = 0.0f;
        snapToNextTarget = true;
    }

    /** The first target after prepare or reset becomes the gain at once. After that a gain
        different from the target starts a new ramp and an equal one changes nothing. */
    void setTarget (float gain) noexcept
    {
        if (snapToNextTarget)
        {
            snapToNextTarget = false;
            current = target = gain;
            samplesLeft = 0.0f;
            return;
        }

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
