#pragma once

#include "frame/MultiValueTree.h"

#include <juce_data_structures/juce_data_structures.h>

/*  Structure operations over the layer list ("sampler" / "slist"), shared by the layer list, its
    rows, the layer table and the sound editor. The list holds groups ("sgroup") and layers
    ("sample", "synth1") in playback order; a group holds layers only, one level deep. The list
    never keeps an empty group or a group of one layer: every edit that can leave one ends with
    dissolveSmallGroups.

    Every node insertion, removal and move and every "selected" write passes the undo manager
    given; properties of a node built here are set before it joins the tree, without undo.
    Message thread only.
*/
namespace plvq
{
/** The layers of the list (with onlySelected, those whose own "selected" is true) as one
    MultiValueTree, in list order with a group's layers where the group stands. */
MultiValueTree collectLayersIntoMultiValueTree(const juce::ValueTree& list, bool onlySelected);

/** A new, parentless "sgroup" with "sgroupmode" = mode and "label" = label. */
juce::ValueTree createGroupNode(const int& mode, const juce::String& label = "Group");

/** Replaces every group of one layer by that layer and removes every empty group; groups of two
    or more and all layers stay where they are. */
void dissolveSmallGroups(juce::ValueTree& list, juce::UndoManager* undo);

/** Groups the selected layers into a new group of the mode at the place of the first of them
    (mode -1 ungroups them instead: each selected layer in a group moves just before its group),
    then dissolves small groups. Nothing happens without a selected layer, and nothing when the
    selection is exactly the layers of one group. */
void groupSelectedLayers(juce::ValueTree& list, const int& mode, juce::UndoManager* undo);

/** The tree itself or its nearest ancestor of the type; invalid when there is none. */
juce::ValueTree findAncestorOfType(const juce::ValueTree& tree, const juce::Identifier& type);
} // namespace plvq
