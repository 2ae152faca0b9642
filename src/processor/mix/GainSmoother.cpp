/*
 * Fills one block of per-sample gains and advances any running ramp.
 */
#include "processor/mix/GainSmoother.h"

void GainSmoother::fillGains (float* gains, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    int rampSamples = static_cast<int> (samplesLeft);
    if (rampSamples > numSamples)
        rampSamples = numSamples;

    for (int j = 0; j < rampSamples; ++j)
    {
        samplesLeft -= 1.0f;
        // With 4 samples left and a step of 0.25 towards 1, the gains are 0.25, 0.5, 0.75, then
        // exactly 1.
        current = target - samplesLeft * step;
        gains[j] = current;
    }

    for (int j = rampSamples > 0 ? rampSamples : 0; j < numSamples; ++j)
        gains[j] = current;
}
