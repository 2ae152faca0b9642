/*
 * Sets up and runs a noise voice's one-channel high pass: start designs a cutoff of frequency
 * times pitch ratio and clears its state, and run filters a span in place through the cascade.
 */
#include "voice/NoiseHighpass.h"

namespace plvq
{
void NoiseHighpass::start (double sampleRate, double synthFrequencyHz, float pitchRatio) noexcept
{
    filter.setNumChannels (1);
    filter.setSampleRate (sampleRate);
    setCutoff (synthFrequencyHz * static_cast<double> (pitchRatio));
    filter.calcCoefficients();
    filter.reset(); // coefficients jump to the design, state cleared
    filter.dirty = false;
    // With nothing pending, the next controlTick or finishBlock filters from sample 0.
    runStart = 0;
}

void NoiseHighpass::setCutoff (double cutoffHz) noexcept
{
    filter.frequencyHz = cutoffHz;
    filter.gainDb = 0.0;
    filter.q = qValue;
    filter.bandwidthOctaves = 1.0;
}

void NoiseHighpass::run (float* samples, int numSamples) noexcept
{
    // The single row serves as a one-entry channel array, so no buffer is built.
    float* channels[1] { samples };
    filter.getCascade().process (channels, numSamples, 1);
}
} // namespace plvq
