/*
 * Builds the dialog's prompt, fields, optional labels and buttons from the request, lays them out
 * below a painted title strip, and turns Return, Escape, OK and Cancel into one finish step.
 * finish sets a flag on its first call, so whichever of those fires first decides the result and
 * the later ones do nothing. It then leaves the modal state, hides the dialog and tells the owner
 * through onFinished, and runs the result's callback last.
 */
#include "ui/toolkit/services/TextInputDialog.h"
#include "ui/toolkit/TextFit.h"

namespace plvq
{
TextInputDialog::TextInputDialog(const UiServices::TextInputRequest& textRequest, UiServices::TextInputCallback done)
    : request(textRequest), callback(std::move(done))
{
    setName(request.title);
    setWantsKeyboardFocus(true);

    promptLabel.setText(request.prompt, juce::dontSendNotification);
    promptLabel.setJustificationType(juce::Justification::topLeft);
    addAndMakeVisible(promptLabel);

    // A focused field receives Return and Escape itself, so these handlers send them to the same
    // accept and cancel that the buttons use.
    for (auto* field : { &field1, &field2 })
    {
        field->setMultiLine(false);
        field->onReturnKey = [this] { accept(); };
        field->onEscapeKey = [this] { cancel(); };
    }
    field1.setText(request.text1, false);
    addAndMakeVisible(field1);
    // field2 is configured either way and still gets bounds in resized, but it is only shown for a
    // two-field request.
    if (request.twoFields)
    {
        field2.setText(request.text2, false);
        addAndMakeVisible(field2);
    }

    // hasLabels needs two fields and a non-empty label1, so a one-field request that sets label1
    // gets no labels.
    if (hasLabels())
    {
        label1.setText(request.label1, juce::dontSendNotification);
        label2.setText(request.label2, juce::dontSendNotification);
        for (auto* label : { &label1, &label2 })
        {
            label->setJustificationType(juce::Justification::centredRight);
            addAndMakeVisible(*label);
        }
    }

    okButton.onClick = [this] { accept(); };
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);

    // For example, a labelled two-field dialog is 450 by 212 (24 + 188), a one-field dialog 360 by
    // 182, and two fields without labels 360 by 212.
    setSize(hasLabels() ? wideWidth : narrowWidth,
            titleHeight + (request.twoFields ? twoFieldHeight : oneFieldHeight));
}

TextInputDialog::~TextInputDialog() = default;

void TextInputDialog::accept()
{
    finish(false);
}

void TextInputDialog::cancel()
{
    finish(true);
}

void TextInputDialog::finish(bool cancelled)
{
    // Return in a field followed by a click on OK, or a second key, arrives here again and is
    // dropped.
    if (finished)
        return;
    finished = true;

    UiServices::TextInputResult result;
    result.cancelled = cancelled;
    result.text1 = cancelled ? request.text1 : field1.getText();
    // With one field, text2 always comes back unchanged from the request.
    result.text2 = cancelled || ! request.twoFields ? request.text2 : field2.getText();

    // The callback is moved to a local first, so it stays alive even if onFinished or the callback
    // itself deletes this dialog, and a second run finds nothing to call.
    auto done = std::move(callback);
    // Passing false checks the whole modal stack, not only the foremost modal component.
    if (isCurrentlyModal(false))
        exitModalState(cancelled ? 0 : 1);
    setVisible(false);
    if (onFinished)
        onFinished(*this);
    // Last: the callback may close the editor, and this dialog with it.
    if (done)
        done(result);
}

void TextInputDialog::paint(juce::Graphics& g)
{
    const auto& laf = getLookAndFeel();
    g.fillAll(laf.findColour(juce::ResizableWindow::backgroundColourId));
    g.setColour(laf.findColour(juce::TextButton::buttonColourId));
    g.fillRect(getLocalBounds().removeFromTop(titleHeight));
    g.setColour(laf.findColour(juce::Label::textColourId));
    // The title is inset by half the margin, 10 px on each side, inside the strip.
    TextFit::drawText(g, *this, request.title, getLocalBounds().removeFromTop(titleHeight).reduced(margin / 2, 0).toFloat(),
                      juce::Justification::centredLeft, true);
    g.drawRect(getLocalBounds());
}

void TextInputDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight() - titleHeight;
    const int fieldX = hasLabels() ? labelledFieldX : margin;
    const auto at = [this](int x, int y, int w, int h) { return juce::Rectangle<int>(x, titleHeight + y, w, h); };

    promptLabel.setBounds(at(margin, promptY, promptWidth, promptHeight));
    // The field runs from its x to 20 px before the right edge: 330 px wide at x 100 in the wide
    // form, 320 px at x 20 in the narrow one.
    field1.setBounds(at(fieldX, field1Y, width - margin - fieldX, fieldHeight));
    field2.setBounds(at(fieldX, field2Y, width - margin - fieldX, fieldHeight));
    label1.setBounds(at(margin, label1Y, labelWidth, labelHeight));
    label2.setBounds(at(margin, label2Y, labelWidth, labelHeight));

    // For the one-field height of 158 the buttons sit at 117 below the strip; in a 360-wide dialog
    // OK starts at x 260 and Cancel at 170.
    const int buttonY = height - buttonBottomGap - buttonHeight;
    okButton.setBounds(at(width - okRightOffset, buttonY, buttonWidth, buttonHeight));
    cancelButton.setBounds(at(width - cancelRightOffset, buttonY, buttonWidth, buttonHeight));
}

// This handles the keys while the dialog itself has focus; returning false passes any other key
// on.
bool TextInputDialog::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        accept();
        return true;
    }
    return false;
}
} // namespace plvq
