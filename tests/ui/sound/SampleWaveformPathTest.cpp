/*
 * Tests the waveform drawing in two layers. buildSampleWaveformOutline rewrites WaveformPoint bars
 * in place, turning frame positions and amplitudes into pixels, then joins them into a path. The
 * first tests trace single bars through scaling, phase, fades, silencing and clamping, and check
 * whether the joined outline is a staircase or a polygon. A fixture then encodes real WAV layers
 * into the tree and syncs the sample pool. It checks the bounds of createSampleWaveformPath as
 * gain, phase, zoom and channel change, and that drawing sets the processor's samplePositionRange.
 * Fades shape the path only when the layer stores a sample rate.
 */
#include "ui/sound/SampleWaveformPath.h"

#include "frame/ProductKeys.h"
#include "generator/layers/LayerDefaults.h"
#include "sound/sample/SampleWavEncoding.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"

#include <limits>

using namespace plvq;

namespace
{
// Non-finite amplitudes used to check that they draw at the middle line instead of corrupting the
// path.
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

/** The elements of a path, as (kind, x, y): m for the start, l for lines, c for the close. */
juce::String describe (const juce::Path& path)
{
    // %g prints whole coordinates without decimals, so expected strings read like m0,50 l2,75.
    juce::String text;
    for (juce::Path::Iterator i (path); i.next();)
    {
        if (i.elementType == juce::Path::Iterator::startNewSubPath)
            text << juce::String::formatted ("m%g,%g ", (double) i.x1, (double) i.y1);
        else if (i.elementType == juce::Path::Iterator::lineTo)
            text << juce::String::formatted ("l%g,%g ", (double) i.x1, (double) i.y1);
        else if (i.elementType == juce::Path::Iterator::closePath)
            text << "c";
    }
    // Drops the space left after the last element; other element kinds add no text.
    return text.trim();
}

// With 100 px for frames 0 to 99, frame f lands at x 10 + f. An amplitude v lands at y 50 - 50 * v
// * factor, clamped to 0 .. 100. For example, the asymmetric bar's max 0.8 gives top 10 and its
// min -0.2 gives bottom 60.
TEST (SampleWaveformOutline, PlacesEachBarByPositionAmplitudeShapeAndClamps)
{
    // Area (10, 0, 100, 100): frames 0 .. 99 of the visible range span 100 px, the middle line
    // lies at y 50, +1 at the top edge (0), -1 at the bottom edge (100).
    struct Case
    {
        const char* what;
        WaveformPoint point;
        SampleOutlineShape shape;
        float x, top, bottom;
    };
    // Fade lengths are in frames. The vertical factor carries zoom, and its sign flips the bar as
    // the phase case uses it.
    const auto shape = [] (int s, int e, bool silence, double fadeIn, double fadeOut, float factor) {
        SampleOutlineShape result;
        result.activeRange = { s, e };
        result.silenceOutsideActiveRange = silence;
        result.fadeInFrames = fadeIn;
        result.fadeOutFrames = fadeOut;
        result.verticalFactor = factor;
        return result;
    };
    // Active range covers the whole view with no fades or silencing, so only position and
    // amplitude matter.
    const auto plain = shape (0, 100, false, 0.0, 0.0, 1.0f);
    // Traces: the active range is half-open, so frame 80 is silenced while frame 10 is not. A
    // 20-frame fade-in from 10 gives gain 0.5 at frame 20, so the bar spans 25..75. Inside both
    // fades each halves, giving 0.25 and 37.5..62.5.
    const Case cases[] = {
        { "full scale reaches the edges", { 20.0, -1.0f, 1.0f }, plain, 30.0f, 0.0f, 100.0f },
        { "asymmetric bar", { 0.0, -0.2f, 0.8f }, plain, 10.0f, 10.0f, 60.0f },
        { "phase mirrors it around the middle", { 0.0, -0.2f, 0.8f }, shape (0, 100, false, 0, 0, -1.0f), 10.0f, 40.0f, 90.0f },
        { "a bar above the middle still reaches it", { 0.0, 0.2f, 0.4f }, plain, 10.0f, 30.0f, 50.0f },
        { "zoom 2 doubles", { 0.0, -0.25f, 0.25f }, shape (0, 100, false, 0, 0, 2.0f), 10.0f, 25.0f, 75.0f },
        { "beyond the edges is clamped", { 0.0, -3.0f, 3.0f }, shape (0, 100, false, 0, 0, 2.0f), 10.0f, 0.0f, 100.0f },
        { "NaN and infinity draw as 0", { 0.0, nan, inf }, plain, 10.0f, 50.0f, 50.0f },
        { "subnormal draws as 0", { 0.0, -1.0e-40f, 1.0e-40f }, plain, 10.0f, 50.0f, 50.0f },
        { "silenced at the active end", { 80.0, -1.0f, 1.0f }, shape (10, 80, true, 0, 0, 1.0f), 90.0f, 50.0f, 50.0f },
        { "not silenced at the active start", { 10.0, -1.0f, 1.0f }, shape (10, 80, true, 0, 0, 1.0f), 20.0f, 0.0f, 100.0f },
        { "silenced before the start", { 9.9, -1.0f, 1.0f }, shape (10, 80, true, 0, 0, 1.0f), 19.9f, 50.0f, 50.0f },
        { "fade-in starts at 0", { 10.0, -1.0f, 1.0f }, shape (10, 80, false, 20.0, 0, 1.0f), 20.0f, 50.0f, 50.0f },
        { "fade-in halfway", { 20.0, -1.0f, 1.0f }, shape (10, 80, false, 20.0, 0, 1.0f), 30.0f, 25.0f, 75.0f },
        { "fade-in done", { 30.0, -1.0f, 1.0f }, shape (10, 80, false, 20.0, 0, 1.0f), 40.0f, 0.0f, 100.0f },
        { "before the fade-in stays 0", { 5.0, -1.0f, 1.0f }, shape (10, 80, false, 20.0, 0, 1.0f), 15.0f, 50.0f, 50.0f },
        { "fade-out halfway", { 70.0, -1.0f, 1.0f }, shape (10, 80, false, 0, 20.0, 1.0f), 80.0f, 25.0f, 75.0f },
        { "past the end the fade-out stays 0", { 90.0, -1.0f, 1.0f }, shape (10, 80, false, 0, 20.0, 1.0f), 100.0f, 50.0f, 50.0f },
        { "inside both fades it is scaled twice", { 20.0, -1.0f, 1.0f }, shape (10, 30, false, 20.0, 20.0, 1.0f), 30.0f, 37.5f, 62.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A one-point vector, because the builder overwrites each point: position becomes x,
        // minimum the top y and maximum the bottom y.
        std::vector<WaveformPoint> points { c.point };
        // The area starts at x 10, so each expected x is the frame plus 10.
        buildSampleWaveformOutline (points, { 10.0f, 0.0f, 100.0f, 100.0f }, { 0, 99 }, c.shape);
        EXPECT_NEAR (points[0].position, c.x, 1e-4);
        EXPECT_NEAR (points[0].minimum, c.top, 1e-4f);
        EXPECT_NEAR (points[0].maximum, c.bottom, 1e-4f);
    }
}

TEST (SampleWaveformOutline, FewerPointsThanPixelsMakeAStaircaseElseAPolygon)
{
    // Frames 0 .. 3 over 4 px: one pixel per frame.
    const auto outline = [] (int width, std::vector<WaveformPoint> points) {
        // A visible range of 0 .. width-1 gives one pixel per frame, and the default shape adds no
        // fades or scaling.
        return describe (buildSampleWaveformOutline (points, { 0.0f, 0.0f, (float) width, 100.0f },
                                                     { 0, width - 1 }, SampleOutlineShape {}));
    };
    // Two points in 4 px: each level holds to the next point, down the bottoms and back along the tops.
    EXPECT_EQ (outline (4, { { 0.0, -0.5f, 0.5f }, { 2.0, -1.0f, 1.0f } }),
               "m0,50 l0,50 l0,75 l2,75 l2,100 l2,0 l2,0 l2,25 l0,25 c");
    // Two points in 2 px: a polygon through the bars.
    EXPECT_EQ (outline (2, { { 0.0, -0.5f, 0.5f }, { 1.0, -1.0f, 1.0f } }), "m0,50 l0,75 l1,100 l1,0 l0,25 c");
    // No points: only the start, which fills nothing; an empty visible range: nothing at all.
    EXPECT_EQ (outline (4, {}), "m0,50 c");
    // An empty visible range differs from having no points: it yields no elements at all, not even
    // the start at the middle line.
    std::vector<WaveformPoint> none;
    EXPECT_TRUE (buildSampleWaveformOutline (none, { 0, 0, 4, 100 }, { 5, 5 }, {}).isEmpty());
}

/** A processor with one sample layer per test and a bare editor for the outline's look-ups. */
class SampleWaveformPathTest : public testing_support::ProcessorTest
{
protected:
    // A fresh editor per test. createSampleWaveformPath needs it for look-ups and draws nothing
    // when handed null.
    void SetUp() override { editor = std::make_unique<testing_support::BareEditor> (*processor); }
    void TearDown() override { editor.reset(); }

    // The layer's audio goes in as a 32-bit WAV in idData. ensureLayerProperties fills the
    // remaining defaults, including the active range used later. syncSounds lets the pool give the
    // layer a sound, which the drawing needs.
    juce::ValueTree addLayer (const juce::AudioBuffer<float>& audio, double rate)
    {
        juce::MemoryBlock wav;
        encodeWavToMemory (rate, audio, 32, wav);
        juce::ValueTree layer (idSample);
        layer.setProperty (idData, wav, nullptr);
        layer.setProperty (idStorLoc, 0, nullptr);
        ensureLayerProperties (layer, nullptr, nullptr);
        root().getChildWithName (idSampler).getChildWithName (idSList).appendChild (layer, nullptr);
        processor->getSamplePool().syncSounds (false);
        return layer;
    }

    // One channel per listed value, each holding that value for every frame.
    static juce::AudioBuffer<float> constant (std::initializer_list<float> channelValues, int frames)
    {
        juce::AudioBuffer<float> audio ((int) channelValues.size(), frames);
        int channel = 0;
        for (auto v : channelValues)
            juce::FloatVectorOperations::fill (audio.getWritePointer (channel++), v, frames);
        return audio;
    }

    std::unique_ptr<testing_support::BareEditor> editor;
};

TEST_F (SampleWaveformPathTest, DrawsTheLayersChannelWithGainPhaseAndZoomAndReRangesThePositionFields)
{
    auto stereo = addLayer (constant ({ 0.5f, 0.25f }, 4000), 48000.0);
    ASSERT_GE ((int) stereo.getProperty (idStorage, -1), 0);
    const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 100.0f);
    const auto bounds = [&] (int channel) {
        return createSampleWaveformPath (stereo, editor.get(), area, { 0, 3999 }, channel, false, false).getBounds();
    };
    auto sampler = root().getChildWithName (idSampler).getChildWithName (idParams);

    struct Case
    {
        const char* what;
        double gainDb;
        bool phase;
        double zoom;
        int channel;
        float top, bottom;
    };
    const Case cases[] = {
        { "first channel", 0.0, false, 1.0, 0, 25.0f, 50.0f },
        { "second channel", 0.0, false, 1.0, 1, 37.5f, 50.0f },
        { "+6 dB", 6.0206, false, 1.0, 0, 0.0f, 50.0f },
        { "phase inverted", 0.0, true, 1.0, 0, 50.0f, 75.0f },
        { "zoom 0.5 draws like 1", 0.0, false, 0.5, 0, 25.0f, 50.0f },
        { "zoom 2", 0.0, false, 2.0, 1, 25.0f, 50.0f },
        { "zoom 8 clamps", 0.0, false, 8.0, 0, 0.0f, 50.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        stereo.setProperty (idGain, c.gainDb, nullptr);
        stereo.setProperty (idPhaseInv, c.phase, nullptr);
        sampler.setProperty (idWvZoom, c.zoom, nullptr);
        const auto b = bounds (c.channel);
        EXPECT_NEAR (b.getY(), c.top, 0.01f);
        EXPECT_NEAR (b.getBottom(), c.bottom, 0.01f);
        EXPECT_NEAR (b.getX(), 0.0f, 0.01f);
        EXPECT_GT (b.getRight(), 199.0f);
    }
    // Drawing the 4000-frame stereo layer left the processor's position range ending at its frame
    // count.
    EXPECT_EQ (processor->samplePositionRange.end, 4000.0f);

    auto mono = addLayer (constant ({ 1.0f }, 1000), 44100.0);
    sampler.setProperty (idWvZoom, 1.0, nullptr);
    // Full scale reaches the lane edges; the second channel of a mono sample is its only one.
    const auto monoBounds = createSampleWaveformPath (mono, editor.get(), area, { 0, 999 }, 0, false, false).getBounds();
    EXPECT_EQ (monoBounds.getY(), 0.0f);
    EXPECT_EQ (monoBounds.getBottom(), 50.0f); // a constant +1 stays above the middle line
    // Asking a mono sample for channel 1 gives the same bars as channel 0.
    EXPECT_EQ (createSampleWaveformPath (mono, editor.get(), area, { 0, 999 }, 1, false, false).getBounds(), monoBounds);
    EXPECT_EQ (processor->samplePositionRange.end, 1000.0f);

    // No sound, no editor, an empty range: no lines.
    juce::ValueTree orphan (idSample);
    // A bare tree was never synced into the pool, so it has no sound and draws nothing.
    EXPECT_TRUE (createSampleWaveformPath (orphan, editor.get(), area, { 0, 999 }, 0, false, false).getBounds().isEmpty());
    EXPECT_TRUE (createSampleWaveformPath (mono, nullptr, area, { 0, 999 }, 0, false, false).getBounds().isEmpty());
    // An empty visible range yields an empty path, not merely empty bounds.
    EXPECT_TRUE (createSampleWaveformPath (mono, editor.get(), area, { 10, 10 }, 0, false, false).isEmpty());
}

// A 500 ms fade at 44.1 kHz is 22050 frames, half the 1000 px view. At x 250 (frame about 11025)
// the gain is 0.5, so the bar spans 25..75. At x 750 it is past the fade and reaches the top.
TEST_F (SampleWaveformPathTest, ShapesFadesOnlyFromAStoredRate)
{
    auto layer = addLayer (constant ({ 1.0f }, 44100), 44100.0);
    auto range = layer.getChildWithName (idActRange);
    range.setProperty (idMin, 0, nullptr);
    range.setProperty (idMax, 44100, nullptr);
    layer.setProperty (idFadeInTime, 500.0, nullptr); // half the visible second
    const juce::Rectangle<float> area (0.0f, 0.0f, 1000.0f, 100.0f);

    // A point a quarter in lies in the fade-in at half gain: its bar spans 25 .. 75.
    const auto path = createSampleWaveformPath (layer, editor.get(), area, { 0, 44099 }, 0, false, true);
    EXPECT_FALSE (path.contains (250.0f, 20.0f));
    EXPECT_TRUE (path.contains (250.0f, 30.0f));
    EXPECT_TRUE (path.contains (750.0f, 5.0f));

    // With no stored rate the fade cannot be turned into frames, so the quarter-point bar is full
    // height.
    layer.setProperty (idSampleRate, 0.0, nullptr);
    const auto unshaped = createSampleWaveformPath (layer, editor.get(), area, { 0, 44099 }, 0, false, true);
    EXPECT_TRUE (unshaped.contains (250.0f, 5.0f));
}
} // namespace
