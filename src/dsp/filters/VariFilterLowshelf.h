#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Butterworth low shelf: the gain (dB) at 0 Hz, half of it at the frequency, 0 dB at high frequencies.

    Threads: as Filter; calcCoefficients allocates nothing.
*/
class VariFilterLowshelf : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<VariFilterLowshelf>(); }
    const char* getName() const noexcept override { return "Low shelf"; }
    std::uint32_t getTypeFlags() const noexcept override
    {
        return TypeFlags::lowShelfKind | TypeFlags::usesPoles | TypeFlags::usesGain;
    }
    float getDefaultPoles() const noexcept override { return 2.0f; }
    void resetToDefaults() override;
    void calcCoefficients() override;

    using VariFilter::getMagnitudeResponse;
    void getMagnitudeResponse(std::vector<float>& values) const override;
};
} // namespace plvq
