#pragma once

#include "dsp/filters/VariFilter.h"

namespace plvq
{
/** Plain Butterworth high pass with one biquad per analog section: the high-pass of every
    oscillator and noise voice (order 2, one biquad, unless the pole count is set). Only the
    frequency, the sample rate and the order count; gain, Q and bandwidth have no effect.

    Frequencies from states are clamped to 1 Hz .. the Nyquist frequency (NaN gives 1000 Hz).

    Threads: as Filter; calcCoefficients allocates nothing (the voice renderer calls it on the
    audio thread).
*/
class FastHighpassFilter : public VariFilter
{
public:
    std::unique_ptr<Filter> clone() const override { return std::make_unique<FastHighpassFilter>(); }
    const char* getName() const noexcept override { return "fast high pass"; }
    std::uint32_t getTypeFlags() const noexcept override { return TypeFlags::highPassKind | TypeFlags::usesPoles; }

    void calcCoefficients() override;

    /** The analog response of the last design, in dB. */
    void getMagnitudeResponse(std::vector<float>& values) const override;
    using VariFilter::getMagnitudeResponse;
};
} // namespace plvq
