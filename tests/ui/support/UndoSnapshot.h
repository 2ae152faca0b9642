#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace testing_support
{
/** Checks that a gesture is one undo step: takes the tree as XML when made, then the test acts,
    closes the transaction as the editor timer would, undoes once and compares. */
class UndoSnapshot
{
public:
    UndoSnapshot(juce::ValueTree treeToWatch, juce::UndoManager& undo)
        : tree(std::move(treeToWatch)), undoManager(undo)
    {
        undoManager.beginNewTransaction();
        before = xmlOf(tree);
    }

    static juce::String xmlOf(const juce::ValueTree& node) { return node.toXmlString(); }

    /** True when the tree differs from the snapshot. */
    bool changed() const { return xmlOf(tree) != before; }

    /** Closes the current transaction, undoes once and tells whether the tree is back where it
        was: false when the gesture left more than one step (or none that changed anything). */
    bool oneUndoRestores()
    {
        undoManager.beginNewTransaction();
        if (! undoManager.undo())
            return false;
        return xmlOf(tree) == before;
    }

private:
    juce::ValueTree tree;
    juce::UndoManager& undoManager;
    juce::String before;
};
} // namespace testing_support
