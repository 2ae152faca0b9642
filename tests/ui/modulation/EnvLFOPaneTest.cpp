/*
 * Tests the envelope page of the sound editor. The page is a pane bound to the selected layers'
 * envelope trees. The tests cover the section it holds and how it recomputes the processor's time
 * range from the first layer's envelopes. The fixture marks the time range with an end of -7, then
 * asks the pane to run any pending recomputation at once; an end other than -7 shows that a
 * recomputation was scheduled. Cases check which tree changes schedule one, that many changes in
 * one turn are summed once, and that the sound editor names the page's tab after the custom
 * envelopes' targets.
 */
#include "ui/layers/LayerListStructure.h"
#include "ui/modulation/EnvLFOPane.h"
#include "ui/modulation/EnvelopeLayersFixture.h"
#include "ui/sound/SoundEditor.h"
#include "ui/support/ComponentImages.h"

using namespace plvq;
using testing_support::EnvelopeLayersTest;

namespace
{
class EnvLFOPaneTest : public EnvelopeLayersTest
{
protected:
    // Drops the pane and the sound editor before the base fixture's members, including the editor
    // they were added to, are destroyed.
    ~EnvLFOPaneTest() override
    {
        pane.reset();
        soundEditor.reset();
    }

    // Builds a pane under the editor and binds it to the layers collected from the list; a later
    // call replaces the previous pane.
    void makePane()
    {
        pane = std::make_unique<EnvLFOPane>(editor.get());
        editor->addAndMakeVisible(*pane);
        pane->bindToLayers(collectLayersIntoMultiValueTree(list(), true));
    }

    ParameterRange& timeRange() const { return processor->timeRange; }

    /** Puts a mark into the time range, so that a recomputation shows. */
    void markRange() const { timeRange().setRange(0.0f, -7.0f); }
    /** Whether the range was recomputed by the end of this turn of the message loop. */
    bool recomputed() const
    {
        // Runs any pending recomputation now, so the check sees what this turn scheduled without
        // turning the message loop.
        pane->updateEnvelopeLengthRangeNow();
        return timeRange().end != -7.0f;
    }

    // Uses ValueTree lookups, which give an invalid tree when the stages node or the index is
    // missing.
    static juce::ValueTree stage(const juce::ValueTree& envelope, int index)
    {
        return envelope.getChildWithName(idStages).getChild(index);
    }

    std::unique_ptr<EnvLFOPane> pane;
    std::unique_ptr<SoundEditor> soundEditor;
};

// With one layer the pane is 428 x 216 and its section fills it. The section's target combo holds
// the item ids in exactly the listed order, with "pitch" as the target name.
TEST_F(EnvLFOPaneTest, PageHoldsTheSectionWithTheCustomTargets)
{
    auto layer = addLayer(idSynth1, 2, 12.0);
    makePane();
    EXPECT_EQ(pane->getBounds().getWidth(), 428);
    EXPECT_EQ(pane->getHeight(), 216);
    auto& section = pane->getSection();
    EXPECT_EQ(section.getBounds(), pane->getLocalBounds());
    EXPECT_EQ(section.getName(), "new component");

    std::vector<int> ids;
    auto& combo = section.getTargetCombo();
    for (int i = 0; i < combo.getNumItems(); ++i)
        ids.push_back(combo.getItemId(i));
    EXPECT_EQ(ids, (std::vector<int> { 1000, 1001, 1002, 1009, 1003, 1005, 1004 }));
    EXPECT_EQ(section.getTargetName(), "pitch");

    // The section edits the custom envelopes.
    section.getPolarityButton(1).triggerClick();
    // The loop is run before the custom envelope's polarity is read, so anything the click posts
    // has been handled.
    testing_support::runMessageLoopFor(10);
    EXPECT_EQ(static_cast<int>(custom(layer)[idPol]), 1);
}

// The range runs from 0 to 1.5 times the longer of the first layer's custom and volume envelopes.
// For example, 300 ms against 200 ms gives 450. With the custom envelope removed, the volume's 200
// ms gives 300 even though the custom duration was 900. A negative custom duration with a zero
// volume gives 0 to 0.
TEST_F(EnvLFOPaneTest, TimeRangeFollowsTheLongerEnvelopeOfTheFirstLayer)
{
    struct Case
    {
        double customMs;
        double volumeMs;
        bool withCustom;
        float end;
    };
    const Case cases[] = {
        { 300.0, 200.0, true, 450.0f },  // custom longer
        { 100.0, 200.0, true, 300.0f },  // volume longer
        { 900.0, 200.0, false, 300.0f }, // no custom envelope: the volume alone
        { -50.0, 0.0, true, 0.0f },      // nothing positive: 0 .. 0
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.customMs) + "/" + juce::String(c.volumeMs));
        // Clearing the list makes each case's layer the only one, and so the first.
        list().removeAllChildren(nullptr);
        auto layer = addLayer(idSynth1, 1, 30.0, c.customMs, c.volumeMs);
        if (!c.withCustom)
            layer.removeChild(custom(layer), nullptr);
        makePane();
        markRange();
        EXPECT_FALSE(recomputed()); // binding alone does not

        // Writing the duration it already has is no change and reaches no one.
        auto volumeStage = stage(layer.getChildWithName(idEnvVol), 1);
        volumeStage.setProperty(idDuration, c.volumeMs, nullptr);
        EXPECT_FALSE(recomputed());
        // Changing the duration and back leaves the tree as it was but sends two changes, which
        // schedule the recomputation read below.
        volumeStage.setProperty(idDuration, c.volumeMs + 1.0, nullptr);
        volumeStage.setProperty(idDuration, c.volumeMs, nullptr);
        pane->updateEnvelopeLengthRangeNow();
        EXPECT_EQ(timeRange().start, 0.0f);
        EXPECT_EQ(timeRange().end, c.end);
        // Drops this case's pane before the next case replaces the layer.
        pane.reset();
    }
}

// Only a duration change, or an added or removed stage, in an envelope of the first layer
// schedules a recomputation. Other stage properties do not, and neither does any change to the
// second layer, even with its 5000 ms custom envelope.
TEST_F(EnvLFOPaneTest, OnlyStageEventsOfTheFirstLayerRecompute)
{
    auto first = addLayer(idSynth1, 1, 30.0, 100.0, 200.0);
    auto second = addLayer(idSynth1, 1, 30.0, 5000.0, 200.0);
    // A filter envelope on the first layer shows that envelopes other than the custom and volume
    // ones are watched too.
    first.appendChild(testing_support::makeEnvelope(idEnvFilter, 0.0, { { 1.0, 50.0 } }), nullptr);
    makePane();

    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool recomputes;
    };
    const Case cases[] = {
        { "second layer's duration", [&] { stage(custom(second), 1).setProperty(idDuration, 9000.0, nullptr); }, false },
        { "second layer's new stage",
          [&] { custom(second).getChildWithName(idStages).appendChild(EnvelopeData::createStage(0, 5, 0, 0, 1, 1), nullptr); },
          false },
        { "a stage's target", [&] { stage(custom(first), 1).setProperty(idTarget, 0.5, nullptr); }, false },
        { "a stage's control point", [&] { stage(custom(first), 1).setProperty(idC1x, 0.2, nullptr); }, false },
        { "a stage's selection", [&] { stage(custom(first), 1).setProperty(idSelected, true, nullptr); }, false },
        { "the custom duration", [&] { stage(custom(first), 1).setProperty(idDuration, 400.0, nullptr); }, true },
        { "a stage of the filter envelope",
          [&] {
              first.getChildWithName(idEnvFilter).getChildWithName(idStages).appendChild(
                  EnvelopeData::createStage(0, 5, 0, 0, 1, 1), nullptr);
          },
          true },
        { "a stage removed",
          [&] { custom(first).getChildWithName(idStages).removeChild(1, nullptr); },
          true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh mark, and recomputed() runs what the case scheduled, so
        // nothing carries over to the next case.
        markRange();
        c.change();
        EXPECT_EQ(recomputed(), c.recomputes);
    }
    // The last recomputation: the custom envelope lost its only section, the volume is 200 ms.
    EXPECT_EQ(timeRange().end, 300.0f);
}

// After the drag the custom envelope's six sections last 300 + 5 x 100 = 800 ms, longer than the
// 200 ms volume envelope, so the end is 1.5 x 800 = 1200.
TEST_F(EnvLFOPaneTest, ManyStageChangesInOneTurnRecomputeOnceAtItsEnd)
{
    // A drag step of an envelope with thousands of points changes many durations; the envelopes
    // are summed once, when the turn ends.
    auto layer = addLayer(idSynth1, 1, 30.0, 100.0, 200.0);
    makePane();
    markRange();
    auto stages = custom(layer).getChildWithName(idStages);
    for (int i = 0; i < 5; ++i)
        stages.appendChild(EnvelopeData::createStage(0.5, 100.0, 0, 0, 1, 1), nullptr);
    stage(custom(layer), 1).setProperty(idDuration, 300.0, nullptr);
    // No recomputation is run here, so the mark stays until the message loop turns.
    EXPECT_EQ(timeRange().end, -7.0f) << "nothing summed within the turn";

    testing_support::runMessageLoopUntil([this] { return timeRange().end != -7.0f; }, 5000);
    EXPECT_EQ(timeRange().end, 1200.0f) << "(300 + 5 x 100) x 1.5, the custom envelope as it ended";
}

// Deselecting the only layer and rebinding leaves the pane with no first layer. Its stage edits
// then schedule nothing, and the section's editor holds no envelope trees.
TEST_F(EnvLFOPaneTest, NoSelectionBindsNothing)
{
    auto layer = addLayer(idSynth1, 1, 30.0);
    makePane();
    layer.setProperty(idSelected, false, nullptr);
    pane->bindToLayers(collectLayersIntoMultiValueTree(list(), true));
    EXPECT_FALSE(pane->getFirstLayer().isValid());
    markRange();
    stage(custom(layer), 1).setProperty(idDuration, 400.0, nullptr);
    EXPECT_FALSE(recomputed());
    EXPECT_EQ(pane->getSection().getEnvelopeEditor().envelopeTrees.getNumTrees(), 0);
}

// The sound editor shows the page in tab 3, 24 px below its top, with 216 px left for it. Equal
// targets 2 or 4 on both layers give that target's name. Target 0, or differing targets, give
// "cust env".
TEST_F(EnvLFOPaneTest, SoundEditorShowsThePageAndNamesItsTab)
{
    auto first = addLayer(idSynth1, 1, 30.0);
    auto second = addLayer(idSynth1, 1, 30.0);
    // Tab 3 is chosen before the sound editor is built, so this page is the one shown.
    params().setProperty(idSoundEditTab, 3, nullptr);
    soundEditor = std::make_unique<SoundEditor>(editor.get());
    editor->addAndMakeVisible(*soundEditor);
    soundEditor->setBounds(0, 0, 428, 240);
    soundEditor->updateFromSelection(list());

    auto* page = dynamic_cast<EnvLFOPane*>(soundEditor->getPage(3));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->getBounds(), juce::Rectangle<int>(0, 24, 428, 216));
    EXPECT_EQ(soundEditor->getTab(3)->getButtonText(), "gain env");

    struct Case
    {
        int firstTarget;
        int secondTarget;
        const char* tab;
    };
    const Case cases[] = { { 2, 2, "pitch env" }, { 0, 0, "cust env" }, { 2, 3, "cust env" }, { 4, 4, "f bw env" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tab);
        custom(second).setProperty(idTarget, c.secondTarget, nullptr);
        custom(first).setProperty(idTarget, c.firstTarget, nullptr);
        // The tab text is read right after the writes, with no turn of the message loop.
        EXPECT_EQ(soundEditor->getTab(3)->getButtonText(), c.tab);
    }
    testing_support::savePictureIfAsked(testing_support::paintToImage(*soundEditor, 2.0f), "custom-env-page");
}
} // namespace
