#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Butterworth band pass: the gain (dB) at the centre frequency, 3.0103 dB less at the band edges
    centre × 2^(±bandwidth/2). The pole count is raised to even. A gain at the bottom of the equaliser's gain
    range silences the band (-144 dB) rather than passing it at -40 dB.

    Threads: as Filter; calcCoefficients allocates nothing.
*/
class VariFilterBandpass : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<VariFilterBandpass>(); }
    const char* getName() const noexcept override { return "Band pass"; }
    std::uint32_t getTypeFlags() const noexcept override
    {
        return TypeFlags::evenPoles | TypeFlags::usesPoles | TypeFlags::usesGain | TypeFlags::usesBandwidth;
    }
    float getDefaultPoles() const noexcept override { return 2.0f; }
    void resetToDefaults() override;
    void calcCoefficients() override;

    using VariFilter::getMagnitudeResponse;
    void getMagnitudeResponse(std::vector<float>& values) const override;
};
} // namespace plvq
