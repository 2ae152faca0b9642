/*
 * Gives pane controls a common set-up: each function configures one knob, caption or choice box
 * and then adds it to the pane, visible, so the caller only has to place it afterwards.
 */
#include "ui/toolkit/widgets/PaneControls.h"

namespace plvq
{
void PaneControls::setUpKnob(juce::Component& pane, vqKnob& knob, const juce::String& tooltip)
{
    knob.setTooltip(tooltip);
    // Normalised and continuous: interval 0.
    knob.setRange(0.0, 1.0, 0.0);
    knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // The background colour is cleared so that nothing is drawn behind the rotary.
    knob.setColour(juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
    pane.addAndMakeVisible(knob);
}

void PaneControls::setUpCaption(juce::Component& pane, juce::Label& caption)
{
    // The default sans-serif family in its Regular style at 13 px.
    caption.setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Regular", 13.0f));
    caption.setJustificationType(juce::Justification::centred);
    // Neither a single nor a double click starts editing.
    caption.setEditable(false, false, false);
    pane.addAndMakeVisible(caption);
}

void PaneControls::setUpChoiceBox(juce::Component& pane, juce::ComboBox& box, const juce::String& tooltip,
                                  const juce::String& nothingSelected)
{
    box.setTooltip(tooltip);
    box.setEditableText(false);
    box.setJustificationType(juce::Justification::centredLeft);
    box.setTextWhenNothingSelected(nothingSelected);
    box.setTextWhenNoChoicesAvailable("(no choices)");
    pane.addAndMakeVisible(box);
}
} // namespace plvq
