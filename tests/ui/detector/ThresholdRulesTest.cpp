/*
 * Tests the rules that keep the lower and upper trigger thresholds apart and inside their range,
 * first as pure functions and then through the display's lines and flags. The pure cases show a
 * floor of -100 dB, a ceiling of 20 dB and a minimum gap of 1 dB. A lower drag below the floor
 * raises the upper by the overshoot, tracked in a Gesture that spans one drag. The handle tests
 * use a display with 1 dB per pixel and drag, alt-click and double-click the handles, typing
 * values into the popup a double-click opens.
 */
#include "ui/detector/ThresholdRules.h"

#include "DetectorFixture.h"
#include "support/MessageLoop.h"
#include "ui/support/UndoSnapshot.h"
#include "ui/toolkit/popups/BorderlessPopup.h"
#include "ui/toolkit/popups/PopupValueEditor.h"

namespace
{
// Selects which of the three rule functions a case calls.
enum class Rule
{
    lowerDragged,
    upperMoved,
    lowerTyped
};

struct RuleCase
{
    const char* what;
    Rule rule;
    float lower, upper, v;
    float expectedLower, expectedUpper;
};

TEST(ThresholdRules, MoveBothThresholdsByTheirRules)
{
    // A lower dragged to -0.5 pushes the upper to 0.5 to keep 1 dB; a lower at 19.5 is held 1 dB
    // under the 20 dB ceiling. At -105 it stops at -100 and the 5 dB overshoot lifts the upper
    // from 0 to 5, while at -130 the 30 dB overshoot is capped at 20. An upper at -101 is held at
    // -99 so the lower fits at -100. Typed lowers are clamped without lifting the upper.
    const RuleCase cases[] = {
        { "lower within range", Rule::lowerDragged, -40, 0, -50, -50, 0 },
        { "lower pushes the upper to keep 1 dB", Rule::lowerDragged, -40, 0, -0.5f, -0.5f, 0.5f },
        { "lower at 19.5", Rule::lowerDragged, -40, 0, 19.5f, 19, 20 },
        { "lower 5 dB below the floor raises the upper", Rule::lowerDragged, -40, 0, -105, -100, 5 },
        { "lower far below the floor stays at the floor", Rule::lowerDragged, -40, 0, -130, -100, 20 },
        { "lower not a number changes nothing", Rule::lowerDragged, -40, 0, NAN, -40, 0 },
        { "upper within range", Rule::upperMoved, -40, 0, -10, -40, -10 },
        { "upper pushes the lower down", Rule::upperMoved, -40, 0, -40.5f, -41.5f, -40.5f },
        { "upper at -101", Rule::upperMoved, -40, 0, -101, -100, -99 },
        { "upper above the ceiling", Rule::upperMoved, -40, 0, 25, -40, 20 },
        { "typed lower below the floor keeps the upper", Rule::lowerTyped, -40, 0, -105, -100, 0 },
        { "typed lower above the ceiling", Rule::lowerTyped, -40, 0, 25, 19, 20 },
        { "typed lower far beyond keeps the gap", Rule::lowerTyped, -40, 0, 1.0e9f, 19, 20 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh gesture for each case, so no overshoot carries over between cases.
        ThresholdRules::Gesture gesture;
        const ThresholdRules::Pair current { c.lower, c.upper };
        const auto result = c.rule == Rule::lowerDragged ? ThresholdRules::lowerDragged(current, c.v, gesture)
                            : c.rule == Rule::upperMoved ? ThresholdRules::upperMoved(current, c.v)
                                                         : ThresholdRules::lowerTyped(current, c.v);
        EXPECT_FLOAT_EQ(result.lowerDb, c.expectedLower);
        EXPECT_FLOAT_EQ(result.upperDb, c.expectedUpper);
    }
}

TEST(ThresholdRules, TypedTextReadsItsLeadingNumber)
{
    // Text without a leading number reads as 0, and so do inf and 1e40, which lies beyond the
    // float range.
    const std::pair<const char*, float> cases[] = { { "-12.5", -12.5f }, { "  -3 dB", -3.0f }, { "abc", 0.0f },
                                                    { "", 0.0f },        { "inf", 0.0f },      { "1e40", 0.0f } };
    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_FLOAT_EQ(ThresholdRules::parseTyped(text), expected);
    }
}

class ThresholdHandles : public testing_support::DetectorTest
{
protected:
    ThresholdHandles()
    {
        // 1 dB per pixel over the display's 210 rows, so that mouse rows fall on whole dB.
        trigNode(idDispValueRange).setProperty(plvq::idMin, -190.0, nullptr);
        trigNode(idDispValueRange).setProperty(plvq::idMax, 20.0, nullptr);
        makePane();
    }

    /** The popup the last double-click opened, if any. */
    PopupValueEditor* openPopup() const
    {
        // The newest popup is expected as the editor's last child.
        auto* last = editor->getChildComponent(editor->getNumChildComponents() - 1);
        auto* popup = dynamic_cast<BorderlessPopup*>(last);
        // Returns null unless the last child is a borderless popup holding a value editor.
        return popup != nullptr ? dynamic_cast<PopupValueEditor*>(popup->getContent()) : nullptr;
    }
};

TEST_F(ThresholdHandles, ALowerDragBelowTheFloorAddsItsOvershootOnceHoweverItIsCut)
{
    struct Case
    {
        const char* what;
        std::initializer_list<float> steps;
        double expectedLower, expectedUpper;
    };
    // The overshoot below -100 lifts the upper once per drag: reaching -105 by many steps gives
    // the same 5 dB as one step, and moving back to -103 leaves the upper at 5.
    const Case cases[] = {
        { "one step 5 dB below", { -105 }, -100, 5 },
        { "steps to 5 dB below", { -60, -99, -101, -102, -104, -105 }, -100, 5 },
        { "back and forth below the floor", { -105, -101, -105, -103 }, -100, 5 },
        { "one step to -130", { -130 }, -100, 20 },
        { "steps to -130", { -80, -100, -110, -120, -130 }, -100, 20 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setThresholds(-40, 0);
        dragHandle(display().getThresholdMinLine(), c.steps);
        EXPECT_EQ(thresholds(), std::make_pair(c.expectedLower, c.expectedUpper));
    }
}

TEST_F(ThresholdHandles, FlagsDragAsTheirLinesAndOneDragIsOneUndoStep)
{
    setThresholds(-40, 0);
    testing_support::UndoSnapshot snapshot(trigParams(), undoManager());
    // Dragging the upper flag to -41 and then -45 pushes the lower to keep the 1 dB gap, ending at
    // -46.
    dragHandle(display().getThresholdMaxFlag(), { -20, -41, -45 });
    EXPECT_EQ(thresholds(), std::make_pair(-46.0, -45.0));
    EXPECT_TRUE(snapshot.oneUndoRestores());

    dragHandle(display().getThresholdMinFlag(), { -30 });
    EXPECT_EQ(thresholds(), std::make_pair(-30.0, 0.0));
    // The handles follow the tree.
    EXPECT_FLOAT_EQ(display().getThresholdMinLine().value.y, -30.0f);
    EXPECT_FLOAT_EQ(display().getThresholdMaxLine().value.y, 0.0f);
}

TEST_F(ThresholdHandles, AltClickResetsToTheDefaults)
{
    struct Case
    {
        const char* what;
        bool lower;
        double lowerBefore, upperBefore, expectedLower, expectedUpper;
    };
    // Alt-click puts the clicked threshold back to its default, -40 for the lower and 0 for the
    // upper, under the same rules: a lower reset to -40 under an upper at -45 pushes the upper to
    // -39.
    const Case cases[] = {
        { "lower to -40, the upper stays", true, -60, 0, -40, 0 },
        { "lower to -40 pushes the upper", true, -60, -45, -40, -39 },
        { "upper to 0", false, -60, -20, -60, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setThresholds(c.lowerBefore, c.upperBefore);
        auto& handle = c.lower ? display().getThresholdMinLine() : display().getThresholdMaxLine();
        testing_support::MouseInput mouse(handle);
        mouse.click({ 3.0f, 6.0f }, juce::ModifierKeys::altModifier);
        EXPECT_EQ(thresholds(), std::make_pair(c.expectedLower, c.expectedUpper));
    }
}

TEST_F(ThresholdHandles, ADoubleClickOpensTheValueBoxAndTypedValuesFollowTheirRules)
{
    struct Case
    {
        const char* what;
        bool lowerFlag;
        const char* typed;
        const char* expectedTitle;
        double expectedLower, expectedUpper;
    };
    const Case cases[] = {
        { "upper typed", false, "-12", "maximum trigger gain", -40, -12 },
        { "lower typed below the floor", true, "-105", "threshold level", -100, 0 },
        { "a non-number counts as 0 dB", true, "loud", "threshold level", 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setThresholds(-40, 0);
        auto& flag = c.lowerFlag ? display().getThresholdMinFlag() : display().getThresholdMaxFlag();
        testing_support::MouseInput(flag).doubleClick({ 5.0f, 5.0f });
        auto* box = openPopup();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getTitleLabel().getText(), c.expectedTitle);
        // The popup shows the current threshold with two decimals.
        EXPECT_EQ(box->getValueLabel().getText(), c.lowerFlag ? "-40.00" : "0.00");

        // The popup is deleted after the return key; the safe pointer turns null once that
        // happens.
        juce::Component::SafePointer<juce::Component> alive(box);
        auto* field = box->getValueLabel().getCurrentTextEditor();
        ASSERT_NE(field, nullptr);
        // The text is set without notification and committed with the return key, as a typed entry
        // would be.
        field->setText(c.typed, false);
        field->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        // The thresholds are read only after the message loop has removed the popup.
        ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return alive == nullptr; }, 1000));
        // Typed values follow the typed rule: -105 is clamped to -100 with the upper kept, and
        // "loud" reads as 0, so the upper is pushed to 1.
        EXPECT_EQ(thresholds(), std::make_pair(c.expectedLower, c.expectedUpper));
    }
}

TEST_F(ThresholdHandles, WithoutAnEditorAboveItADoubleClickOpensNothing)
{
    // With the pane out of the editor, the flag has no editor above it to host a popup, so the
    // editor's child count must not change.
    editor->removeChildComponent(pane.get());
    const auto children = editor->getNumChildComponents();
    testing_support::MouseInput(display().getThresholdMaxFlag()).doubleClick({ 5.0f, 5.0f });
    EXPECT_EQ(editor->getNumChildComponents(), children);
}
} // namespace
