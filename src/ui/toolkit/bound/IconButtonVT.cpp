/*
 * Binds a drawable toggle button to a bool node property. A change of the button's state writes
 * the toggle state with the undo manager, and a change of the property sets the toggle without
 * notification, so no write comes back. getImageBounds gives the drawable its area inside the
 * button.
 */
#include "ui/toolkit/bound/IconButtonVT.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
IconButtonVT::IconButtonVT(const juce::String& name, juce::DrawableButton::ButtonStyle buttonStyle)
    : juce::DrawableButton(name, buttonStyle)
{
    boundTree.addListener(this);
    addListener(this);
}

IconButtonVT::~IconButtonVT()
{
    removeListener(this);
    boundTree.removeListener(this);
}

void IconButtonVT::bind(const juce::ValueTree& tree, const juce::Identifier& propertyToEdit,
                        juce::UndoManager* undo)
{
    undoManager = undo;
    // Toggling on click makes each click flip the state, which buttonStateChanged then writes.
    setClickingTogglesState(true);
    boundTree = tree;
    property = propertyToEdit;
    valueTreePropertyChanged(boundTree, property);
}

juce::Rectangle<float> IconButtonVT::getImageBounds() const
{
    auto area = getLocalBounds().toFloat();
    if (getStyle() == ImageStretched)
        return area;

    if (getStyle() == ImageAboveTextLabel)
        area.removeFromBottom(std::min(16.0f, std::round(static_cast<float>(getHeight()) * 0.25f)));

    // With imageInset 0 the image keeps 3 px on each side; the size is held at 0 so a large inset
    // cannot give a negative width or height.
    const auto inset = imageInset + 3.0f;
    return { area.getX() + inset, area.getY() + inset, std::max(0.0f, area.getWidth() - 2.0f * inset),
             std::max(0.0f, area.getHeight() - 2.0f * inset) };
}

void IconButtonVT::buttonStateChanged(juce::Button*)
{
    // This also runs for hover and press, but those write an unchanged value, which the ValueTree
    // ignores.
    if (boundTree.isValid())
        boundTree.setProperty(property, getToggleState(), undoManager);
}

void IconButtonVT::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& changed)
{
    if (tree == boundTree && changed == property)
        setToggleState(static_cast<bool>(boundTree.getProperty(property)), juce::dontSendNotification);
}
} // namespace plvq
