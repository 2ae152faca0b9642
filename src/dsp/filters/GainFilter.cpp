/*
 * Implements the gain stage as one LinearRamp. The constructor starts it at factor 1 and sets the
 * length before any setTarget, which divides by it. calcCoefficients turns dB into a target factor
 * and flags a ramp. processBuffer runs any pending design, then either multiplies each channel by
 * the steady factor or steps the ramp once per sample frame.
 */
#include "dsp/filters/GainFilter.h"

#include "dsp/VectorOps.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
GainFilter::GainFilter()
{
    ramp.current = 1.0;
    ramp.target = 1.0;
    ramp.length = defaultRampLength;
}

void GainFilter::setRampLength(int samples) noexcept
{
    // Keeps the step division in setTarget away from 0. For example, 0 gives 1, so the ramp lands
    // on its target in one sample.
    ramp.length = static_cast<double>(std::max(1, samples));
}

void GainFilter::calcCoefficients()
{
    // 0.05 as the single-precision constant it has always been (0.05000000074505806).
    const double target = std::pow(10.0, clampedGainDb() * static_cast<double>(0.05f));

    if (target != ramp.target)
        ramp.setTarget(target);

    // Set even when the target is unchanged. The first advanceRamp then finds no steps left and
    // clears it again.
    ramping = true;
}

void GainFilter::advanceRamp() noexcept
{
    // Cleared once the last step lands on the target, so later blocks take the vector path.
    if (!ramp.advance())
        ramping = false;
}

void GainFilter::getMagnitudeResponse(std::vector<float>& values) const
{
    std::fill(values.begin(), values.end(), static_cast<float>(clampedGainDb()));
}

float GainFilter::processSample(int, float sample) noexcept
{
    // Reads the factor only; a sample-by-sample caller steps the ramp through advanceRamp.
    return sample * static_cast<float>(ramp.current);
}

double GainFilter::processSample(int, double sample) noexcept
{
    return sample * ramp.current;
}

namespace
{
void multiplyBy(float* data, float factor, int numSamples) noexcept
{
    vec::multiplyScalar(data, factor, numSamples);
}

void multiplyBy(double* data, double factor, int numSamples) noexcept
{
    vec::multiplyScalar(data, factor, numSamples);
}
} // namespace

template <typename Sample>
void GainFilter::processBuffer(juce::AudioBuffer<Sample>& buffer) noexcept
{
    if (dirty)
    {
        dirty = false;
        calcCoefficients();
    }

    const int numSamples = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();
    if (numSamples <= 0 || channels <= 0)
        return;

    Sample* const* data = buffer.getArrayOfWritePointers(); // marks the buffer as not clear

    // For example, a 32-sample ramp in a 64-sample block steps for 32 samples, then holds the
    // target per sample until the block ends.
    if (!ramping)
    {
        const auto factor = static_cast<Sample>(ramp.current);
        for (int c = 0; c < channels; ++c)
            multiplyBy(data[c], factor, numSamples);
        return;
    }

    for (int s = 0; s < numSamples; ++s)
    {
        // Advanced before it is read, so the first sample already moves one step from the old
        // factor.
        advanceRamp();
        const auto factor = static_cast<Sample>(ramp.current);

        for (int c = 0; c < channels; ++c)
            data[c][s] *= factor;
    }
}

void GainFilter::process(juce::AudioBuffer<float>& buffer, double) noexcept
{
    processBuffer(buffer);
}

void GainFilter::process(juce::AudioBuffer<double>& buffer) noexcept
{
    processBuffer(buffer);
}
} // namespace plvq
