/*
 * Checks the trigger pane that frames the display with a vertical value slider, a horizontal time
 * slider, a match button and a pause toggle. The tests cover the layout, pausing, the match action
 * and its undo step, mode-dependent visibility, and sliders following the range nodes under
 * processor->trigTree. Each test builds the pane with makePane and drives it through button clicks
 * or tree edits. Where a click takes effect later, the message loop runs until it does.
 */
#include "DetectorFixture.h"
#include "support/MessageLoop.h"
#include "ui/support/UndoSnapshot.h"

namespace
{
using TriggerPaneTest = testing_support::DetectorTest;

juce::ValueTree valueRangeOf(const juce::ValueTree& trig)
{
    return trig.getChildWithName(idDispValueRange);
}

TEST_F(TriggerPaneTest, LayoutOfTheChildren)
{
    auto& p = makePane();
    // The display is 266x210 and sits to the right of the 10 px value slider, with the 10 px time
    // slider below it.
    EXPECT_EQ(p.getBounds(), juce::Rectangle<int>(0, 0, 276, 220));
    EXPECT_EQ(p.getDisplay().getBounds(), juce::Rectangle<int>(10, 0, 266, 210));
    EXPECT_EQ(p.getValueSlider().getBounds(), juce::Rectangle<int>(0, 0, 10, 210));
    EXPECT_EQ(p.getTimeSlider().getBounds(), juce::Rectangle<int>(10, 210, 266, 10));
    // The match button reaches 2 px past the pane's left edge, over the corner where the two
    // sliders meet.
    EXPECT_EQ(p.getMatchButton().getBounds(), juce::Rectangle<int>(-2, 206, 14, 14));
    EXPECT_TRUE(p.isOpaque());
    EXPECT_FALSE(p.getValueSlider().horizontal);
    EXPECT_FALSE(p.getTimeSlider().hasMaxHandle);

    // The pause toggle lies inside the pane, on top of the display's right margin.
    const auto pause = p.getPauseButton().getBounds();
    EXPECT_TRUE(p.getLocalBounds().contains(pause));
    EXPECT_EQ(p.getComponentAt(pause.getCentre()), &p.getPauseButton());
    EXPECT_GE(pause.getX(), p.getDisplay().getRight() - TriggerDisplay::marginWidth);
}

TEST_F(TriggerPaneTest, ThePauseToggleHoldsTheDisplay)
{
    auto& p = makePane();
    EXPECT_FALSE(p.getDisplay().isPaused());
    p.getPauseButton().triggerClick();
    // The click takes effect asynchronously, so the message loop runs for up to a second.
    testing_support::runMessageLoopUntil([&] { return p.getDisplay().isPaused(); }, 1000);
    EXPECT_TRUE(p.getDisplay().isPaused());
    p.getPauseButton().triggerClick();
    testing_support::runMessageLoopUntil([&] { return !p.getDisplay().isPaused(); }, 1000);
    EXPECT_FALSE(p.getDisplay().isPaused());
}

TEST_F(TriggerPaneTest, MatchFitsTheDbRangeToTheThresholdsInOneUndoStep)
{
    struct Case
    {
        double lower, upper, hysteresis;
        double expectedMin, expectedMax;
    };
    // Each end is widened by 9 % of the span from the lower threshold less the hysteresis to the
    // upper threshold. For -43 to 0 that is 3.87. For -104 to 15 it is 10.71, and both results are
    // then clamped to -100 and 20.
    const Case cases[] = {
        { -40, 0, 3, -43 - 3.87, 3.87 },
        { -98, 15, 6, -100, 20 }, // both widened ends clamped
        { -30, -30, 0, -30, -30 }, // an empty span stays empty in the tree
    };
    auto& p = makePane();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lower);
        setThresholds(c.lower, c.upper, c.hysteresis);
        auto range = valueRangeOf(processor->trigTree);
        range.setProperty(plvq::idMin, -70.0, nullptr);
        // Resetting to -70..10 before every click means each match is a real change that the
        // snapshot can see.
        range.setProperty(plvq::idMax, 10.0, nullptr);
        testing_support::UndoSnapshot snapshot(range, undoManager());
        p.getMatchButton().triggerClick();
        testing_support::runMessageLoopUntil([&] { return snapshot.changed(); }, 1000);
        EXPECT_NEAR(static_cast<double>(range[plvq::idMin]), c.expectedMin, 1e-4);
        EXPECT_NEAR(static_cast<double>(range[plvq::idMax]), c.expectedMax, 1e-4);
        EXPECT_EQ(undoManager().getUndoDescription(), "db viewrange match");
        // The match is a single undo transaction: one undo brings back -70..10.
        EXPECT_TRUE(snapshot.oneUndoRestores());
    }
}

TEST_F(TriggerPaneTest, TheRecordingModeHidesTheMatchButton)
{
    auto& p = makePane(TriggerDisplay::recordingMode);
    EXPECT_FALSE(p.getMatchButton().isVisible());
    EXPECT_EQ(p.getDisplay().getDisplayMode(), TriggerDisplay::recordingMode);
    p.setDisplayMode(TriggerDisplay::detectorMode);
    EXPECT_TRUE(p.getMatchButton().isVisible());
}

TEST_F(TriggerPaneTest, TheSlidersFollowTheirRanges)
{
    auto& p = makePane();
    auto range = valueRangeOf(processor->trigTree);
    range.setProperty(plvq::idMin, -100.0, nullptr);
    range.setProperty(plvq::idMax, 20.0, nullptr);
    // The value slider reports 0 and 1 for the -100..20 dB range, while the display axis takes the
    // dB values directly.
    EXPECT_NEAR(p.getValueSlider().getMinValue(), 0.0, 1e-6);
    EXPECT_NEAR(p.getValueSlider().getMaxValue(), 1.0, 1e-6);
    // The display's axis follows the same node.
    EXPECT_FLOAT_EQ(p.getDisplay().getValueAxis().minValue, -100.0f);
    EXPECT_FLOAT_EQ(p.getDisplay().getValueAxis().maxValue, 20.0f);

    processor->trigTree.getChildWithName(idDispTimeRange).setProperty(plvq::idMin, -2.5, nullptr);
    // The time slider's lower value moves to 0.75, while the display's time axis takes -2.5
    // directly.
    EXPECT_NEAR(p.getTimeSlider().getMinValue(), 0.75, 1e-6);
    EXPECT_FLOAT_EQ(p.getDisplay().getTimeAxis().minValue, -2.5f);
}
} // namespace
