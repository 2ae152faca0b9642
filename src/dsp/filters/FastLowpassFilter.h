#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Plain Butterworth low pass with one biquad per analog section, unity gain at DC. Only the
    frequency, the sample rate and the order count; gain, Q and bandwidth have no effect.

    Frequencies from states are clamped to 1 Hz .. the Nyquist frequency (NaN gives 1000 Hz).

    Threads: as Filter; calcCoefficients allocates nothing.
*/
class FastLowpassFilter : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<FastLowpassFilter>(); }
    const char* getName() const noexcept override { return "fast low pass"; }
    std::uint32_t getTypeFlags() const noexcept override { return TypeFlags::lowPassKind | TypeFlags::usesPoles; }

    void calcCoefficients() override;

    /** The analog response of the last design, in dB. */
    void getMagnitudeResponse(std::vector<float>& values) const override;
    using VariFilter::getMagnitudeResponse;
};
} // namespace plvq
