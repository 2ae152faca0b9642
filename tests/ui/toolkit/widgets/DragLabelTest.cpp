/*
 * Tests the drag label in five areas: the static textForEditing that strips a trailing unit, the
 * hover underline, the split between title and value labels, the mixed-values display, and the
 * double-click path. Double-click opens a borderless popup holding a value editor. That path runs
 * through the message loop: the popup is found as the editor's last child, and Return in its text
 * editor delivers the new text to labelTextChanged. The popup then leaves the editor on its own.
 */
#include "ui/toolkit/popups/BorderlessPopup.h"
#include "ui/toolkit/popups/PopupValueEditor.h"
#include "ui/toolkit/widgets/DragLabel.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

namespace
{
class DragLabelTest : public testing_support::WidgetTest
{
protected:
    // titleWidth is set before the bounds, so the layout that runs when the size changes already
    // uses 33 px.
    DragLabelTest()
    {
        editor->addAndMakeVisible(field);
        field.titleWidth = 33;
        field.setBounds(100, 50, 90, 16);
    }

    plvq::DragLabel field { "start" };
    // mouse is declared after field, so it is built around a field that already exists.
    testing_support::MouseInput mouse { field };
};

TEST(DragLabel, EditTextLosesTheUnitOnlyWhenTheTextEndsWithIt)
{
    struct Case
    {
        const char* shown;
        const char* unit;
        const char* expected;
    };
    // The unit is dropped only when the text ends with it after a space or a thin space. "12.5ms"
    // keeps it, "4 ms x" does not end with it, and a bare "ms" has no space before it.
    const Case cases[] = {
        { "12.5 ms", "ms", "12.5" },
        { "off", "ms", "off" },   // once opened empty
        { "12", "", "12" },       // once opened as "1"
        { "ms", "ms", "ms" },
        { "-3 dB", "dB", "-3" },
        { "4 ms x", "ms", "4 ms x" },
        { "12.5\u2009ms", "ms", "12.5" }, // a thin space before the unit
        { "12.5ms", "ms", "12.5ms" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(plvq::DragLabel::textForEditing(juce::String::fromUTF8(c.shown), c.unit), c.expected)
            << c.shown << " / " << c.unit;
}

TEST_F(DragLabelTest, HoverUnderlinesTheValueOnlyWhileEnabled)
{
    mouse.press({ 5, 5 }); // no effect on the underline
    mouse.release({ 5, 5 });
    field.mouseEnter(mouse.event({ 5, 5 }, {}));
    EXPECT_TRUE(field.valueLabel.getFont().isUnderlined());
    field.mouseExit(mouse.event({ 5, 5 }, {}));
    EXPECT_FALSE(field.valueLabel.getFont().isUnderlined());

    // Once the field is disabled, entering it no longer underlines the value.
    field.setEnabled(false);
    field.mouseEnter(mouse.event({ 5, 5 }, {}));
    EXPECT_FALSE(field.valueLabel.getFont().isUnderlined());
}

TEST_F(DragLabelTest, TitleTakesItsWidthAtMostTheWholeField)
{
    EXPECT_EQ(field.titleLabel.getBounds(), juce::Rectangle<int>(0, 0, 33, 16));
    // The value label takes what the title leaves: 90 − 33 = 57.
    EXPECT_EQ(field.valueLabel.getBounds(), juce::Rectangle<int>(33, 0, 57, 16));
    field.titleWidth = 120;
    field.resized();
    // A title wider than the field is cut to the 90 px field, which leaves the value label 0 wide.
    EXPECT_EQ(field.titleLabel.getBounds(), juce::Rectangle<int>(0, 0, 90, 16));
    EXPECT_EQ(field.valueLabel.getWidth(), 0);
}

TEST_F(DragLabelTest, MixedShowsDotsAndGivesBackTheStoredText)
{
    field.setValueText("12.5 ms");
    EXPECT_EQ(field.valueLabel.getText(), "12.5 ms");
    field.setMixedValues(true);
    EXPECT_EQ(field.valueLabel.getText(), "...");
    field.setValueText("13 ms"); // stored, not shown while mixed
    EXPECT_EQ(field.valueLabel.getText(), "...");
    field.setMixedValues(false);
    EXPECT_EQ(field.valueLabel.getText(), "13 ms");
}

/** Records what the popup value editor delivers to the field. */
struct RecordingField : plvq::DragLabel
{
    using plvq::DragLabel::DragLabel;
    // Collects each text handed to the field so the test can see what the popup delivered.
    void labelTextChanged(juce::Label* label) override { received.add(label->getText()); }
    juce::StringArray received;
};

TEST_F(DragLabelTest, DoubleClickOpensTheValueBoxOnTheValueWithoutItsUnit)
{
    RecordingField recording("start");
    editor->addAndMakeVisible(recording);
    recording.setBounds(100, 50, 90, 16);
    recording.titleWidth = 33;
    // resized runs again because setBounds laid the field out before titleWidth was set to 33.
    recording.resized();
    recording.titleText = "Start";
    recording.unitText = "ms";
    recording.setValueText("12.5 ms");
    testing_support::MouseInput input(recording);
    input.doubleClick({ 50, 8 });

    // The popup is the last component added to the editor, so it is its final child.
    auto* popup = dynamic_cast<BorderlessPopup*>(editor->getChildComponent(editor->getNumChildComponents() - 1));
    ASSERT_NE(popup, nullptr);
    auto* box = dynamic_cast<PopupValueEditor*>(popup->getContent());
    ASSERT_NE(box, nullptr);
    // The popup title joins titleText and unitText with a space.
    EXPECT_EQ(box->getTitleLabel().getText(), "Start ms");
    auto* textEditor = box->getValueLabel().getCurrentTextEditor();
    ASSERT_NE(textEditor, nullptr);
    EXPECT_EQ(textEditor->getText(), "12.5");
    // Opening the popup leaves the value without its underline.
    EXPECT_FALSE(recording.valueLabel.getFont().isUnderlined());
    // Centred on the value label (x 133..190, y 50..66).
    EXPECT_EQ(popup->getBounds().getCentre(), juce::Point<int>(161, 58));

    textEditor->setText("14", false);
    textEditor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); // handled through the message loop
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return ! recording.received.isEmpty(); }, 1000));
    EXPECT_EQ(recording.received, juce::StringArray("14"));
    // The popup leaves the editor after delivering the text; waiting for that keeps it from
    // outliving the test.
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return editor->getIndexOfChildComponent(popup) < 0; }, 1000));
}
} // namespace
