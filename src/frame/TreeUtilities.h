#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <deque>
#include <set>
#include <utility>

namespace plvq
{
/** A node's place in a tree, root first: each step is (node type, ordinal), where the ordinal
    counts the earlier siblings of the same type (the first child of a type has ordinal 0).
    The first step names the root; its ordinal is never tested. */
using NodePath = std::deque<std::pair<juce::Identifier, int>>;

/** Free functions that combine, clean and search data trees, and the two texts stored as
    property values (number lists and version numbers).

    Message thread only, like every edit of the data tree. None of them keeps state or starts an
    undo transaction: with an undo manager, each change joins the transaction the caller has open. */

/** Lays source over target, matching nodes by type and ordinal relative to the source's own
    node. Matching target nodes take the source's property values; source nodes without a
    counterpart are appended (with their properties) as the last child of the matching parent.
    Nothing is removed or reordered. Differing root types write nothing. The source is not
    changed, even when it and the target lie in one tree. One walk: time linear in the sizes of
    both trees, however many siblings a node has. */
void mergeValueTree (juce::ValueTree& target, const juce::ValueTree& source, juce::UndoManager* undoManager);

/** The node of root's tree at path, or an invalid tree when a step does not resolve. */
juce::ValueTree findNodeByPath (const NodePath& path, const juce::ValueTree& root);

/** Turns numeric texts (as read from XML) into numbers in tree and all its descendants, without
    undo: texts holding ".", "," or "e" become doubles, others integers; booleans become 0 or 1.
    Integers that do not fit 32 bits stay 64-bit, and texts whose value no number can hold
    (beyond 64 bits, or an infinite double) are left as they are. */
void convertNumericStringProperties (juce::ValueTree& tree);

/** Removes the property from tree and every descendant (pre-order). An invalid tree does nothing. */
void removePropertyRecursive (juce::ValueTree& tree, const juce::Identifier& name, juce::UndoManager* undoManager);

/** Sets the property on tree and every descendant (pre-order). An invalid tree does nothing. */
void setPropertyRecursive (juce::ValueTree& tree,
                           const juce::Identifier& name,
                           const juce::var& value,
                           juce::UndoManager* undoManager);

/** "a.b.c" (or "a,b,c") as (a << 16) + (b << 8) + c; missing fields read as 0. The result is
    saturated to the 32-bit range, so an absurdly large version never wraps round to an old one. */
int versionStringToNumber (const juce::String& text);

/** Empties numbers, then fills it from a number-list text such as "0-4,6,8". Range ends are
    clamped to 0..1023 and may come in either order; a lone number is taken only when its piece
    starts with a digit, and only when it fits 32 bits. */
void parseNumberList (const juce::String& text, std::set<int>& numbers);

/** The number-list text of numbers: runs of three or more as "first-last", shorter runs as
    single numbers, joined by "," without blanks; empty for an empty set. */
juce::String numberListToString (const std::set<int>& numbers);
} // namespace plvq
