/*
 * Table-driven tests of the parameter ranges: the standard ranges, the product's ranges and the
 * recording ranges. Each row states the concrete range type, unit, bounds, default, number of
 * scale marks and optional start label. One loop checks every row against its range and checks
 * that the bounds map to 0 and 1 on the normalised travel. Further tests pin down the normalised
 * defaults a host reads, the filter slope's decibel marks and the text conversions at the edges.
 */
#include "frame/ProductRanges.h"
#include "frame/RecordingRanges.h"
#include "frame/StandardRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

using namespace plvq;

namespace
{
// Expected properties of one range; type is compared with typeid on the range object, so the row
// must name the exact most-derived class.
struct RangeRow
{
    const char* name;
    const ParameterRange* range;
    const std::type_info& type;
    const char* unit;
    float start;
    float end;
    float defaultValue;
    size_t marks;      ///< after mirroring
    const char* label; ///< the "off"/"all" label at the start, or nullptr
};

// These equal 20 log10(0.5) and 20 log10(256), which the slope test checks exactly.
const float slopeLow = -6.0206f;
const float slopeHigh = 48.1648f;

// The standard ranges, the product's ranges and the recording tab's ranges, as the tables give them.
const RangeRow rows[] = {
    { "rangeOnOff", &rangeOnOff, typeid(ParameterRangeOnOff), "", 0, 1, 0, 0, nullptr },
    { "rangeZeroToOne", &rangeZeroToOne, typeid(ParameterRange), "", 0, 1, 0, 5, nullptr },
    { "rangeMinusOneToOne", &rangeMinusOneToOne, typeid(ParameterRange), "", -1, 1, 0, 5, nullptr },
    { "rangePercent", &rangePercent, typeid(ParameterRange), "%", 0, 100, 0, 5, nullptr },
    { "rangePercentBipolar", &rangePercentBipolar, typeid(ParameterRange), "%", -100, 100, 0, 9, nullptr },
    { "rangePercent200", &rangePercent200, typeid(ParameterRange), "%", 0, 200, 0, 9, "off" },
    { "rangeFilterGain", &rangeFilterGain, typeid(ParameterRange), "dB", -40, 40, 0, 15, nullptr },
    { "rangeFilterBandwidth", &rangeFilterBandwidth, typeid(ParameterRangePower), "oct", 0.01f, 8, 1, 8, nullptr },
    { "rangeFilterSlope", &rangeFilterSlope, typeid(ParameterRange), "dB", slopeLow, slopeHigh, 0, 12, nullptr },
    { "rangeFilterPoles", &rangeFilterPoles, typeid(ParameterRangeInt), "", 1, 16, 2, 8, nullptr },
    { "rangeFilterPolesEven", &rangeFilterPolesEven, typeid(ParameterRangeEvenInt), "", 1, 16, 2, 4, nullptr },
    { "rangeViewGain", &rangeViewGain, typeid(ParameterRange), "dB", -120, 30, 0, 0, nullptr },
    { "rangeMidiChannel", &rangeMidiChannel, typeid(ParameterRangeInt), "", 0, 16, 0, 2, "all" },
    { "rangeCents", &rangeCents, typeid(ParameterRange), "cnt", -50, 50, 0, 5, nullptr },
    { "rangeMidiNote", &rangeMidiNote, typeid(ParameterRangeMidiNote), "", 0, 127, 0, 13, nullptr },

    { "rangeAnalyzerDecay", &rangeAnalyzerDecay, typeid(ParameterRangeStrings), "", 0, 3, 0, 0, nullptr },
    { "rangeAnalyzerResolution", &rangeAnalyzerResolution, typeid(ParameterRangeStrings), "", 0, 2, 0, 0, nullptr },
    { "rangeTriggerLevel", &rangeTriggerLevel, typeid(ParameterRange), "dB", -100, 20, 0, 0, nullptr },
    { "rangeDisplayTime", &rangeDisplayTime, typeid(ParameterRange), "sec", -10, 0, 0, 0, nullptr },
    { "rangeHoldTime", &rangeHoldTime, typeid(ParameterRangePower), "ms", 1, 500, 20, 10, nullptr },
    { "rangeRetrigLevel", &rangeRetrigLevel, typeid(ParameterRange), "dB", 40, 1, 40, 5, "off" },
    { "rangeHysteresis", &rangeHysteresis, typeid(ParameterRange), "dB", 0, 24, 3, 9, "off" },
    { "rangeLayerGain", &rangeLayerGain, typeid(ParameterRange), "dB", -60, 36, 0, 15, nullptr },
    { "rangeTuning", &rangeTuning, typeid(ParameterRange), "st", -12, 12, 0, 25, nullptr },
    { "rangePan", &rangePan, typeid(ParameterRangePan), "", -100, 100, 0, 9, nullptr },
    { "rangeFadeTime", &rangeFadeTime, typeid(ParameterRangePower), "ms", 0, 500, 0, 9, "off" },
    { "rangeOutputLevel", &rangeOutputLevel, typeid(ParameterRangePower), "dB", -80, 20, 0, 10, "off" },
    { "rangeModPitch", &rangeModPitch, typeid(ParameterRangePowerSym), "st", -48, 48, 0, 13, nullptr },
    { "rangeModOctaves", &rangeModOctaves, typeid(ParameterRangePowerSym), "oct", -4, 4, 0, 11, nullptr },
    { "rangeDefaultStorage", &rangeDefaultStorage, typeid(ParameterRangeStrings), "", 0, 1, 0, 0, nullptr },
    { "rangeFastPrecise", &rangeFastPrecise, typeid(ParameterRangeStrings), "", 0, 1, 0, 0, nullptr },

    { "rangeRecCountLimit", &rangeRecCountLimit, typeid(ParameterRangeInt), "", 1, 64, 10, 7, nullptr },
    { "rangeRecPreroll", &rangeRecPreroll, typeid(ParameterRangePower), "ms", 0, 500, 0, 8, "off" },
    { "rangeRecPostroll", &rangeRecPostroll, typeid(ParameterRangePower), "ms", 0, 2000, 0, 8, "off" },
};
} // namespace

TEST(RangeTables, BoundsDefaultsMarksAndLabels)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto& range = *row.range;
        // typeid on a reference to a polymorphic object gives its dynamic type, so a base-class
        // match fails here.
        EXPECT_EQ(typeid(range), row.type);
        EXPECT_EQ(range.getUnit(), juce::String(row.unit));
        EXPECT_FLOAT_EQ(range.start, row.start);
        EXPECT_FLOAT_EQ(range.end, row.end);
        EXPECT_EQ(range.defaultValue, row.defaultValue);
        EXPECT_EQ(range.significantDigits, 3);
        EXPECT_EQ(range.scaleMarks.size(), row.marks);

        // min and max allow for reversed ranges such as the retrigger level, which runs from 40
        // down to 1.
        const float low = std::min(range.start, range.end);
        const float high = std::max(range.start, range.end);
        for (const auto& mark : range.scaleMarks)
        {
            EXPECT_GE(mark.value, low) << "mark " << mark.value;
            EXPECT_LE(mark.value, high) << "mark " << mark.value;
            EXPECT_TRUE(mark.level >= 0 && mark.level <= 2);
        }

        // The bounds map to the ends of the travel, and the ends map back to the bounds (an even range
        // starting at 1 starts its travel at 2, checked with the standard ranges' edge cases).
        EXPECT_NEAR(range.convertTo0to1(range.start), 0.0f, 1e-6f);
        EXPECT_NEAR(range.convertTo0to1(range.end), 1.0f, 1e-6f);
        // The even-poles range is skipped here because its travel starts at 2 rather than at its
        // start of 1.
        if (row.range != &rangeFilterPolesEven)
        {
            // The tolerance scales with the size of the bound, with a floor of 1 so that bounds
            // near zero keep an absolute tolerance.
            EXPECT_NEAR(range.convertFrom0to1(0.0f), range.start, 1e-5f * std::max(1.0f, std::abs(range.start)));
        }
        EXPECT_NEAR(range.convertFrom0to1(1.0f), range.end, 1e-5f * std::max(1.0f, std::abs(range.end)));

        if (row.label != nullptr)
        {
            // A labelled range has exactly one label, placed at its start and at normalised 0.
            // Parsing the upper-cased label must still return the start, so the text lookup
            // ignores case.
            ASSERT_EQ(range.valueLabels.size(), 1u);
            EXPECT_EQ(range.valueLabels[0].value, range.start);
            EXPECT_NEAR(range.valueLabels[0].normalisedValue, 0.0f, 1e-6f);
            EXPECT_EQ(range.getTextForValue(range.start), juce::String(row.label));
            EXPECT_EQ(range.getValueForText(juce::String(row.label).toUpperCase()), range.start);
        }
        else
        {
            EXPECT_TRUE(range.valueLabels.empty());
        }
    }
}

TEST(RangeTables, HostParameterDefaultsNormalise)
{
    // The normalised defaults a host reads before any automation.
    const struct
    {
        const ParameterRange* range;
        float value;
        float position;
    } cases[] = {
        { &rangeOutputLevel, -80.0f, 0.0f }, { &rangeOutputLevel, 0.0f, 0.64f }, { &rangeTriggerLevel, -40.0f, 0.5f },
        { &rangeTriggerLevel, 0.0f, 0.8333f }, { &rangeHysteresis, 3.0f, 0.125f }, { &rangeRetrigLevel, 40.0f, 0.0f },
        { &rangeOnOff, 0.0f, 0.0f },          { &rangeHoldTime, 20.0f, 0.3364f },  { &rangePercent, 25.0f, 0.25f },
        { &rangePercent200, 100.0f, 0.5f },   { &rangeTuning, 0.0f, 0.5f },        { &rangeZeroToOne, 0.0f, 0.0f },
        { &rangePercent, 100.0f, 1.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.range->convertTo0to1(c.value), c.position, 1e-4f) << "value " << c.value;
}

TEST(RangeTables, FilterSlopeUsesDecibelsOfRatios)
{
    EXPECT_EQ(rangeFilterSlope.start, static_cast<float>(20.0 * std::log10(0.5)));
    EXPECT_EQ(rangeFilterSlope.end, static_cast<float>(20.0 * std::log10(256.0)));

    // The mark for a ratio of 32 is the float nearest 20 log10(32), not the float of 30.103.
    const auto& marks = rangeFilterSlope.scaleMarks;
    const bool hasRatio32 = std::any_of(marks.begin(), marks.end(),
                                        [](const auto& m) { return m.value == 30.102998733520508f && m.level == 2; });
    EXPECT_TRUE(hasRatio32);
    EXPECT_NE(30.102998733520508f, 30.103f);
}

TEST(RangeTables, EdgeCasesOfTheStandardRanges)
{
    // The even range rounds up: the bottom of the travel gives 2, and 3 displays as 4.
    EXPECT_EQ(rangeFilterPolesEven.convertFrom0to1(0.0f), 2.0f);
    EXPECT_EQ(rangeFilterPolesEven.convertFrom0to1(1.0f), 16.0f);
    EXPECT_EQ(rangeFilterPolesEven.getTextForValue(3.0f), "4");

    EXPECT_EQ(rangePercent200.getTextForValue(0.0f), "off");
    // Values just above 0 still read "off" up to at least 0.19, while 0.21 prints as a number.
    EXPECT_EQ(rangePercent200.getTextForValue(0.19f), "off");
    EXPECT_EQ(rangePercent200.getTextForValue(0.21f), "0.21");
    EXPECT_EQ(rangePercent200.getValueForText("off"), 0.0f);

    EXPECT_EQ(rangeMidiChannel.getTextForValue(0.0f), "all");
    EXPECT_EQ(rangeMidiChannel.getTextForValue(5.0f), "5");
    EXPECT_EQ(rangeMidiNote.getTextForValue(60.0f), "C4");

    // Mirrored ranges never repeat the mark at 0.
    EXPECT_EQ(std::count_if(rangeFilterGain.scaleMarks.begin(), rangeFilterGain.scaleMarks.end(),
                            [](const auto& m) { return m.value == 0.0f; }),
              1);
}

TEST(RangeTables, EdgeCasesOfTheProductRanges)
{
    // Reversed range: start is above end, and the label "off" belongs to the start value 40.
    EXPECT_GT(rangeRetrigLevel.start, rangeRetrigLevel.end);
    EXPECT_EQ(rangeRetrigLevel.getTextForValue(40.0f), "off");
    EXPECT_EQ(rangeRetrigLevel.getTextForValue(20.0f), "20.0");
    EXPECT_EQ(rangeOutputLevel.getTextForValue(-80.0f), "off");
    EXPECT_EQ(rangeFadeTime.getTextForValue(rangeFadeTime.defaultValue), "off");
    EXPECT_EQ(rangeTuning.defaultValue, 0.0f);
    EXPECT_EQ(rangeAnalyzerResolution.getNumSteps(), 3);
    EXPECT_EQ(rangeAnalyzerDecay.getTextForValue(2.0f), "med");
    EXPECT_EQ(rangeDefaultStorage.getValueForText("external"), 1.0f);
    EXPECT_EQ(rangeFastPrecise.getTextForValue(1.0f), "precise");
    EXPECT_EQ(rangePan.getTextForValue(-25.0f), "25L");
    // Symmetric power ranges put 0 in the middle of the travel: 0.75 gives +12 st out of ±48, and
    // 0.25 gives -1 oct out of ±4.
    EXPECT_FLOAT_EQ(rangeModPitch.convertFrom0to1(0.75f), 12.0f);
    EXPECT_FLOAT_EQ(rangeModOctaves.convertFrom0to1(0.25f), -1.0f);
    EXPECT_EQ(rangeRecCountLimit.getTextForValue(10.0f), "10");
    EXPECT_EQ(rangeRecPostroll.getTextForValue(0.0f), "off");
}
