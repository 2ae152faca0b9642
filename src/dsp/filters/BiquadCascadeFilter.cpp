/*
 * Fits a BiquadCascade into the Filter interface: both process overloads rerun the subclass's
 * coefficient design only when the dirty flag is set, then filter the buffer in place. Reset, the
 * ramp controls and processSample forward to the cascade.
 */
#include "dsp/filters/BiquadCascadeFilter.h"

#include <algorithm>

namespace plvq
{
void BiquadCascadeFilter::recalculateIfDirty() noexcept
{
    if (dirty)
    {
        // Cleared before calcCoefficients, so a flag set again during the design is kept and acted
        // on at the next block.
        dirty = false;
        calcCoefficients();
    }
}

void BiquadCascadeFilter::process(juce::AudioBuffer<float>& buffer, double) noexcept
{
    recalculateIfDirty();
    // getArrayOfWritePointers marks the buffer as not clear.
    cascade.process(buffer.getArrayOfWritePointers(), buffer.getNumSamples(), buffer.getNumChannels());
}

void BiquadCascadeFilter::process(juce::AudioBuffer<double>& buffer) noexcept
{
    recalculateIfDirty();
    cascade.process(buffer.getArrayOfWritePointers(), buffer.getNumSamples(), buffer.getNumChannels());
}

void BiquadCascadeFilter::reset() noexcept
{
    cascade.reset(numChannels);
}

void BiquadCascadeFilter::setNumChannels(int n)
{
    // A negative count becomes 0, so reset then clears no channel state.
    numChannels = std::max(0, n);
    reset();
}

void BiquadCascadeFilter::setRampLength(int samples) noexcept
{
    cascade.setRampLength(samples);
}

void BiquadCascadeFilter::advanceRamp() noexcept
{
    cascade.advanceRamp();
}

double BiquadCascadeFilter::processSample(int channel, double sample) noexcept
{
    return cascade.processSample(channel, sample);
}
} // namespace plvq
