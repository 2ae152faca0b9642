/*
 * Checks the pure helpers behind the EQ display with fixed inputs: handle colours and the
 * bandwidth implied by a handle position from bandhandles, the response-curve path and its
 * frequency grid from responsecurve, and the analyser outline from analyzercurve. Each test
 * compares exact or near numbers, so no component, tree or message loop is involved.
 */
#include "ui/detector/eq/AnalyzerCurve.h"
#include "ui/detector/eq/BandHandleMaths.h"
#include "ui/detector/eq/ResponseCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST(BandHandleMaths, HandleColoursMoveAwayFromTheHandlesBrightness)
{
    // Each case pairs a grey handle with the exact ARGB expected for its enabled and disabled main
    // colour; the direction of change depends on whether the grey is dark or bright.
    const struct
    {
        juce::uint32 handle;
        juce::uint32 enabledMain, disabledMain;
    } cases[] = {
        // dark: darker by 0.4 (x 1/1.4), then brighter by 1.0 when disabled (half-way to white)
        { 0xff404040, 0xff2d2d2d, 0xff969696 },
        // bright: brighter by 0.4, then darker by 1.0 when disabled (half-way to black)
        { 0xffc0c0c0, 0xffd2d2d2, 0xff696969 },
    };
    for (const auto& c : cases)
    {
        const auto on = bandhandles::handleColours(juce::Colour(c.handle), true);
        const auto off = bandhandles::handleColours(juce::Colour(c.handle), false);
        EXPECT_EQ(on.main.getARGB(), c.enabledMain);
        // Only the main colour reacts to the switch; the outline is the same either way.
        EXPECT_EQ(off.outline, on.outline);
        EXPECT_EQ(off.main.getARGB(), c.disabledMain);
        // The bandwidth handle colour carries alpha 0x7f when enabled and 0x3f when disabled,
        // about a half and a quarter of full.
        EXPECT_EQ(bandhandles::bandwidthHandleColour(on, true).getAlpha(), 0x7f);
        EXPECT_EQ(bandhandles::bandwidthHandleColour(off, false).getAlpha(), 0x3f);
    }
}

TEST(BandHandleMaths, BandwidthHandleRatioIsBoundedEitherWay)
{
    // Width is twice the octave distance from handle to centre: x = 500 is one octave below 1000
    // Hz, so bw = 2. A lower handle right of the centre reports crossed. x at the centre, at zero
    // or NaN gives the floor 0.01, and x = 1, about ten octaves away, is held to the ceiling 8.
    const struct
    {
        float freq, x;
        bool lower;
        float bw;
        bool crossed;
    } cases[] = { { 1000.0f, 500.0f, true, 2.0f, false },  { 1000.0f, 2000.0f, false, 2.0f, false },
                  { 1000.0f, 2000.0f, true, 2.0f, true },  { 1000.0f, 1000.0f, false, 0.01f, false },
                  { 1000.0f, 1.0f, true, 8.0f, false },     { 1000.0f, 0.0f, false, 0.01f, false },
                  { 1000.0f, std::numeric_limits<float>::quiet_NaN(), false, 0.01f, false } };
    for (const auto& c : cases)
    {
        const auto drag = bandhandles::bandwidthFromHandle(c.freq, c.x, c.lower);
        EXPECT_NEAR(drag.bw, c.bw, 1e-5f) << c.x << (c.lower ? " lower" : " upper");
        EXPECT_EQ(drag.crossed, c.crossed) << c.x;
    }
}

TEST(ResponseCurve, PathRunsAlongTheZeroLineWhereValuesAreNotFinite)
{
    // From the expected points, this axis puts 0 dB at y 50.5 and moves 2.5 px per dB, so +10 dB
    // lands at 25.5 and -10 dB at 75.5.
    plvq::DisplayAxisLinear gain(-20.0f, 20.0f, 100.5f, 0.5f);
    gain.update();
    const float values[] = { 10.0f, std::numeric_limits<float>::quiet_NaN(), -10.0f,
                             std::numeric_limits<float>::infinity() };
    juce::Path path;
    // Values sit 1.03 px apart from x 0. The path opens at x -1 on the zero line, drops to the
    // zero line wherever a value is NaN or infinite, and ends at x 51 (the last argument, 50, plus
    // one), back on the zero line.
    responsecurve::buildPath(values, 4, path, gain, 50.0f);
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(path); it.next();)
        points.push_back({ it.x1, it.y1 });
    const std::vector<juce::Point<float>> expected { { -1.0f, 50.5f },  { -1.0f, 25.5f }, { 0.0f, 25.5f },
                                                     { 1.03f, 50.5f },  { 2.06f, 75.5f }, { 3.09f, 50.5f },
                                                     { 51.0f, 50.5f },  { 51.0f, 50.5f } };
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-4f) << i;
    }
    // The path still held the curve above, so an empty result shows buildPath clears it even when
    // given zero values.
    responsecurve::buildPath(values, 0, path, gain, 50.0f);
    EXPECT_TRUE(path.isEmpty());

    std::vector<float> f;
    // pointCount(206) gives 200 points spread logarithmically, f[i] = 50 * 300^(i/200) since 15000
    // / 50 = 300; the last index is 199, so the grid stops just short of 15000 Hz.
    responsecurve::frequencies(f, responsecurve::pointCount(206), 50.0f, 15000.0f);
    ASSERT_EQ(f.size(), 200u);
    EXPECT_FLOAT_EQ(f.front(), 50.0f);
    EXPECT_NEAR(f.back(), 50.0f * std::pow(300.0f, 199.0f / 200.0f), 0.5f);
}

TEST(AnalyzerCurve, SegmentsShorterThanATenthOfAPixelAreSkipped)
{
    // The step from 10 to 10.05 is 0.05 px, under a tenth of a pixel, so that point is skipped;
    // the outline is expected to hold exactly two sub-paths.
    const float xs[] = { 5.0f, 10.0f, 10.05f, 20.0f };
    const float ys[] = { 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f, 4.0f };
    juce::Path path;
    analyzercurve::addOutline(path, xs, ys, 4);
    int subPaths = 0;
    for (juce::Path::Iterator it(path); it.next();)
        subPaths += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    EXPECT_EQ(subPaths, 2);
    // The first point is pulled to the left edge; NaN goes to the top edge.
    EXPECT_NEAR(path.getBounds().getX(), -0.5f, 0.05f);
    EXPECT_NEAR(path.getBounds().getY(), -0.5f, 0.05f);
}
} // namespace
