#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Peak (bell) filter from a Butterworth shelf prototype: the gain (dB) at the centre frequency, half of
    it at the band edges centre × 2^(±bandwidth/2), 0 dB far away.

    Threads: as Filter; calcCoefficients allocates nothing.
*/
class VariFilterPeak : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<VariFilterPeak>(); }
    const char* getName() const noexcept override { return "Peak"; }
    std::uint32_t getTypeFlags() const noexcept override
    {
        return TypeFlags::bandStopKind | TypeFlags::evenPoles | TypeFlags::usesPoles | TypeFlags::usesGain
               | TypeFlags::usesBandwidth;
    }
    float getDefaultPoles() const noexcept override { return 2.0f; }

    void calcCoefficients() override;

    using VariFilter::getMagnitudeResponse;
    void getMagnitudeResponse(std::vector<float>& values) const override;
};
} // namespace plvq
