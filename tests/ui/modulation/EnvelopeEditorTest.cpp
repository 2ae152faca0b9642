/*
 * Checks how the envelope editor graph chooses between editing and overview from the trees bound
 * to it, where it places and stacks its handles and selection box, when it notifies the view range
 * or drops its cached grid, and what it paints, read back as pixels of rendered images.
 * NoticeCounter records property notices on a tree, so a test can tell a notice from a write.
 * nearColour compares pixel colours channel by channel within a tolerance. The expected positions
 * follow the default mapping x = 4 + 0.4 per ms and y = 204 - 200 per unit of value, which the
 * handle positions below confirm.
 */
#include "ui/modulation/EnvelopeEditorFixture.h"

#include "generator/layers/LayerDefaults.h"
#include "sound/sample/SampleWavEncoding.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::EnvelopeEditorTest;
using testing_support::makeEnvelope;
using testing_support::paintToImage;
using testing_support::stageOf;

/** Counts the property notices a node sends, by property. */
struct NoticeCounter : juce::ValueTree::Listener
{
    // Listening starts in the constructor and stops in the destructor, so only notices sent during
    // the counter's lifetime are counted.
    explicit NoticeCounter(juce::ValueTree node) : watched(std::move(node)) { watched.addListener(this); }
    ~NoticeCounter() override { watched.removeListener(this); }
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& property) override
    {
        // Keyed by property name; reading a key never notified through operator[] yields 0.
        ++notices[property.toString()];
    }
    juce::ValueTree watched;
    std::map<juce::String, int> notices;
};

// Only red, green and blue are compared, each allowed to differ by up to tolerance (6 by default);
// alpha is ignored.
bool nearColour(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

TEST_F(EnvelopeEditorTest, BindingDecidesTheModeAndHandlesArePooled)
{
    auto first = addLayer(fourPoints());
    auto second = addLayer(fourPoints());
    auto third = addLayer(fourPoints());
    // Pitch tracking on the second tree does not stop the three from counting as alike.
    second.setProperty(plvq::idPitchTrack, true, nullptr);
    select(third, { 2 });
    bind({ first, second, third });
    ASSERT_TRUE(graph->editable);
    ASSERT_EQ(graph->pointHandles.size(), 4);
    EXPECT_EQ(graph->curveHandles1.size(), 4);
    EXPECT_EQ(graph->curveHandles2.size(), 4);
    // One handle of each kind exists per point, but the start point's curve handles are hidden.
    EXPECT_FALSE(graph->curveHandles1[0]->isVisible());
    EXPECT_FALSE(graph->curveHandles2[0]->isVisible());

    // Deleting a stage removes the last handles and keeps the others.
    auto* kept = graph->pointHandles[1];
    // Removing stage 3 from the first tree drops the last handles at once and keeps the same
    // handle objects for the rest.
    first.getChildWithName(plvq::idStages).removeChild(3, nullptr);
    ASSERT_EQ(graph->pointHandles.size(), 3);
    EXPECT_EQ(graph->pointHandles[1], kept);
    EXPECT_EQ(graph->curveHandles1.size(), 3);

    // A difference in a stage value: the overview without handles.
    bind({ first, second });
    EXPECT_FALSE(graph->editable);
    EXPECT_EQ(graph->pointHandles.size(), 0);
    EXPECT_EQ(graph->curveHandles1.size(), 0);

    // One tree is always edited; none shows only the grid.
    bind({ second });
    EXPECT_TRUE(graph->editable);
    bind({});
    EXPECT_EQ(graph->pointHandles.size(), 0);
    EXPECT_FALSE(graph->selectionBox->isVisible());
    const auto image = paintToImage(*graph);
    // With nothing bound, a pixel in the middle of the painted graph matches the background
    // colour.
    EXPECT_TRUE(nearColour(image.getPixelAt(200, 100), juce::Colour(background)));
}

TEST_F(EnvelopeEditorTest, ModeFollowsEveryChangeOfAnyBoundTree)
{
    struct Case
    {
        const char* name;
        bool startAlike; // the first envelope copied onto the second by a double click first
        std::function<void(juce::ValueTree& second)> change;
        bool editableAfter;
    };
    const auto chooseItem = [this](const char* text) { EXPECT_TRUE(choose(graph->createContextMenu(), text)); };
    // Undo reverts the copy; the mode follows on the message loop, so this waits up to 1000 ms for
    // the overview.
    const auto undoToTheOverview = [this]
    {
        undoManager().undo();
        ASSERT_TRUE(testing_support::runMessageLoopUntil([this] { return ! graph->editable; }, 1000));
    };
    // The trees differ only in stage 1's duration (120 vs 300 ms); the last case sets it to 120
    // ms, making them alike without a copy.
    const Case cases[] = {
        { "undo of the copy", true, [&](juce::ValueTree&) { undoToTheOverview(); }, false },
        { "redo of the copy", true, [&](juce::ValueTree&) { undoToTheOverview(), undoManager().redo(); }, true },
        { "an edit from another page", true,
          [](juce::ValueTree& second) { stageOf(second, 2).setProperty(plvq::idTarget, 0.9, nullptr); }, false },
        { "\"adsr\" in the overview", false, [&](juce::ValueTree&) { chooseItem("adsr"); }, true },
        { "\"reset envelopes\" in the overview", false, [&](juce::ValueTree&) { chooseItem("reset envelopes"); },
          true },
        { "an edit from another page that makes them alike", false,
          [](juce::ValueTree& second) { stageOf(second, 1).setProperty(plvq::idDuration, 120.0, nullptr); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clearing data between cases also removes viewRange, which is put back before the layers
        // are added.
        data.removeAllChildren(nullptr);
        data.appendChild(viewRange, nullptr);
        auto first = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 120.0 }, { 0.5, 100.0 }, { 0.0, 200.0 } }));
        auto second = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 300.0 }, { 0.5, 100.0 }, { 0.0, 200.0 } }));
        bind({ first, second });
        ASSERT_FALSE(graph->editable);
        if (c.startAlike)
        {
            // A double click on the first curve copies it onto the second, as one undo step.
            graph->highlightedCurves = { true, false };
            graph->mouseDoubleClick(testing_support::MouseInput(*graph).event({ 60.0f, 100.0f }, {}, 2));
            // Closing the transaction keeps the copy as its own undo step, so the undo cases
            // revert exactly the copy.
            undoManager().beginNewTransaction();
            ASSERT_TRUE(graph->editable);
        }
        c.change(second);
        EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return graph->editable == c.editableAfter; }, 1000));
        // Handles exist only while editable, one per stage of the first envelope.
        EXPECT_EQ(graph->pointHandles.size(), c.editableAfter ? plvq::EnvelopeData(first).getNumStages() : 0);

        // The user then drags the second point, where the graph offers it: only alike envelopes
        // take the drag, and they stay alike.
        const auto secondBefore = testing_support::pointTimes(second);
        // Moving point 1 right by 8 px (20 ms) may reach the second tree only if the two are bound
        // as alike.
        if (graph->pointHandles.size() > 1)
            dragHandle(graph->pointHandles[1], { graph->pointHandles[1]->position + juce::Point<float>(8.0f, 0.0f) });
        if (c.editableAfter)
            EXPECT_TRUE(plvq::envelopesAlike(first, second));
        else
            EXPECT_EQ(testing_support::pointTimes(second), secondBefore) << "the drag reached the second envelope";
    }
}

TEST_F(EnvelopeEditorTest, HandlesSitAtTheirPointsInStackingOrder)
{
    // Times 0, 250, 500: 250 ms lies at x 104 and 500 ms at x 204.
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 1.7, 250.0 }, { 0.5, 250.0 } }));
    select(envelope, { 1, 2 });
    bind({ envelope });
    EXPECT_EQ(graph->pointHandles[1]->position, juce::Point<float>(104.0f, 4.0f)); // 1.7 is held at 1
    EXPECT_EQ(graph->pointHandles[2]->position, juce::Point<float>(204.0f, 104.0f));
    EXPECT_TRUE(graph->pointHandles[1]->selected);
    // A selected point handle still uses the handle colour.
    EXPECT_EQ(graph->pointHandles[1]->colour, juce::Colour(handleColour));

    // Bottom to top: the selection box, curve handles, point handles, box handles.
    const auto order = [this](juce::Component* c) { return graph->getIndexOfChildComponent(c); };
    const int box = order(graph->selectionBox.get());
    int highestCurve = -1, lowestPoint = 1000, highestPoint = -1, lowestBoxHandle = 1000;
    for (int i = 0; i < graph->pointHandles.size(); ++i)
    {
        highestCurve = juce::jmax(highestCurve, order(graph->curveHandles1[i]), order(graph->curveHandles2[i]));
        lowestPoint = juce::jmin(lowestPoint, order(graph->pointHandles[i]));
        highestPoint = juce::jmax(highestPoint, order(graph->pointHandles[i]));
    }
    for (auto* h : graph->boxHandles)
        lowestBoxHandle = juce::jmin(lowestBoxHandle, order(h));
    EXPECT_LT(box, highestCurve);
    EXPECT_LT(highestCurve, lowestPoint);
    EXPECT_LT(highestPoint, lowestBoxHandle);
}

TEST_F(EnvelopeEditorTest, SelectionBoxShowsByTheSelectionsExtent)
{
    // Returns the indices of visible box handles as one string, for example "37" for handles 3 and
    // 7.
    const auto shownBoxHandles = [this]
    {
        juce::String shown;
        for (int k = 0; k < 8; ++k)
            if (graph->boxHandles[k]->isVisible())
                shown << k;
        return shown;
    };
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 0.5, 100.0 }, { 0.5, 100.0 }, { 1.0, 100.0 } }));
    bind({ envelope });
    // A single selected point gives a zero-size rectangle and no box.
    select(envelope, { 1 });
    EXPECT_FALSE(graph->selectionBox->isVisible());
    EXPECT_EQ(graph->selectionRect.getWidth(), 0.0f);
    EXPECT_EQ(graph->selectionRect.getHeight(), 0.0f);

    select(envelope, { 2 }); // two points of one value: stretched in time only
    EXPECT_TRUE(graph->selectionBox->isVisible());
    EXPECT_EQ(shownBoxHandles(), "37");
    // Points 1 and 2 at (44, 104) and (84, 104) span 40 px with no height.
    EXPECT_EQ(graph->selectionRect, juce::Rectangle<float>(44.0f, 104.0f, 40.0f, 0.0f));

    select(envelope, { 3 });
    // With point 3 at (124, 4), the rectangle spans x 44 .. 124 and y 4 .. 104; handle 0 sits 3.5
    // px outside its top-left corner and handle 4 3.5 px outside its bottom-right.
    EXPECT_EQ(shownBoxHandles(), "01234567");
    EXPECT_NEAR(graph->boxHandles[0]->position.x, 40.5f, 1e-4f);
    EXPECT_NEAR(graph->boxHandles[0]->position.y, 0.5f, 1e-4f);
    EXPECT_NEAR(graph->boxHandles[4]->position.x, 127.5f, 1e-4f);
    EXPECT_NEAR(graph->boxHandles[4]->position.y, 107.5f, 1e-4f);

    // While a rubber band is active, updateHandles hides the box and every box handle.
    graph->rubberBandActive = true;
    graph->updateHandles();
    EXPECT_FALSE(graph->selectionBox->isVisible());
    EXPECT_EQ(shownBoxHandles(), "");
}

TEST_F(EnvelopeEditorTest, SelectionBoxCoversTheSelectionGrownBy5PixelsWhateverItsSize)
{
    // Points at 0, 100, 126.25, 300 ms (x 4, 44, 54.5, 124) with the values 0, 0.5, 0.7525, 0.2
    // (y 204, 104, 53.5, 164): boxes of odd and even widths and heights.
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 0.5, 100.0 }, { 0.7525, 26.25 }, { 0.2, 173.75 } }));
    bind({ envelope });
    const struct
    {
        std::initializer_list<int> points;
        juce::Rectangle<int> box;
    } cases[] = {
        { { 1, 2 }, { 39, 48, 21, 61 } },   // odd width, odd height
        { { 1, 3 }, { 39, 99, 90, 70 } },   // even, even
        { { 0, 2 }, { -1, 48, 61, 161 } },  // odd, odd
        { { 2, 3 }, { 49, 48, 80, 121 } },  // even, odd
    };
    for (const auto& c : cases)
    {
        // Clearing the selection first makes each case select exactly its two points.
        plvq::selectAllPoints({ envelope }, false, nullptr);
        select(envelope, c.points);
        // Worked case for points 1 and 2: x 44 .. 54.5 and y 53.5 .. 104 grow by 5 to 39 .. 59.5
        // and 48.5 .. 109. Their smallest integer container is x 39, y 48, width 21, height 61,
        // and the box component must take exactly those bounds.
        EXPECT_EQ(graph->selectionRect.expanded(5.0f).getSmallestIntegerContainer(), c.box);
        EXPECT_EQ(graph->selectionBox->getBounds(), c.box);
    }
}

TEST_F(EnvelopeEditorTest, ViewLimitTellsTheViewRangeOnlyWhenItChanges)
{
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 400.0 } }));
    NoticeCounter counter(viewRange);
    bind({ envelope });
    // For a 400 ms envelope the limit is 1000 ms.
    EXPECT_EQ(graph->maxViewTime, 1000.0);
    EXPECT_EQ(counter.notices["min"], 0);

    stageOf(envelope, 1).setProperty(plvq::idDuration, 2000.0, nullptr);
    // Lengthening stage 1 to 2000 ms raises the limit to 3000 and sends exactly one notice for
    // min.
    EXPECT_EQ(graph->maxViewTime, 3000.0);
    EXPECT_EQ(counter.notices["min"], 1);
    EXPECT_EQ(viewRange.getProperty(plvq::idMin), juce::var(0.0)); // a notice, not a write

    stageOf(envelope, 1).setProperty(plvq::idTarget, 0.3, nullptr);
    // A change that keeps the length keeps the limit, so no further notice is sent.
    EXPECT_EQ(counter.notices["min"], 1);

    // A sample layer's active range counts, at 44100 Hz without a rate.
    auto sampleEnvelope = addLayer(makeEnvelope(plvq::idEnvVol, 1.0, {}), idSample);
    // 264600 samples at the assumed 44100 Hz are 6 s, so the limit is 6000 ms.
    auto range = juce::ValueTree(idActRange).setProperty(plvq::idMin, 0, nullptr).setProperty(plvq::idMax, 264600, nullptr);
    sampleEnvelope.getParent().appendChild(range, nullptr);
    bind({ sampleEnvelope });
    EXPECT_EQ(graph->maxViewTime, 6000.0);
}

TEST_F(EnvelopeEditorTest, GridIsRebuiltOnlyForViewPolarityAmountAndBinding)
{
    auto envelope = addLayer(fourPoints());
    bind({ envelope });
    // Paints once so a grid is cached, applies the change, and reports whether the cached grid
    // survived it.
    const auto gridAfter = [this](const std::function<void()>& change)
    {
        paintToImage(*graph);
        EXPECT_NE(graph->getCachedGrid(), nullptr);
        change();
        return graph->getCachedGrid() != nullptr;
    };
    // Target and selection edits keep the grid; idPol, idModFactN, the view end and a rebind
    // discard it.
    EXPECT_TRUE(gridAfter([&] { stageOf(envelope, 1).setProperty(plvq::idTarget, 0.3, nullptr); }));
    EXPECT_TRUE(gridAfter([&] { select(envelope, { 1 }); }));
    EXPECT_FALSE(gridAfter([&] { envelope.setProperty(plvq::idPol, 2, nullptr); }));
    EXPECT_FALSE(gridAfter([&] { envelope.setProperty(plvq::idModFactN, 3.0, nullptr); }));
    EXPECT_FALSE(gridAfter([&] { viewRange.setProperty(plvq::idMax, 500.0, nullptr); }));
    EXPECT_FALSE(gridAfter([&] { bind({ envelope }); }));
}

TEST_F(EnvelopeEditorTest, AxesFollowPolarityViewAndSize)
{
    auto envelope = addLayer(fourPoints());
    envelope.setProperty(plvq::idPol, 1, nullptr);
    // A view whose min equals its max is widened to 200 .. 200.01, so the axis has a span.
    viewRange.setProperty(plvq::idMin, 200.0, nullptr).setProperty(plvq::idMax, 200.0, nullptr);
    bind({ envelope });
    EXPECT_EQ(graph->valueAxis.toPosition(0.0f), 4.0f); // value 0 at the top
    EXPECT_EQ(graph->timeAxis.minValue, 200.0f);
    EXPECT_FLOAT_EQ(graph->timeAxis.maxValue, 200.01f);
    graph->setSize(300, 100);
    // At a height of 100 the value axis runs 4 .. 96, a 4 px margin on each side. With polarity 1,
    // value 0 is at the top, while the reference axis puts 0 at the bottom.
    EXPECT_EQ(graph->valueAxis.toPosition(0.0f), 4.0f);
    EXPECT_EQ(graph->valueAxis.toPosition(1.0f), 96.0f);
    EXPECT_EQ(graph->referenceAxis.toPosition(0.0f), 96.0f);
    // Polarity 2 makes the graph bipolar and moves value 0 to the bottom edge.
    envelope.setProperty(plvq::idPol, 2, nullptr);
    EXPECT_EQ(graph->valueAxis.toPosition(0.0f), 96.0f);
    EXPECT_TRUE(graph->bipolar);
}

TEST_F(EnvelopeEditorTest, PaintsLoopRegionAndHints)
{
    // Times 0, 500, 750, all at value 0.2.
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.2, { { 0.2, 500.0 }, { 0.2, 250.0 } }));
    plvq::EnvelopeData(envelope).setLoop({ 1, 7 }, nullptr); // held to the last point
    bind({ envelope });
    auto image = paintToImage(*graph);
    testing_support::savePictureIfAsked(image, "EnvelopeEditorLoop");
    // The looped region is the ruler colour at alpha 25 of 255 over the background.
    const auto looped = juce::Colour(background).overlaidWith(juce::Colour(ruler).withAlpha((juce::uint8) 25));
    // x 250 is 615 ms, inside the loop; x 150 is 365 ms, before it.
    EXPECT_TRUE(nearColour(image.getPixelAt(250, 60), looped, 2)); // between 500 and 750 ms
    EXPECT_TRUE(nearColour(image.getPixelAt(150, 60), juce::Colour(background), 2));

    // One point: the hint to add points; several differing envelopes: the overview hint.
    const auto hintPixels = [](const juce::Image& img, juce::Rectangle<int> box)
    {
        // Counts pixels inside box whose channels are each within 40 of the hint colour.
        int count = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                count += nearColour(img.getPixelAt(x, y), juce::Colour(hint), 40) ? 1 : 0;
        return count;
    };
    auto single = addLayer(makeEnvelope(plvq::idEnvMod, 0.5, {}));
    bind({ single });
    image = paintToImage(*graph);
    // More than 20 such pixels counts as the hint being drawn.
    EXPECT_GT(hintPixels(image, { 124, 63, 160, 32 }), 20);

    bind({ envelope, single });
    image = paintToImage(*graph);
    testing_support::savePictureIfAsked(image, "EnvelopeEditorOverview");
    EXPECT_GT(hintPixels(image, { 64, 55, 280, 60 }), 20);
    bind({ envelope });
    image = paintToImage(*graph);
    // A single bound envelope with several points shows no overview hint.
    EXPECT_EQ(hintPixels(image, { 64, 55, 280, 60 }), 0);
}

TEST_F(EnvelopeEditorTest, ReferenceIsDrawnFaintlyBehindTheCurve)
{
    // A synth layer's filter envelope over its volume envelope at full level for 1000 ms.
    auto volume = makeEnvelope(plvq::idEnvVol, 1.0, { { 1.0, 1000.0 } });
    auto filter = addLayer(makeEnvelope(plvq::idEnvFilter, 0.0, {}));
    filter.getParent().appendChild(volume, nullptr);
    // The volume tree is passed as the reference drawn behind the filter envelope.
    bind({ filter }, { volume });
    auto image = paintToImage(*graph);
    testing_support::savePictureIfAsked(image, "EnvelopeEditorReference");
    const auto faint = juce::Colour(background).overlaidWith(juce::Colour(ruler).withAlpha(0.22f));
    // x 300 is 740 ms, inside the 1000 ms reference, so it shows the faint colour.
    EXPECT_TRUE(nearColour(image.getPixelAt(300, 80), faint, 2));

    graph->showReference = false;
    image = paintToImage(*graph);
    EXPECT_TRUE(nearColour(image.getPixelAt(300, 80), juce::Colour(background), 2));

    // A stereo sample layer: a middle line per channel, whether or not a waveform is there.
    auto sampleVolume = addLayer(makeEnvelope(plvq::idEnvVol, 1.0, {}), idSample);
    auto layer = sampleVolume.getParent();
    // A sample rate of 1000 makes the active end of 500 samples fall at 500 ms.
    layer.setProperty(idNumChannels, 2, nullptr).setProperty(plvq::idSampleRate, 1000.0, nullptr);
    layer.appendChild(juce::ValueTree(idActRange).setProperty(plvq::idMax, 500, nullptr), nullptr);
    graph->showReference = true;
    bind({ sampleVolume });
    // Painted at scale 2, so each logical pixel is read at twice its coordinates.
    image = paintToImage(*graph, 2.0f);
    for (const int middle : { 52, 156 }) // lanes of 104 px: 2 + 100 / 2, 106 + 100 / 2
    {
        // x 100 is 240 ms, inside the 500 ms active range; x 300 is 740 ms, outside it.
        EXPECT_TRUE(nearColour(image.getPixelAt(2 * 100, 2 * middle), faint, 4)) << middle;
        EXPECT_TRUE(nearColour(image.getPixelAt(2 * 300, 2 * middle), juce::Colour(background), 2)) << middle;
    }
}

TEST_F(EnvelopeEditorTest, SampleWaveformStandsBehindItsVolumeEnvelope)
{
    // A mono sample of one second at half scale, its active range starting 250 ms in.
    juce::AudioBuffer<float> audio(1, 44100);
    juce::FloatVectorOperations::fill(audio.getWritePointer(0), 0.5f, audio.getNumSamples());
    juce::MemoryBlock wav;
    // Encodes the buffer as a 32-bit WAV in memory, stored in the layer's idData.
    encodeWavToMemory(44100.0, audio, 32, wav);
    juce::ValueTree layer(idSample);
    layer.setProperty(idData, wav, nullptr).setProperty(idStorLoc, 0, nullptr);
    // The idActRange and idEnvVol children read just after are taken from the tree as
    // ensureLayerProperties leaves it.
    plvq::ensureLayerProperties(layer, nullptr, nullptr);
    // 11025 .. 44100 samples at 44100 Hz are 250 .. 1000 ms, an active range 750 ms long.
    layer.getChildWithName(idActRange).setProperty(plvq::idMin, 11025, nullptr).setProperty(plvq::idMax, 44100, nullptr);
    root().getChildWithName(idSampler).getChildWithName(idSList).appendChild(layer, nullptr);
    processor->getSamplePool().syncSounds(false);
    auto volume = layer.getChildWithName(plvq::idEnvVol);
    plvq::resetEnvelopes({ volume }, nullptr);
    bind({ volume });

    // Lane 2 .. 206 px, middle 104: the constant half-scale level fills about 53 .. 104 up to 750 ms
    // (each bar reaches from the middle line to the level).
    const auto image = paintToImage(*graph);
    testing_support::savePictureIfAsked(image, "EnvelopeEditorSampleWaveform");
    const auto faint = juce::Colour(background).overlaidWith(juce::Colour(ruler).withAlpha(0.22f));
    // y 80 lies between the level and the middle line, y 130 below the middle and y 30 above the
    // level.
    EXPECT_TRUE(nearColour(image.getPixelAt(200, 80), faint, 3));
    EXPECT_TRUE(nearColour(image.getPixelAt(200, 130), juce::Colour(background), 2));
    EXPECT_TRUE(nearColour(image.getPixelAt(200, 30), juce::Colour(background), 2));
    EXPECT_TRUE(nearColour(image.getPixelAt(340, 80), juce::Colour(background), 2)); // beyond the active end
}
} // namespace
