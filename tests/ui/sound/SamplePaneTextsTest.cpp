/*
 * Checks the text and unit helpers of a sample pane: the rate and peak labels, the unit mode that
 * converts positions and fades between frames and milliseconds, and the file name line. Each
 * helper is called with plain values and compared with fixed expected results, so no pane or audio
 * state is needed. When a mixed flag is passed as true, the labels expect "..." with no unit.
 */
#include "ui/sound/SamplePaneTexts.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SamplePaneTexts;

namespace
{
TEST (SamplePaneTexts, RateAndPeakLabels)
{
    // Unmixed rows expect the number, a thin space and "k": 44100 gives "44.1", 11025 rounds to
    // "11.03", and whole kHz values are space-padded, so 48000 gives "  48".
    const std::tuple<double, bool, juce::String> rates[] = {
        { 44100.0, false, "44.1" }, { 48000.0, false, "  48" }, { 11025.0, false, "11.03" },
        { 96000.0, false, "  96" }, { 0.0, false, "   0" },     { 48000.0, true, "..." },
    };
    for (const auto& [rate, mixed, number] : rates)
        EXPECT_EQ (rateText (rate, mixed), mixed ? number : number + thinSpace + "k") << rate;

    // Peaks at -200 dB or below expect "-inf", while -199.5 rounds to "-200". Tiny values and NaN
    // expect "0", and 12.345 keeps one decimal as "12.3".
    const std::tuple<float, bool, juce::String> peaks[] = {
        { -6.0206f, false, "-6.02" }, { -0.0567f, false, "-0.05" }, { 0.004f, false, "0" },
        { -1000.0f, false, "-inf" },  { -250.0f, false, "-inf" },   { -200.0f, false, "-inf" },
        { -199.5f, false, "-200" },   { 12.345f, false, "12.3" },   { -0.00123f, false, "0" },
        { -3.0f, true, "..." },       { std::numeric_limits<float>::quiet_NaN(), false, "0" },
    };
    for (const auto& [peak, mixed, number] : peaks)
        EXPECT_EQ (peakText (peak, mixed), mixed ? number : number + thinSpace + "dB") << peak;
}

TEST (SamplePaneTexts, UnitModesChangeWhatIsShownAndWhatIsEnabled)
{
    // In millisecond mode, a position in frames times 1000/44100 gives milliseconds. Fades are
    // already in ms, so they pass through with factor 1.
    const auto ms = unitMode (44100.0, false, false);
    EXPECT_FLOAT_EQ (ms.positionFactor, 1000.0f / 44100.0f);
    EXPECT_EQ (ms.positionUnit, "ms");
    EXPECT_FALSE (ms.positionsIntegerOnly);
    EXPECT_EQ (ms.fadeUnit, "ms");
    EXPECT_FLOAT_EQ (ms.fadeFactor, 1.0f);

    const auto samples = unitMode (44100.0, false, true);
    EXPECT_FLOAT_EQ (samples.positionFactor, 1.0f);
    EXPECT_TRUE (samples.positionUnit.isEmpty());
    EXPECT_TRUE (samples.positionsIntegerOnly);
    EXPECT_NEAR (samples.fadeFactor * 10.0f, 441.0f, 0.01f); // 10 ms read as 441 samples

    // Differing rates disable the fields whose factor would be the first layer's alone.
    const struct
    {
        // Per row, positions stay enabled unless rates differ in ms mode, and fades stay enabled
        // unless rates differ in sample mode.
        bool ratesDiffer, inSamples, positions, fades;
    } rules[] = { { false, false, true, true }, { true, false, false, true }, { false, true, true, true },
                  { true, true, true, false } };
    for (const auto& r : rules)
    {
        const auto mode = unitMode (48000.0, r.ratesDiffer, r.inSamples);
        EXPECT_EQ (mode.positionsEnabled, r.positions);
        EXPECT_EQ (mode.fadesEnabled, r.fades);
    }

    // A missing or zero rate counts as 44100 Hz: no infinite factor.
    for (const double rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        EXPECT_FLOAT_EQ (unitMode (rate, false, false).positionFactor, 1000.0f / 44100.0f);
        EXPECT_FLOAT_EQ (unitMode (rate, false, true).fadeFactor, 44.1f);
    }
    // Either flag set expects "...". With both flags clear, a first argument of 0 with an empty
    // path gives the internal label, and 1 gives the path itself.
    EXPECT_EQ (fileNameText (0, true, "/a.wav", false), "...");
    EXPECT_EQ (fileNameText (0, false, {}, false), "- internal (stored with preset/song) -");
    EXPECT_EQ (fileNameText (1, false, "/a.wav", true), "...");
    EXPECT_EQ (fileNameText (1, false, "/a.wav", false), "/a.wav");
}
} // namespace
