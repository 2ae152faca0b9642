/*
 * Implements the editor lookup that panes and tree-bound widgets use, and the data, undo and
 * colour accessors built on it. getPluginEditor walks up from the component to the first
 * PluginEditor ancestor and caches the result. Every other accessor goes through getPluginEditor
 * and falls back to an invalid tree, null or a default colour while no editor is found.
 * applySchemeColours pushes the scheme's colours into the direct children of a pane.
 */
#include "ui/toolkit/PluginComponent.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/PluginEditor.h"

namespace plvq
{
PluginEditor* PluginComponent::getPluginEditor() const
{
    // A cached editor is returned without walking again; nothing here clears the cache.
    if (pluginEditor != nullptr)
        return pluginEditor;

    // The mixin is not itself a Component, so this cross-cast finds the component part of the same
    // object; for a class without one it yields null and the lookup gives up.
    auto* self = dynamic_cast<const juce::Component*>(this);
    if (self == nullptr)
        return nullptr;
    for (auto* parent = self->getParentComponent(); parent != nullptr; parent = parent->getParentComponent())
        if (auto* editor = dynamic_cast<PluginEditor*>(parent))
            return pluginEditor = editor;
    return nullptr;
}

juce::ValueTree PluginComponent::getPluginTree(const juce::Identifier& childType) const
{
    auto* editor = getPluginEditor();
    return editor != nullptr ? editor->getDataRoot().getChildWithName(childType) : juce::ValueTree();
}

juce::UndoManager* PluginComponent::getUndoManager() const
{
    auto* editor = getPluginEditor();
    return editor != nullptr ? editor->getUndoManager() : nullptr;
}

juce::ValueTree PluginComponent::getPluginSubTree(const juce::Identifier& childType,
                                                  const juce::Identifier& grandchildType) const
{
    auto* editor = getPluginEditor();
    return editor != nullptr ? editor->getSubTree(childType, grandchildType) : juce::ValueTree();
}

juce::Colour PluginComponent::getSchemeColour(const juce::Identifier& key) const
{
    auto* editor = getPluginEditor();
    return editor != nullptr ? editor->getSchemeColour(key) : juce::Colour();
}

void PluginComponent::applySchemeColours(juce::Component* parent) const
{
    if (parent == nullptr)
        return;
    for (auto* child : parent->getChildren())
    {
        // The kinds are tested in order, label, button, combo box, and the first match wins; every
        // Button kind, toggles included, gets the TextButton colour ids.
        if (dynamic_cast<juce::Label*>(child) != nullptr)
        {
            child->setColour(juce::Label::textColourId, getSchemeColour(idTextMain));
        }
        else if (dynamic_cast<juce::Button*>(child) != nullptr)
        {
            child->setColour(juce::TextButton::buttonColourId, getSchemeColour(idBackgroundTopmost));
            child->setColour(juce::TextButton::buttonOnColourId, getSchemeColour(idSelectionMain));
            child->setColour(juce::TextButton::textColourOffId, getSchemeColour(idButtonContent));
            child->setColour(juce::TextButton::textColourOnId, getSchemeColour(idButtonContent));
        }
        else if (dynamic_cast<juce::ComboBox*>(child) != nullptr)
        {
            child->setColour(juce::ComboBox::backgroundColourId, getSchemeColour(idBackgroundTopmost));
            child->setColour(juce::ComboBox::textColourId, getSchemeColour(idButtonContent));
            child->setColour(juce::PopupMenu::backgroundColourId, getSchemeColour(idPopupBackground));
        }
    }
}
} // namespace plvq
