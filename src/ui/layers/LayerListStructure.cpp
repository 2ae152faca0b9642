/*
 * Builds and reshapes the layer list's groups: gathering layers, creating group nodes, grouping or
 * ungrouping the selected layers, and removing groups left with fewer than two layers.
 * groupSelectedLayers ends with dissolveSmallGroups so that groups emptied or shrunk by its moves
 * are cleaned up. findAncestorOfType finds the list or another ancestor above a node.
 */
#include "ui/layers/LayerListStructure.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"

#include <vector>

namespace plvq
{
MultiValueTree collectLayersIntoMultiValueTree(const juce::ValueTree& list, bool onlySelected)
{
    std::vector<juce::ValueTree> layers;
    collectLayers(list, layers, onlySelected);
    MultiValueTree result;
    for (const auto& layer : layers)
        result.addTree(layer);
    return result;
}

juce::ValueTree createGroupNode(const int& mode, const juce::String& label)
{
    juce::ValueTree group(idSGroup);
    // These are set without undo because the node has no parent yet.
    group.setProperty(idSGroupMode, mode, nullptr);
    group.setProperty(idLabel, label, nullptr);
    return group;
}

void dissolveSmallGroups(juce::ValueTree& list, juce::UndoManager* undo)
{
    for (int i = 0; i < list.getNumChildren(); ++i)
    {
        auto child = list.getChild(i);
        if (! child.hasType(idSGroup) || child.getNumChildren() > 1)
            continue;

        // The lone layer is inserted at the group's index, pushing the group to i+1; ++i follows
        // the group there, and the --i after its removal makes the next pass land on what followed
        // it. E.g. [A, G(B), C] at i=1 gives [A,B,G,C], then [A,B,C], and the loop resumes at C.
        if (child.getNumChildren() == 1)
        {
            auto layer = child.getChild(0);
            child.removeChild(layer, undo);
            list.addChild(layer, i, undo);
            ++i;
        }

        list.removeChild(child, undo);
        --i;
    }
}

void groupSelectedLayers(juce::ValueTree& list, const int& mode, juce::UndoManager* undo)
{
    std::vector<juce::ValueTree> selected;
    if (collectLayers(list, selected, true) == 0)
        return;

    // Each selected layer in a group is inserted at the group's current index, just before it, so
    // layers from one group keep their order.
    if (mode == -1)
    {
        for (auto& layer : selected)
        {
            auto group = layer.getParent();
            if (! group.hasType(idSGroup))
                continue;
            const auto index = list.indexOf(group);
            group.removeChild(layer, undo);
            list.addChild(layer, index, undo);
        }
    }
    else
    {
        const auto firstParent = selected.front().getParent();
        // The selection is exactly the layers of the first selected layer's group, so regrouping
        // would change nothing.
        if (firstParent.hasType(idSGroup) && firstParent.getNumChildren() == static_cast<int>(selected.size()))
        {
            bool exactlyThatGroup = true;
            for (const auto& layer : selected)
                exactlyThatGroup = exactlyThatGroup && isLayerNode(layer) && layer.getParent() == firstParent;
            if (exactlyThatGroup)
                return;
        }

        // The new group takes the place of the first selected layer, or of that layer's group when
        // it sits in one.
        const auto position = firstParent == list ? list.indexOf(selected.front()) : list.indexOf(firstParent);
        auto group = createGroupNode(mode);
        for (auto& layer : selected)
        {
            layer.getParent().removeChild(layer, undo);
            group.appendChild(layer, undo);
        }
        list.addChild(group, position, undo);
        // Set with undo after the group has joined the list.
        group.setProperty(idSelected, true, undo);
    }

    dissolveSmallGroups(list, undo);
}

juce::ValueTree findAncestorOfType(const juce::ValueTree& tree, const juce::Identifier& type)
{
    // The walk starts at tree itself.
    for (auto current = tree; current.isValid(); current = current.getParent())
        if (current.hasType(type))
            return current;
    return {};
}
} // namespace plvq
