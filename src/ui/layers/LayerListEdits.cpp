/*
 * Carries out the layer list's selection edits directly on the data tree: moving nodes by a drop,
 * forming a group on a layer, duplicating, removing and ungrouping. It also computes the audition
 * values for groups and layers. The functions keep no state, and most take the node list that
 * selectedGroupsAndLayers builds. movesItself decides which nodes travel on their own, so a layer
 * inside a selected group goes along with its group. Moving, grouping, duplicating and removing
 * walk their node list from last to first, so inserts at a fixed index keep the selection's order
 * and earlier nodes keep their positions. Structure edits that can leave an empty or one-layer
 * group end with dissolveSmallGroups.
 */
#include "ui/layers/LayerListEdits.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/TreeUtilities.h"
#include "generator/layers/LayerList.h"
#include "ui/layers/LayerListStructure.h"

#include <algorithm>

namespace plvq
{
namespace
{
    // A node with no "selected" property counts as unselected.
    bool isSelected(const juce::ValueTree& node) { return static_cast<bool>(node.getProperty(idSelected, false)); }

    /** A node that a move into target carries itself (rather than inside its selected group). */
    bool movesItself(const juce::ValueTree& node, const juce::ValueTree& target)
    {
        const auto parent = node.getParent();
        // A parentless node stays put. A node whose parent is a selected group travels with that
        // group. The target, and any node that holds the target, are excluded, because moving them
        // would put a node inside itself.
        return parent.isValid() && ! isSelected(parent) && node != target && ! target.isAChildOf(node);
    }

    void dissolveInListOf(const juce::ValueTree& node, juce::UndoManager* undo)
    {
        // The search starts at node itself, so a list target is found at once; a target outside
        // any list leaves groups untouched.
        auto list = findAncestorOfType(node, idSList);
        if (list.isValid())
            dissolveSmallGroups(list, undo);
    }
} // namespace

bool dropWouldNestGroup(const juce::ValueTree& target, const std::vector<juce::ValueTree>& nodes)
{
    // Only a group or a layer target can end up holding a group; any other target takes groups
    // freely.
    if (! target.hasType(idSGroup) && ! isLayerNode(target))
        return false;
    // Only groups that would move on their own count, since skipped nodes stay where they are.
    return std::any_of(nodes.begin(), nodes.end(), [&target](const juce::ValueTree& node)
                       { return node.hasType(idSGroup) && movesItself(node, target); });
}

bool moveNodesInto(juce::ValueTree target, int insertIndex, const std::vector<juce::ValueTree>& nodes,
                   juce::UndoManager* undo)
{
    // The nest check runs before anything moves, so a refused drop changes nothing.
    if (nodes.empty() || ! target.isValid() || dropWouldNestGroup(target, nodes))
        return false;

    // Walking backwards and inserting each node at the same index puts the first node at
    // insertIndex, with the rest following in selection order.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    {
        auto node = *it;
        if (! movesItself(node, target))
            continue;

        auto parent = node.getParent();
        // Removing a node that sits before the insert point inside the target shifts the later
        // children down by one. E.g. target [A,B,C], insertIndex 3, moving A: insertIndex becomes
        // 2, removal gives [B,C] and insertion gives [B,C,A].
        if (parent == target && parent.indexOf(node) < insertIndex)
            --insertIndex;
        parent.removeChild(node, undo);
        target.addChild(node, insertIndex, undo);
    }

    // A move can empty a group or leave it with one layer.
    dissolveInListOf(target, undo);
    return true;
}

bool formGroupOnLayer(juce::ValueTree target, const std::vector<juce::ValueTree>& nodes, juce::UndoManager* undo)
{
    auto parent = target.getParent();
    // Groups hold layers only one level deep, so the target must be a layer directly in the list.
    if (! isLayerNode(target) || ! parent.hasType(idSList) || dropWouldNestGroup(target, nodes))
        return false;

    // Target leads the new group, and a target that is also in nodes is not added twice.
    std::vector<juce::ValueTree> members { target };
    for (const auto& node : nodes)
        if (node != target)
            members.push_back(node);

    auto group = createGroupNode(0);
    int place = parent.getNumChildren();
    // Members are taken last first and each is inserted at the group's front, so the group ends up
    // in members order. Target is handled last, so its index is read after the other members have
    // left. E.g. list [X,T,Y] with nodes [X]: X leaves giving [T,Y], place becomes 0, and the
    // group [T,X] lands at 0 before Y.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
    {
        auto node = *it;
        auto from = node.getParent();
        if (! from.isValid() || node == group)
            continue;
        if (node == target)
            place = from.indexOf(node);
        from.removeChild(node, undo);
        group.addChild(node, 0, undo);
    }

    parent.addChild(group, place, undo);
    // Taking members out can empty or shrink an existing group.
    dissolveSmallGroups(parent, undo);
    return true;
}

std::vector<juce::ValueTree> selectedGroupsAndLayers(const juce::ValueTree& list)
{
    std::vector<juce::ValueTree> nodes;
    // Only the list's children and one level inside groups are visited. A selected layer inside a
    // selected group is listed too; the edits skip it through its group's selection.
    for (const auto& child : list)
    {
        const bool isGroup = child.hasType(idSGroup);
        if ((isGroup || isLayerNode(child)) && isSelected(child))
            nodes.push_back(child);
        if (isGroup)
            for (const auto& member : child)
                if (isLayerNode(member) && isSelected(member))
                    nodes.push_back(member);
    }
    return nodes;
}

int duplicateNodes(const std::vector<juce::ValueTree>& nodes, juce::UndoManager* undo)
{
    int copies = 0;
    // Last first, so inserting a copy right after its source leaves earlier sources in the same
    // parent at their indices.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    {
        auto source = *it;
        auto parent = source.getParent();
        if (! parent.isValid() || (parent.hasType(idSGroup) && isSelected(parent)))
            continue;

        auto copy = source.createCopy();
        // The copy is not in the tree yet, so its "storage" is stripped without undo. The copy
        // keeps its "selected" flags while the source is deselected, which moves the selection to
        // the copies.
        removePropertyRecursive(copy, idStorage, nullptr);
        setPropertyRecursive(source, idSelected, false, undo);
        parent.addChild(copy, parent.indexOf(source) + 1, undo);
        ++copies;
    }
    return copies;
}

void removeNodes(const std::vector<juce::ValueTree>& nodes, juce::UndoManager* undo)
{
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
    {
        auto parent = it->getParent();
        // A node that is parentless or no longer in its parent gives -1 and is skipped.
        const auto index = parent.indexOf(*it);
        if (index >= 0)
            parent.removeChild(index, undo);
    }
}

std::pair<juce::ValueTree, int> placeForNewLayer(const juce::ValueTree& list)
{
    std::vector<juce::ValueTree> selected;
    // collectLayers returns the number of selected layers found; with none, the new layer is
    // appended to the list.
    if (collectLayers(list, selected, true) == 0)
        return { list, -1 };
    // The last selected layer in list order decides the place, inside its group if it sits in one.
    const auto last = selected.back();
    const auto parent = last.getParent();
    return { parent, parent.indexOf(last) + 1 };
}

int groupAuditionValue(const juce::ValueTree& list, const juce::ValueTree& group)
{
    int counted = 0;
    for (const auto& child : list)
    {
        // Empty groups are neither matched nor counted, matching auditionValuesForSelection. E.g.
        // list [L, empty group, G1, L, G2]: G1 gives -1 and G2 gives -2.
        if (! child.hasType(idSGroup) || child.getNumChildren() == 0)
            continue;
        if (child == group)
            return -1 - counted;
        ++counted;
    }
    // A group that is empty or not found gives 0.
    return 0;
}

std::vector<int> auditionValuesForSelection(const juce::ValueTree& list)
{
    std::vector<int> values;
    std::vector<juce::ValueTree> layers;
    int counted = 0;
    for (const auto& child : list)
    {
        if (child.hasType(idSGroup))
        {
            if (child.getNumChildren() == 0)
                continue;
            // Group values are pushed during this walk, so they come before every layer value.
            if (isSelected(child))
                values.push_back(-1 - counted);
            else
                for (const auto& member : child)
                    layers.push_back(member);
            ++counted;
        }
        else
        {
            // A top-level child that is not a layer is dropped by the isLayerNode check below.
            layers.push_back(child);
        }
    }

    // A layer without a sound id yet is left out: its "storage" would read as 0, the id of
    // another layer's sound.
    for (const auto& layer : layers)
        if (isLayerNode(layer) && isSelected(layer) && layer.hasProperty(idStorage))
            values.push_back(static_cast<int>(layer.getProperty(idStorage)));
    return values;
}

std::vector<juce::ValueTree> groupsForGroupMenu(const juce::ValueTree& group)
{
    std::vector<juce::ValueTree> groups;
    const auto list = group.getParent();
    // The group must sit directly in a list.
    if (! group.hasType(idSGroup) || ! list.hasType(idSList))
        return groups;
    for (const auto& child : list)
        if (child.hasType(idSGroup) && (isSelected(child) || child == group))
            groups.push_back(child);
    return groups;
}

void ungroupGroups(juce::ValueTree list, const std::vector<juce::ValueTree>& groups, juce::UndoManager* undo)
{
    for (auto group : groups)
    {
        const auto index = list.indexOf(group);
        // A group no longer in the list is skipped.
        if (index < 0)
            continue;
        // Taking the last layer each time and inserting it at the group's index pushes the group
        // right, so the layers come out in order just before it. E.g. a group at 2 holding [A,B]:
        // B goes to 2, then A goes to 2, giving [A,B,group].
        while (group.getNumChildren() > 0)
        {
            auto layer = group.getChild(group.getNumChildren() - 1);
            group.removeChild(layer, undo);
            list.addChild(layer, index, undo);
        }
    }
    // This removes the groups just emptied.
    dissolveSmallGroups(list, undo);
}
} // namespace plvq
