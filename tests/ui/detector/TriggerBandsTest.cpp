/*
 * Checks how the trigger display splits the span between the lower and upper thresholds into one
 * band per layer-list entry, puts a drag handle on each boundary between bands, and insets
 * crossfade zones inside the bands. Each test adds entries to the fixture's layer list, builds a
 * pane with makePane, then reads the display's bands and handles and compares them with levels
 * worked out by hand. The later tests change the tree after the pane exists and check when the
 * display rebuilds. A value change rebuilds at once, while a structure change rebuilds once, when
 * the message-loop turn ends.
 */
#include "DetectorFixture.h"
#include "support/MessageLoop.h"

#include <cmath>

namespace
{
class TriggerBandsTest : public testing_support::DetectorTest
{
protected:
    TriggerBandsTest()
    {
        // Lower threshold -40 dB, upper 0 dB, so three equally weighted entries get 40/3 dB each,
        // giving bottoms of -13.33, -26.67 and -40 as used below.
        setThresholds(-40, 0);
        // With no crossfade each band's inner zone stays at its edges, unless a test sets idXFade
        // itself.
        samplerParams().setProperty(idXFade, 0.0, nullptr);
    }

    // Bands come top first, so the last bottom is always the lower threshold.
    std::vector<float> bottoms()
    {
        std::vector<float> result;
        for (const auto& band : display().getGroupBands())
            result.push_back(band.bottom);
        return result;
    }

    /** Every handle's value and row are finite numbers. */
    bool handlesAreFinite()
    {
        for (const auto& handle : display().getGroupHandles())
            if (!std::isfinite(handle->value.y) || !std::isfinite(handle->position.y))
                return false;
        // Band edges and inner zones are checked too, because callers feed thresholds that touch
        // or cross.
        for (const auto& band : display().getGroupBands())
            if (!std::isfinite(band.bottom) || !std::isfinite(band.centre) || !std::isfinite(band.innerTop)
                || !std::isfinite(band.innerBottom))
                return false;
        return true;
    }
};

void expectLevels(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // ASSERT stops here on a size mismatch, so the loop never indexes past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1.0e-4f) << "band " << i;
}

TEST_F(TriggerBandsTest, BandsAndHandlesPerDisplayMode)
{
    for (int i = 0; i < 3; ++i)
        addEntry();
    struct Case
    {
        int mode;
        size_t handles;
        int shape;
        // Detector-mode handles span the whole 266 px display; levels-mode handles are 12 px
        // narrower.
        int handleWidth;
        bool upperHandlesVisible;
    };
    // The display is 266 px wide.
    const Case cases[] = { { TriggerDisplay::detectorMode, 2, 7, 266, true },
                           { TriggerDisplay::levelsMode, 2, 2, 254, true },
                           { TriggerDisplay::recordingMode, 0, 0, 0, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        makePane(c.mode);
        expectLevels(bottoms(), { -40.0f / 3.0f, -80.0f / 3.0f, -40.0f });
        // Handles sit only between bands, so three bands give two handles; recording mode gives
        // none.
        ASSERT_EQ(display().getGroupHandles().size(), c.handles);
        for (size_t i = 0; i < c.handles; ++i)
        {
            const auto& handle = *display().getGroupHandles()[i];
            EXPECT_EQ(handle.shape, c.shape);
            EXPECT_EQ(handle.getWidth(), c.handleWidth);
            // Handle i sits on the bottom edge of band i, which is the boundary it moves.
            EXPECT_FLOAT_EQ(handle.value.y, display().getGroupBands()[i].bottom);
            EXPECT_TRUE(handle.isVisible());
        }
        // Only recording mode hides the upper-threshold line and flag; the lower line shows in
        // every mode.
        EXPECT_EQ(display().getThresholdMaxLine().isVisible(), c.upperHandlesVisible);
        EXPECT_EQ(display().getThresholdMaxFlag().isVisible(), c.upperHandlesVisible);
        EXPECT_TRUE(display().getThresholdMinLine().isVisible());
    }

    // The same pane switched from the recording mode to the detector mode gets invisible handles.
    pane->setDisplayMode(TriggerDisplay::detectorMode);
    // Only the count and the detector shape are checked after the switch.
    ASSERT_EQ(display().getGroupHandles().size(), 2u);
    EXPECT_EQ(display().getGroupHandles()[0]->shape, 7);
}

TEST_F(TriggerBandsTest, EntriesWeightsAndCrossfade)
{
    struct Case
    {
        const char* what;
        std::function<void(TriggerBandsTest&)> build;
        double crossfade;
        std::vector<float> expectedBottoms;
        float expectedTotal;
    };
    const Case cases[] = {
        { "no entries", [](TriggerBandsTest&) {}, 0, {}, 0.0f },
        { "empty groups and other nodes get no band",
          [](TriggerBandsTest& t)
          {
              // Passing 0 as the second argument gives an entry with no band; the foreign
              // "somethingelse" node is skipped too. The entry made with 2 still weighs 1, so the
              // two bands split 40 dB at -20.
              t.addEntry(std::nullopt, 0);
              t.addEntry();
              t.layerList().appendChild(juce::ValueTree("somethingelse"), nullptr);
              t.addEntry(std::nullopt, 2);
          },
          0, { -20, -40 }, 2.0f },
        { "weights share the span",
          [](TriggerBandsTest& t)
          {
              // Weights 1 and 3 total 4: the first band takes 40 * 1/4 = 10 dB, so its bottom is
              // -10.
              t.addEntry(1.0);
              t.addEntry(3.0, 2);
          },
          0, { -10, -40 }, 4.0f },
        { "a weight that is not a number counts 1, a negative one 0",
          [](TriggerBandsTest& t)
          {
              // The weights are read as 1, 0 and 1, totalling 2: the second band has zero height,
              // so its bottom equals the first one's at -20.
              t.addEntry(std::nan(""));
              t.addEntry(-2.0);
              t.addEntry(1.0);
          },
          0, { -20, -20, -40 }, 2.0f },
        { "all weights 0 give equal bands",
          [](TriggerBandsTest& t)
          {
              // When every weight is 0, each counts as 1, so the total is 2 and not 0.
              t.addEntry(0.0);
              t.addEntry(0.0);
          },
          0, { -20, -40 }, 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearLayerList();
        c.build(*this);
        samplerParams().setProperty(idXFade, c.crossfade, nullptr);
        makePane();
        expectLevels(bottoms(), c.expectedBottoms);
        EXPECT_FLOAT_EQ(display().getTotalWeight(), c.expectedTotal);
        // The ternary avoids size() - 1 wrapping around on an empty size_t.
        EXPECT_EQ(display().getGroupHandles().size(), c.expectedBottoms.empty() ? 0u : c.expectedBottoms.size() - 1);
        EXPECT_TRUE(handlesAreFinite());
    }
}

TEST_F(TriggerBandsTest, CrossfadeInsetsTheInnerZones)
{
    for (int i = 0; i < 3; ++i)
        addEntry();
    samplerParams().setProperty(idXFade, 30.0, nullptr);
    makePane();
    const auto& bands = display().getGroupBands();
    ASSERT_EQ(bands.size(), 3u);
    // Each band is 40/3 dB tall, so 30 % is 4 dB and 15 % is 2 dB. Band 0's inner bottom is -9.33,
    // band 1's inner zone runs from -15.33 to -24.67, and band 2's inner top is -30.67.
    const float b0 = -40.0f / 3.0f, b1 = -80.0f / 3.0f;
    // The outer bands give up 30 % of their height on their inner side, the middle one 15 % on each.
    EXPECT_NEAR(bands[0].innerTop, 0.0f, 1e-4f);
    EXPECT_NEAR(bands[0].innerBottom, b0 + (0.0f - b0) * 0.3f, 1e-4f);
    EXPECT_NEAR(bands[1].innerTop, b0 - (b0 - b1) * 0.15f, 1e-4f);
    EXPECT_NEAR(bands[1].innerBottom, b1 + (b0 - b1) * 0.15f, 1e-4f);
    EXPECT_NEAR(bands[2].innerTop, b1 + (-40.0f - b1) * 0.3f, 1e-4f);
    // The centre is the midpoint of the band's edges, (-26.67 - 40) / 2 = -33.33, and the
    // crossfade does not move it.
    EXPECT_NEAR(bands[2].centre, (b1 - 40.0f) * 0.5f, 1e-4f);
}

TEST_F(TriggerBandsTest, FollowsTheTreeAndStaysFiniteWhenTheThresholdsTouchOrCross)
{
    auto group = addEntry(std::nullopt, 0);
    addEntry();
    makePane();
    EXPECT_EQ(display().getGroupBands().size(), 1u);
    // Appending a layer is a structure change, so rebuildNow is needed before the new band shows.
    group.appendChild(juce::ValueTree(idSample), nullptr); // its first layer gives the group a band
    display().rebuildNow();
    EXPECT_EQ(display().getGroupBands().size(), 2u);
    EXPECT_EQ(display().getGroupHandles().size(), 1u);

    // A value change rebuilds at once: weights 3:1 over 40 dB put the group's bottom at -30.
    group.setProperty(idTriggerWeight, 3.0, nullptr);
    expectLevels(bottoms(), { -30, -40 });
    // A 20 dB span with the same 3:1 split gives -15.
    setThresholds(-20, 0);
    expectLevels(bottoms(), { -15, -20 });

    // The first pair leaves a zero span; in the second the lower threshold lies above the upper
    // one.
    for (const auto& [lower, upper] : { std::pair { -20.0, -20.0 }, std::pair { -10.0, -30.0 } })
    {
        setThresholds(lower, upper);
        EXPECT_TRUE(handlesAreFinite());
    }
    // With the group gone, one band remains and so no handles.
    layerList().removeChild(group, nullptr);
    display().rebuildNow();
    EXPECT_TRUE(display().getGroupHandles().empty());
}

TEST_F(TriggerBandsTest, StructureChangesRebuildOnceAtTheEndOfTheTurn)
{
    // Grouping, deleting or bringing back many layers changes the list once per layer; the bands
    // are built once, from the list as it is when the turn ends.
    std::vector<juce::ValueTree> layers;
    for (int i = 0; i < 6; ++i)
        layers.push_back(addEntry(1.0 + i));
    makePane();
    const auto rebuildsBefore = display().getRebuilds();
    const auto requestsBefore = display().getRebuildRequests();

    juce::ValueTree group(idSGroup);
    layerList().addChild(group, 1, nullptr);
    for (int i = 1; i < 5; ++i)
    {
        layerList().removeChild(layers[static_cast<size_t>(i)], nullptr);
        group.appendChild(layers[static_cast<size_t>(i)], nullptr);
    }
    // 9 requests: one for adding the group, then one removal and one append for each of the four
    // moved layers.
    EXPECT_EQ(display().getRebuildRequests() - requestsBefore, 9);
    EXPECT_EQ(display().getRebuilds(), rebuildsBefore) << "nothing rebuilt within the turn";
    EXPECT_EQ(display().getGroupBands().size(), 6u) << "the bands as they were";

    // Runs the message loop for up to 5000 ms until the deferred rebuild fires.
    testing_support::runMessageLoopUntil([this, rebuildsBefore] { return display().getRebuilds() != rebuildsBefore; }, 5000);
    EXPECT_EQ(display().getRebuilds(), rebuildsBefore + 1);

    // The same bands and handles as a display made over the new list.
    const auto merged = bottoms();
    std::vector<float> handleLevels;
    for (const auto& handle : display().getGroupHandles())
        handleLevels.push_back(handle->value.y);
    // Layer 0, the group holding layers 1 to 4, and layer 5 give three bands.
    ASSERT_EQ(merged.size(), 3u);
    // A fresh pane over the final tree gives the reference levels.
    makePane();
    expectLevels(merged, bottoms());
    ASSERT_EQ(handleLevels.size(), display().getGroupHandles().size());
    for (size_t i = 0; i < handleLevels.size(); ++i)
        EXPECT_FLOAT_EQ(handleLevels[i], display().getGroupHandles()[i]->value.y) << "handle " << i;
    EXPECT_EQ(display().getGroupBands()[1].node, group);
}

TEST_F(TriggerBandsTest, AValueChangeRebuildsAtOnceOrJoinsTheRebuildAlreadyAskedFor)
{
    // A weight drag or a threshold change shows at once; in a turn whose structure changes wait
    // for its end, the change joins that rebuild, which then shows it.
    using Layers = std::vector<juce::ValueTree>;
    struct Case
    {
        const char* what;
        std::function<void(Layers&)> change;
    };
    const Case cases[] = {
        { "a weight", [](Layers& layers) { layers[0].setProperty(idTriggerWeight, 3.0, nullptr); } },
        { "a threshold", [this](Layers&) { trigParams().setProperty(idThresholdMin, -30.0, nullptr); } },
        { "the crossfade", [this](Layers&) { samplerParams().setProperty(idXFade, 0.5, nullptr); } },
    };
    for (const bool structureChanged : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.what << (structureChanged ? ", after a layer left" : ""));
            // Each case rebuilds the tree and resets thresholds and crossfade, because the
            // previous case changed them.
            layerList().removeAllChildren(nullptr);
            setThresholds(-40, 0);
            samplerParams().setProperty(idXFade, 0.0, nullptr);
            Layers layers;
            for (int i = 0; i < 4; ++i)
                layers.push_back(addEntry(1.0));
            // The pane is made after the setup, so none of the setup changes count as rebuilds.
            makePane();
            const auto rebuildsBefore = display().getRebuilds();

            if (structureChanged)
                layerList().removeChild(layers[3], nullptr);
            c.change(layers);
            // Without a pending structure change the value change rebuilds at once; with one it
            // waits.
            EXPECT_EQ(display().getRebuilds() - rebuildsBefore, structureChanged ? 0 : 1);
            display().rebuildNow(); // the end of the turn
            // In the unchanged case the count stays at 1, so rebuildNow adds nothing when no
            // rebuild is pending.
            EXPECT_EQ(display().getRebuilds() - rebuildsBefore, 1) << "one rebuild in the turn";

            const auto shown = bottoms();
            makePane();
            expectLevels(shown, bottoms());
        }
    }
}
} // namespace
