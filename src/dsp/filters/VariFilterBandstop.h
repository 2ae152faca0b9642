#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Butterworth band stop: a notch at the centre frequency, 3.0103 dB down at the band edges centre ×
    2^(±bandwidth/2), unity far away. The gain is not used; the pole count is raised to even.

    Threads: as Filter; calcCoefficients allocates nothing.
*/
class VariFilterBandstop : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<VariFilterBandstop>(); }
    const char* getName() const noexcept override { return "Band stop"; }
    std::uint32_t getTypeFlags() const noexcept override
    {
        return TypeFlags::bandStopKind | TypeFlags::evenPoles | TypeFlags::usesPoles | TypeFlags::usesBandwidth;
    }
    float getDefaultPoles() const noexcept override { return 4.0f; }

    void calcCoefficients() override;

    using VariFilter::getMagnitudeResponse;
    void getMagnitudeResponse(std::vector<float>& values) const override;
};
} // namespace plvq
