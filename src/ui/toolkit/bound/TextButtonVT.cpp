/*
 * Keeps a toggle text button and one bool property in step: the button's own state changes are
 * written to the node, and the node's changes come back as a silent toggle-state update.
 */
#include "ui/toolkit/bound/TextButtonVT.h"

namespace plvq
{
TextButtonVT::TextButtonVT(const juce::String& name) : juce::TextButton(name)
{
    // The handle carries the registration, so assigning a node later moves the listening to it.
    boundTree.addListener(this);
    addListener(this);
}

TextButtonVT::~TextButtonVT()
{
    removeListener(this);
    boundTree.removeListener(this);
}

void TextButtonVT::bind(const juce::ValueTree& tree, const juce::Identifier& propertyToEdit,
                        juce::UndoManager* undo)
{
    undoManager = undo;
    setClickingTogglesState(true);
    boundTree = tree;
    property = propertyToEdit;
    // Called directly rather than through the tree, so the stored state shows at once; a node
    // without the property reads as false.
    valueTreePropertyChanged(boundTree, property);
}

void TextButtonVT::buttonStateChanged(juce::Button*)
{
    if (boundTree.isValid())
        boundTree.setProperty(property, getToggleState(), undoManager);
}

void TextButtonVT::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& changed)
{
    if (tree == boundTree && changed == property)
        setToggleState(static_cast<bool>(boundTree.getProperty(property)), juce::dontSendNotification);
}
} // namespace plvq
