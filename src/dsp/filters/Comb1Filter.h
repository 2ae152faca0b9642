#pragma once

#include "dsp/filters/CombFilter.h"

namespace plvq
{
/** The layer filter "Comb": its first peak (positive gain) or notch (negative gain) lies at
    the filter frequency, its teeth repeat at the odd multiples and are as high or as deep as
    the gain; the even multiples and DC stay at 0 dB.

    A positive gain runs a recursive comb y = x + f·y[n-D] with f = (1 - A) / (1 + A) < 0, scaled
    by (1 - f); a negative gain a feed-forward comb y = x + f·x[n-D] scaled by 1 / (1 + f), where
    A = 10^(gain / 20) and D = sampleRate / (2 × frequency).

    Threads: as CombFilter. Units: frequencyHz in Hz, gainDb in dB.
*/
class Comb1Filter : public CombFilter
{
public:
    /** Gains are clamped to ±60 dB: the interpolator's gain peaks at 1.0011 (t = 0.5, 0.22 of
        the Nyquist frequency), so a recursive comb with |f| above 0.9989 (about +65 dB) could
        grow without bound. */
    static constexpr double maxGainDb = 60.0;

    Comb1Filter() = default;

    std::unique_ptr<Filter> clone() const override { return std::make_unique<Comb1Filter>(); }
    const char* getName() const noexcept override { return "Comb"; }
    std::uint32_t getTypeFlags() const noexcept override { return TypeFlags::usesGain; }

    /** New feedback and delay targets; each restarts its 100-step ramp only when it changed.
        A frequency of 0 or less (or NaN) gives the longest delay the rings hold, one beyond the
        Nyquist frequency a delay of 1 sample. Never allocates. */
    void calcCoefficients() override;

    /** The response in dB from the delay and feedback targets, with each peak and notch drawn at
        its exact height on the point nearest to it, and the gain once the points are too sparse
        to resolve the teeth. */
    void getMagnitudeResponse(std::vector<float>& values) const override;

    /** (min, max) pairs: the response where the teeth are resolved, (min (0, gain), max (0, gain))
        from where neighbouring points lie more than 3π/4 of comb phase apart. values is rewritten
        with the response of getMagnitudeResponse. */
    void getMagnitudeResponseRange(std::vector<float>& values,
                                   std::vector<std::pair<float, float>>& ranges) const override;

    using Filter::processSample;

    /** One sample of one channel; steps the delay ramp (not the feedback ramp). */
    double processSample(int channel, double sample) noexcept override;

    /** The exact normalised comb response in dB at comb phase phi for feedback f. */
    static double exactResponseDb(double phi, double feedback) noexcept;

private:
    double shownGainDb() const noexcept;

    template <typename Write>
    void walkResponse(const std::vector<float>& frequencies, double neighbourLimit, Write&& write) const;
};
} // namespace plvq
