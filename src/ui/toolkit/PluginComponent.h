#pragma once

#include "ui/toolkit/SchemeColour.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;

/** The mixin every pane and every tree-bound widget carries next to its juce::Component base
    (derive from the component class first): a data-tree listener with empty callbacks that finds
    its editor by walking up the parent components, remembers it, and through it reaches the
    plug-in's data tree and the colour scheme; it answers plvq::getSchemeColour for the
    components inside the pane.

    The lookup succeeds once the component sits inside the editor; before that the accessors
    answer as if nothing were there (an invalid tree, transparent black). A subclass that receives
    the editor in its constructor may store it at once.

    Message thread only. */
class PluginComponent : public juce::ValueTree::Listener, public SchemeColourSource
{
public:
    PluginComponent() = default;
    /** For panes built with their editor at hand, so the accessors work before they are added. */
    explicit PluginComponent(PluginEditor* editor) : pluginEditor(editor) {}
    ~PluginComponent() override = default;

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}

    /** The enclosing editor: the first ancestor component that is one, remembered once found;
        null (and looked up again next time) while there is none. */
    PluginEditor* getPluginEditor() const;

    /** The child of the data root with that type; invalid when there is none. */
    juce::ValueTree getPluginTree(const juce::Identifier& childType) const;
    /** The editor's undo manager, which every undoable edit of a pane passes; null while there is
        no editor. */
    juce::UndoManager* getUndoManager() const;
    /** The editor's getSubTree. */
    juce::ValueTree getPluginSubTree(const juce::Identifier& childType, const juce::Identifier& grandchildType) const;
    /** The editor's scheme colour for the key; transparent black when there is none. */
    juce::Colour getSchemeColour(const juce::Identifier& key) const;
    /** The same, for plvq::getSchemeColour of the components inside the pane. */
    juce::Colour schemeColour(const juce::Identifier& key) override { return getSchemeColour(key); }

    /** Colours the direct children of parent from the scheme: labels, buttons and combo boxes
        (grandchildren and other kinds are left alone). */
    void applySchemeColours(juce::Component* parent) const;

protected:
    /** Set once, by the constructor or by the first successful lookup (also from const
        accessors: finding the editor changes nothing a caller can see). */
    mutable PluginEditor* pluginEditor = nullptr;
};
} // namespace plvq
