#include "ui/sound/SampleWaveformDisplay.h"

#include "ui/sound/SampleActiveRange.h"

#include "SampleLayerFixture.h"
#include "frame/ColourKeys.h"
#include "generator/ThudraGenerator.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/MouseInput.h"
#include "ui/support/UndoSnapshot.h"

using namespace plvq;

namespace
{
class SampleWaveformDisplayTest : public SampleLayerFixture
{
protected:
    void SetUp() override
    {
        SampleLayerFixture::SetUp();
        display = std::make_unique<SampleWaveformDisplay> (editor.get());
        display->onReplaceMissingFile = [this] (const juce::String& path) { replaced.add (path); };
        display->setSize (400, 200);
    }

    void TearDown() override
    {
        display.reset();
        SampleLayerFixture::TearDown();
    }

    void bind (std::initializer_list<juce::ValueTree> layers) { display->bindToLayers (setOf (layers)); }

    void moveHandle (plvq::GraphDragHandle& handle, float ms)
    {
        juce::Point<float> value { ms, 0.0f };
        display->handleMoved (&handle, value);
    }

    /** The pixel, with colours within 2 of the expected one read as it (the renderer rounds). */
    static juce::Colour colourAt (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
    static bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
               && std::abs (a.getBlue() - b.getBlue()) <= 2 && std::abs (a.getAlpha() - b.getAlpha()) <= 2;
    }
    juce::Colour scheme (const juce::Identifier& key) const { return editor->getSchemeColour (key); }

    std::unique_ptr<SampleWaveformDisplay> display;
    juce::StringArray replaced;
};

TEST_F (SampleWaveformDisplayTest, ShowsTheHandlesThatApplyToTheBoundLayers)
{
    auto a = addLayer (steady (1, 48000), 48000.0);
    auto b = addLayer (steady (1, 48000), 48000.0);
    auto missing = addMissingLayer ("/nowhere/kick.wav");
    ASSERT_TRUE ((bool) missing.getProperty (idSampleNotFound, false));
    setActive (a, 0, 24000); // 500 ms
    setActive (b, 0, 28800); // 600 ms

    struct Case
    {
        const char* what;
        std::vector<juce::ValueTree> layers;
        bool starts, ends;
    };
    const Case cases[] = {
        { "one layer", { a }, true, true },
        { "lengths differ", { a, b }, true, false },
        { "one missing layer", { missing }, false, false },
        { "some missing", { a, missing }, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        MultiValueTree set;
        for (const auto& layer : c.layers)
            set.addTree (layer);
        display->bindToLayers (set);
        EXPECT_EQ (display->startLineHandle->isVisible(), c.starts);
        EXPECT_EQ (display->startMarkerHandle->isVisible(), c.starts);
        EXPECT_EQ (display->endLineHandle->isVisible(), c.ends);
        EXPECT_EQ (display->endMarkerHandle->isVisible(), c.ends);
    }

    // Once the lengths agree the end handles come back, at the common length.
    bind ({ a, b });
    setActive (b, 100, 24100);
    EXPECT_TRUE (display->endLineHandle->isVisible());
    EXPECT_FLOAT_EQ (display->endLineHandle->value.x, 500.0f);
}

TEST_F (SampleWaveformDisplayTest, FollowsTheVisibleRangeAndTheZoom)
{
    auto layer = addLayer (steady (1, 4800), 48000.0);
    bind ({ layer });
    setView (200.0, 200.0);
    EXPECT_FLOAT_EQ (display->timeAxis.minValue, 200.0f);
    EXPECT_FLOAT_EQ (display->timeAxis.maxValue, 200.01f);
    setView (-50.0, 150.0);
    EXPECT_FLOAT_EQ (display->timeAxis.minValue, -50.0f);
    EXPECT_FLOAT_EQ (display->timeAxis.maxValue, 150.0f);
    EXPECT_EQ (display->startLineHandle->getBounds().getCentreX(), 100); // 0 ms at a quarter of 400 px

    samplerParams().setProperty (idWvZoom, 8.0, nullptr);
    for (const auto* axis : { &display->monoLaneAxis, &display->upperLaneAxis, &display->lowerLaneAxis })
    {
        EXPECT_FLOAT_EQ (axis->minValue, -1.05f / 8.0f);
        EXPECT_FLOAT_EQ (axis->maxValue, 1.05f / 8.0f);
    }
}

TEST_F (SampleWaveformDisplayTest, AStartDragMovesTheStartAndShiftsTheViewInOneUndoStep)
{
    auto layer = addLayer (steady (1, 48000), 48000.0);
    layer.setProperty (idFadeInTime, 0.0, nullptr);
    setView (0.0, 1000.0);
    bind ({ layer });

    testing_support::UndoSnapshot snapshot (root(), undoManager());
    moveHandle (*display->startMarkerHandle, 2.0f);
    EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (96, 48000));
    EXPECT_EQ ((double) layer.getProperty (idFadeInTime), 0.5);
    EXPECT_DOUBLE_EQ ((double) visibleRange().getProperty (idMin), -2.0);
    EXPECT_DOUBLE_EQ ((double) visibleRange().getProperty (idMax), 998.0);
    // The handle stays at 0 ms, which is now where the dragged pixel is: the waveform did not move.
    EXPECT_FLOAT_EQ (display->startLineHandle->value.x, 0.0f);

    for (int step = 0; step < 50; ++step) // a long drag, still one gesture
        moveHandle (*display->startLineHandle, step % 2 == 0 ? 1.0f : -0.5f);
    moveHandle (*display->endLineHandle, 2000.0f); // past the sample's end
    EXPECT_EQ (getSampleActiveRange (layer).getEnd(), 48000);
    EXPECT_EQ ((double) layer.getProperty (idFadeOutTime), 3.0);
    EXPECT_TRUE (snapshot.oneUndoRestores());
}

TEST_F (SampleWaveformDisplayTest, AMarkerDragMovesEachLayerFromThePressAndComingBackLeavesAllAsTheyWere)
{
    // A layer of 1 s and one of 100 ms at 44.1 kHz, fades at 0, both selected. The view spans
    // 30,400 frames over 400 px: a pixel is 76 frames. The marker is pressed, dragged out by its
    // steps, one at a time, and back the same way to the press point, then released.
    struct Case
    {
        const char* what;
        bool end; // the end marker, else the start marker
        int stepPx, steps;
        juce::Range<int> firstBefore, secondBefore;
        juce::Range<int> firstOut, secondOut; // at the turn: each held to its own length
    };
    const Case cases[] = {
        { "start left of the short sample's beginning", false, -1, 4,
          { 22050, 44100 }, { 100, 4000 }, { 21746, 44100 }, { 0, 4000 } },
        { "start past the short sample's end", false, 10, 6,
          { 22050, 44100 }, { 100, 4000 }, { 26610, 44100 }, { 4409, 4410 } },
        { "end past the short sample's end", true, 1, 8,
          { 22050, 26000 }, { 100, 4050 }, { 22050, 26608 }, { 100, 4410 } },
        // The ends push the starts back, the short one's to the sample's beginning; the view follows.
        { "end in past the starts", true, -10, 6,
          { 22050, 26000 }, { 100, 4050 }, { 21439, 21440 }, { 0, 1 } },
    };
    auto first = addLayer (steady (1, 44100), 44100.0);
    auto second = addLayer (steady (1, 4410), 44100.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setActiveWithoutFades (first, c.firstBefore);
        setActiveWithoutFades (second, c.secondBefore);
        setView (-1000.0 / 44.1, 2000.0 / 3.0); // not whole numbers of any float
        bind ({ first, second });
        auto& handle = c.end ? *display->endMarkerHandle : *display->startMarkerHandle;

        // The pointer in the display's coordinates; each event is relative to where the handle
        // stands by then, as the view shift and the marker update move it.
        testing_support::MouseInput mouse (handle);
        const auto pressAt = handle.getPosition().toFloat() + juce::Point<float> (6.0f, 6.0f);
        const auto local = [&] (int movedPx) {
            return pressAt.translated ((float) movedPx, 0.0f) - handle.getPosition().toFloat();
        };
        mouse.press (local (0));
        for (int i = 1; i <= c.steps; ++i)
            mouse.drag (local (i * c.stepPx));
        EXPECT_EQ (text (getSampleActiveRange (first)), text (c.firstOut));
        EXPECT_EQ (text (getSampleActiveRange (second)), text (c.secondOut));
        for (int i = c.steps - 1; i >= 0; --i)
            mouse.drag (local (i * c.stepPx));
        mouse.release (local (0));

        EXPECT_EQ (text (getSampleActiveRange (first)), text (c.firstBefore));
        EXPECT_EQ (text (getSampleActiveRange (second)), text (c.secondBefore));
        EXPECT_EQ (fades (first) + " " + fades (second), "0.000000 0.000000 0.000000 0.000000");
        EXPECT_EQ ((double) visibleRange().getProperty (idMin), -1000.0 / 44.1);
        EXPECT_EQ ((double) visibleRange().getProperty (idMax), 2000.0 / 3.0);
    }
}

TEST_F (SampleWaveformDisplayTest, DragsWriteNothingWithoutLayersOrFrames)
{
    setView (0.0, 1000.0);
    // A layer whose sample has no frames (an empty WAV): no start of -1, no end beyond it.
    juce::ValueTree empty (idSample);
    empty.setProperty (idLen, 0, nullptr);
    empty.setProperty (idStorage, 0, nullptr);
    empty.appendChild (juce::ValueTree (idActRange), nullptr);
    setActive (empty, 0, 0);
    for (const auto& set : { MultiValueTree(), setOf ({ empty }) })
    {
        display->bindToLayers (set);
        const auto before = root().toXmlString() + empty.toXmlString();
        moveHandle (*display->startLineHandle, 10.0f);
        moveHandle (*display->endMarkerHandle, -10.0f);
        moveHandle (*display->endMarkerHandle, 10.0f);
        EXPECT_EQ (root().toXmlString() + empty.toXmlString(), before);
    }
}

TEST_F (SampleWaveformDisplayTest, AClickAuditionsTheLayersInsideTheActiveRangeOrReplacesAMissingFile)
{
    auto a = addLayer (steady (1, 44100), 44100.0);
    auto b = addLayer (steady (2, 22050), 44100.0);
    auto missing = addMissingLayer ("/nowhere/tom.wav");
    setView (-250.0, 750.0); // 0 ms at x 100 of 400
    setActive (a, 0, 22050);  // 0 .. 500 ms: x 100 .. 300
    setActive (b, 0, 22050);
    auto& generator = processor->getGenerator();
    testing_support::MouseInput mouse (*display);

    bind ({ a, b, missing });
    testing_support::paintToImage (*display); // the click tests the pixels of the last paint
    const int before = generator.getNumWaitingPreviews();
    mouse.click ({ 50.0f, 100.0f }); // left of the start: nothing
    EXPECT_EQ (generator.getNumWaitingPreviews(), before);
    mouse.click ({ 200.0f, 100.0f });
    EXPECT_EQ (generator.getNumWaitingPreviews(), before + 3); // the missing layer's sound too
    EXPECT_TRUE (replaced.isEmpty());

    bind ({ missing });
    mouse.click ({ 200.0f, 100.0f });
    EXPECT_EQ (replaced, juce::StringArray ("/nowhere/tom.wav"));
    EXPECT_EQ (generator.getNumWaitingPreviews(), before + 3);
}

TEST_F (SampleWaveformDisplayTest, PaintsInactiveAreasLanesFadesAndTheMissingFileMessage)
{
    auto mono = addLayer (steady (1, 44100), 44100.0);
    auto stereo = addLayer (steady (2, 44100), 44100.0);
    setView (-250.0, 750.0);
    setActive (mono, 0, 22050); // x 100 .. 300
    setActive (stereo, 0, 22050);
    mono.setProperty (idFadeInTime, 100.0, nullptr); // x 100 .. 140
    mono.setProperty (idFadeOutTime, 0.0, nullptr);

    bind ({ mono });
    auto image = testing_support::paintToImage (*display);
    EXPECT_TRUE (near (colourAt (image, 50, 20), scheme (idWaveformBackgroundInactive)));      // left of the start
    EXPECT_TRUE (near (colourAt (image, 350, 20), scheme (idWaveformBackgroundInactive)));     // right of the end
    EXPECT_TRUE (near (colourAt (image, 250, 20), scheme (idDispBackground)));                 // active, above the waveform
    const auto active = scheme (idDispBackground).overlaidWith (scheme (idWaveformFill));
    EXPECT_TRUE (near (colourAt (image, 250, 90), active));                                    // the waveform, +0.25 of full scale
    EXPECT_TRUE (near (colourAt (image, 250, 110), scheme (idDispBackground)));                // nothing below the zero line
    EXPECT_NE (colourAt (image, 105, 190), scheme (idDispBackground));                // a fade-in triangle near the start
    EXPECT_TRUE (near (colourAt (image, 200, 190), scheme (idDispBackground)));                // none past the fade
    EXPECT_FLOAT_EQ (display->fadeOutStartX, display->activeEndX);                    // no fade-out
    EXPECT_NEAR (display->activeStartX, 100.0f, 0.01f);
    EXPECT_NEAR (display->activeEndX, 300.0f, 0.01f);

    // An active range wholly left of the view: everything is the right inactive area.
    setView (600.0, 1000.0);
    image = testing_support::paintToImage (*display);
    EXPECT_TRUE (near (colourAt (image, 200, 20), scheme (idWaveformBackgroundInactive)));
    EXPECT_FALSE (near (colourAt (image, 200, 90), active));
    setView (-250.0, 750.0);

    bind ({ stereo });
    image = testing_support::paintToImage (*display);
    const auto grey = [] (juce::Colour c) { return c.getRed() == c.getGreen() && c.getGreen() == c.getBlue() && c.getRed() < 0xd0; };
    EXPECT_TRUE (grey (colourAt (image, 350, 99))); // the lane separator at floor(100.5) - 0.5, one pixel thick
    EXPECT_NE (colourAt (image, 250, 40), scheme (idDispBackground)); // upper lane: +0.25 above its zero line 49.5
    EXPECT_NE (colourAt (image, 250, 130), scheme (idDispBackground)); // lower lane: +0.5 above its zero line 150

    auto missing = addMissingLayer ("/nowhere/clap.wav");
    bind ({ missing });
    image = testing_support::paintToImage (*display);
    int red = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            red += image.getPixelAt (x, y).getRed() > 200 && image.getPixelAt (x, y).getGreen() < 60 ? 1 : 0;
    EXPECT_GT (red, 100);
    EXPECT_TRUE (near (colourAt (image, 5, 5), scheme (idDispBackground)));

    // Two layers: the message is left out and the other layer is drawn.
    bind ({ missing, mono });
    image = testing_support::paintToImage (*display);
    EXPECT_NE (colourAt (image, 350, 20), scheme (idDispBackground));
    EXPECT_FLOAT_EQ (SampleWaveformDisplay::inactiveAlphaFactor (2), 13.0f / 20.0f);
    EXPECT_FLOAT_EQ (SampleWaveformDisplay::inactiveAlphaFactor (4), 37.0f / 112.0f);
}
} // namespace
