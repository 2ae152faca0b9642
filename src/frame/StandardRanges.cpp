/*
 * Builds the standard parameter ranges that StandardRanges.h holds as inline constants, one
 * factory for each constant, each returning its range by value. A factory sets a unit and bounds,
 * then scale marks, a default or a value label where the range needs them; makeOnOff and
 * makeViewGain set no marks. Nothing here reads another global, so the order in which the
 * constants are built doesn't matter. The filter-slope range is the only one computed: its bounds
 * and marks are decibel values of amplitude ratios.
 */
#include "frame/StandardRanges.h"

#include <cmath>

namespace plvq::standardranges
{
namespace
{
/** 20 log10(ratio) in dB, rounded once to the nearest single-precision value: the filter-slope
    bounds and marks are the decibel values of the ratios 0.5 to 256. */
float decibelsOfRatio(double ratio)
{
    // Ratio 0.5 gives about -6.02 dB and 256 about 48.16 dB, so the slope range runs from about
    // -6.02 to 48.16 dB; any ratio below 1 comes out negative.
    return static_cast<float>(20.0 * std::log10(ratio));
}
} // namespace

ParameterRangeOnOff makeOnOff()
{
    return ParameterRangeOnOff();
}

ParameterRange makeZeroToOne()
{
    ParameterRange range("", juce::Range<float>(0.0f, 1.0f));
    // The first argument is true in this file exactly for the ranges symmetric about zero, and
    // their mark lists then hold only zero and the positive side.
    range.setScaleMarks(false, { 0.0f, 0.5f, 1.0f }, { 0.25f, 0.75f }, {});
    return range;
}

ParameterRange makeMinusOneToOne()
{
    ParameterRange range("", juce::Range<float>(-1.0f, 1.0f));
    range.setScaleMarks(true, { 0.0f, 1.0f }, { 0.5f }, {});
    return range;
}

ParameterRange makePercent()
{
    ParameterRange range("%", juce::Range<float>(0.0f, 100.0f));
    range.setScaleMarks(false, { 0.0f, 50.0f, 100.0f }, { 25.0f, 75.0f }, {});
    return range;
}

ParameterRange makePercentBipolar()
{
    ParameterRange range("%", juce::Range<float>(-100.0f, 100.0f));
    range.setScaleMarks(true, { 0.0f, 50.0f, 100.0f }, { 25.0f, 75.0f }, {});
    return range;
}

ParameterRange makePercent200()
{
    ParameterRange range("%", juce::Range<float>(0.0f, 200.0f));
    range.setScaleMarks(false, { 0.0f, 100.0f, 200.0f }, { 25.0f, 50.0f, 75.0f, 125.0f, 150.0f, 175.0f }, {});
    range.setValueLabel("off", 0.0f);
    return range;
}

ParameterRange makeFilterGain()
{
    ParameterRange range("dB", juce::Range<float>(-40.0f, 40.0f));
    range.setScaleMarks(true, { 0.0f, 12.0f, 24.0f, 36.0f }, { 6.0f, 18.0f, 30.0f }, { 3.0f });
    return range;
}

ParameterRangePower makeFilterBandwidth()
{
    ParameterRangePower range("oct", juce::Range<float>(0.01f, 8.0f), 2.0f);
    range.setScaleMarks(false, { 0.01f, 1.0f, 8.0f }, { 0.1f, 0.25f, 0.5f, 2.0f, 4.0f }, {});
    // The default is set after construction; 1 oct lies inside 0.01 to 8.
    range.defaultValue = 1.0f;
    return range;
}

ParameterRange makeFilterSlope()
{
    ParameterRange range("dB", juce::Range<float>(decibelsOfRatio(0.5), decibelsOfRatio(256.0)));
    // Major marks at the ratios 0.5, 1 (0 dB), 4, 16 and 256, about -6.02, 0, 12.04, 24.08 and
    // 48.16 dB; 64 gives 36.12, and the third list adds about ±3.01 (ratio √2), 6.02, 18.06, 30.10
    // and 42.14.
    range.setScaleMarks(false,
                        { decibelsOfRatio(0.5), 0.0f, decibelsOfRatio(4.0), decibelsOfRatio(16.0),
                          decibelsOfRatio(256.0) },
                        { decibelsOfRatio(64.0) },
                        { -decibelsOfRatio(std::sqrt(2.0)), decibelsOfRatio(std::sqrt(2.0)), decibelsOfRatio(2.0),
                          decibelsOfRatio(8.0), decibelsOfRatio(32.0), decibelsOfRatio(128.0) });
    return range;
}

ParameterRangeInt makeFilterPoles()
{
    ParameterRangeInt range(juce::Range<int>(1, 16), "");
    range.setScaleMarks(false, { 2.0f, 4.0f, 8.0f, 16.0f }, { 6.0f, 10.0f, 12.0f, 14.0f }, {});
    // Default of 2, given as a float like the marks.
    range.defaultValue = 2.0f;
    return range;
}

ParameterRangeEvenInt makeFilterPolesEven()
{
    ParameterRangeEvenInt range(juce::Range<int>(1, 16), "");
    // Same bounds and default as makeFilterPoles, with only 2 and 16 as major marks and 4 and 8
    // below them.
    range.setScaleMarks(false, { 2.0f, 16.0f }, { 4.0f, 8.0f }, {});
    range.defaultValue = 2.0f;
    return range;
}

ParameterRange makeViewGain()
{
    // Only unit and bounds: no marks, label or default are set.
    return ParameterRange("dB", juce::Range<float>(-120.0f, 30.0f));
}

ParameterRangeInt makeMidiChannel()
{
    ParameterRangeInt range(juce::Range<int>(0, 16), "");
    range.setScaleMarks(false, { 0.0f, 16.0f }, {}, {});
    // Channels run 1 to 16, and 0 is labelled "all".
    range.setValueLabel("all", 0.0f);
    return range;
}

ParameterRange makeCents()
{
    ParameterRange range("cnt", juce::Range<float>(-50.0f, 50.0f));
    range.setScaleMarks(true, { 0.0f, 50.0f }, { 25.0f }, {});
    return range;
}

ParameterRangeMidiNote makeMidiNote()
{
    ParameterRangeMidiNote range(juce::Range<int>(0, 127), "");
    // The second list marks every multiple of 12 from 0 to 120, beside the ends 0 and 127.
    range.setScaleMarks(false, { 0.0f, 127.0f },
                        { 0.0f, 12.0f, 24.0f, 36.0f, 48.0f, 60.0f, 72.0f, 84.0f, 96.0f, 108.0f, 120.0f }, {});
    return range;
}
} // namespace plvq::standardranges
