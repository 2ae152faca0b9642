#pragma once

#include "dsp/filters/BiquadCascade.h"
#include "dsp/filters/Filter.h"

namespace plvq
{
/** A Filter that runs a BiquadCascade on one or two channels in double precision, with a linear
    coefficient ramp (32 samples by default) after every recalculation. Subclasses design the
    sections and hand them over with BiquadCascade::setSections; this class knows nothing of the
    design.

    Threads: as Filter. Nothing here allocates after construction.
*/
class BiquadCascadeFilter : public Filter
{
public:
    void process(juce::AudioBuffer<float>& buffer, double timeSeconds) noexcept override;
    void process(juce::AudioBuffer<double>& buffer) noexcept override;

    /** Clears the state of the sections in use for every kept channel; a running ramp ends. */
    void reset() noexcept override;

    /** The channel count for reset; the storage always has room for two channels. */
    void setNumChannels(int n) override;

    void setRampLength(int samples) noexcept override;
    void advanceRamp() noexcept override;

    using Filter::processSample;
    double processSample(int channel, double sample) noexcept override;

    /** The voice renderer runs the cascade directly on its render buffers. */
    BiquadCascade& getCascade() noexcept { return cascade; }
    const BiquadCascade& getCascade() const noexcept { return cascade; }

protected:
    BiquadCascade cascade;

private:
    void recalculateIfDirty() noexcept;
};
} // namespace plvq
