/*
 * Forwards the change notifications of one watched value-tree node to stored function objects:
 * catch-all hooks see every change at or below it, and per-property callbacks see only the node's
 * own properties.
 */
#include "ui/editor/DataTree.h"

namespace plvq
{
DataTree::~DataTree()
{
    tree.removeListener(this);
}

void DataTree::setTree(const juce::ValueTree& node, juce::UndoManager* undo)
{
    // Detached from the old node first, so that node reports nothing once replaced.
    tree.removeListener(this);
    tree = node;
    tree.addListener(this);
    undoManager = undo;
}

void DataTree::setPropertyCallback(const juce::Identifier& property, PropertyCallback callback)
{
    propertyCallbacks[property] = callback;
    // An empty callback is still stored and is skipped on later changes.
    if (callback)
        callback(tree.getProperty(property));
}

const juce::var& DataTree::getProperty(const juce::Identifier& property) const
{
    return tree.getProperty(property);
}

void DataTree::setProperty(const juce::Identifier& property, const juce::var& value)
{
    if (tree.isValid())
        tree.setProperty(property, value, undoManager);
}

void DataTree::valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property)
{
    // The hook runs before the node check, so it also sees changes in child nodes.
    if (onPropertyChanged)
        onPropertyChanged(node, property);

    if (node != tree)
        return;

    const auto found = propertyCallbacks.find(property);
    if (found == propertyCallbacks.end() || ! found->second)
        return;

    // A copy of both: the callback may replace itself or change the property again.
    const auto callback = found->second;
    callback(juce::var(tree.getProperty(property)));
}

void DataTree::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    if (onChildAdded)
        onChildAdded(parent, child);
}

void DataTree::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int formerIndex)
{
    if (onChildRemoved)
        onChildRemoved(parent, child, formerIndex);
}
} // namespace plvq
