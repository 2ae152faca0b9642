#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Butterworth low pass of order 0 to 16 (below 2: first order). The gain (dB) adds a resonance at the
    corner frequency; 0 dB is the plain Butterworth response, -3.0103 dB at the corner.

    Threads: as Filter; calcCoefficients allocates nothing.
*/
class VariFilterLowpass : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<VariFilterLowpass>(); }
    const char* getName() const noexcept override { return "Low pass"; }
    std::uint32_t getTypeFlags() const noexcept override
    {
        return TypeFlags::lowPassKind | TypeFlags::usesPoles | TypeFlags::usesGain;
    }
    float getDefaultPoles() const noexcept override { return 4.0f; }

    void calcCoefficients() override;

    using VariFilter::getMagnitudeResponse;
    void getMagnitudeResponse(std::vector<float>& values) const override;
};
} // namespace plvq
