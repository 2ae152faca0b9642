/*
 * Ties a layer-list group item to its group node. The node's "collapsed" flag and the item's
 * openness follow each other: user toggles write the flag, and flag changes, including undo and
 * redo, reopen or close the item. followingTree marks a change made by followCollapsed, so
 * itemOpennessChanged writes nothing back and no loop forms. Selection flows from the item down to
 * the group's layer nodes. As a drop target it accepts only layer drags that would not put a group
 * inside a group.
 */
#include "ui/layers/SampleListGroup.h"

#include "frame/LayerListDragDescriptions.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "ui/layers/LayerListEdits.h"
#include "ui/layers/SampleListGroupContent.h"
#include "ui/toolkit/PluginEditor.h"

void SampleListGroup::itemOpennessChanged(bool isNowOpen)
{
    // Sub-items are rebuilt on every openness change, including ones that follow the node.
    refreshSubItems();
    if (followingTree)
        return;

    auto* editor = findEditor();
    const bool undoRedoRunning = editor != nullptr && editor->getPluginProcessor().undoRedoRunning;
    // The flag is written only when it disagrees with the new openness, and never while undo or
    // redo runs, so replaying history adds no new undo steps.
    if (! undoRedoRunning && static_cast<bool>(node.getProperty(idCollapsed, false)) == isNowOpen)
        node.setProperty(idCollapsed, ! isNowOpen, undoManager);

    // Only a selected group spreads its openness, and never during undo or redo.
    if (! isSelected() || undoRedoRunning)
        return;
    if (auto* parent = getParentItem())
        for (int i = 0; i < parent->getNumSubItems(); ++i)
            if (auto* other = parent->getSubItem(i); other != this && other->isSelected() && other->isOpen() != isNowOpen)
                other->setOpen(isNowOpen);
}

std::unique_ptr<juce::Component> SampleListGroup::createItemComponent()
{
    return std::make_unique<SampleListGroupContent>(*this);
}

void SampleListGroup::itemSelectionChanged(bool isNowSelected)
{
    SelectableTreeItem::itemSelectionChanged(isNowSelected);
    // Only direct layer children whose flag differs are written, so reselecting adds no redundant
    // undo steps.
    for (auto child : node)
        if (plvq::isLayerNode(child) && static_cast<bool>(child.getProperty(plvq::idSelected, false)) != isNowSelected)
            child.setProperty(plvq::idSelected, isNowSelected, undoManager);
}

juce::var SampleListGroup::getDragSourceDescription()
{
    return dragDescriptionGroup;
}

bool SampleListGroup::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source)
{
    // Only layer drags are accepted here; a group drag is refused.
    if (source.description.toString() != dragDescriptionSample)
        return false;
    auto* view = getOwnerView();
    // Without an owner view the drag is accepted.
    return view == nullptr || ! plvq::dropWouldNestGroup(node, plvq::getSelectedItemTrees(*view));
}

void SampleListGroup::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // The openness follows the node before the base class handles the property.
    if (tree == node && property == idCollapsed)
        followCollapsed();
    SelectableTreeItem::valueTreePropertyChanged(tree, property);
}

void SampleListGroup::followCollapsed()
{
    const bool open = ! static_cast<bool>(node.getProperty(idCollapsed, false));
    if (isOpen() == open)
        return;
    // followingTree stays true only during setOpen and is restored afterwards, so the resulting
    // itemOpennessChanged returns before writing "collapsed".
    const juce::ScopedValueSetter<bool> following(followingTree, true);
    setOpen(open);
}
