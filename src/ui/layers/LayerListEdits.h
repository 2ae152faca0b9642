#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/*  The layer list's edits as plain functions over the data tree, so that the list view, its
    items and its rows only gather what they need and call one of these: moving the selection by
    drag and drop, forming a group by a drop onto a layer, duplicating, deleting, the group menu's
    modes and ungrouping, renaming selected groups, and the audition values of the list's keys and
    listen buttons.

    Each takes everything it needs as arguments and keeps nothing, so a caller that is deleted by
    the edit (a tree item or row rebuilt from the changed tree) has nothing left to touch.
    Every structure change and every "selected" write passes the undo manager given.
    Message thread only.
*/
namespace plvq
{
/** True when moving these nodes into target would nest a group: target is a group (or a layer,
    which a drop turns into a new group) and some node that would move is a group. Nodes whose
    parent is a selected group move with their group and count through it. */
bool dropWouldNestGroup(const juce::ValueTree& target, const std::vector<juce::ValueTree>& nodes);

/** Moves the nodes (the selection in tree order) into target at insertIndex, keeping their order,
    then dissolves small groups of the list. Skipped: nodes without a parent, nodes inside a
    selected group, the target and its ancestors. Returns false, changing nothing, when the
    selection is empty or the move would nest a group. */
bool moveNodesInto(juce::ValueTree target, int insertIndex, const std::vector<juce::ValueTree>& nodes,
                   juce::UndoManager* undo);

/** Forms a new group (mode 0, "Group") at the place of the top-level layer target, holding target
    and then the nodes in order, then dissolves small groups. Returns false, changing nothing, when
    target is not directly in a list or the move would nest a group. */
bool formGroupOnLayer(juce::ValueTree target, const std::vector<juce::ValueTree>& nodes, juce::UndoManager* undo);

/** The groups and layers of list whose "selected" is true, in tree order (a group before its
    layers); the selection the list's edits act on. */
std::vector<juce::ValueTree> selectedGroupsAndLayers(const juce::ValueTree& list);

/** Puts a copy of each node (without "storage" anywhere in it) right after it, deselecting the
    source and everything in it; nodes without a parent or inside a selected group are skipped.
    Returns the number of copies made. */
int duplicateNodes(const std::vector<juce::ValueTree>& nodes, juce::UndoManager* undo);

/** Removes the nodes from their parents, last first (a node already gone is skipped). */
void removeNodes(const std::vector<juce::ValueTree>& nodes, juce::UndoManager* undo);

/** Where a new layer goes: after the last selected layer in its parent, else appended to list
    (index -1). */
std::pair<juce::ValueTree, int> placeForNewLayer(const juce::ValueTree& list);

/** The audition value of a group: the one's complement of its index among the list's groups that
    hold at least one layer (-1 for the first); 0 when it holds none or is not in the list. */
int groupAuditionValue(const juce::ValueTree& list, const juce::ValueTree& group);

/** The auditions of the audition key, in order: each selected group that holds layers by its
    audition value, then every selected layer (top level or in an unselected group) that has a
    sound id by that id. */
std::vector<int> auditionValuesForSelection(const juce::ValueTree& list);

/** The groups a group row's menu acts on: the list's groups that are selected, or that are the
    given group, in list order. Empty when group is not directly in a list. */
std::vector<juce::ValueTree> groupsForGroupMenu(const juce::ValueTree& group);

/** Moves each group's layers to the group's place in their order, then dissolves small groups of
    the list. */
void ungroupGroups(juce::ValueTree list, const std::vector<juce::ValueTree>& groups, juce::UndoManager* undo);
} // namespace plvq
