#pragma once

/** A linear ramp that smooths one user knob ("mod1" or "mod2"), 30 ms long: the knob's value
    reaches the generator as one event per sample of the ramp, the last one exactly on target.

    Plain data; audio thread, except `prepare`, which runs while audio is stopped.
*/
struct UserKnobRamp
{
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;        ///< change per sample of the running ramp
    float samplesLeft = 0.0f; ///< 0 = no ramp running
    float length = 100.0f;    ///< samples; 100 until prepared

    /** Length = max (1, integer part of 0.03 x sample rate); snaps to the target. */
    void prepare (double sampleRate) noexcept
    {
        const auto samples = static_cast<int> (0.03 * sampleRate);
        length = static_cast<float> (samples > 1 ? samples : 1);
        snap();
    }

    /** current = target, no ramp. */
    void snap() noexcept
    {
        current = target;
        samplesLeft = 0.0f;
    }

    /** A new target starts a full-length ramp from the current value; an equal one does nothing. */
    void setTarget (float value) noexcept
    {
        if (value != target)
        {
            target = value;
            step = (value - current) / length;
            samplesLeft = length;
        }
    }

    bool isRunning() const noexcept { return samplesLeft > 0.0f; }

    /** One step of a running ramp; measured back from the target so the last step lands on it. */
    float advance() noexcept
    {
        samplesLeft -= 1.0f;
        current = target - samplesLeft * step;
        return current;
    }
};
