#include "ui/detector/BandOutline.h"

#include "DetectorFixture.h"
#include "ui/support/ComponentImages.h"

namespace
{
TEST(BandOutline, GrowsEverySideAndKeepsAFlatBandVisible)
{
    BandOutline outline;
    // Clockwise on screen (y down), as the display's band runs: the normals point outwards.
    const std::vector<juce::Point<float>> square { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } };
    const auto& grownSquare = outline.grow({ square[0], square[3], square[2], square[1] }, 0.5f);
    juce::Path path;
    outline.toPath(path);
    EXPECT_EQ(grownSquare.size(), 4u);
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(-0.5f, -0.5f, 5.0f, 5.0f));

    // A band whose lower and upper edges coincide: left to right along the lower edge, back along the upper.
    const std::vector<juce::Point<float>> flat { { -1, 10 }, { 0, 10 }, { 50, 10 }, { 50, 10 }, { 0, 10 }, { -1, 10 } };
    outline.grow(flat, 0.375f);
    outline.toPath(path);
    EXPECT_NEAR(path.getBounds().getHeight(), 0.75f, 1e-5f);
    EXPECT_NEAR(path.getBounds().getY(), 9.625f, 1e-5f);
    for (const float x : { -0.9f, 25.0f, 49.9f }) // full height up to both ends
    {
        EXPECT_TRUE(path.contains(x, 9.7f)) << x;
        EXPECT_TRUE(path.contains(x, 10.3f)) << x;
    }

    EXPECT_TRUE(outline.grow({ { 1, 1 }, { 1, 1 }, { 1, 1 } }, 0.375f).empty());
}

class TriggerDisplayPaint : public testing_support::DetectorTest
{
protected:
    static constexpr juce::uint32 background = 0xff000000, outside = 0xff0000ff, hysteresisArea = 0xff00ff00,
                                  zebra = 0xffff00ff, signal = 0xffffff00, fill = 0xff00ffff;

    TriggerDisplayPaint()
    {
        testing_support::writeScheme("Probes", { { plvq::idDispBackground, background },
                                                 { plvq::idDispRuler, 0x00000000 },
                                                 { plvq::idHandle, 0x00000000 },
                                                 { plvq::idOutsideThresholdArea, outside },
                                                 { plvq::idHysteresisArea, hysteresisArea },
                                                 { plvq::idHysteresisText, 0x00000000 },
                                                 { plvq::idDispZebraStripe, zebra },
                                                 { plvq::idXFadeArea, 0x00000000 },
                                                 { plvq::idDynamicLevelLines, 0x00000000 },
                                                 { plvq::idTriggerSignal, signal },
                                                 { plvq::idTriggerFill, fill } });
        globalParams().setProperty(plvq::idGuiColorScheme, "Probes", nullptr);
        recreateEditor();
        // Rows on the 210-pixel display at 3.5 px per dB from 5 dB: upper -10 dB at 52.5, lower
        // -30 dB at 122.5, lower less hysteresis -36 dB at 143.5.
        setThresholds(-30, -10, 6);
        for (int i = 0; i < 3; ++i)
            addEntry();
    }

    juce::Image picture(const juce::String& name)
    {
        const auto image = testing_support::paintToImage(display());
        testing_support::savePictureIfAsked(image, name);
        return image;
    }

    void publish(const juce::Identifier& type, const void* data, size_t bytes)
    {
        trigNode(type).setProperty(plvq::idVd, juce::var(juce::MemoryBlock(data, bytes)), nullptr);
    }
};

TEST_F(TriggerDisplayPaint, AreasStripesAndTheNowLinePerMode)
{
    struct Probe
    {
        const char* what;
        int x, y;
        juce::uint32 expected[3]; // modes 0, 1, 2
    };
    const Probe probes[] = {
        { "above the upper threshold", 100, 20, { outside, outside, background } },
        { "hysteresis below the lower threshold", 100, 133, { hysteresisArea, hysteresisArea, hysteresisArea } },
        { "below the hysteresis", 100, 180, { outside, outside, outside } },
        { "middle band of three", 100, 87, { zebra, background, background } },
        { "lowest band", 100, 110, { background, background, background } },
    };
    for (const int mode : { 0, 1, 2 })
    {
        SCOPED_TRACE(mode);
        makePane(mode);
        const auto image = picture("trigger-display-mode" + juce::String(mode));
        for (const auto& probe : probes)
        {
            SCOPED_TRACE(probe.what);
            EXPECT_EQ(image.getPixelAt(probe.x, probe.y), juce::Colour(probe.expected[mode]));
        }
        // The now line: half a pixel of grey at x = width - 23.75.
        const auto now = image.getPixelAt(242, 100);
        EXPECT_EQ(now.getRed(), now.getBlue());
        EXPECT_GT(now.getRed(), 0x20);
        EXPECT_LT(now.getRed(), 0x90);
        EXPECT_EQ(image.getPixelAt(240, 100), juce::Colour(background));
    }
}

TEST_F(TriggerDisplayPaint, AConstantSignalShowsAndMarkersScrollWithTheClock)
{
    makePane(TriggerDisplay::recordingMode);
    params().setProperty(plvq::idTimestamp, 10.0, nullptr);
    // -20 dB throughout: row 87.5; the band is grown to 0.75 px around it.
    const PreTriggerPoint points[] = { { 9.0, 0.1f, 0.1f }, { 9.5, 0.1f, 0.1f }, { 10.0, 0.1f, 0.1f } };
    publish(idPreTrigSignal, points, sizeof(points));
    // A hit at 0 dB half a second ago that lasted half a second: x 217.8 .. 242 at 10 s.
    const plvq::DetectorDisplayEvent hit { 9.5, plvq::DetectorDisplayEvent::trigger, 1.0f, 0.5f, 0 };
    publish(idEvents, &hit, sizeof(hit));

    auto image = picture("trigger-display-signal");
    for (const int x : { 0, 100, 190 }) // as high at its start as in its middle
    {
        const auto band = image.getPixelAt(x, 87);
        EXPECT_GT(band.getRed(), 0x80) << x;
        EXPECT_GT(band.getGreen(), 0x80) << x;
    }
    EXPECT_EQ(image.getPixelAt(100, 85), juce::Colour(background));
    EXPECT_EQ(image.getPixelAt(250, 110), juce::Colour(fill)); // the current level in the margin
    EXPECT_EQ(image.getPixelAt(225, 30), juce::Colour(fill));
    EXPECT_EQ(image.getPixelAt(200, 30), juce::Colour(background));

    params().setProperty(plvq::idTimestamp, 10.5, nullptr);
    image = picture("trigger-display-signal-later");
    EXPECT_EQ(image.getPixelAt(225, 30), juce::Colour(background));
    EXPECT_EQ(image.getPixelAt(200, 30), juce::Colour(fill));

    // Paused, the time base stands still.
    display().setPaused(true);
    params().setProperty(plvq::idTimestamp, 11.0, nullptr);
    EXPECT_EQ(picture("trigger-display-paused").getPixelAt(200, 30), juce::Colour(fill));
}
} // namespace
