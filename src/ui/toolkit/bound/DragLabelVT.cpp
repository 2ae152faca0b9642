/*
 * Keeps a drag field's position, its value text and one numeric node property in step through a
 * parameter range. Positions are 0..1, the node holds range units, and the text shows range units
 * times displayFactor. attach stores the binding and shows the stored value before it starts
 * listening, and the integer-only, unit and separator setters each redraw through showAgain. A
 * drag writes the node and its echo redraws the field, while typed text is scaled, held to the
 * range and written, or, in a field with no property, shown or handed to onValueTyped.
 */
#include "ui/toolkit/bound/DragLabelVT.h"

#include "ui/toolkit/bound/BoundRange.h"

namespace plvq
{
DragLabelVT::DragLabelVT(const juce::String& name) : DragLabel(name)
{
    juce::Slider::addListener(this);
}

DragLabelVT::~DragLabelVT()
{
    juce::Slider::removeListener(this);
    boundTree.removeListener(this);
}

void DragLabelVT::attach(const juce::ValueTree& tree, const juce::Identifier& propertyToEdit,
                         const ParameterRange* range, const juce::String& labelText, juce::UndoManager* undo,
                         int newTitleWidth, const juce::String& popupName)
{
    jassert(range != nullptr);
    // Leaves the old node before rebinding, so a rebound field does not listen to both nodes.
    boundTree.removeListener(this);
    boundTree = tree;
    property = propertyToEdit;
    undoManager = undo;
    parameterRange = range;

    titleWidth = newTitleWidth;
    // The title width changes the layout, so the parts are laid out again at once.
    resized();
    titleText = popupName.isNotEmpty() ? popupName : labelText;
    unitText = parameterRange->getUnit();
    titleLabel.setText(labelText, juce::dontSendNotification);
    // The qualified calls here and in showAgain bypass any override in a derived class, such as
    // the multi-tree adapter's, which would write on to other nodes.
    if (! boundTree.isValid())
        setValueText(unboundText);
    else
        DragLabelVT::valueTreePropertyChanged(boundTree, property);
    snapMarks = BoundRange::normalisedMarks(*parameterRange);
    boundTree.addListener(this);
    repaint();
}

void DragLabelVT::setIntegerOnly(bool shouldBeIntegerOnly)
{
    integerOnly = shouldBeIntegerOnly;
    showAgain();
}

void DragLabelVT::setUnitAndDisplayFactor(const juce::String& unit, float factor)
{
    unitText = unit;
    displayFactor = factor;
    showAgain();
}

void DragLabelVT::setUnitSeparator(const juce::String& separator)
{
    unitSeparator = separator;
    showAgain();
}

void DragLabelVT::showAgain()
{
    if (parameterRange == nullptr)
        return;
    if (boundTree.isValid())
    {
        DragLabelVT::valueTreePropertyChanged(boundTree, property);
        return;
    }
    // With no valid node the value comes from the current position, which is run through the range
    // and back so that the position matches the value whose text is shown.
    const auto value = parameterRange->convertFrom0to1(static_cast<float>(getValue()));
    setValue(parameterRange->convertTo0to1(value), juce::dontSendNotification);
    setValueText(getTextForValue(value * displayFactor));
}

juce::String DragLabelVT::getTextForValue(float value) const
{
    if (parameterRange == nullptr)
        return {};
    auto text = parameterRange->getTextForValue(value);
    // Cuts rather than rounds: "12.7" shows as "12".
    if (integerOnly && text.containsChar('.'))
        text = text.upToFirstOccurrenceOf(".", false, false);
    // The test is against the range's own text, so a value the range calls "off" shows without
    // separator or unit.
    if (text == "off" || unitText.isEmpty())
        return text;
    return text + unitSeparator + unitText;
}

void DragLabelVT::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& changed)
{
    if (changed != property || parameterRange == nullptr)
        return;
    // The position uses the stored value unscaled; only the text is multiplied by displayFactor.
    const auto stored = BoundRange::readFloat(boundTree, property);
    setValue(parameterRange->convertTo0to1(stored), juce::dontSendNotification);
    // On an invalid node the position still moves, but the text is left alone so the unbound " - "
    // stays.
    if (boundTree.isValid())
        setValueText(getTextForValue(stored * displayFactor));
}

void DragLabelVT::sliderValueChanged(juce::Slider* slider)
{
    if (slider != this || parameterRange == nullptr)
        return;
    const auto value = parameterRange->convertFrom0to1(static_cast<float>(getValue()));
    // A bound field only writes; the node's change returns through valueTreePropertyChanged to
    // redo the text. With a property but an invalid node the drag changes nothing shown.
    if (! property.isNull())
    {
        if (boundTree.isValid())
            boundTree.setProperty(property, static_cast<double>(value), undoManager);
        return;
    }
    // A field with no property has no echo to wait for, so it settles its own position and text.
    setValue(parameterRange->convertTo0to1(value), juce::dontSendNotification);
    setValueText(getTextForValue(value * displayFactor));
}

void DragLabelVT::labelTextChanged(juce::Label* label)
{
    if (label != &valueLabel || parameterRange == nullptr)
        return;
    // The text is in shown units and the range in stored ones: divide before limiting, or 4410
    // samples typed into a fade of at most 500 ms would become 500 / 44.1 ms. A zero factor would
    // turn every typed value into infinity.
    const auto typed = parameterRange->getValueForText(label->getText());
    const auto unscaled = displayFactor != 0.0f ? typed / displayFactor : typed;
    if (property.isNull() && onValueTyped != nullptr)
    {
        onValueTyped(static_cast<double>(unscaled)); // the owner shows the outcome through setValueText
        // Puts back the shown text (or "...") in place of what was typed, whatever the owner does
        // with the value.
        valueLabel.setText(mixed ? juce::String("...") : valueText, juce::dontSendNotification);
        return;
    }
    // Typed values outside the range are held to its ends before anything is shown or written.
    const auto value = BoundRange::clamp(*parameterRange, unscaled);
    setValueText(getTextForValue(value * displayFactor));
    valueLabel.setText(mixed ? juce::String("...") : valueText, juce::dontSendNotification); // not the typed text
    if (boundTree.isValid() && ! property.isNull())
    {
        boundTree.setProperty(property, static_cast<double>(value), undoManager);
        // A ValueTree sends nothing when the new value equals the old one, so a mixed field typed
        // to the value one node already holds still sends this message and lets listeners spread
        // it to every node.
        if (mixed)
            boundTree.sendPropertyChangeMessage(property);
        return;
    }
    // The async notification reaches the slider's listeners, including this one, which then
    // redraws the text.
    setValue(parameterRange->convertTo0to1(value), juce::sendNotificationAsync);
}
} // namespace plvq
