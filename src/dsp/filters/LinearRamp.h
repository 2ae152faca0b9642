#pragma once

namespace plvq
{
/** A value that moves in equal steps from where it stands to a new target and arrives exactly
    after `length` steps (the last step lands on the target, with no rounding drift).

    Used for the comb's delay and feedback (100 steps) and the gain stage (32 steps). Plain
    data, no allocation; belongs to the thread of the filter that holds it.
*/
struct LinearRamp
{
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    double samplesLeft = 0.0;
    double length = 1.0;

    /** Starts a ramp from the present value to newTarget over `length` steps. */
    void setTarget(double newTarget) noexcept
    {
        target = newTarget;
        step = (target - current) / length;
        samplesLeft = length;
    }

    /** One step; nothing when the ramp has ended. Returns whether steps remain. */
    bool advance() noexcept
    {
        if (samplesLeft > 0.0)
        {
            samplesLeft -= 1.0;
            // Measured back from the target, so the final step lands on it exactly.
            current = target - samplesLeft * step;
        }

        return samplesLeft > 0.0;
    }

    bool isRunning() const noexcept { return samplesLeft > 0.0; }
};
} // namespace plvq
