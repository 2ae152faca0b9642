/*
 * A slider drawn as two labels side by side, a title and a value, that are controlled by mouse
 * gestures on the component. The labels let clicks through and send their mouse events here, so
 * dragging, wheeling or double-clicking either one changes the slider's value. mouseDown records
 * the start point and value; mouseDrag adds the deltas from ValueGestures to dragValue and sets
 * the snapped result. A double-click opens a PopupValueEditor over the value label inside the
 * plug-in editor. Mixed mode shows "..." and keeps the last value text so it can be restored.
 */
#include "ui/toolkit/widgets/DragLabel.h"

#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/popups/PopupValueEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace plvq
{
DragLabel::DragLabel(const juce::String& name)
    : juce::Slider(name)
{
    // An interval of 0 leaves the 0 to 1 range continuous, and gestures alone set the value, since
    // no text box is shown.
    setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 80, 20);
    setRange(0.0, 1.0, 0.0);
    for (auto* label : { &titleLabel, &valueLabel })
    {
        label->addMouseListener(this, true);
        label->setInterceptsMouseClicks(false, false);
        label->setEditable(false, false, false);
        label->setFont(juce::Font(LookNFeel::embeddedTypefaceName, 13.0f, juce::Font::plain));
        addAndMakeVisible(label);
    }
    valueLabel.setBorderSize(juce::BorderSize<int>(0));
    valueLabel.setJustificationType(juce::Justification::centredLeft);
    valueLabel.addListener(this);
    valueLabel.setText("1234", juce::dontSendNotification);
    // The 3 px right border keeps the right-aligned title clear of the value next to it.
    titleLabel.setBorderSize(juce::BorderSize<int>(0, 0, 0, 3));
    titleLabel.setJustificationType(juce::Justification::centredRight);
}

DragLabel::~DragLabel()
{
    // The listeners added in the constructor are removed here.
    valueLabel.removeListener(this);
    titleLabel.removeMouseListener(this);
    valueLabel.removeMouseListener(this);
}

void DragLabel::setValueUnderlined(bool underlined)
{
    valueLabel.setFont(valueLabel.getFont().withStyle(underlined
                                                          ? valueLabel.getFont().getStyleFlags() | juce::Font::underlined
                                                          : valueLabel.getFont().getStyleFlags() & ~juce::Font::underlined));
}

void DragLabel::mouseEnter(const juce::MouseEvent&)
{
    if (isEnabled())
        setValueUnderlined(true);
}

void DragLabel::mouseExit(const juce::MouseEvent&)
{
    setValueUnderlined(false);
}

void DragLabel::mouseDown(const juce::MouseEvent& event)
{
    lastMousePosition = event.getEventRelativeTo(this).getPosition();
    // Drags add up in dragValue rather than in the slider's value, so snapping while Shift is held
    // does not swallow the small steps that lead to the next mark.
    dragValue = static_cast<float>(getValue());
}

void DragLabel::mouseDrag(const juce::MouseEvent& event)
{
    if (! isEnabled()) // false also when an ancestor is disabled
        return;
    const auto position = event.getEventRelativeTo(this).getPosition();
    const bool fine = event.mods.isCtrlDown();
    const float delta = ValueGestures::dragDelta(lastMousePosition, position, fine);
    lastMousePosition = position;
    // A move that gives no delta still updates the last position but sets no value.
    if (delta == 0.0f)
        return;
    dragValue += delta;
    // Ctrl gives the fine delta; snapValue ignores the drag mode passed here.
    setValue(snapValue(dragValue, fine ? velocityDrag : absoluteDrag), juce::sendNotification);
}

void DragLabel::mouseUp(const juce::MouseEvent&) {}

// For example, "12.5 Hz" with unit "Hz" gives "12.5"; "12.5Hz" comes back whole, because the
// character before the unit is not a separator; an empty unit also returns the text unchanged.
juce::String DragLabel::textForEditing(const juce::String& shownText, const juce::String& unit)
{
    if (unit.isEmpty() || ! shownText.endsWith(unit))
        return shownText;
    // The unit follows a blank, or a thin space where the owner asked for one.
    const auto number = shownText.dropLastCharacters(unit.length());
    const auto separator = number.getLastCharacter();
    return separator == ' ' || separator == 0x2009 ? number.dropLastCharacters(1) : shownText;
}

void DragLabel::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (! isEnabled())
        return;
    // The popup is placed in the editor's coordinates, so the value label's bounds are converted
    // into them.
    auto* parent = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (parent == nullptr)
        return; // every field of the product sits inside the editor; elsewhere there is no box
    PopupValueEditor::show(titleText + " " + unitText, textForEditing(valueLabel.getText(), unitText),
                           parent->getLocalArea(&valueLabel, valueLabel.getLocalBounds()), parent, this,
                           &valueLabel);
    // Clears the underline once the value is opened for editing.
    mouseExit(event);
}

void DragLabel::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    ValueGestures::moveByWheel(*this, event, wheel, lastWheelTime);
}

double DragLabel::snapValue(double attemptedValue, juce::Slider::DragMode)
{
    // Snapping depends only on the value and snapMarks, whatever the drag mode.
    return ValueGestures::snapWhileShiftHeld(attemptedValue, snapMarks);
}

void DragLabel::labelTextChanged(juce::Label*) {}

void DragLabel::setValueText(const juce::String& text)
{
    // The text is kept while values are mixed, so it can be shown again when mixed mode ends.
    valueText = text;
    if (! mixed)
        valueLabel.setText(valueText, juce::dontSendNotification);
}

void DragLabel::setMixedValues(bool shouldBeMixed)
{
    // An unchanged state skips the relabel and the repaint.
    if (mixed == shouldBeMixed)
        return;
    mixed = shouldBeMixed;
    valueLabel.setText(mixed ? juce::String("...") : valueText, juce::dontSendNotification);
    repaint();
}

void DragLabel::resized()
{
    // The title gets titleWidth, capped at the component's width, and the value takes the rest,
    // which is 0 when the component is narrower than titleWidth.
    const int w0 = juce::jmin(titleWidth, getWidth());
    titleLabel.setBounds(0, 0, w0, getHeight());
    valueLabel.setBounds(w0, 0, getWidth() - w0, getHeight());
}
} // namespace plvq
