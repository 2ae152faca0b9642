/*
 * Tests GraphDisplay's grid. Subclasses add ticks, lines and labels inside buildGrid, and the
 * display records them and caches the drawing in an RGB image sized in device pixels. The cache is
 * rebuilt when the device size changes or on invalidateGridCache, and it is skipped while
 * pdfSnapshotContext is set or useImageCache is off. Other tests cover mouse-wheel routing,
 * keeping labels whole and clear of lines, the frame and child handles, and FreqDisplay's default
 * frequency and gain grid.
 */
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
    // setBounds triggers resized, so both axes exist before the first paint.
    ProbeDisplay() { setBounds(0, 0, 200, 200); }

    void resized() override
    {
        // Across: 2 pixels per unit on a 200-wide display. Vertical: 2.5 pixels per dB, with -40
        // at the bottom.
        across = plvq::DisplayAxisLinear(0.0f, 100.0f, 0.0f, (float) getWidth());
        vertical = plvq::DisplayAxisLinear(-40.0f, 40.0f, (float) getHeight(), 0.0f);
    }

    void paint(juce::Graphics& g) override { paintGrid(g); }

    void buildGrid(juce::Graphics& g) override
    {
        ++builds;
        // One 20-long tick at the top edge for tickValue with no label; 25.15 lies at 50.3 pixels.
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
    // The threshold allows for slight antialiasing in pixels that count as background.
    return c.getRed() > 250 && c.getGreen() > 250 && c.getBlue() > 250;
}

TEST(GraphDisplay, LinearGridOfA200PixelDisplayHasMagnitudeLabelsAndSkipsTheEdges)
{
    ProbeDisplay display;
    testing_support::paintToImage(display);
    // Labels show magnitudes without a sign, and the edge values -40 and 40 get none.
    EXPECT_EQ(labelTexts(display).joinIntoString(" "), "30 20 10 0 10 20 30");
    // The major at 30 dB: a tick 11 long at the right edge, 0.5 high, at y = 200 - 30 * 2.5 = 25.
    const auto& lines = display.getGridLines();
    const auto major = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.y == 25.0f; });
    ASSERT_NE(major, lines.end());
    // An 11-long tick at the right edge starts at 200 - 11 = 189.
    EXPECT_EQ(major->x, 189.0f);
    EXPECT_EQ(major->width, 11.0f);
    // 25 dB lies at 200 - 65 * 2.5 = 37.5 and is drawn at 37, because positions at scale 1 snap
    // down to a whole pixel.
    const auto minor = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.y == 37.0f; });
    ASSERT_NE(minor, lines.end());
    EXPECT_EQ(minor->width, 3.0f);
}

TEST(GraphDisplay, GridLinesLandOnDevicePixelColumns)
{
    const struct
    {
        // At scale 1 a position snaps down to a whole pixel, and the half-pixel-wide tick only
        // half covers it, giving grey. At scale 2 it snaps to a half logical pixel, one device
        // column that turns fully black.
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
        // Row 5 in logical pixels lies inside the 20-long tick at the top.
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
    // The cache is opaque RGB and as wide as the device: 200 at scale 1, 400 at scale 2, and 300
    // once the width is 150 at scale 2.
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
    // While the global snapshot context is set, every paint builds the grid again and keeps no
    // image. It is cleared afterwards so later paints cache again.
    plvq::pdfSnapshotContext = &targetContext.getInternalContext();
    const auto first = testing_support::paintToImage(display);
    testing_support::paintToImage(display);
    plvq::pdfSnapshotContext = nullptr;
    EXPECT_EQ(display.builds, 2);
    EXPECT_EQ(display.getCachedGrid(), nullptr);
    // Even without a cache the tick must reach the image, so the pixel is darker than white.
    EXPECT_LT(first.getPixelAt(50, 5).getRed(), 200); // the tick is there all the same

    display.useImageCache = false;
    testing_support::paintToImage(display);
    EXPECT_EQ(display.builds, 3);
    EXPECT_EQ(display.getCachedGrid(), nullptr);
}

TEST(GraphDisplay, AZeroHeightOrNarrowDisplayDrawsNoLinesAndNeverDividesByZero)
{
    // At heights 0, 1 and 30 only the 0.5-wide frequency ticks may appear, and height 0 gives no
    // lines at all.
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
    // With no targets the wheel event must be ignored.
    mouse.wheel({ 5.0f, 5.0f }, wheel, juce::Time::getCurrentTime()); // no targets: nothing happens

    display.horizontalWheelTarget = &horizontal;
    display.verticalWheelTarget = &vertical;
    // |deltaX| 0.5 beats |deltaY| 0.2, so the horizontal target gets it. Equal magnitudes go to
    // the vertical one.
    mouse.wheel({ 5.0f, 5.0f }, wheel, juce::Time::getCurrentTime());
    EXPECT_EQ(horizontal.moves, 1);
    wheel.deltaY = -0.5f; // exactly diagonal: vertical
    mouse.wheel({ 5.0f, 5.0f }, wheel, juce::Time::getCurrentTime());
    EXPECT_EQ(vertical.moves, 1);
    EXPECT_EQ(horizontal.moves, 1);
}

TEST(GraphDisplay, LabelsAtTheEndsOfTheirAxesOrUnderAHandleAreDrawnWholeAndClear)
{
    /** Ticks of a value axis up the right edge (0 at the bottom) and of an axis along the bottom,
        each with its label, and a square handle over the graph. */
    struct EdgeDisplay : GraphDisplay
    {
        struct Tick
        {
            float value;
            const char* label;
            float length;
            int style;
        };
        EdgeDisplay() { setBounds(0, 0, 200, 100); }
        void paint(juce::Graphics& g) override { paintGrid(g); }
        void buildGrid(juce::Graphics& g) override
        {
            // Up: 1 pixel per unit from the bottom of the 100-high display. Along: 2 pixels per
            // unit across the 200 width. The tick style picks the axis.
            const plvq::DisplayAxisLinear up(0.0f, 100.0f, (float) getHeight(), 0.0f);
            const plvq::DisplayAxisLinear along(0.0f, 100.0f, 0.0f, (float) getWidth());
            for (const auto& tick : ticks)
                addGridLine(tick.value, g, tick.style == tickRight ? up : along, tick.label, tick.length, tick.style,
                            juce::Colours::black);
        }
        std::vector<Tick> ticks;
    };
    struct Handle : juce::Component
    {
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
    };
    using Tick = EdgeDisplay::Tick;
    struct Case
    {
        const char* name;
        std::vector<Tick> ticks;
        juce::Rectangle<int> handle; // none when empty
        bool staysPut;               // every label keeps its usual place
    };
    // A tick at 2.5 lies at y 97.5, too low for a label below it. A tick at 93 lies at x 186, too
    // far right for a label beside it. Handles at 78,86 and 186,50 cover the usual label places.
    const Case cases[] = {
        { "labels clear of everything keep their places",
          { { 50.0f, "50", 11.0f, GraphDisplay::tickRight }, { 40.0f, "40", 12.0f, GraphDisplay::tickBottom } },
          {}, true },
        { "the value label of the lowest tick would hang past the bottom edge",
          { { 2.5f, "12", 11.0f, GraphDisplay::tickRight } }, {}, false },
        { "... and the ticks along the bottom would cross it",
          { { 2.5f, "12", 11.0f, GraphDisplay::tickRight }, { 95.0f, {}, 6.0f, GraphDisplay::tickBottom },
            { 97.0f, {}, 3.0f, GraphDisplay::tickBottom } },
          {}, false },
        { "the label of the last tick along the bottom runs up to the right edge",
          { { 93.0f, "10k", 12.0f, GraphDisplay::tickBottom } }, {}, false },
        { "... and the ticks up the right edge would cross it",
          { { 93.0f, "10k", 12.0f, GraphDisplay::tickBottom }, { 12.0f, {}, 6.0f, GraphDisplay::tickRight } }, {},
          false },
        { "a handle stands on a label", { { 40.0f, "400", 12.0f, GraphDisplay::tickBottom } }, { 78, 86, 10, 10 },
          false },
        { "a handle stands on a value label", { { 50.0f, "0", 11.0f, GraphDisplay::tickRight } }, { 186, 50, 10, 10 },
          false },
    };
    const juce::Font font("NQBook", 10.0f, juce::Font::plain);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EdgeDisplay display;
        display.ticks = c.ticks;
        Handle handle;
        if (!c.handle.isEmpty())
        {
            handle.setBounds(c.handle);
            display.addAndMakeVisible(handle);
        }
        testing_support::paintToImage(display, 2.0f);
        ASSERT_FALSE(display.getGridLabels().empty());
        for (const auto& label : display.getGridLabels())
        {
            // The ink as drawGrid lays the label out.
            juce::GlyphArrangement glyphs;
            // Truncates the position to whole pixels and allows one line with no squashing,
            // matching how the label is drawn.
            glyphs.addFittedText(font, label.text, std::trunc(label.x), std::trunc(label.y), label.width, label.height,
                                 juce::Justification(label.justification), 1, 1.0f);
            juce::Path outlines;
            glyphs.createPath(outlines);
            const auto ink = outlines.getBounds();
            SCOPED_TRACE(label.text + " at " + ink.toString());
            // Whole, and not touching the frame.
            EXPECT_TRUE(display.getLocalBounds().toFloat().reduced(1.0f).contains(ink));
            for (const auto& line : display.getGridLines())
            {
                const juce::Rectangle<float> drawn(line.x, line.y, line.width, line.height);
                EXPECT_TRUE(drawn.getIntersection(ink).isEmpty()) << "crossed by the line at " << drawn.toString();
            }
            if (!c.handle.isEmpty())
            {
                EXPECT_FALSE(handle.getBounds().toFloat().intersects(ink)) << "under the handle";
            }
            if (c.staysPut)
            {
                // Beside its tick: "50" below the tick at y 50 in the right-hand column, "40" right
                // of the tick at x 80 along the bottom.
                const auto usual = label.text == "50" ? juce::Point<int>(186, 50) : juce::Point<int>(82, 86);
                EXPECT_EQ(juce::Point<int>((int) label.x, (int) label.y), usual);
            }
        }
    }
}

TEST(FreqDisplay, DefaultGridLabelsAndMagnitudes)
{
    // Labels 32 wide are the frequency labels; the gain labels include 20 and 70.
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

    // A 1000-wide display has room for 200, 300, 2k, 3k and 20k as well. The sort is by text,
    // hence "10k" before "1k".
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
