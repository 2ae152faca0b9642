/*
 * Drives the popup value editor through its static show() call and checks its size, its painting
 * and where a committed text goes. The fixture's open() finds the BorderlessPopup as the editor's
 * last child and returns that popup's content as the value box. type() writes into the box's value
 * field, presses a key, then waits for the box to be deleted. The cases show a commit going to the
 * target label when one is given, otherwise to the receiver, and never to objects deleted while
 * the box was open.
 */
#include "ui/toolkit/popups/BorderlessPopup.h"
#include "ui/toolkit/popups/PopupValueEditor.h"
#include "ui/toolkit/widgets/WidgetFixture.h"
#include "ui/toolkit/widgets/vqKnob.h"

#include <cmath>

namespace
{
/** A label that records the texts set on it with a notification, and a receiver that records
    what it is told. */
struct Target : juce::Label, juce::Label::Listener
{
    Target() { addListener(this); }
    void labelTextChanged(juce::Label* label) override { received.add(label->getText()); }
    juce::StringArray received;
};

class PopupValueEditorTest : public testing_support::WidgetTest
{
protected:
    // Returns null if the last child is not a BorderlessPopup or its content is not a
    // PopupValueEditor; the tests catch that with ASSERT_NE.
    PopupValueEditor* open(const juce::String& title, const juce::String& text, juce::Label::Listener* receiver,
                           juce::Label* target)
    {
        PopupValueEditor::show(title, text, { 200, 100, 40, 40 }, editor.get(), receiver, target);
        auto* popup = dynamic_cast<BorderlessPopup*>(editor->getChildComponent(editor->getNumChildComponents() - 1));
        return popup != nullptr ? dynamic_cast<PopupValueEditor*>(popup->getContent()) : nullptr;
    }

    /** Types the text into the open field and ends with the key; true once the box has gone. */
    bool type(PopupValueEditor* box, const juce::String& text, int key)
    {
        // The box is deleted on Return or Escape, so whether it still exists is tracked through a
        // SafePointer rather than the raw pointer.
        juce::Component::SafePointer<juce::Component> alive(box);
        auto* field = box->getValueLabel().getCurrentTextEditor();
        // No text editor means the value label is not being edited, so nothing can be typed.
        if (field == nullptr)
            return false;
        // The text is set without a notification, so only the key press decides whether it is
        // committed.
        field->setText(text, false);
        field->keyPressed(juce::KeyPress(key));
        return testing_support::runMessageLoopUntil([&] { return alive == nullptr; }, 1000);
    }
};

TEST_F(PopupValueEditorTest, WidthFollowsTheTitleHeightIsForty)
{
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f);
    for (const juce::String title : { "a", "gain dB", "a much longer title for the value box ms" })
    {
        SCOPED_TRACE(title);
        // The width is the title's width in 15-point default sans, rounded up, plus 16, and never
        // below 80. A one-letter title stays at 80, while the long title grows past it.
        const int expected = std::max(80, static_cast<int>(std::ceil(font.getStringWidthFloat(title))) + 16);
        EXPECT_EQ(PopupValueEditor::widthForTitle(title), expected);
        auto* box = open(title, "1", nullptr, nullptr);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getWidth(), expected);
        EXPECT_EQ(box->getHeight(), 40);
        // The value field sits 4 pixels in from each side, 21 from the top and 15 high, so its
        // width is the box width less 8.
        EXPECT_EQ(box->getValueLabel().getBounds(), juce::Rectangle<int>(4, 21, expected - 8, 15));
        // Escape closes each box, so popups do not pile up in the editor across titles.
        EXPECT_TRUE(type(box, "1", juce::KeyPress::escapeKey));
    }
    EXPECT_GT(PopupValueEditor::widthForTitle("a much longer title for the value box ms"), 80);
}

TEST_F(PopupValueEditorTest, PaintsTheBoxInThePopupColours)
{
    auto* box = open("gain dB", "1.0", nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    const auto image = testing_support::paintToImage(*box);
    EXPECT_EQ(image.getPixelAt(box->getWidth() / 2, 20), juce::Colour(popupBackground));
    // The top-left corner is drawn square and opaque, while the bottom-right corner is rounded and
    // left fully transparent.
    EXPECT_GT(image.getPixelAt(1, 1).getAlpha(), 200);                                        // square corner
    EXPECT_EQ(image.getPixelAt(box->getWidth() - 1, box->getHeight() - 1).getAlpha(), 0); // rounded corner
    EXPECT_EQ(box->getTitleLabel().findColour(juce::Label::textColourId), juce::Colour(popupText));
    EXPECT_TRUE(type(box, "", juce::KeyPress::escapeKey));
}

TEST_F(PopupValueEditorTest, CommitsChangedTextToTheTargetOnly)
{
    struct Case
    {
        const char* what;
        const char* typed;
        int key;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { "Return commits", "2.5", juce::KeyPress::returnKey, juce::StringArray("2.5") },
        { "the same text commits nothing", "1.0", juce::KeyPress::returnKey, {} },
        { "Escape discards", "2.5", juce::KeyPress::escapeKey, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Target target, receiver;
        // The target shows the value with its unit, while the box opens with the bare number;
        // typing that same bare number, 1.0, counts as no change.
        target.setText("1.0 dB", juce::dontSendNotification);
        auto* box = open("gain dB", "1.0", &receiver, &target);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(type(box, c.typed, c.key));
        // Only notified texts are recorded, so an empty list means the target was told of no
        // change.
        EXPECT_EQ(target.received, c.expected);
        // When a target is given, the receiver is never told, whatever the key.
        EXPECT_TRUE(receiver.received.isEmpty());
    }
}

TEST_F(PopupValueEditorTest, ReceiverHearsWhenThereIsNoTarget)
{
    Target receiver;
    editor->addAndMakeVisible(receiver);
    EXPECT_TRUE(type(open("level", "3", &receiver, nullptr), "4", juce::KeyPress::returnKey));
    EXPECT_EQ(receiver.received, juce::StringArray("4"));
}

TEST_F(PopupValueEditorTest, CommitToAVanishedTargetOrReceiverDoesNothing)
{
    // Rebuilt while the box was open: the commit must not reach the deleted objects.
    auto target = std::make_unique<Target>();
    auto receiver = std::make_unique<Target>();
    auto* box = open("gain dB", "1.0", receiver.get(), target.get());
    // The target is deleted while the box is open; the commit must neither reach it nor fall back
    // to the receiver.
    target.reset();
    EXPECT_TRUE(type(box, "2", juce::KeyPress::returnKey));
    EXPECT_TRUE(receiver->received.isEmpty()); // a given target is not replaced by the receiver

    box = open("gain dB", "1.0", receiver.get(), nullptr);
    receiver.reset();
    // This time only the receiver is deleted; the box must still close without calling it.
    EXPECT_TRUE(type(box, "2", juce::KeyPress::returnKey));
}

TEST_F(PopupValueEditorTest, KnobOpensTheBoxCentredOnItselfWithTitleAndUnit)
{
    struct RecordingKnob : vqKnob
    {
        using vqKnob::vqKnob;
        void labelTextChanged(juce::Label* label) override { received.add(label->getText()); }
        juce::StringArray received;
    };
    RecordingKnob knob("gain:");
    editor->addAndMakeVisible(knob);
    knob.setBounds(300, 100, 50, 60);
    knob.unitText = "dB";
    knob.getValueLabel().setText("-3.0", juce::dontSendNotification);
    // A double-click in the knob's middle opens the value box; the commit later reaches the knob's
    // labelTextChanged and its value label.
    testing_support::MouseInput(knob).doubleClick({ 25, 30 });

    auto* popup = dynamic_cast<BorderlessPopup*>(editor->getChildComponent(editor->getNumChildComponents() - 1));
    ASSERT_NE(popup, nullptr);
    auto* box = dynamic_cast<PopupValueEditor*>(popup->getContent());
    ASSERT_NE(box, nullptr);
    // The title is the knob's name and its unit joined by a space.
    EXPECT_EQ(box->getTitleLabel().getText(), "gain: dB");
    // Centred on the knob's centre, (300 + 25, 100 + 30).
    EXPECT_EQ(popup->getBounds().getCentre(), juce::Point<int>(325, 130));
    EXPECT_TRUE(type(box, "-6", juce::KeyPress::returnKey));
    EXPECT_EQ(knob.received, juce::StringArray("-6"));
    EXPECT_EQ(knob.getValueLabel().getText(), "-6");
}
} // namespace
