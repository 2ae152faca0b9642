#pragma once

#include "frame/ranges/ParameterRange.h"

namespace plvq
{
/** A logarithmic (base 2) mapping, for frequencies: equal ratios take equal travel.

    Always built with 0 < start < end. Values at or below 1e-6 count as 1e-6, so 0 gets a large
    negative position rather than minus infinity. Threads as ParameterRange.
*/
class ParameterRangeLog : public ParameterRange
{
public:
    ParameterRangeLog(const juce::String& unitText, juce::Range<float> range);

    float convertTo0to1(float value) const override;
    float convertFrom0to1(float position) const override;
    /** New bounds; the log fields follow them. */
    void setRange(float newStart, float newEnd) override;
    using ParameterRange::setRange;

    float logStart = 0.0f;   ///< log2(start)
    float logSpan = 0.0f;    ///< log2(end / start)
    float invLogSpan = 0.0f; ///< 1 / logSpan

private:
    void updateLogFields() noexcept;
};
} // namespace plvq
