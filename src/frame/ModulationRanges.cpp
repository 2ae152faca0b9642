/*
 * Builds the range objects that ModulationRanges.h keeps as inline constants; each function
 * returns a new range by value and reads no other global, so the order in which they are built
 * does not matter.
 */
#include "frame/ModulationRanges.h"

namespace modulationranges
{
using plvq::ParameterRange;
using plvq::ParameterRangeLog;
using plvq::ParameterRangePower;
using plvq::ParameterRangePowerSym;

// Each range is configured in the order bounds, shape, marks, as in ProductRanges.cpp.

ParameterRangePower makeAmountDecibels()
{
    return ParameterRangePower("dB", juce::Range<float>(1.0f, 60.0f), 2.0f);
}

ParameterRangePower makeAmountOctaves()
{
    return ParameterRangePower("oct", juce::Range<float>(0.1f, 4.0f), 2.0f);
}

ParameterRangeLog makeSpeedFactor()
{
    return ParameterRangeLog("x", juce::Range<float>(0.125f, 8.0f));
}

ParameterRange makeAmountPlain()
{
    return ParameterRange("", juce::Range<float>(10.0f, 100.0f));
}

ParameterRangePower makeAmountHalfSteps()
{
    return ParameterRangePower("st", juce::Range<float>(0.1f, 48.0f), 2.0f);
}

// Unlike the 1..60 dB amount range, the rule range spans both signs, with 0 dB at its centre.
ParameterRangePowerSym makeRuleDecibels()
{
    ParameterRangePowerSym range("dB", juce::Range<float>(-60.0f, 60.0f), 0.0f, 2.0f);
    range.setScaleMarks(true, { 0.0f, 10.0f, 60.0f }, { 5.0f, 30.0f }, { 2.0f, 20.0f, 40.0f, 50.0f });
    return range;
}

ParameterRangeLog makeRuleSpeedFactor()
{
    // Same bounds as the amount speed factor; on logarithmic steps 0.125 and 8 lie three octaves
    // either side of 1, so the middle position gives a factor of 1.
    ParameterRangeLog range("x", juce::Range<float>(0.125f, 8.0f));
    range.setScaleMarks(false, { 0.125f, 1.0f, 8.0f }, { 0.5f, 0.25f, 2.0f, 4.0f }, {});
    return range;
}

ParameterRange makeRulePlain()
{
    ParameterRange range("", juce::Range<float>(-100.0f, 100.0f));
    range.setScaleMarks(true, { 0.0f, 50.0f, 100.0f }, { 25.0f, 75.0f }, {});
    return range;
}
} // namespace modulationranges
