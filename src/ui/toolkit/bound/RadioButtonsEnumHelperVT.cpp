#include "ui/toolkit/bound/RadioButtonsEnumHelperVT.h"

#include "generator/layers/LayerConversions.h"
#include "ui/toolkit/PluginEditor.h"

namespace plvq
{
RadioButtonsEnumHelperVT::~RadioButtonsEnumHelperVT()
{
    boundTree.removeListener(this);
    for (auto* button : buttons)
        button->removeListener(this);
}

void RadioButtonsEnumHelperVT::addButton(juce::Button* button, int value)
{
    button->addListener(this);
    buttons.add(button);
    values.add(value);
    normalColour = button->findColour(juce::TextButton::buttonColourId, false);
    onColour = button->findColour(juce::TextButton::buttonOnColourId, false);
    mixedColour = normalColour.interpolatedWith(onColour, 0.5f);
}

void RadioButtonsEnumHelperVT::bind(const juce::ValueTree& tree, const juce::Identifier& propertyToEdit,
                                    juce::UndoManager* undo)
{
    undoManager = undo;
    boundTree.removeListener(this);
    boundTree = tree;
    property = propertyToEdit;
    boundTree.addListener(this);
    updateButtons();
}

void RadioButtonsEnumHelperVT::updateButtons()
{
    // Stored values are outside input: read safely (a 1e300 must not reach a cast to int).
    const auto value = layerconversion::readInt(boundTree.getProperty(property, 0));
    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons.getUnchecked(i);
        button->setVisible(buttonsVisible);
        button->setEnabled(buttonsEnabled);
        button->setToggleState(! mixed && buttonsEnabled && value == values[i], juce::dontSendNotification);
        button->setColour(juce::TextButton::buttonColourId, mixed && buttonsEnabled ? mixedColour : normalColour);
    }
}

void RadioButtonsEnumHelperVT::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& changed)
{
    if (tree == boundTree && changed == property)
        updateButtons();
}

void RadioButtonsEnumHelperVT::buttonClicked(juce::Button* button)
{
    const auto index = buttons.indexOf(button);
    if (index < 0)
        return;
    const auto value = values[index];
    const auto insideEditor = button->findParentComponentOfClass<PluginEditor>() != nullptr;
    if (! boundTree.isValid())
        return;
    boundTree.setProperty(property, value, undoManager);
    // While mixed the private node of a multi-selection may already hold the value: the forced
    // message makes its adapter write the value into every node all the same.
    if (mixed || ! insideEditor)
        boundTree.sendPropertyChangeMessage(property);
}
} // namespace plvq
