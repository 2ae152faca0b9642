#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace plvq
{
/*  Operations on the layer list ("sampler" / "slist") shared by the sample pool, the processor
    and the editor panes. The list has two levels: its children are layers ("sample", "synth1")
    and groups ("sgroup"), a group's children are layers; these operations descend exactly one
    level below the list. "selected" (bool, missing reads as false) is the editor's selection.

    Message thread only, like every tree edit. None starts an undo transaction: with an undo
    manager, each write joins the one the caller has open.
*/

/** True for a layer node: type "sample" or "synth1". */
bool isLayerNode (const juce::ValueTree& node);

/** Fills out (after clearing it) with the layers of list in the order the list shows them,
    groups expanded in place: every layer child, and every layer child of an "sgroup" child,
    all of them or, with onlySelected, those whose own "selected" is true (a group's "selected"
    plays no part). Other node types, and anything nested deeper, are skipped.
    Returns the number of layers in out. */
int collectLayers (const juce::ValueTree& list, std::vector<juce::ValueTree>& out, bool onlySelected);

/** Sets "selected" to value on every layer and group among the children of list and the children
    of those, except the node except (with all its children; pass an invalid tree for none). Other
    nodes (a layer's envelopes and modulation list) are left alone. Writes only where the value
    differs, so repeating a call adds no undo actions. */
void setSelectedRecursive (const juce::ValueTree& list,
                           const bool& value,
                           juce::UndoManager* undoManager,
                           const juce::ValueTree& except);

/** Gives node a "visrange" child (min 0.0, max maxMs; appended last through the undo manager)
    when it has none, leaving an existing one's values alone; then announces the "visrange"'s
    "min" without changing it, so that its listeners read the range again. A maxMs that is not a
    finite number is written as 0. An invalid node does nothing. */
void createVisibleRange (juce::ValueTree& node, juce::UndoManager* undoManager, double maxMs);
} // namespace plvq
