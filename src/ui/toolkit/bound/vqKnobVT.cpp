/*
 * Binds the knob's 0..1 slider value to a stored number through a ParameterRange: turns and typed
 * text are converted and written to the node, and node changes come back through showStoredValue,
 * which moves the thumb and refreshes the texts.
 */
#include "ui/toolkit/bound/vqKnobVT.h"

#include "ui/toolkit/bound/BoundRange.h"

#include <cmath>

namespace plvq
{
vqKnobVT::vqKnobVT(const juce::String& name) : vqKnob(name)
{
    juce::Slider::addListener(this);
}

vqKnobVT::~vqKnobVT()
{
    juce::Slider::removeListener(this);
    boundTree.removeListener(this);
}

void vqKnobVT::attach(const juce::ValueTree& tree, const juce::Identifier& propertyToEdit, const ParameterRange* range,
                      juce::UndoManager* undo)
{
    jassert(range != nullptr);
    parameterRange = range;
    // On a rebind the old node stops reporting before the handle is replaced.
    boundTree.removeListener(this);
    boundTree = tree;
    property = propertyToEdit;
    undoManager = undo;

    unitText = parameterRange->getUnit();
    repaint();
    showStoredValue();
    // A knob without a name (its caption stands elsewhere) draws no title at all.
    titleText = getName().isNotEmpty() ? getName() + ":" : juce::String();
    repaint();
    if (BoundRange::containsZero(*parameterRange))
    {
        zeroPosition = parameterRange->convertTo0to1(0.0f);
        repaint();
    }
    scaleMarks = BoundRange::normalisedMarks(*parameterRange);
    // Added last, after every field the handler reads has been set.
    boundTree.addListener(this);
    repaint();
}

void vqKnobVT::sliderValueChanged(juce::Slider* slider)
{
    if (slider != this || parameterRange == nullptr)
        return;
    // The slider holds the normalised position; the range turns it back into the stored unit, and
    // the write echoes back only as a text refresh because the thumb is already within tolerance.
    const auto value = parameterRange->convertFrom0to1(static_cast<float>(getValue()));
    if (boundTree.isValid())
        boundTree.setProperty(property, static_cast<double>(value), undoManager);
}

void vqKnobVT::labelTextChanged(juce::Label* label)
{
    if (label != &valueLabel || parameterRange == nullptr)
        return;
    const auto value = BoundRange::clamp(*parameterRange, parameterRange->getValueForText(label->getText()));
    if (boundTree.isValid())
    {
        boundTree.setProperty(property, static_cast<double>(value), undoManager);
        // A multi-selection's private node may already hold the value: the message makes its
        // adapter write it into every node all the same.
        if (mixed)
            boundTree.sendPropertyChangeMessage(property);
    }
    // Rewriting the label silently replaces the user's text with the range's own formatting and
    // does not re-enter this handler.
    valueLabel.setText(mixed ? juce::String("...") : parameterRange->getTextForValue(value),
                       juce::dontSendNotification);
}

void vqKnobVT::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& changed)
{
    if (changed == property)
        showStoredValue();
}

void vqKnobVT::showStoredValue()
{
    if (parameterRange == nullptr)
        return;
    const auto stored = BoundRange::readFloat(boundTree, property);
    const auto position = parameterRange->convertTo0to1(stored);
    // Example: a thumb at 0.50000 and a stored position of 0.50003 leave the thumb where it is;
    // only the texts below are refreshed.
    if (std::abs(static_cast<float>(getValue()) - position) > thumbTolerance)
        setValue(position, juce::dontSendNotification);
    // valueText is kept current even while mixed, when the label itself keeps its placeholder.
    valueText = parameterRange->getTextForValue(stored);
    if (! mixed)
        valueLabel.setText(valueText, juce::dontSendNotification);
}
} // namespace plvq
