#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <map>

namespace plvq
{
/** Watches one data-tree node and turns its listener callbacks into function objects: one
    callback per property of the node itself, which receives the new value, and catch-all hooks
    for every change at or below the node. Remembers the undo manager that its writes use.

    Message thread only; callbacks run synchronously inside JUCE's tree notification. The owner
    keeps the watcher no longer than whatever its callbacks touch. */
class DataTree : public juce::ValueTree::Listener
{
public:
    using PropertyCallback = std::function<void(const juce::var& newValue)>;

    DataTree() = default;
    ~DataTree() override;

    /** Watches node (and stops watching the node watched before); writes go through undo, which
        may be null for writes that are not undoable. */
    void setTree(const juce::ValueTree& node, juce::UndoManager* undo);

    /** Stores the callback for the property, replacing an earlier one, and calls it at once with
        the property's current value (void when the property or the node is missing). */
    void setPropertyCallback(const juce::Identifier& property, PropertyCallback callback);

    /** The property of the watched node; void when it or the node is missing. */
    const juce::var& getProperty(const juce::Identifier& property) const;

    /** Writes the property of the watched node with the undo manager; nothing without a node. */
    void setProperty(const juce::Identifier& property, const juce::var& value);

    const juce::ValueTree& getTree() const { return tree; }

    /** Every property change at or below the watched node. */
    std::function<void(juce::ValueTree& node, const juce::Identifier& property)> onPropertyChanged;
    /** Every child added at or below the watched node. */
    std::function<void(juce::ValueTree& parent, juce::ValueTree& child)> onChildAdded;
    /** Every child removed at or below the watched node. */
    std::function<void(juce::ValueTree& parent, juce::ValueTree& child, int formerIndex)> onChildRemoved;

    void valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}

private:
    /** Orders property names by their text, so the order does not depend on pointer values. */
    struct ByName
    {
        bool operator()(const juce::Identifier& a, const juce::Identifier& b) const
        {
            return a.toString().compare(b.toString()) < 0;
        }
    };

    juce::ValueTree tree;
    juce::UndoManager* undoManager = nullptr;
    std::map<juce::Identifier, PropertyCallback, ByName> propertyCallbacks;

    JUCE_DECLARE_NON_COPYABLE(DataTree)
};
} // namespace plvq
