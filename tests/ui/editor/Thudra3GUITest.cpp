/*
 * Drives the main editor through the MainEditorTest fixture and checks what a user would see. The
 * tests cover layout at two window sizes and background painting at two GUI scales. They check
 * that tab and background clicks each form a single undo step, and that the undo, redo and bypass
 * buttons follow the undo manager and the parameter tree. They also cover rebuilds after
 * colour-scheme changes, the lazily made settings page, installing the editor factory, and opening
 * and closing editors across two processor instances. After makeEditor() or a rebuild, the tests
 * read editor() again, because the wrapped editor object changes.
 */
#include "frame/ColourKeys.h"
#include "processor/PluginFactory.h"
#include "ui/detector/DetectorPane.h"
#include "ui/editor/EditorFactory.h"
#include "ui/editor/GlobalSettingsPane.h"
#include "ui/editor/MainEditorFixture.h"
#include "ui/editor/presets/PresetSection.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/MouseInput.h"
#include "ui/toolkit/widgets/GUIBlocker.h"

namespace
{
using testing_support::MainEditorTest;

// Both sizes share the left column, the pages' x-positions and widths, and the preset bar. Only
// the parts tied to the bottom edge (the generator tab) or the right edge (undo, redo, bypass)
// move. At 640x270 the generator tab starts at y = 270 - 117 = 153 and the pages are 270 - 30 =
// 240 tall.
TEST_F(MainEditorTest, HeaderColumnAndPagesSitAtTheirBoundsForTheEditorSize)
{
    auto& e = editor();
    for (const auto size : { juce::Point<int>(640, 270), juce::Point<int>(700, 320) })
    {
        SCOPED_TRACE(size.toString());
        e.setSize(size.x, size.y);
        const int w = size.x, h = size.y;
        // Each pair is a component and the bounds it must report after setSize. These bounds are
        // relative to the component's own parent, so values such as the listen button's x of -22
        // are not editor coordinates. At 700 wide, undo sits at 700 - 222 = 478.
        const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
            { &e.getSettingsButton(), { 0, 0, 170, 26 } },     { &e.getGeneratorTab(), { 2, h - 117, 24, 115 } },
            { &e.getDetectorTab(), { 2, 28, 24, 123 } },        { &e.getListenButton(), { -22, 131, 20, 18 } },
            { &e.getSettingsIcon(), { 4, 3, 20, 20 } },         { &e.getPresetSection(), { 137, 3, 276, 20 } },
            { &e.getDetectionLockButton(), { 5, 31, 18, 18 } }, { &e.getGeneratorPane(), { 28, 28, 610, h - 30 } },
            { &e.getDetectorPane(), { 28, 28, 610, h - 30 } },  { &e.getDetectorPresetButton(), { 5, 130, 18, 18 } },
            { &e.getUndoButton(), { w - 222, 3, 20, 20 } },     { &e.getRedoButton(), { w - 202, 3, 20, 20 } },
            { &e.getBypassButton(), { w - 24, 3, 20, 20 } },
        };
        // The component's name is streamed into the failure so a broken case identifies itself.
        for (const auto& [component, bounds] : cases)
            EXPECT_EQ(component->getBounds(), bounds) << component->getName();
    }
    // The names take no clicks: a click on them lands on the settings button below.
    for (const auto p : { juce::Point<int>(40, 13), juce::Point<int>(100, 13), juce::Point<int>(168, 24) })
        EXPECT_EQ(e.getComponentAt(p), &e.getSettingsButton()) << p.toString();
    // The icon's bounds (4,3,20,20) contain (14,13), and unlike the names it takes the hit itself.
    EXPECT_EQ(e.getComponentAt(14, 13), &e.getSettingsIcon());
}

// Paints the whole scaled wrapper into an image and samples it at unscaled coordinates multiplied
// by the scale. At 150% the point (14,152) is read at pixel (21,228).
TEST_F(MainEditorTest, BackgroundFillsTheHeaderAndTheRestAtEveryGuiScale)
{
    const auto header = editor().getSchemeColour(plvq::idBackgroundBottom);
    const auto body = editor().getSchemeColour(plvq::idBackgroundBottommost);
    // The two colours must differ, or the header and body samples could not tell the areas apart.
    ASSERT_NE(header, body);
    for (const int percent : { 100, 150 })
    {
        SCOPED_TRACE(percent);
        // Changing the global scale property resizes the wrapper, and the next assertion confirms
        // it, e.g. 640 * 1.5 = 960 wide.
        globalParams().setProperty(plvq::idGuiScale, percent, nullptr);
        const float k = static_cast<float>(percent) / 100.0f;
        ASSERT_EQ(wrapper->getWidth(), juce::roundToInt(640 * k));
        const auto image = testing_support::paintToImage(*wrapper);
        auto at = [&](int x, int y) { return image.getPixelAt(juce::roundToInt(x * k), juce::roundToInt(y * k)); };
        // The empty header between the preset bar and undo, and right of redo; the strip between
        // the tabs; the column right of the pages.
        EXPECT_EQ(at(415, 13), header);
        EXPECT_EQ(at(500, 13), header);
        // The detector tab covers rows 28 to 150 (28 + 123), so row 152 lies just below it.
        EXPECT_EQ(at(14, 152), body);
        // The pages end at x 638 (28 + 610), so column 639 belongs to the body colour.
        EXPECT_EQ(at(639, 150), body);
        EXPECT_EQ(at(1, 200), body);
    }
}

// One tab-click scenario: which page shows before, which tab is clicked, which page shows after,
// and whether the click clears every selected flag.
struct TabCase
{
    const char* name;
    bool detectorShownBefore;
    bool clickDetector;
    bool detectorShownAfter;
    bool deselects; ///< and sets "soundedittab" 5
};

// Each case rebuilds the same starting state, clicks one tab inside a fresh transaction, then
// undoes once and compares the serialized trees with their state before the click. The deselects
// flag is true exactly for the two cases that start on the generator page.
TEST_F(MainEditorTest, TabClicksSwitchPagesWithUndoAndAlwaysStopListening)
{
    const TabCase cases[] = {
        { "generator from the detector", true, false, false, false },
        { "generator again", false, false, false, true },
        { "detector from the generator", false, true, true, true },
        { "detector again", true, true, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        eqParams().setProperty(plvq::idVisible, c.detectorShownBefore, nullptr);
        eqParams().setProperty(plvq::idListen, true, nullptr);
        params().setProperty(idSoundEditTab, 0, nullptr);
        auto group = juce::ValueTree(idSGroup);
        // Clearing the list first stops an earlier case's group and layers from leaking into this
        // one.
        layerList().removeAllChildren(nullptr);
        layerList().appendChild(group, nullptr);
        group.setProperty(plvq::idSelected, true, nullptr);
        const auto inGroup = addLayer(group, true);
        const auto top = addLayer(layerList(), true);
        generatorPage().syncSounds();
        // The nodes a tab click may touch (the processor's own run-time writes elsewhere are not undo steps).
        auto touched = [this] { return eqParams().toXmlString() + params().toXmlString() + layerList().toXmlString(); };
        // Snapshot taken after all setup, so the comparison after undo covers only the click's own
        // edits.
        const auto before = touched();
        // Opening a transaction before the click keeps the click apart from earlier edits, so one
        // undo reverts exactly the click.
        undoManager().beginNewTransaction();

        // The cast gives the conditional operator a common juce::Button& type for its two
        // branches.
        click(c.clickDetector ? static_cast<juce::Button&>(editor().getDetectorTab()) : editor().getGeneratorTab());

        EXPECT_EQ(static_cast<bool>(eqParams()[plvq::idVisible]), c.detectorShownAfter);
        EXPECT_EQ(editor().getDetectorPane().isVisible(), c.detectorShownAfter);
        EXPECT_EQ(editor().getGeneratorPane().isVisible(), ! c.detectorShownAfter);
        EXPECT_EQ(editor().getDetectorTab().getToggleState(), c.detectorShownAfter);
        EXPECT_EQ(editor().getGeneratorTab().getToggleState(), ! c.detectorShownAfter);
        // Listening is switched off in every case, including a click on the tab that is already
        // active.
        EXPECT_FALSE(static_cast<bool>(eqParams()[plvq::idListen]));
        for (const auto& node : { group, inGroup, top })
            EXPECT_EQ(static_cast<bool>(node[plvq::idSelected]), ! c.deselects);
        EXPECT_EQ(static_cast<int>(params()[idSoundEditTab]), c.deselects ? 5 : 0);

        // Closes the click's transaction before undoing it as one step.
        undoManager().beginNewTransaction();
        ASSERT_TRUE(undoManager().undo());
        EXPECT_EQ(touched(), before) << "one click is one undo step";
        EXPECT_EQ(editor().getDetectorPane().isVisible(), c.detectorShownBefore);
    }
}

// A click at (500,13), in the empty header, clears the selected flag on a group, on a layer inside
// it and on a top-level layer. One undo then restores the serialized layer list.
TEST_F(MainEditorTest, BackgroundClickDeselectsEveryLayerAndGroupAsOneUndoStep)
{
    auto group = juce::ValueTree(idSGroup);
    group.setProperty(plvq::idSelected, true, nullptr);
    layerList().appendChild(group, nullptr);
    const auto inGroup = addLayer(group, true);
    const auto top = addLayer(layerList(), true);
    const auto before = layerList().toXmlString();
    undoManager().beginNewTransaction();

    testing_support::MouseInput(editor()).click({ 500.0f, 13.0f });
    for (const auto& node : { group, inGroup, top })
        EXPECT_FALSE(static_cast<bool>(node[plvq::idSelected]));

    undoManager().beginNewTransaction();
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(layerList().toXmlString(), before);
}

// Runs two edits, two undos and one redo, and checks the buttons after pumping the message loop.
// For each button click it also requires three things: processor->undoRedoRunning was true during
// at least one property change of the replay, it is false once the click returns, and the
// generator page ran exactly one pool pass.
TEST_F(MainEditorTest, UndoAndRedoButtonsFollowTheUndoManagerFromItsFirstMessage)
{
    auto& undoButton = editor().getUndoButton();
    auto& redoButton = editor().getRedoButton();
    EXPECT_FALSE(undoButton.isEnabled());
    EXPECT_FALSE(redoButton.isEnabled());

    // The flag the panes test, seen while the undo replays the edit, and the pool pass after it.
    bool flagSeen = false;
    // A small listener that forwards every property change to a lambda, so the test can sample the
    // flag in the middle of the undo.
    struct Watch : juce::ValueTree::Listener
    {
        std::function<void()> onChange;
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { onChange(); }
    } watch;
    // Accumulating with OR keeps a single true sample seen during the replay, even if later
    // notifications see false.
    watch.onChange = [&] { flagSeen = flagSeen || processor->undoRedoRunning; };
    auto node = params();
    node.addListener(&watch);

    struct Step
    {
        const char* action;
        bool undoEnabled, redoEnabled;
    };
    // After two edits only undo is possible; one undo enables both buttons; the second undo leaves
    // nothing to undo; a redo enables both again.
    const Step steps[] = { { "edit", true, false },  { "edit", true, false }, { "undo", true, true },
                           { "undo", false, true },  { "redo", true, true } };
    int value = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.action);
        const int passes = generatorPage().poolPasses;
        if (juce::String(step.action) == "edit")
        {
            undoManager().beginNewTransaction();
            // Incrementing the value gives each edit a value different from the stored one, so
            // each write is a real change.
            node.setProperty(idDetectorPreset, ++value, &undoManager());
            // Closing the transaction here makes each edit its own undo step, which is why two
            // undos are needed to empty the history.
            undoManager().beginNewTransaction();
        }
        else
        {
            flagSeen = false;
            click(juce::String(step.action) == "undo" ? undoButton : redoButton);
            EXPECT_TRUE(flagSeen);
            EXPECT_FALSE(processor->undoRedoRunning);
            EXPECT_EQ(generatorPage().poolPasses, passes + 1);
        }
        // The button states are checked only after the message loop has run, which gives any
        // queued updates time to arrive.
        testing_support::runMessageLoopFor(10);
        EXPECT_EQ(undoButton.isEnabled(), step.undoEnabled);
        EXPECT_EQ(redoButton.isEnabled(), step.redoEnabled);
    }
    // The listener is removed before watch goes out of scope, since the underlying tree outlives
    // this test's copy of it.
    node.removeListener(&watch);
}

// The power button is lit when bypass is off. A click writes bypass as an undoable edit; a write
// from outside only updates the light, adds no undo step and is not written back.
TEST_F(MainEditorTest, PowerButtonWritesBypassAndFollowsItWithoutWritingBack)
{
    auto& power = editor().getBypassButton();
    params().setProperty(plvq::idBypass, false, nullptr);
    EXPECT_TRUE(power.getToggleState()) << "lit while processing";

    undoManager().beginNewTransaction();
    click(power);
    EXPECT_TRUE(static_cast<bool>(params()[plvq::idBypass]));
    EXPECT_FALSE(power.getToggleState());
    EXPECT_TRUE(undoManager().canUndo());

    // A change from elsewhere (host automation, undo, a preset) shows and writes nothing.
    undoManager().clearUndoHistory();
    params().setProperty(plvq::idBypass, false, nullptr);
    EXPECT_TRUE(power.getToggleState());
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_FALSE(static_cast<bool>(params()[plvq::idBypass]));
}

// For each stored flag value, a freshly made editor shows the matching pane and toggles the
// matching tab.
TEST_F(MainEditorTest, ANewEditorShowsThePageTheFlagNames)
{
    for (const bool detector : { true, false })
    {
        eqParams().setProperty(plvq::idVisible, detector, nullptr);
        makeEditor();
        EXPECT_EQ(editor().getDetectorPane().isVisible(), detector);
        EXPECT_EQ(editor().getGeneratorPane().isVisible(), ! detector);
        EXPECT_EQ(editor().getDetectorTab().getToggleState(), detector);
        EXPECT_EQ(editor().getGeneratorTab().getToggleState(), ! detector);
    }
}

// Builds each history shape with no editor open, then makes an editor and checks the buttons. It
// then forces a rebuild by switching the scheme to Night and checks the buttons again on the new
// editor.
TEST_F(MainEditorTest, UndoAndRedoButtonsShowTheHistoryWhenTheEditorIsMadeOrRebuilt)
{
    // A Night scheme is stored up front so the later switch names a scheme that exists.
    testing_support::writeScheme("Night", {});
    const struct
    {
        const char* history;
        int steps;
        int undone;
        bool undo;
        bool redo;
    } cases[] = {
        { "none", 0, 0, false, false },
        { "one step", 1, 0, true, false },
        { "one step undone", 1, 1, false, true },
        { "two steps, one undone", 2, 1, true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.history);
        // The old editor is destroyed before the history is built, so the new buttons can only
        // learn it when they are created.
        wrapper.reset();
        // Resetting to Bright makes each case's switch to Night a real change that triggers a
        // rebuild.
        globalParams().setProperty(plvq::idGuiColorScheme, "Bright", nullptr);
        params().removeProperty(idDetectorPreset, nullptr);
        undoManager().clearUndoHistory();
        for (int step = 1; step <= c.steps; ++step)
        {
            params().setProperty(idDetectorPreset, "Step " + juce::String(step), &undoManager());
            undoManager().beginNewTransaction();
        }
        // Undoing here after one edit per transaction gives, e.g., two steps with one undone: one
        // undo and one redo available.
        for (int step = 0; step < c.undone; ++step)
            undoManager().undo();

        makeEditor();
        EXPECT_EQ(editor().getUndoButton().isEnabled(), c.undo) << "reopened";
        EXPECT_EQ(editor().getRedoButton().isEnabled(), c.redo) << "reopened";

        // A scheme change from elsewhere (the shared settings file) rebuilds the editor.
        const auto* old = &editor();
        globalParams().setProperty(plvq::idGuiColorScheme, "Night", nullptr);
        testing_support::runMessageLoopFor(50);
        ASSERT_NE(&editor(), old);
        EXPECT_EQ(editor().getUndoButton().isEnabled(), c.undo) << "rebuilt";
        EXPECT_EQ(editor().getRedoButton().isEnabled(), c.redo) << "rebuilt";
        useScriptedServices();
    }
}

// The settings page is made on the first click and the same object is reused at the next showing.
// Each showing puts a full-size overlay just below the page at the top of the child order, with
// the page centred. Closing removes both from the editor but keeps them for reuse.
TEST_F(MainEditorTest, SettingsPageShowsCentredOverTheOverlayAndComesBackAfterClosing)
{
    auto& e = editor();
    EXPECT_EQ(e.getSettingsPage(), nullptr) << "made when first shown";
    juce::Component* page = nullptr;

    for (int showing = 0; showing < 2; ++showing)
    {
        click(e.getSettingsButton());
        if (showing == 0)
            page = e.getSettingsPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(e.getSettingsPage(), page) << "kept for the next showing";
        auto* overlay = e.getModalOverlay();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getParentComponent(), &e);
        EXPECT_EQ(overlay->getBounds(), e.getLocalBounds());
        EXPECT_EQ(page->getParentComponent(), &e);
        EXPECT_EQ(page->getBounds().getCentre(), e.getLocalBounds().getCentre());
        // The page is the last child and the overlay second to last, so the page paints above the
        // overlay and the overlay above everything else.
        EXPECT_EQ(e.getIndexOfChildComponent(page), e.getNumChildComponents() - 1);
        EXPECT_EQ(e.getIndexOfChildComponent(overlay), e.getNumChildComponents() - 2);
        // Clicks outside the page land on the overlay.
        EXPECT_EQ(e.getComponentAt(600, 13), overlay);

        click(dynamic_cast<GlobalSettingsPane&>(*page).closeButton);
        EXPECT_EQ(page->getParentComponent(), nullptr);
        EXPECT_FALSE(page->isVisible());
        EXPECT_EQ(overlay->getParentComponent(), nullptr);
        EXPECT_EQ(e.getModalOverlay(), overlay) << "kept for the next showing";
    }
}

// A scheme change replaces the editor exactly once, and only after the notification has returned.
// The new editor takes its colours from the new scheme, shows the settings page again if it was
// shown, and keeps the same pane makers. An editor whose page was never shown produces one with no
// page.
TEST_F(MainEditorTest, SchemeChangeRebuildsTheEditorOnceWithTheSettingsPageShownAgain)
{
    testing_support::writeScheme("Night", { { plvq::idBackgroundBottom, 0xff102030 } });
    auto* old = &editor();
    old->showSettingsPage();
    int built = 0;
    // Counts children-changed notifications on the wrapper; exactly one is expected for the swap.
    struct Counter : juce::ComponentListener
    {
        int* count;
        void componentChildrenChanged(juce::Component&) override { ++*count; }
    } counter;
    counter.count = &built;
    wrapper->addComponentListener(&counter);

    // Arrives through the root and through "globalparams": the editor is replaced once, later.
    globalParams().setProperty(plvq::idGuiColorScheme, "Night", &undoManager());
    EXPECT_EQ(wrapper->getInnerEditor(), old) << "not replaced inside the notification";
    testing_support::runMessageLoopFor(50);
    wrapper->removeComponentListener(&counter);

    auto* rebuilt = dynamic_cast<Thudra3GUI*>(wrapper->getInnerEditor());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, old);
    EXPECT_EQ(built, 1) << "one new editor";
    // Extra message-loop time checks that no second replacement arrives late.
    testing_support::runMessageLoopFor(30);
    EXPECT_EQ(wrapper->getInnerEditor(), rebuilt) << "replaced once";
    EXPECT_EQ(wrapper->getNumChildComponents(), 1);
    EXPECT_EQ(rebuilt->getSchemeColour(plvq::idBackgroundBottom), juce::Colour(0xff102030u));
    ASSERT_NE(rebuilt->getSettingsPage(), nullptr);
    // Either showing or merely visible is accepted for the reopened page.
    EXPECT_TRUE(rebuilt->getSettingsPage()->isShowing() || rebuilt->getSettingsPage()->isVisible());
    EXPECT_EQ(rebuilt->getSettingsPage()->getParentComponent(), rebuilt);
    ASSERT_NE(rebuilt->getModalOverlay(), nullptr);
    EXPECT_EQ(rebuilt->getModalOverlay()->getParentComponent(), rebuilt);
    EXPECT_EQ(dynamic_cast<testing_support::KeyTakingGeneratorPane*>(&rebuilt->getGeneratorPane()) != nullptr, true)
        << "the new editor keeps the page makers";
    useScriptedServices();

    // An editor whose settings page was never shown makes one that does not show it.
    makeEditor();
    rebuilt = &editor();
    globalParams().setProperty(plvq::idGuiColorScheme, "Other", &undoManager());
    testing_support::runMessageLoopFor(50);
    auto* third = dynamic_cast<Thudra3GUI*>(wrapper->getInnerEditor());
    ASSERT_NE(third, rebuilt);
    EXPECT_EQ(third->getSettingsPage(), nullptr);
    useScriptedServices();
}

// Without a factory the processor reports no editor and createEditor returns null. With
// createThudra3Editor installed it returns a 640-pixel-wide ScalablePluginEditor wrapping a
// Thudra3GUI.
TEST_F(MainEditorTest, TheProcessorMakesTheWrappedEditorOnceTheFactoryIsInstalled)
{
    Thudra3AudioProcessor::setEditorFactory(nullptr);
    EXPECT_FALSE(processor->hasEditor());
    EXPECT_EQ(processor->createEditor(), nullptr);

    Thudra3AudioProcessor::setEditorFactory(&createThudra3Editor);
    EXPECT_TRUE(processor->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> made(processor->createEditor());
    auto* scalable = dynamic_cast<plvq::ScalablePluginEditor*>(made.get());
    ASSERT_NE(scalable, nullptr);
    EXPECT_NE(dynamic_cast<Thudra3GUI*>(scalable->getInnerEditor()), nullptr);
    EXPECT_EQ(scalable->getBounds().getWidth(), 640);
    made.reset();
    // The factory is a static setting, so it is cleared again to keep it from reaching other
    // tests.
    Thudra3AudioProcessor::setEditorFactory(nullptr);
}

// Undo grouping is suspended exactly while idRecInput is true. The filter factory is non-null and
// the same pointer on every call. updateDisplays adds a guide tick to the detector pane only while
// the detector page is visible.
TEST_F(MainEditorTest, GroupingIsHeldWhileRecordingAndTheDetectorPageGetsItsGuideTicks)
{
    params().setProperty(idRecInput, true, nullptr);
    EXPECT_TRUE(editor().isUndoGroupingSuspended());
    params().setProperty(idRecInput, false, nullptr);
    EXPECT_FALSE(editor().isUndoGroupingSuspended());
    EXPECT_NE(editor().getFilterFactory(), nullptr);
    // Two calls return the same pointer, so the factory is kept rather than made anew on each
    // call.
    EXPECT_EQ(editor().getFilterFactory(), editor().getFilterFactory());

    auto& guides = dynamic_cast<testing_support::CountingDetectorPane&>(editor().getDetectorPane());
    for (const bool detector : { true, false })
    {
        eqParams().setProperty(plvq::idVisible, detector, nullptr);
        const int before = guides.guideTicks;
        editor().updateDisplays();
        EXPECT_EQ(guides.guideTicks, before + (detector ? 1 : 0));
    }
}
} // namespace

namespace
{
// Two processors with one editor each. In every round the fixture's editor is left with pending
// work, and the two editors close in alternating order. At the end the global open-editor count
// and each processor's idEditorsOpen property must both be zero.
TEST_F(MainEditorTest, EditorsOpenAndCloseAtAnyMomentInTwoInstances)
{
    Thudra3AudioProcessor second;
    for (int round = 0; round < 6; ++round)
    {
        SCOPED_TRACE(round);
        auto other = std::make_unique<plvq::ScalablePluginEditor>(second, std::make_unique<Thudra3GUI>(second));
        // Each closes with work still pending: a rebuild asked for, a settings page shown, a
        // preset name on its way to the bar.
        editor().showSettingsPage();
        // Alternating between A and B makes every round a real scheme change, so each round asks
        // for a rebuild.
        globalParams().setProperty(plvq::idGuiColorScheme, round % 2 == 0 ? "A" : "B", nullptr);
        params().setProperty(plvq::idProgName, "Kit " + juce::String(round), nullptr);
        // Even rounds close the second processor's editor before remaking the fixture's editor;
        // odd rounds do the reverse.
        if (round % 2 == 0)
        {
            other.reset();
            makeEditor();
        }
        else
        {
            makeEditor();
            other.reset();
        }
        // Lets deferred work from the closed editors run before the next round.
        testing_support::runMessageLoopFor(20);
    }
    wrapper.reset();
    // Pumps the loop once more after the last close so any remaining deferred work runs before the
    // counts are read.
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(plvq::PluginEditor::getOpenEditorCount(), 0);
    EXPECT_EQ(static_cast<int>(params()[plvq::idEditorsOpen]), 0);
    EXPECT_EQ(static_cast<int>(second.paramsTree[plvq::idEditorsOpen]), 0);
}
} // namespace
