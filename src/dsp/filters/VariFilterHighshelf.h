#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Butterworth high shelf: 0 dB at 0 Hz, half the gain (dB) at the frequency, the gain at high frequencies.

    Threads: as Filter; calcCoefficients allocates nothing.
*/
class VariFilterHighshelf : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<VariFilterHighshelf>(); }
    const char* getName() const noexcept override { return "High shelf"; }
    std::uint32_t getTypeFlags() const noexcept override
    {
        return TypeFlags::highShelfKind | TypeFlags::usesPoles | TypeFlags::usesGain;
    }
    float getDefaultPoles() const noexcept override { return 2.0f; }
    void resetToDefaults() override;
    void calcCoefficients() override;

    using VariFilter::getMagnitudeResponse;
    void getMagnitudeResponse(std::vector<float>& values) const override;
};
} // namespace plvq
