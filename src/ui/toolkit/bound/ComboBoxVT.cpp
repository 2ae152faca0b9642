/*
 * The box listens to its own selection and to its bound node. A user choice flows through
 * comboBoxChanged into the property, and a property change comes back through
 * valueTreePropertyChanged, which selects the item quietly. Both directions convert between item
 * id and value with the same idOffset and look up shortTexts for the closed box's text, and
 * setMixedValues switches between the mixed text and a redisplay of the stored value.
 */
#include "ui/toolkit/bound/ComboBoxVT.h"

namespace plvq
{
ComboBoxVT::ComboBoxVT(const juce::String& name) : ComboBoxLargeItems(name)
{
    juce::ComboBox::addListener(this);
}

ComboBoxVT::~ComboBoxVT()
{
    juce::ComboBox::removeListener(this);
    boundTree.removeListener(this);
}

void ComboBoxVT::addItem(const juce::String& text, int value, const juce::String& shortText)
{
    shortTexts.emplace(value, shortText); // keeps an existing entry
    juce::ComboBox::addItem(text, value + idOffset);
}

void ComboBoxVT::comboBoxChanged(juce::ComboBox*)
{
    // Ids are offset so that a value of 0 can still be an item.
    const auto value = getSelectedId() - idOffset;
    const auto entry = shortTexts.find(value);
    // Only values registered through addItem are written, so a selection with no entry, such as id
    // 0 (value -1000), writes nothing.
    if (entry == shortTexts.end() || ! boundTree.isValid())
        return;
    boundTree.setProperty(property, value, undoManager);
    if (entry->second.isNotEmpty())
        setText(entry->second, juce::dontSendNotification);
}

void ComboBoxVT::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& changed)
{
    if (tree != boundTree || changed != property || mixed)
        return;
    const auto value = static_cast<int>(boundTree.getProperty(property));
    setSelectedId(value + idOffset, juce::dontSendNotification);
    const auto entry = shortTexts.find(value);
    if (entry != shortTexts.end() && entry->second.isNotEmpty())
        setText(entry->second, juce::dontSendNotification);
}

void ComboBoxVT::setMixedValues(bool shouldBeMixed)
{
    if (shouldBeMixed == mixed)
        return;
    mixed = shouldBeMixed;
    if (mixed)
        setText(mixedText, juce::dontSendNotification);
    else
        valueTreePropertyChanged(boundTree, property);
}
} // namespace plvq
