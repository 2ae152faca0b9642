/*
 * Tests PluginEditor through BareEditor. It covers the timer interval derived from the GUI rate,
 * how changes to the global params are acted on, and the grouping of undoable edits into steps by
 * a countdown that timer ticks drive. It also covers the open-editor count, the tree services, and
 * the look-and-feel and tooltip window that all open editors in a process share. The fixture sets
 * the rate to 30, so each tick counts as 33 ms. edit() makes one undoable change as a widget
 * would, and openActions() shows whether an undo transaction is still open.
 */
#include "ui/support/EditorTestSupport.h"
#include "ui/support/MouseInput.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/UndoSnapshot.h"
#include "ui/toolkit/ColourScheme.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/PluginComponent.h"

#include <limits>

namespace
{
using testing_support::BareEditor;

// The interval is 1000 / rate with the fraction dropped, kept within 4..1000. For example, 30
// gives 33, 60 gives 16 and 250 gives 4. Zero, negative, NaN, string and empty rates all give
// 1000, and infinity gives 4.
TEST(PluginEditorTimer, IntervalFollowsTheRate)
{
    const struct
    {
        juce::var rate;
        int intervalMs;
    } cases[] = {
        { 30.0, 33 }, { 60.0, 16 }, { 33.0, 30 }, { 250.0, 4 }, { 1000.0, 4 }, { 1.0, 1000 }, { 0.5, 1000 },
        { 0.0, 1000 }, { -20.0, 1000 }, { "fast", 1000 }, { {}, 1000 },
        { std::numeric_limits<double>::quiet_NaN(), 1000 }, { std::numeric_limits<double>::infinity(), 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(plvq::PluginEditor::timerIntervalForRate(c.rate), c.intervalMs) << c.rate.toString();
}

class PluginEditorTest : public testing_support::ProcessorTest
{
protected:
    // At 30 Hz every tick is 33 ms, the unit in which the countdown figures below are counted.
    PluginEditorTest() { globalParams().setProperty(plvq::idGuiRate, 30.0, nullptr); }

    /** One edit of "params" through the undo manager, as a widget makes it. */
    void edit(int n) { params().setProperty(plvq::idPresetDesc, "edit " + juce::String(n), &undoManager()); }
    int openActions() { return undoManager().getNumActionsInCurrentTransaction(); }
};

// One property change reaches the editor twice, as the count of 2 after a single set shows, yet
// the interval is set only once, to 16. Switching tooltips off and then on gives 4 arrivals: the
// shared window is gone while off and made again when on.
TEST_F(PluginEditorTest, GlobalParamsChangesArriveTwiceAndActOnce)
{
    BareEditor editor(*processor);
    EXPECT_EQ(editor.getTimerInterval(), 33);
    globalParams().setProperty(plvq::idGuiRate, 60.0, nullptr);
    EXPECT_EQ(editor.globalChanges["guirate"], 2);
    EXPECT_EQ(editor.getTimerInterval(), 16);

    globalParams().setProperty(plvq::idTooltips, false, nullptr);
    EXPECT_EQ(plvq::PluginEditor::getSharedTooltipWindow(), nullptr);
    globalParams().setProperty(plvq::idTooltips, true, nullptr);
    EXPECT_EQ(editor.globalChanges["tooltips"], 4);
    auto* window = plvq::PluginEditor::getSharedTooltipWindow();
    ASSERT_NE(window, nullptr);
    auto node = globalParams();
    editor.valueTreePropertyChanged(node, plvq::idTooltips); // on while it exists
    // A repeated "on" keeps the existing window rather than making a new one.
    EXPECT_EQ(plvq::PluginEditor::getSharedTooltipWindow(), window);
}

TEST_F(PluginEditorTest, EditsWithinOneWindowAreOneUndoStepAndDoNotRestartTheCountdown)
{
    BareEditor editor(*processor);
    testing_support::UndoSnapshot snapshot(root(), undoManager());

    // 33 ms ticks: the countdown of 500 goes below 0 at the 16th tick (528 ms).
    edit(1);
    editor.ticks(5);
    edit(2);
    editor.ticks(5);
    edit(3);
    editor.ticks(5);
    // 15 ticks take the countdown to 500 − 15 × 33 = 5. Had edits 2 and 3 restarted it, it would
    // be higher.
    EXPECT_EQ(editor.getUndoGroupCountdown(), 5);
    EXPECT_GT(openActions(), 0); // one edit or several coalesced
    edit(4); // just before the end of the window: still this step
    editor.tick();
    EXPECT_EQ(openActions(), 0);
    EXPECT_EQ(editor.getUndoGroupCountdown(), 500);
    // One display update per tick, 16 in all.
    EXPECT_EQ(editor.displayUpdates, 16);

    // The state after edit 4 is kept, so that one undo after the next window must return exactly
    // to it, which shows edit 5 became a step of its own.
    const auto afterFour = testing_support::UndoSnapshot::xmlOf(root());
    edit(5); // the next window is the next step
    editor.ticks(16);
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(testing_support::UndoSnapshot::xmlOf(root()), afterFour);
    EXPECT_TRUE(snapshot.oneUndoRestores());
}

TEST_F(PluginEditorTest, OneDragIsOneUndoStepHoweverLongItLasts)
{
    /** A pane that writes the tree at every drag step, as a knob does. */
    struct DragPane : juce::Component, plvq::PluginComponent
    {
        void mouseDrag(const juce::MouseEvent& e) override
        {
            // Every drag step writes through the editor's undo manager, so each one is an undoable
            // action that has to fold into the single step.
            getPluginTree(plvq::idParams)
                .setProperty(plvq::idPresetDesc, juce::String(e.getDistanceFromDragStartX()),
                             getPluginEditor()->getUndoManager());
        }
    };

    BareEditor editor(*processor);
    DragPane pane;
    editor.addAndMakeVisible(pane);
    pane.setBounds(0, 0, 100, 100);
    testing_support::UndoSnapshot snapshot(root(), undoManager());
    testing_support::MouseInput mouse(pane);

    // Forty drag steps with one tick each. The countdown passes zero at the 16th tick, but no step
    // closes while the button is held.
    mouse.press({ 10.0f, 50.0f });
    for (int i = 1; i <= 40; ++i)
    {
        mouse.drag({ 10.0f + static_cast<float>(i), 50.0f });
        editor.tick();
    }
    EXPECT_EQ(editor.getUndoGroupCountdown(), 500 - 40 * 33); // stays below zero, still counting
    EXPECT_GT(openActions(), 0);
    mouse.release({ 50.0f, 50.0f });

    editor.tick(); // the first tick after the release closes the step
    EXPECT_EQ(openActions(), 0);
    EXPECT_EQ(editor.getUndoGroupCountdown(), 500);
    EXPECT_TRUE(snapshot.oneUndoRestores());
}

TEST_F(PluginEditorTest, NoStepClosesWhileGroupingIsSuspended)
{
    BareEditor editor(*processor);
    // While suspended, 40 ticks leave the one edit open and the countdown below zero. Clearing the
    // flag lets the next tick close the step.
    editor.suspended = true;
    edit(1);
    editor.ticks(40);
    EXPECT_EQ(openActions(), 1);
    EXPECT_LT(editor.getUndoGroupCountdown(), 0);
    editor.suspended = false;
    editor.tick();
    EXPECT_EQ(openActions(), 0);
}

// With no edit at all, 16 ticks still take the countdown below zero and back to 500.
TEST_F(PluginEditorTest, EmptyTransactionStillResetsTheCountdown)
{
    BareEditor editor(*processor);
    editor.ticks(16);
    EXPECT_EQ(editor.getUndoGroupCountdown(), 500);
}

TEST_F(PluginEditorTest, OpenEditorsAreCountedAndNeverBelowZero)
{
    const auto editorsOpen = [this] { return static_cast<int>(params()[plvq::idEditorsOpen]); };
    ASSERT_EQ(editorsOpen(), 0);
    {
        BareEditor first(*processor);
        EXPECT_EQ(editorsOpen(), 1);
        {
            BareEditor second(*processor);
            EXPECT_EQ(editorsOpen(), 2);
        }
        EXPECT_EQ(editorsOpen(), 1);
        // Forced to 0 while the first editor is still open, so its closing must leave 0 rather
        // than −1.
        params().setProperty(plvq::idEditorsOpen, 0, nullptr);
    }
    EXPECT_EQ(editorsOpen(), 0);
}

TEST_F(PluginEditorTest, ServicesReachTheTree)
{
    BareEditor editor(*processor);
    // The first id names a child of the root and the second a child of that one, as the eq case
    // shows. The root's params node has no params child, so this gives an invalid tree.
    EXPECT_EQ(editor.getSubTree(plvq::idParams, plvq::idParams), juce::ValueTree());
    EXPECT_FALSE(editor.getSubTree("nosuchnode", plvq::idParams).isValid());
    EXPECT_EQ(editor.getSubTree(plvq::idEq, plvq::idParams), root().getChildWithName(plvq::idEq).getChildWithName(plvq::idParams));
    EXPECT_TRUE(editor.getSubTree(plvq::idEq, plvq::idParams).isValid());

    params().setProperty(plvq::idSampleRate, 48000.0, nullptr);
    EXPECT_FLOAT_EQ(editor.getSampleRate(), 48000.0f);

    int added = 0;
    struct Counter : juce::ValueTree::Listener
    {
        explicit Counter(int& n) : count(n) {}
        void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override { ++count; }
        int& count;
    } counter(added);
    auto events = root().getChildWithName(plvq::idGuiEvents);
    events.addListener(&counter);
    // Posting adds one child to the guiEvents node, which the listener counts; the processor has
    // removed it again by the time the call returns.
    editor.postGuiEvent(juce::ValueTree(plvq::idMakePresetPortable));
    events.removeListener(&counter);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(events.getNumChildren(), 0); // handled and removed by the processor
    // An open editor leaves JUCE's double-click timeout at 300 ms.
    EXPECT_EQ(juce::MouseEvent::getDoubleClickTimeout(), 300);
}

/** Two plug-in instances in one process, each with its own editor. */
class TwoInstancesTest : public PluginEditorTest
{
protected:
    ~TwoInstancesTest() override { other.reset(); }

    std::unique_ptr<Thudra3AudioProcessor> other = std::make_unique<Thudra3AudioProcessor>();

    // Reads from the look-and-feel that all open editors share. It dereferences null once the last
    // editor has closed.
    static juce::Colour lafColour(int id) { return plvq::PluginEditor::getSharedLookAndFeel()->findColour(id); }
};

TEST_F(TwoInstancesTest, EditorsShareOneLookAndFeelAndTheLastOpenedSetsItsColours)
{
    testing_support::writeScheme("Alpha", { { plvq::idTooltipBackground, 0xff010203 } });
    testing_support::writeScheme("Beta", { { plvq::idTooltipBackground, 0xff040506 },
                                           { plvq::idPopupText, 0xff070809 } });
    const auto builtInPopup = plvq::ColourScheme::getBuiltInColour(plvq::idPopupBackground.toString());

    // Both closing orders are run, to show that the shared look-and-feel survives until the last
    // editor goes, whichever editor that is.
    for (const bool closeFirstOpenedFirst : { true, false })
    {
        SCOPED_TRACE(closeFirstOpenedFirst);
        globalParams().setProperty(plvq::idGuiColorScheme, "Alpha", nullptr);
        auto first = std::make_unique<BareEditor>(*processor);
        auto* laf = plvq::PluginEditor::getSharedLookAndFeel();
        ASSERT_NE(laf, nullptr);
        EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), laf);
        EXPECT_EQ(lafColour(plvq::LookNFeel::tooltipBackgroundColourId), juce::Colour(0xff010203));
        EXPECT_EQ(lafColour(juce::PopupMenu::backgroundColourId), builtInPopup); // only one key set
        auto* tooltips = plvq::PluginEditor::getSharedTooltipWindow();
        EXPECT_NE(tooltips, nullptr);

        // The second instance selects Beta, so the editor opened last brings its own scheme into
        // the shared look-and-feel.
        other->globalParamsTree.setProperty(plvq::idGuiColorScheme, "Beta", nullptr);
        other->globalParamsTree.setProperty(plvq::idTooltips, true, nullptr);
        auto second = std::make_unique<BareEditor>(*other);
        EXPECT_EQ(plvq::PluginEditor::getOpenEditorCount(), 2);
        EXPECT_EQ(plvq::PluginEditor::getSharedLookAndFeel(), laf);
        EXPECT_EQ(plvq::PluginEditor::getSharedTooltipWindow(), tooltips);
        EXPECT_EQ(lafColour(plvq::LookNFeel::tooltipBackgroundColourId), juce::Colour(0xff040506));
        EXPECT_EQ(lafColour(juce::PopupMenu::textColourId), juce::Colour(0xff070809));
        // Beta's one popup text key sets both PopupMenu text colours.
        EXPECT_EQ(lafColour(juce::PopupMenu::headerTextColourId), juce::Colour(0xff070809));

        (closeFirstOpenedFirst ? first : second).reset();
        EXPECT_EQ(plvq::PluginEditor::getSharedLookAndFeel(), laf);
        (closeFirstOpenedFirst ? second : first).reset();
        EXPECT_EQ(plvq::PluginEditor::getOpenEditorCount(), 0);
        EXPECT_EQ(plvq::PluginEditor::getSharedLookAndFeel(), nullptr);
        EXPECT_EQ(plvq::PluginEditor::getSharedTooltipWindow(), nullptr);
        // After the last close, JUCE's default look-and-feel is no longer a LookNFeel.
        EXPECT_EQ(dynamic_cast<plvq::LookNFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
}
} // namespace
