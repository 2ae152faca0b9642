#include "ui/support/ComponentImages.h"
#include "ui/support/MouseInput.h"
#include "ui/toolkit/PdfSnapshotContext.h"
#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/FreqDisplay.h"

#include <gtest/gtest.h>

namespace
{
/** A display with one tick at the top edge for a value on a horizontal 0..100 axis, and the grid of
    a vertical -40..40 axis at the right edge; counts its grid builds. */
class ProbeDisplay : public GraphDisplay
{
public:
    ProbeDisplay() { setBounds(0, 0, 200, 200); }

    void resized() override
    {
        across = plvq::DisplayAxisLinear(0.0f, 100.0f, 0.0f, (float) getWidth());
        vertical = plvq::DisplayAxisLinear(-40.0f, 40.0f, (float) getHeight(), 0.0f);
    }

    void paint(juce::Graphics& g) override { paintGrid(g); }

    void buildGrid(juce::Graphics& g) override
    {
        ++builds;
        addGridLine(tickValue, g, across, {}, 20.0f, tickTop, juce::Colours::black);
        addLinearGridLines(g, vertical, tickRight, false);
    }

    plvq::DisplayAxisLinear across, vertical;
    float tickValue = 25.15f;
    int builds = 0;
};

juce::StringArray labelTexts(const GraphDisplay& display)
{
    juce::StringArray texts;
    for (const auto& label : display.getGridLabels())
        texts.add(label.text);
    return texts;
}

bool isWhite(juce::Colour c)
{
    return c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250;
}

TEST(GraphDisplay, LinearGridOfA200PixelDisplayHasMagnitudeLabelsAndSkipsTheEdges)
{
    ProbeDisplay display;
    testing_support::paintToImage(display);
    EXPECT_EQ(labelTexts(display).joinIntoString(" "), "30 20 10 0 10 20 30");
    // The major at 30 dB: a tick 11 long at the right edge, 0.5 high, at y = 200 - 30 * 2.5 = 25.
    const auto& lines = display.getGridLines();
    const auto major = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.y == 25.0f; });
    ASSERT_NE(major, lines.end());
    EXPECT_EQ(major->x, 189.0f);
    EXPECT_EQ(major->width, 11.0f);
    const auto minor = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.y == 37.0f; });
    ASSERT_NE(minor, lines.end());
    EXPECT_EQ(minor->width, 3.0f);
}

TEST(GraphDisplay, GridLinesLandOnDevicePixelColumns)
{
    const struct
    {
        float value, scale;
        int blackColumn; // device column fully covered by the tick
        bool greyAtScaleOne;
    } cases[] = {
        { 25.15f, 1.0f, 50, true }, // position 50.3 -> 50, a half-pixel-wide tick
        { 25.3f, 1.0f, 50, true },  // 50.6 -> 50
        { 25.15f, 2.0f, 100, false }, // 50.3 -> 50.0: device column 100
        { 25.3f, 2.0f, 101, false },  // 50.6 -> 50.5: device column 101
    };
    for (const auto& c : cases)
    {
        ProbeDisplay display;
        display.tickValue = c.value;
        const auto image = testing_support::paintToImage(display, c.scale);
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.scale);
        const auto y = (int) (5 * c.scale);
        const auto tick = image.getPixelAt(c.blackColumn, y);
        if (c.greyAtScaleOne)
            EXPECT_NEAR(tick.getRed(), 128, 20);
        else
            EXPECT_EQ(tick.getRed(), 0);
        EXPECT_TRUE(isWhite(image.getPixelAt(c.blackColumn - 1, y)));
        EXPECT_TRUE(isWhite(image.getPixelAt(c.blackColumn + 1, y)));
    }
}

TEST(GraphDisplay, CachesTheGridUntilTheDeviceSizeChangesOrItIsInvalidated)
{
    ProbeDisplay display;
    testing_support::paintToImage(display);
    testing_support::paintToImage(display);
    EXPECT_EQ(display.builds, 1);
    ASSERT_NE(display.getCachedGrid(), nullptr);
    EXPECT_EQ(display.getCachedGrid()->getFormat(), juce::Image::RGB);
    EXPECT_EQ(display.getCachedGrid()->getWidth(), 200);

    testing_support::paintToImage(display, 2.0f);
    EXPECT_EQ(display.builds, 2);
    EXPECT_EQ(display.getCachedGrid()->getWidth(), 400);
    display.invalidateGridCache();
    testing_support::paintToImage(display, 2.0f);
    EXPECT_EQ(display.builds, 3);
    display.setSize(150, 200);
    testing_support::paintToImage(display, 2.0f);
    EXPECT_EQ(display.builds, 4);
    EXPECT_EQ(display.getCachedGrid()->getWidth(), 300);
}

TEST(GraphDisplay, DrawsDirectlyWhileThePdfSnapshotDraws)
{
    ProbeDisplay display;
    juce::Image target(juce::Image::ARGB, 4, 4, true);
    juce::Graphics targetContext(target);
    plvq::pdfSnapshotContext = &targetContext.getInternalContext();
    const auto first = testing_support::paintToImage(display);
    testing_support::paintToImage(display);
    plvq::pdfSnapshotContext = nullptr;
    EXPECT_EQ(display.builds, 2);
    EXPECT_EQ(display.getCachedGrid(), nullptr);
    EXPECT_LT(first.getPixelAt(50, 5).getRed(), 200); // the tick is there all the same

    display.useImageCache = false;
    testing_support::paintToImage(display);
    EXPECT_EQ(display.builds, 3);
    EXPECT_EQ(display.getCachedGrid(), nullptr);
}

TEST(GraphDisplay, AZeroHeightOrNarrowDisplayDrawsNoLinesAndNeverDividesByZero)
{
    for (const auto height : { 0, 1, 30 })
    {
        FreqDisplay display;
        display.setSize(400, height);
        juce::Image image(juce::Image::RGB, 400, 40, true);
        juce::Graphics g(image);
        display.paintGrid(g);
        juce::Graphics direct(image);
        display.rebuildGrid(direct);
        for (const auto& line : display.getGridLines())
        {
            EXPECT_EQ(line.width, 0.5f) << "only frequency ticks at height " << height; // no level or gain lines
        }
        if (height == 0)
        {
            EXPECT_TRUE(display.getGridLines().empty());
        }
    }
}

TEST(GraphDisplay, WheelGoesToTheTargetOfItsMainDirection)
{
    struct WheelCounter : juce::Component
    {
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++moves; }
        int moves = 0;
    };
    GraphDisplay display;
    WheelCounter horizontal, vertical;
    testing_support::MouseInput mouse(display);
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = 0.5f;
    wheel.deltaY = 0.2f;
    mouse.wheel({ 5.0f, 5.0f }, wheel, juce::Time::getCurrentTime()); // no targets: nothing happens

    display.horizontalWheelTarget = &horizontal;
    display.verticalWheelTarget = &vertical;
    mouse.wheel({ 5.0f, 5.0f }, wheel, juce::Time::getCurrentTime());
    EXPECT_EQ(horizontal.moves, 1);
    wheel.deltaY = -0.5f; // exactly diagonal: vertical
    mouse.wheel({ 5.0f, 5.0f }, wheel, juce::Time::getCurrentTime());
    EXPECT_EQ(vertical.moves, 1);
    EXPECT_EQ(horizontal.moves, 1);
}

TEST(FreqDisplay, DefaultGridLabelsAndMagnitudes)
{
    FreqDisplay display;
    juce::Image image(juce::Image::RGB, 400, 200, true);
    juce::Graphics g(image);
    display.rebuildGrid(g);
    juce::StringArray frequencies;
    for (const auto& label : display.getGridLabels())
        if (label.width == 32.0f) // frequency labels
            frequencies.add(label.text);
    EXPECT_EQ(frequencies.joinIntoString(" "), "100 1k 10k 50 500 5k");
    const auto texts = labelTexts(display);
    EXPECT_TRUE(texts.contains("20") && texts.contains("70"));

    display.setSize(1000, 200);
    display.rebuildGrid(g);
    frequencies.clear();
    for (const auto& label : display.getGridLabels())
        if (label.width == 32.0f)
            frequencies.add(label.text);
    frequencies.sort(true);
    EXPECT_EQ(frequencies.joinIntoString(" "), "100 10k 1k 200 20k 2k 300 3k 50 500 5k");
}

TEST(FreqDisplay, FullGridKeepsFrequencyLinesOffTheLabelColumnsAndDrawsGainMajorsFullWidth)
{
    FreqDisplay display;
    display.fullGrid = true;
    juce::Image image(juce::Image::RGB, 400, 200, true);
    juce::Graphics g(image);
    display.rebuildGrid(g);
    int fullWidth = 0;
    for (const auto& line : display.getGridLines())
    {
        if (line.height == 0.75f)
        {
            ++fullWidth;
            EXPECT_EQ(line.x, 16.0f);
        }
        if (line.width == 0.75f)
        {
            EXPECT_TRUE(line.x > 16.0f && line.x < 386.0f) << line.x;
        }
    }
    EXPECT_EQ(fullWidth, 7); // majors -30 .. 30 (the lines at -40 and 40 lie on the edges)
}
} // namespace
