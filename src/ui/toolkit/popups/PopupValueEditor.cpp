/*
 * Builds the popup value editor and runs it. show creates the box sized to its title and colours
 * it from the parent's scheme. It then hands the box to BorderlessPopup and opens the field for
 * typing. resized rebuilds the outline that paint fills and strokes. labelTextChanged passes the
 * committed value to the target label when one was given, else to the receiver.
 */
#include "ui/toolkit/popups/PopupValueEditor.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/popups/BorderlessPopup.h"

#include <cmath>

// Both labels and widthForTitle use this font, so the measured width matches what is drawn.
juce::Font PopupValueEditor::labelFont()
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f);
}

int PopupValueEditor::widthForTitle(const juce::String& title)
{
    // For a title measuring 100.3 px, ceil gives 101, and adding 16 gives 117, above the 80
    // minimum; a 50 px title gives 66, so the box stays 80 wide.
    const auto titleWidth = static_cast<int>(std::ceil(labelFont().getStringWidthFloat(title)));
    return juce::jmax(minimumWidth, titleWidth + 16);
}

PopupValueEditor::PopupValueEditor()
{
    for (auto* label : { static_cast<juce::Label*>(&titleLabel), static_cast<juce::Label*>(&valueLabel) })
    {
        label->setFont(labelFont());
        label->setJustificationType(juce::Justification::centredLeft);
        label->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(label);
    }
    titleLabel.setEditable(false, false, false);
    // The field opens on a single click or a double click; the last false makes a loss of focus
    // commit the text rather than discard it.
    valueLabel.setEditable(true, true, false);
    valueLabel.addListener(this);
    setSize(120, boxHeight);
}

PopupValueEditor::~PopupValueEditor()
{
    valueLabel.removeListener(this);
}

void PopupValueEditor::show(const juce::String& title, const juce::String& valueText,
                            const juce::Rectangle<int>& anchor, juce::Component* parent,
                            juce::Label::Listener* receiver, juce::Label* target)
{
    if (parent == nullptr)
        return;

    auto editor = std::make_unique<PopupValueEditor>();
    editor->target = target;
    // This flag is kept apart from target, so a target deleted before the commit still blocks the
    // fallback to the receiver.
    editor->targetGiven = target != nullptr;
    editor->titleLabel.setText(title, juce::dontSendNotification);
    editor->valueLabel.setText(valueText, juce::dontSendNotification);

    const auto selection = plvq::getSchemeColour(parent, plvq::idSelectionMain);
    editor->valueLabel.setColour(juce::TextEditor::highlightColourId, selection);
    editor->valueLabel.setColour(juce::TextEditor::focusedOutlineColourId, selection);
    editor->backgroundColour = plvq::getSchemeColour(parent, plvq::idPopupBackground);
    editor->textColour = plvq::getSchemeColour(parent, plvq::idPopupText);
    editor->titleLabel.setColour(juce::Label::textColourId, editor->textColour);
    editor->valueLabel.setColour(juce::Label::textColourId, editor->textColour);
    editor->valueLabel.setColour(juce::Label::textWhenEditingColourId, editor->textColour);
    editor->valueLabel.setColour(juce::TextEditor::highlightedTextColourId, editor->textColour);

    editor->setSize(widthForTitle(title), boxHeight);

    auto* shown = editor.get();
    auto* listener = static_cast<BorderlessPopupListener*>(shown);
    // When the popup cannot be shown, nothing further is set up: no receiver is stored and no
    // editing starts.
    if (BorderlessPopup::show(editor.release(), anchor, parent, listener, true) == nullptr)
        return;

    shown->receiver = receiver;
    // A receiver that is not a component leaves this null, and labelTextChanged then never calls
    // it.
    shown->receiverComponent = dynamic_cast<juce::Component*>(receiver);
    shown->valueLabel.showEditor();
}

void PopupValueEditor::paint(juce::Graphics& g)
{
    g.setColour(backgroundColour);
    g.fillPath(outline);
    g.setColour(textColour.withAlpha(static_cast<juce::uint8>(0x99)));
    g.strokePath(outline, juce::PathStrokeType(0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void PopupValueEditor::resized()
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    titleLabel.setBounds(0, 4, getWidth(), 15);
    // In the 40 px box the title spans y 4 to 19 and the value y 21 to 36, inset 4 px on each
    // side.
    valueLabel.setBounds(4, getHeight() - 19, getWidth() - 8, 15);

    outline.clear();
    outline.startNewSubPath(1.0f, 1.0f);
    // In a 120 by 40 box the top edge runs from x 1 to 114, then a curve bends down to (119, 6).
    outline.lineTo(w - 6.0f, 1.0f);
    outline.cubicTo(w - 3.0f, 1.0f, w - 1.0f, 3.0f, w - 1.0f, 6.0f);
    outline.lineTo(w - 1.0f, h - 6.0f);
    outline.cubicTo(w - 1.0f, h - 3.0f, w - 3.0f, h - 1.0f, w - 6.0f, h - 1.0f);
    outline.lineTo(6.0f, h - 1.0f);
    outline.cubicTo(3.0f, h - 1.0f, 1.0f, h - 3.0f, 1.0f, h - 6.0f);
    outline.closeSubPath();
}

void PopupValueEditor::labelTextChanged(juce::Label* label)
{
    if (label != &valueLabel)
        return;
    if (targetGiven)
    {
        // The target gets the text with a notification, so its own listeners act on it; the
        // receiver is instead handed the popup's label.
        if (auto* targetLabel = target.getComponent())
            targetLabel->setText(valueLabel.getText(), juce::sendNotification);
    }
    else if (receiver != nullptr && receiverComponent != nullptr)
        receiver->labelTextChanged(&valueLabel);
}
