/*
 * Tests ParameterRange and its subclasses. Each range maps a value to a 0..1 position with
 * convertTo0to1 and back with convertFrom0to1, formats a value as text and parses text into a
 * value. The base class also holds value labels, scale marks, a default and a significant-digit
 * count, which subclasses and copies carry along. Each subclass test pins its mapping with worked
 * numbers and its text rules with tables run through expectTexts and expectParses. The hardening
 * tests feed every range NaN, infinities, huge or empty input and coinciding bounds, and require
 * finite results and no "nan" text.
 */
#include "frame/ranges/ParameterRange.h"
#include "frame/ranges/ParameterRangeEvenInt.h"
#include "frame/ranges/ParameterRangeInt.h"
#include "frame/ranges/ParameterRangeLog.h"
#include "frame/ranges/ParameterRangeMidiNote.h"
#include "frame/ranges/ParameterRangeOnOff.h"
#include "frame/ranges/ParameterRangePan.h"
#include "frame/ranges/ParameterRangePower.h"
#include "frame/ranges/ParameterRangePowerSym.h"
#include "frame/ranges/ParameterRangeStrings.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace plvq;

namespace
{
// Its negation is tested as well, since a NaN's sign bit can differ.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

struct TextCase
{
    float value;
    const char* text;
};

struct ParseCase
{
    const char* text;
    float value;
};

// Compares whole strings exactly and prints the input value on failure, since the value alone
// identifies the row.
void expectTexts(const ParameterRange& range, std::initializer_list<TextCase> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(range.getTextForValue(c.value), juce::String(c.text)) << "value " << c.value;
}

void expectParses(const ParameterRange& range, std::initializer_list<ParseCase> cases)
{
    // EXPECT_FLOAT_EQ allows a few units in the last place, so parsed decimals such as 0.5 or 3.5
    // match without exact float equality.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(range.getValueForText(c.text), c.value) << "text '" << c.text << "'";
}
} // namespace

TEST(ParameterRange, LinearMappingBothDirections)
{
    const ParameterRange up("dB", juce::Range<float>(-100.0f, 20.0f));
    // The span is 120; -40 lies 60 above the start, giving 0.5, and 80 lies 180 above it, giving
    // 1.5.
    EXPECT_FLOAT_EQ(up.convertTo0to1(-40.0f), 0.5f);
    EXPECT_FLOAT_EQ(up.convertFrom0to1(0.5f), -40.0f);
    EXPECT_FLOAT_EQ(up.convertTo0to1(80.0f), 1.5f) << "no clamping";

    // A downward range, 40 dB at the start down to 1 dB at the end.
    const ParameterRange down("dB", 40.0f, 1.0f);
    EXPECT_EQ(down.start, 40.0f);
    EXPECT_EQ(down.end, 1.0f);
    EXPECT_FLOAT_EQ(down.convertTo0to1(40.0f), 0.0f);
    EXPECT_FLOAT_EQ(down.convertTo0to1(1.0f), 1.0f);
    // With span -39, value 20.5 gives (20.5 - 40) / -39 = 0.5, and position 0.25 gives 40 - 9.75 =
    // 30.25.
    EXPECT_FLOAT_EQ(down.convertTo0to1(20.5f), 0.5f);
    EXPECT_FLOAT_EQ(down.convertFrom0to1(0.25f), 30.25f);
}

TEST(ParameterRange, BaseTextWithSignificantDigits)
{
    const ParameterRange range("", juce::Range<float>(-1000.0f, 1000.0f));
    // Three significant digits with at most two decimals: 0.1234 keeps only "0.12". The decimal
    // count follows the value before rounding, so 99.96 shows "100.0" and 9.996 shows "10.00",
    // while 100 itself shows "100". Anything rounding to zero, of either sign, prints as a plain
    // "0", but 0.009 rounds up to "0.01".
    expectTexts(range, { { 123.4f, "123" },
                         { 12.34f, "12.3" },
                         { 1.234f, "1.23" },
                         { 0.1234f, "0.12" },
                         { 1234.6f, "1235" },
                         { -12.5f, "-12.5" },
                         { 99.96f, "100.0" },
                         { 9.996f, "10.00" },
                         { 0.0f, "0" },
                         { -0.004f, "0" },
                         { 0.004f, "0" },
                         { 0.009f, "0.01" },
                         { 100.0f, "100" } });
}

TEST(ParameterRange, BaseParsing)
{
    const ParameterRange range("dB", juce::Range<float>(-100.0f, 20.0f));
    // Leading spaces and a sign are accepted and the number at the start is read; trailing text, a
    // bare exponent marker or a second decimal point ends it, and text with no number at all gives
    // 0.
    expectParses(range, { { "-12.5 dB", -12.5f },
                          { "  7", 7.0f },
                          { "+3.5", 3.5f },
                          { ".5", 0.5f },
                          { "1e2x", 100.0f },
                          { "2e", 2.0f },
                          { "1.5.5", 1.5f },
                          { "abc", 0.0f },
                          { "", 0.0f },
                          { "-", 0.0f } });
}

TEST(ParameterRange, ValueLabelsCoverNearbyValuesAndReadBack)
{
    ParameterRange range("%", juce::Range<float>(0.0f, 200.0f));
    range.setValueLabel("off", 0.0f);

    // On this 0..200 range 0.15 still counts as near enough to the label at 0 while 0.25 does not;
    // parsing matches the label ignoring case and otherwise reads the number before the unit.
    expectTexts(range, { { 0.0f, "off" }, { 0.15f, "off" }, { 0.25f, "0.25" }, { 100.0f, "100" } });
    expectParses(range, { { "OFF", 0.0f }, { "12 %", 12.0f } });
}

TEST(ParameterRange, SettingALabelTwiceKeepsOneLabelAndLaterRangeKeepsItsPosition)
{
    ParameterRange range("", juce::Range<float>(0.0f, 10.0f));
    range.setValueLabel("first", 5.0f);
    range.setValueLabel("second", 5.0f);
    // A second label at the same value replaces the first instead of adding another.
    ASSERT_EQ(range.valueLabels.size(), 1u);
    EXPECT_EQ(range.valueLabels[0].text, "second");
    // Labels store the position, 5 on 0..10 = 0.5, not the value.
    EXPECT_FLOAT_EQ(range.valueLabels[0].normalisedValue, 0.5f);

    range.setRange(juce::Range<float>(0.0f, 20.0f));
    EXPECT_EQ(range.end, 20.0f);
    // After widening to 0..20 that same 0.5 means 10, so the label now names 10, not 5.
    EXPECT_FLOAT_EQ(range.valueLabels[0].normalisedValue, 0.5f) << "labels keep the position they were set with";
    EXPECT_EQ(range.getTextForValue(10.0f), "second");
}

TEST(ParameterRange, ScaleMarksWithMirroring)
{
    ParameterRange range("dB", juce::Range<float>(-12.0f, 12.0f));
    // The three lists give levels 0, 1 and 2; with mirroring on, the negated marks follow in the
    // same order, and 0, being its own mirror, is not repeated.
    range.setScaleMarks(true, { 0.0f, 12.0f }, { 6.0f }, { 3.0f });

    const std::vector<std::pair<float, int>> expected { { 0.0f, 0 },   { 12.0f, 0 }, { 6.0f, 1 }, { 3.0f, 2 },
                                                        { -12.0f, 0 }, { -6.0f, 1 }, { -3.0f, 2 } };
    ASSERT_EQ(range.scaleMarks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(range.scaleMarks[i].value, expected[i].first) << i;
        EXPECT_EQ(range.scaleMarks[i].level, expected[i].second) << i;
    }

    range.setScaleMarks(false, { 1.0f }, {}, {});
    ASSERT_EQ(range.scaleMarks.size(), 1u) << "a new call replaces the marks";
}

TEST(ParameterRange, CopyCarriesEveryField)
{
    ParameterRangePowerSym original("st", juce::Range<float>(-48.0f, 48.0f), 0.0f, 2.0f);
    original.setScaleMarks(true, { 0.0f, 12.0f }, {}, {});
    original.setValueLabel("zero", 0.0f);
    original.defaultValue = 12.0f;
    original.significantDigits = 4;

    // Copy construction must carry the subclass fields centre and exponent as well as the base
    // ones.
    const ParameterRangePowerSym copy = original;
    EXPECT_EQ(copy.unit, "st");
    EXPECT_EQ(copy.start, -48.0f);
    EXPECT_EQ(copy.end, 48.0f);
    EXPECT_EQ(copy.centre, 0.0f);
    EXPECT_EQ(copy.exponent, 2.0f);
    EXPECT_EQ(copy.defaultValue, 12.0f);
    EXPECT_EQ(copy.significantDigits, 4);
    // The marks 0 and 12 with mirroring give 0, 12 and -12.
    EXPECT_EQ(copy.scaleMarks.size(), 3u);
    ASSERT_EQ(copy.valueLabels.size(), 1u);
    EXPECT_EQ(copy.getTextForValue(0.0f), "zero");
}

TEST(ParameterRangeInt, MappingRoundingAndText)
{
    const ParameterRangeInt range(juce::Range<int>(1, 16), "");
    EXPECT_EQ(range.start, 1.0f);
    EXPECT_EQ(range.end, 16.0f);
    // Positions round the value first: 2.5 counts as 3, and (3 - 1) / 15 = 2 / 15. Position 0.5
    // gives 1 + 7.5 = 8.5, which rounds to 9.
    EXPECT_FLOAT_EQ(range.convertTo0to1(2.5f), 2.0f / 15.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(1.0f), 16.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.5f), 9.0f);
    EXPECT_TRUE(range.isDiscrete());
    EXPECT_EQ(range.getNumSteps(), 0);

    // Text rounds halves to the even neighbour, 2.5 to 2, 3.5 to 4 and -2.5 to -2, and -0.4 shows
    // no minus sign.
    expectTexts(range, { { 2.5f, "2" }, { 3.5f, "4" }, { -2.5f, "-2" }, { -0.4f, "0" }, { 7.0f, "7" } });
    // Parsing drops the fraction, 7.9 to 7, and a number beyond int range gives the int maximum,
    // 2147483647.
    expectParses(range, { { "7.9", 7.0f }, { "x", 0.0f }, { " -3 st", -3.0f }, { "99999999999", 2147483647.0f } });
}

TEST(ParameterRangeInt, LabelsAreConsulted)
{
    ParameterRangeInt channel(juce::Range<int>(0, 16), "");
    // Labels set through the base class apply to integer ranges too, for text and parsing alike.
    channel.setValueLabel("all", 0.0f);
    expectTexts(channel, { { 0.0f, "all" }, { 5.0f, "5" } });
    expectParses(channel, { { "ALL", 0.0f }, { "5", 5.0f } });
}

TEST(ParameterRangeStrings, ChoicesTextAndParsing)
{
    const ParameterRangeStrings range({ "frz", "slow", "med", "fast" });
    EXPECT_EQ(range.start, 0.0f);
    EXPECT_EQ(range.end, 3.0f);
    EXPECT_EQ(range.unit, "");
    EXPECT_EQ(range.getNumSteps(), 4);
    EXPECT_TRUE(range.isDiscrete());
    // Four choices span indices 0..3, so index 2 sits at 2/3.
    EXPECT_FLOAT_EQ(range.convertTo0to1(2.0f), 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(1.0f), 3.0f);

    // Indices round halves to even, 0.5 to 0 and 1.5 to 2; an index outside the list shows as its
    // number.
    expectTexts(range, { { 2.0f, "med" }, { 7.0f, "7" }, { -1.0f, "-1" }, { 0.5f, "frz" }, { 1.5f, "med" } });
    // A choice is matched by a case-insensitive prefix, so "me" finds "med" and "s" finds "slow";
    // text matching no choice, such as "9", is read as a number.
    expectParses(range, { { "SLOW", 1.0f }, { "me", 2.0f }, { "s", 1.0f }, { "", 0.0f }, { "9", 9.0f } });
}

TEST(ParameterRangeEvenInt, OddValuesStepUp)
{
    const ParameterRangeEvenInt range(juce::Range<int>(1, 16), "");
    // Odd values step up to the next even one: position 0 on 1..16 gives 2, and every position
    // lands on an even value between 2 and 16.
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.0f), 2.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(1.0f), 16.0f);
    for (int i = 0; i <= 100; ++i)
    {
        const float value = range.convertFrom0to1(static_cast<float>(i) / 100.0f);
        EXPECT_EQ(std::fmod(value, 2.0f), 0.0f) << "position " << i / 100.0;
        EXPECT_GE(value, 2.0f);
        EXPECT_LE(value, 16.0f);
    }
    EXPECT_EQ(range.getNumSteps(), 16);

    expectTexts(range, { { 3.0f, "4" }, { 4.0f, "4" }, { 2.0f, "2" }, { 16.0f, "16" } });
    // Parsing moves odd values away from zero, 5 to 6 and -5 to -6.
    expectParses(range, { { "5", 6.0f }, { "4", 4.0f }, { "-5", -6.0f }, { "x", 0.0f } });
}

TEST(ParameterRangeMidiNote, NoteNamesBothWays)
{
    const ParameterRangeMidiNote range(juce::Range<int>(0, 127), "");
    // Note 60 is C4 and 0 is C-1; values round to the nearest note, 69.4 to A4, and anything
    // outside 0..127 gives empty text.
    expectTexts(range, { { 60.0f, "C4" },
                         { 0.0f, "C-1" },
                         { 127.0f, "G9" },
                         { 61.0f, "C#4" },
                         { 69.4f, "A4" },
                         { 128.0f, "" },
                         { -2.0f, "" },
                         { 1.0e30f, "" } });
    // Parsing needs a note name and an octave; a flat lowers by a semitone, so Bb3 is 59 - 1 = 58.
    // Plain numbers, a missing octave and unknown letters give 0, and out-of-range octaves land on
    // 0 or 127.
    expectParses(range, { { "C4", 60.0f },
                          { "c#4", 61.0f },
                          { "Bb3", 58.0f },
                          { "C-1", 0.0f },
                          { "G#9", 127.0f },
                          { "60", 0.0f },
                          { "c", 0.0f },
                          { "h4", 0.0f },
                          { "C-5", 0.0f },
                          { "C99999999999999", 127.0f },
                          { "C-99999999999999", 0.0f } });
}

TEST(ParameterRangePan, SideLettersBothWays)
{
    const ParameterRangePan range("", juce::Range<float>(-100.0f, 100.0f));
    EXPECT_FLOAT_EQ(range.convertTo0to1(0.0f), 0.5f);
    // The magnitude is rounded for display but the side letter follows the sign, so -0.3 shows
    // "0L" while an exact 0 shows no letter.
    expectTexts(range, { { -50.0f, "50L" }, { 50.0f, "50R" }, { 0.0f, "0" }, { -0.3f, "0L" } });
    // A trailing L makes the value negative and R positive, overriding any sign, so "-30R" is 30;
    // words with no number give 0.
    expectParses(range, { { "30L", -30.0f }, { "30 r", 30.0f }, { "-20", -20.0f }, { "Off", 0.0f },
                          { "centre", 0.0f }, { "-30R", 30.0f } });
}

TEST(ParameterRangeOnOff, TwoStates)
{
    const ParameterRangeOnOff range;
    EXPECT_EQ(range.start, 0.0f);
    EXPECT_EQ(range.end, 1.0f);
    EXPECT_EQ(range.getNumSteps(), 2);
    EXPECT_TRUE(range.isDiscrete());
    // Any value other than 0, negatives included, maps to position 1, and any position above 0
    // maps back to 1.
    EXPECT_EQ(range.convertTo0to1(0.3f), 1.0f);
    EXPECT_EQ(range.convertTo0to1(-1.0f), 1.0f);
    EXPECT_EQ(range.convertTo0to1(0.0f), 0.0f);
    EXPECT_EQ(range.convertFrom0to1(0.2f), 1.0f);
    EXPECT_EQ(range.convertFrom0to1(0.0f), 0.0f);

    expectTexts(range, { { 0.3f, "on" }, { -1.0f, "off" }, { 0.0f, "off" } });
    // Text that is not one of the words is read as a number, with a comma as the decimal point and
    // no clamping, so "0,5" gives 0.5 and "3" gives 3.
    expectParses(range, { { "On", 1.0f },
                          { "true", 1.0f },
                          { "yes", 1.0f },
                          { "off", 0.0f },
                          { "false", 0.0f },
                          { "no", 0.0f },
                          { "none", 0.0f },
                          { "Yes", 0.0f },
                          { "0,5", 0.5f },
                          { "3", 3.0f },
                          { "nan", 0.0f } });
}

TEST(ParameterRangeLog, GeometricMappingAndBoundChanges)
{
    ParameterRangeLog range("Hz", juce::Range<float>(10.0f, 30000.0f));
    // Position 0.5 is the geometric mean, sqrt(10 × 30000) ≈ 547.7, and 1000 sits at log2(1000 /
    // 10) / log2(30000 / 10).
    EXPECT_NEAR(range.convertFrom0to1(0.5f), std::sqrt(10.0f * 30000.0f), 0.05f);
    EXPECT_NEAR(range.convertFrom0to1(0.0f), 10.0f, 1e-4f);
    EXPECT_NEAR(range.convertFrom0to1(1.0f), 30000.0f, 0.05f);
    EXPECT_NEAR(range.convertTo0to1(1000.0f), std::log2(100.0f) / std::log2(3000.0f), 1e-6f);

    // log2 of 0 would be minus infinity; the floor at 1e-6 named below keeps the position finite,
    // though below 0.
    const float zeroPosition = range.convertTo0to1(0.0f);
    EXPECT_TRUE(std::isfinite(zeroPosition));
    EXPECT_LT(zeroPosition, 0.0f);
    EXPECT_EQ(range.convertTo0to1(-5.0f), zeroPosition) << "values at or below 1e-6 count as 1e-6";

    // setRange recomputes the cached logs: logStart = log2(20), logSpan = log2(20000 / 20) =
    // log2(1000), and invLogSpan its reciprocal.
    range.setRange(juce::Range<float>(20.0f, 20000.0f));
    EXPECT_FLOAT_EQ(range.logStart, std::log2(20.0f));
    EXPECT_FLOAT_EQ(range.logSpan, std::log2(1000.0f));
    EXPECT_FLOAT_EQ(range.invLogSpan, 1.0f / std::log2(1000.0f));
    EXPECT_NEAR(range.convertFrom0to1(0.5f), std::sqrt(20.0f * 20000.0f), 0.05f);
    EXPECT_EQ(range.getTextForValue(1000.0f), "1000");
}

TEST(ParameterRangePower, MappingAndText)
{
    const ParameterRangePower range("ms", juce::Range<float>(1.0f, 500.0f), 3.0f);
    // With exponent 3, position 0.5 gives 0.5^3 = 0.125 of the 499 span, 1 + 62.375 = 63.375,
    // shown to three significant digits as "63.4".
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.5f), 63.375f);
    EXPECT_NEAR(range.convertTo0to1(63.375f), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(range.convertTo0to1(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(range.convertTo0to1(500.0f), 1.0f);
    EXPECT_EQ(range.getTextForValue(63.375f), "63.4");
    EXPECT_FLOAT_EQ(range.getValueForText("20 ms"), 20.0f);
}

TEST(ParameterRangePower, ValuesBelowTheStartStayBelowIt)
{
    // A stored level of -100 dB on a -80..20 dB range with exponent 0.5, or -1 ms on a 0..500 ms range
    // with exponent 4: even powers would fold them back above the start, odd roots give NaN.
    const ParameterRangePower level("dB", juce::Range<float>(-80.0f, 20.0f), 0.5f);
    // Both directions must continue past the start rather than fold back or give NaN.
    EXPECT_LT(level.convertTo0to1(-100.0f), 0.0f);
    EXPECT_LT(level.convertFrom0to1(-0.1f), -80.0f);

    const ParameterRangePower fade("ms", juce::Range<float>(0.0f, 500.0f), 4.0f);
    EXPECT_LT(fade.convertTo0to1(-1.0f), 0.0f);
    EXPECT_TRUE(std::isfinite(fade.convertTo0to1(-1.0f)));
    EXPECT_LT(fade.convertFrom0to1(-0.5f), 0.0f);
}

TEST(ParameterRangePowerSym, TwoHalvesAboutTheCentre)
{
    const ParameterRangePowerSym range("st", juce::Range<float>(-48.0f, 48.0f), 0.0f, 2.0f);
    // Each half maps on its own from the centre: position 0.75 is halfway up the upper half, and
    // 0.5^2 × 48 = 12; position 0.25 mirrors it to -12.
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.75f), 12.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.25f), -12.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(0.0f), -48.0f);
    EXPECT_FLOAT_EQ(range.convertFrom0to1(1.0f), 48.0f);
    EXPECT_FLOAT_EQ(range.convertTo0to1(-12.0f), 0.25f);
    EXPECT_FLOAT_EQ(range.convertTo0to1(12.0f), 0.75f);
    EXPECT_FLOAT_EQ(range.convertTo0to1(0.0f), 0.5f);
}

TEST(ParameterRangeHardening, NaNNeverComesOut)
{
    // Covers every range type, with a downward base range first and both an even and a fractional
    // exponent for ParameterRangePower.
    std::vector<std::unique_ptr<ParameterRange>> ranges;
    ranges.push_back(std::make_unique<ParameterRange>("", 40.0f, 1.0f));
    ranges.push_back(std::make_unique<ParameterRangeInt>(juce::Range<int>(1, 16), ""));
    ranges.push_back(std::make_unique<ParameterRangeStrings>(std::vector<juce::String> { "a", "b" }));
    ranges.push_back(std::make_unique<ParameterRangeEvenInt>(juce::Range<int>(1, 16), ""));
    ranges.push_back(std::make_unique<ParameterRangeMidiNote>(juce::Range<int>(0, 127), ""));
    ranges.push_back(std::make_unique<ParameterRangePan>("", juce::Range<float>(-100.0f, 100.0f)));
    ranges.push_back(std::make_unique<ParameterRangeOnOff>());
    ranges.push_back(std::make_unique<ParameterRangeLog>("Hz", juce::Range<float>(10.0f, 30000.0f)));
    ranges.push_back(std::make_unique<ParameterRangePower>("ms", juce::Range<float>(0.0f, 500.0f), 4.0f));
    ranges.push_back(std::make_unique<ParameterRangePower>("dB", juce::Range<float>(-80.0f, 20.0f), 0.5f));
    ranges.push_back(std::make_unique<ParameterRangePowerSym>("st", juce::Range<float>(-48.0f, 48.0f), 0.0f, 2.0f));

    const float values[] = { notANumber, -notANumber, inf, -inf, 1.0e30f, -1.0e30f, -5.0f, 0.0f, 3.5f, 1.0e-30f };
    // "1e999" and "-1e999" overflow float and "1e-999" underflows it, yet parsing must still give
    // a finite value.
    const char* texts[] = { "nan", "NaN", "inf", "-inf", "1e999", "-1e999", "1e-999", "", "  ", "x" };

    for (size_t r = 0; r < ranges.size(); ++r)
    {
        const auto& range = *ranges[r];
        for (const float v : values)
        {
            EXPECT_FALSE(std::isnan(range.convertTo0to1(v))) << "range " << r << " value " << v;
            EXPECT_FALSE(std::isnan(range.convertFrom0to1(v))) << "range " << r << " position " << v;
            const auto text = range.getTextForValue(v);
            EXPECT_FALSE(text.containsIgnoreCase("nan")) << "range " << r << " value " << v << ": " << text;
        }
        for (const char* text : texts)
        {
            const float value = range.getValueForText(text);
            EXPECT_TRUE(std::isfinite(value)) << "range " << r << " text '" << text << "' gave " << value;
        }
    }

    // ranges[0] is the downward 40..1 range, so these pin what NaN turns into: the start value 40,
    // and position 0.
    EXPECT_EQ(ranges[0]->convertFrom0to1(notANumber), 40.0f) << "a NaN position counts as 0";
    EXPECT_EQ(ranges[0]->convertTo0to1(notANumber), 0.0f) << "a NaN value counts as the start";
}

TEST(ParameterRangeHardening, ClampValueHoldsValuesBetweenTheBoundsEitherWay)
{
    const ParameterRange upwards("dB", juce::Range<float>(-60.0f, 36.0f));
    const ParameterRange downwards("dB", 40.0f, 1.0f);
    struct Case
    {
        const ParameterRange* range;
        // The value is a double, so inputs such as 1e300, far beyond float range, must still clamp
        // to a bound.
        double value;
        float expected;
    };
    // Results stay between the bounds whichever way the range runs, and NaN becomes the start: -60
    // upwards and 40 downwards.
    const Case cases[] = {
        { &upwards, 600.0, 36.0f },   { &upwards, -1.0e300, -60.0f }, { &upwards, -6.5, -6.5f },
        { &upwards, notANumber, -60.0f }, { &downwards, -20.0, 1.0f }, { &downwards, 1.0e300, 40.0f },
        { &downwards, 20.0, 20.0f },  { &downwards, notANumber, 40.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.range->clampValue(c.value), c.expected) << c.value;
}

TEST(ParameterRangeHardening, CoincidingBoundsMapToPositionZero)
{
    // An envelope page shows 1.5 times the envelope's length; an empty envelope sets the end to 0.
    ParameterRange time("ms", juce::Range<float>(0.0f, 1000.0f));
    time.setRange(juce::Range<float>(0.0f, 0.0f));
    // With zero span every value maps to 0, and every position, even infinity, maps back to the
    // start.
    EXPECT_EQ(time.convertTo0to1(0.0f), 0.0f);
    EXPECT_EQ(time.convertTo0to1(5.0f), 0.0f);
    EXPECT_EQ(time.convertFrom0to1(inf), 0.0f);

    ParameterRangeLog log("Hz", juce::Range<float>(10.0f, 30000.0f));
    log.setRange(juce::Range<float>(100.0f, 100.0f));
    EXPECT_EQ(log.convertTo0to1(1000.0f), 0.0f);
    // A start of 0 would mean log2(0); the results must still be finite.
    log.setRange(juce::Range<float>(0.0f, 1000.0f));
    EXPECT_TRUE(std::isfinite(log.convertTo0to1(10.0f)));
    EXPECT_TRUE(std::isfinite(log.convertFrom0to1(0.5f)));

    // One choice gives the bounds 0..0, which maps to 0 like the coinciding bounds above.
    const ParameterRangeStrings single({ "only" });
    EXPECT_EQ(single.convertTo0to1(0.0f), 0.0f);
    EXPECT_EQ(single.getTextForValue(0.0f), "only");
}
