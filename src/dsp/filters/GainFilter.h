#pragma once

#include "dsp/filters/Filter.h"
#include "dsp/filters/LinearRamp.h"

namespace plvq
{
/** "Master": a smoothed gain stage, the hidden first band of every input filter chain. A new
    gain glides linearly from the present factor over the ramp length (32 samples by default);
    between ramps the block is one vector multiply.

    Threads: one thread at a time (the audio thread for a chain's band); nothing allocates.
    Units: gainDb in dB; the factor is linear.
*/
class GainFilter : public Filter
{
public:
    /** Gains beyond these bounds from a state are clamped; NaN gives 0 dB. 100 dB keeps a
        full-scale float signal far from overflow. */
    static constexpr double minGainDb = -200.0;
    static constexpr double maxGainDb = 100.0;
    static constexpr int defaultRampLength = 32;

    GainFilter();

    void process(juce::AudioBuffer<float>& buffer, double timeSeconds) noexcept override;
    void process(juce::AudioBuffer<double>& buffer) noexcept override;

    /** The gain stage has no signal state: nothing to clear. */
    void reset() noexcept override {}

    void setRampLength(int samples) noexcept override;

    std::unique_ptr<Filter> clone() const override { return std::make_unique<GainFilter>(); }
    const char* getName() const noexcept override { return "Master"; }
    std::uint32_t getTypeFlags() const noexcept override
    {
        return TypeFlags::hidden | TypeFlags::noFrequency | TypeFlags::usesGain;
    }

    /** Keeps the count for getNumChannels; the stage has no per-channel state. */
    void setNumChannels(int n) override { numChannels = std::max(1, n); }

    /** New target factor 10^(gain × 0.05); restarts the ramp when it changed. */
    void calcCoefficients() override;

    /** Flat: every point gets the gain in dB. */
    void getMagnitudeResponse(std::vector<float>& values) const override;

    void advanceRamp() noexcept override;

    /** Single precision: sample × present factor. */
    float processSample(int channel, float sample) noexcept override;

    /** Double precision: sample × present factor. */
    double processSample(int channel, double sample) noexcept override;

    double getGainFactor() const noexcept { return ramp.current; }
    double getTargetGainFactor() const noexcept { return ramp.target; }

private:
    double clampedGainDb() const noexcept { return clampParameter(gainDb, minGainDb, maxGainDb, 0.0); }

    template <typename Sample>
    void processBuffer(juce::AudioBuffer<Sample>& buffer) noexcept;

    LinearRamp ramp;
};
} // namespace plvq
