/*
 * Builds one text button per choice name in a row to the right of a painted title, and binds the
 * selection to an int property that holds the chosen index. attach rebuilds everything in order:
 * it rebinds the node, drops every child and old button, creates the new buttons, lays them out
 * and only then shows the stored value. A button turned on writes its index with the undo manager,
 * and a property change turns on the button at that index without notification.
 */
#include "ui/toolkit/bound/RadioButtonGroupVT.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/TextFit.h"

#include <algorithm>

namespace plvq
{
namespace
{
// All buttons share this group id, so turning one on turns the others off; one group per component
// needs only one id.
constexpr int radioGroupId = 1;
}

RadioButtonGroupVT::RadioButtonGroupVT(PluginEditor* editor) : PluginComponent(editor) {}

RadioButtonGroupVT::~RadioButtonGroupVT()
{
    boundTree.removeListener(this);
    for (auto* button : buttons)
        button->removeListener(this);
}

void RadioButtonGroupVT::attach(const float& newTitleWidth, const juce::ValueTree& tree,
                                const juce::Identifier& propertyToEdit, const ParameterRangeStrings* choiceNames,
                                juce::UndoManager* undo)
{
    undoManager = undo;
    titleText = getName();
    titleWidth = newTitleWidth;

    boundTree.removeListener(this);
    boundTree = tree;
    property = propertyToEdit;
    choices = choiceNames;
    boundTree.addListener(this);

    // Every child is removed, not only the buttons, and the old buttons stop being listened to
    // before the array is emptied.
    for (int i = getNumChildComponents(); --i >= 0;)
        removeChildComponent(i);
    for (auto* button : buttons)
        button->removeListener(this);
    buttons.clear();

    // Null choices give no buttons while the property stays bound.
    const auto count = choices != nullptr ? static_cast<int>(choices->choices.size()) : 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& name = choices->choices[static_cast<size_t>(i)];
        auto* button = new juce::TextButton(name);
        button->setColour(juce::TextButton::buttonColourId, findColour(juce::TextButton::buttonColourId, false));
        button->setClickingTogglesState(true);
        button->setRadioGroupId(radioGroupId);
        button->addListener(this);
        // A single button counts as the first, so it is drawn connected on its right.
        if (count == 1 || i == 0)
            button->setConnectedEdges(juce::Button::ConnectedOnRight);
        else if (i == count - 1)
            button->setConnectedEdges(juce::Button::ConnectedOnLeft);
        else
            button->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        button->setTooltip(getTooltip());
        buttons.add(button);
        addAndMakeVisible(button);
    }

    resized();
    valueTreePropertyChanged(boundTree, property);
}

void RadioButtonGroupVT::paint(juce::Graphics& g)
{
    const auto alpha = isEnabled() ? 0xff : 0x7f; // isEnabled is false when an ancestor is disabled
    g.setColour(getSchemeColour(idTextMain).withAlpha(static_cast<juce::uint8>(alpha)));
    g.setFont(titleFont);
    // The title sits right-aligned in titleWidth less 2 px, so it ends just before the first
    // button.
    TextFit::drawText(g, *this, titleText,
                      juce::Rectangle<int>(0, 0, std::min(getWidth(), static_cast<int>(titleWidth - 2.0f)), getHeight())
                          .toFloat(),
                      juce::Justification::centredRight, true);
}

void RadioButtonGroupVT::resized()
{
    // Buttons start at titleWidth and each takes its fitted width while space lasts. For example,
    // width 200, title 80 and two buttons wanting 70 each: the first gets 70, the second 50, and a
    // third would get 0.
    auto x = std::min(getWidth(), static_cast<int>(titleWidth));
    auto widthLeft = getWidth() - x;
    for (auto* button : buttons)
    {
        const auto wanted = getLookAndFeel().getTextButtonWidthToFitText(*button, getHeight());
        const auto width = std::max(0, std::min(wanted, widthLeft));
        button->setBounds(x, 0, width, getHeight());
        x += width;
        widthLeft -= width;
    }
}

void RadioButtonGroupVT::colourChanged()
{
    // Each button has its own colours set, so a change of the group's colours is copied to each of
    // them.
    for (auto* button : buttons)
        for (const auto id : { juce::TextButton::buttonColourId, juce::TextButton::textColourOnId,
                               juce::TextButton::textColourOffId })
            button->setColour(id, findColour(id, false));
}

void RadioButtonGroupVT::buttonStateChanged(juce::Button* button)
{
    // Turning one button on also turns the previous one off, and that change arrives here too;
    // only the button turned on writes, which gives one write per choice.
    if (! button->getToggleState())
        return;
    const auto index = buttons.indexOf(static_cast<juce::TextButton*>(button));
    if (index >= 0 && boundTree.isValid())
        boundTree.setProperty(property, index, undoManager);
}

void RadioButtonGroupVT::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& changed)
{
    if (changed != property)
        return;
    // A value outside 0 to the button count less one leaves every button off.
    const auto value = static_cast<int>(tree.getProperty(property));
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState(i == value, juce::dontSendNotification);
}

void RadioButtonGroupVT::setTooltip(const juce::String& newTooltip)
{
    // New buttons made by attach take the group's tooltip there, and this call updates the
    // existing ones.
    juce::SettableTooltipClient::setTooltip(newTooltip);
    for (auto* button : buttons)
        button->setTooltip(newTooltip);
}
} // namespace plvq
