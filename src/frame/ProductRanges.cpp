/*
 * Builds the value range of each setting, one factory per range, each returning its object by
 * value to initialise one inline constant of ProductRanges.h. The power and symmetric-power ranges
 * take extra shaping numbers after unit and bounds. Scale marks, value labels and a default are
 * then set on the local object as needed. The string ranges take only their list of choices.
 */
#include "frame/ProductRanges.h"

namespace productranges
{
using plvq::ParameterRange;
using plvq::ParameterRangePan;
using plvq::ParameterRangePower;
using plvq::ParameterRangePowerSym;
using plvq::ParameterRangeStrings;

// Each range is configured in the order bounds, shape, marks, labels, default: a label's position
// is computed when it is set, so it must see the final mapping.

ParameterRangeStrings makeAnalyzerDecay()
{
    return ParameterRangeStrings({ "frz", "slow", "med", "fast" });
}

ParameterRangeStrings makeAnalyzerResolution()
{
    return ParameterRangeStrings({ "4k", "8k", "16k" });
}

ParameterRange makeTriggerLevel()
{
    // No default is stored, so it is 0 dB, which already lies inside -100..20 and needs no
    // clamping.
    return ParameterRange("dB", juce::Range<float>(-100.0f, 20.0f));
}

ParameterRange makeDisplayTime()
{
    // With no stored default the value is 0 sec, the end of the range.
    return ParameterRange("sec", juce::Range<float>(-10.0f, 0.0f));
}

ParameterRangePower makeHoldTime()
{
    ParameterRangePower range("ms", juce::Range<float>(1.0f, 500.0f), 3.0f);
    range.setScaleMarks(false, { 1.0f, 20.0f, 100.0f, 500.0f }, { 5.0f, 10.0f, 50.0f, 200.0f, 300.0f, 400.0f }, {});
    // Without this the default would be 0, clamped up to the 1 ms start; 20 ms is also one of the
    // first list of marks.
    range.defaultValue = 20.0f;
    return range;
}

ParameterRange makeRetrigLevel()
{
    // juce::Range cannot run downwards, so the bounds are passed separately.
    ParameterRange range("dB", 40.0f, 1.0f);
    range.setScaleMarks(false, { 40.0f, 1.0f }, { 10.0f, 20.0f, 30.0f }, {});
    range.setValueLabel("off", 40.0f);
    // Stored because the implicit default 0 lies outside 1..40 and would be clamped; 40 is the
    // labelled "off" start, so retriggering begins disabled.
    range.defaultValue = 40.0f;
    return range;
}

ParameterRange makeHysteresis()
{
    ParameterRange range("dB", juce::Range<float>(0.0f, 24.0f));
    range.setScaleMarks(false, { 0.0f, 24.0f }, { 6.0f, 12.0f, 18.0f }, { 3.0f, 9.0f, 15.0f, 21.0f });
    // 0 dB reads as "off", so the 3 dB default set next is the smallest step above off that
    // appears among the marks.
    range.setValueLabel("off", 0.0f);
    range.defaultValue = 3.0f;
    return range;
}

ParameterRange makeLayerGain()
{
    // No stored default, so the gain starts at 0 dB, which is also one of the first list of marks.
    ParameterRange range("dB", juce::Range<float>(-60.0f, 36.0f));
    range.setScaleMarks(false, { -60.0f, 0.0f, 36.0f }, { -36.0f, -48.0f, 12.0f, 24.0f, -12.0f, -24.0f },
                        { 6.0f, 18.0f, 30.0f, -6.0f, -18.0f, -30.0f });
    return range;
}

ParameterRange makeTuning()
{
    ParameterRange range("st", juce::Range<float>(-12.0f, 12.0f));
    range.setScaleMarks(true, { 0.0f, 12.0f }, {},
                        { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f });
    return range;
}

ParameterRangePan makePan()
{
    // No stored default, so pan starts at 0, the middle of -100..100.
    ParameterRangePan range("", juce::Range<float>(-100.0f, 100.0f));
    range.setScaleMarks(true, { 0.0f, 100.0f }, { 50.0f }, { 25.0f, 75.0f });
    return range;
}

ParameterRangePower makeFadeTime()
{
    ParameterRangePower range("ms", juce::Range<float>(0.0f, 500.0f), 4.0f);
    range.setScaleMarks(false, { 0.0f, 1.0f, 500.0f }, { 0.1f, 10.0f, 100.0f }, { 0.5f, 5.0f, 50.0f });
    // The default is implicitly 0 ms, so a new fade shows as "off".
    range.setValueLabel("off", 0.0f);
    return range;
}

ParameterRangePower makeOutputLevel()
{
    ParameterRangePower range("dB", juce::Range<float>(-80.0f, 20.0f), 0.5f);
    range.setScaleMarks(false, { -80.0f, 0.0f, 20.0f }, { -60.0f, -50.0f, -40.0f, -30.0f, -20.0f, -10.0f, 10.0f },
                        {});
    // The implicit default of 0 dB lies above this "off" start, so the output starts audible
    // rather than silent.
    range.setValueLabel("off", -80.0f);
    return range;
}

ParameterRangePowerSym makeModPitch()
{
    // No default is stored, so the modulation starts at 0 st, the middle of -48..48.
    ParameterRangePowerSym range("st", juce::Range<float>(-48.0f, 48.0f), 0.0f, 2.0f);
    range.setScaleMarks(true, { 0.0f, 12.0f, 24.0f, 48.0f }, { 2.0f, 36.0f }, { 7.0f });
    return range;
}

ParameterRangePowerSym makeModOctaves()
{
    ParameterRangePowerSym range("oct", juce::Range<float>(-4.0f, 4.0f), 0.0f, 2.0f);
    range.setScaleMarks(true, { 0.0f, 1.0f, 4.0f }, { 0.5f, 2.0f }, { 3.0f });
    return range;
}

ParameterRangeStrings makeDefaultStorage()
{
    return ParameterRangeStrings({ "internal/preset", "external/file" });
}

ParameterRangeStrings makeFastPrecise()
{
    return ParameterRangeStrings({ "fast", "precise" });
}
} // namespace productranges
