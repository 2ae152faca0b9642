/*
 * Builds the three recording ranges, each returned by value to initialise an inline constant of
 * RecordingRanges.h and configured in the same order as the product ranges.
 */
#include "frame/RecordingRanges.h"

namespace recordingranges
{
plvq::ParameterRangeInt makeRecCountLimit()
{
    // Unlike the float ranges, this constructor takes the bounds first and the unit second.
    plvq::ParameterRangeInt range(juce::Range<int>(1, 64), "");
    range.setScaleMarks(false, { 1.0f, 32.0f, 64.0f }, { 8.0f, 16.0f, 24.0f, 48.0f }, {});
    // Stored because the implicit default 0 lies below 1 and would be clamped to a single
    // recording.
    range.defaultValue = 10.0f;
    return range;
}

plvq::ParameterRangePower makeRecPreroll()
{
    plvq::ParameterRangePower range("ms", juce::Range<float>(0.0f, 500.0f), 2.0f);
    range.setScaleMarks(false, { 0.0f, 100.0f, 500.0f }, { 10.0f, 50.0f, 200.0f, 300.0f, 400.0f }, {});
    // Preroll, like postroll below, keeps the implicit default of 0 ms, shown as "off".
    range.setValueLabel("off", 0.0f);
    return range;
}

plvq::ParameterRangePower makeRecPostroll()
{
    plvq::ParameterRangePower range("ms", juce::Range<float>(0.0f, 2000.0f), 2.0f);
    range.setScaleMarks(false, { 0.0f, 500.0f, 2000.0f }, { 50.0f, 100.0f, 250.0f, 1000.0f, 1500.0f }, {});
    range.setValueLabel("off", 0.0f);
    return range;
}
} // namespace recordingranges
