/*
 * Keeps each item of the layer list in step with its own ValueTree node. Selection flows both
 * ways: itemSelectionChanged writes the node's "selected" only when it differs, and
 * valueTreePropertyChanged sets the item's selection without notification, so neither direction
 * echoes back. Sub-items follow the node's children through refreshSubItems, which reuses items of
 * nodes still under this node, or through a direct insert or removal when items and children were
 * in one-to-one step. Drops copy what they need into locals, run the edit, and then touch only a
 * safe pointer to the view.
 */
#include "ui/layers/SelectableTreeItem.h"

#include "frame/ColourKeys.h"
#include "frame/LayerListDragDescriptions.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "ui/layers/LayerListEdits.h"
#include "ui/layers/SampleListGroup.h"
#include "ui/layers/SampleListSample.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/PluginEditor.h"

#include <algorithm>

namespace plvq
{
SelectableTreeItem::SelectableTreeItem(const juce::ValueTree& nodeToShow, juce::UndoManager* undo)
    : node(nodeToShow), undoManager(undo)
{
    node.addListener(this);
    setDrawsInLeftMargin(true);
}

SelectableTreeItem::~SelectableTreeItem()
{
    node.removeListener(this);
}

juce::String SelectableTreeItem::getUniqueName() const
{
    // The node's type followed by its label, so the name changes when the item is renamed.
    return node.getType().toString() + node.getProperty(idLabel).toString();
}

void SelectableTreeItem::itemOpennessChanged(bool)
{
    // Opening or closing rebuilds the sub-items from the node; items of children that stay are
    // kept.
    refreshSubItems();
}

void SelectableTreeItem::itemClicked(const juce::MouseEvent& e)
{
    auto* view = getOwnerView();
    if (view == nullptr || ! e.mods.isRightButtonDown())
        return;
    // Right clicks go on to the tree view, shifted by the item's position in the content: a click
    // at (5, 4) in an item at (20, 48) reaches the view at (25, 52).
    const auto offset = getItemPosition(false).getPosition().toFloat();
    view->mouseDown(e.withNewPosition(e.position + offset));
}

void SelectableTreeItem::itemSelectionChanged(bool isNowSelected)
{
    // Writing only on a real change adds no undo action and fires no property callback when the
    // node already agrees.
    if (static_cast<bool>(node.getProperty(idSelected, false)) != isNowSelected)
        node.setProperty(idSelected, isNowSelected, undoManager);
}

void SelectableTreeItem::filesDropped(const juce::StringArray& files, int insertIndex)
{
    // The editor rebuilds the list from the new nodes; keep nothing of this item across it.
    const auto parent = node;
    if (auto* editor = findEditor())
        editor->addSampleFiles(files, parent, insertIndex);
}

void SelectableTreeItem::itemDropped(const juce::DragAndDropTarget::SourceDetails&, int insertIndex)
{
    auto* view = getOwnerView();
    if (view == nullptr)
        return;
    const auto target = node;
    const auto nodes = getSelectedItemTrees(*view);
    auto* const undo = undoManager;
    const juce::Component::SafePointer<juce::TreeView> safeView(view);
    const auto scrollY = view->getViewport()->getViewPositionY();

    // A failed move changed nothing, so the scroll position is left alone.
    if (! moveNodesInto(target, insertIndex, nodes, undo))
        return;
    // This item may be gone now.
    if (safeView != nullptr)
        restoreScrollPosition(*safeView, scrollY);
}

void SelectableTreeItem::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // ValueTree listeners also hear descendants' changes; only this node's own "selected" drives
    // the selection, and every change repaints the row.
    if (tree == node && property == idSelected)
    {
        const auto nodeSelected = static_cast<bool>(node.getProperty(idSelected, false));
        if (nodeSelected != isSelected())
            setSelected(nodeSelected, false, juce::dontSendNotification);
    }
    repaintItem();
}

void SelectableTreeItem::refreshSubItems()
{
    // index counts the sub-items already matched to layer or group children; children of other
    // types get no item and are skipped.
    int index = 0;
    for (const auto& child : node)
    {
        const bool isGroup = child.hasType(idSGroup);
        if (! isGroup && ! isLayerNode(child))
            continue;

        // Items of nodes that left this parent go; the item of the child, when there is one, is
        // found from here on and moved into place.
        while (index < getNumSubItems())
        {
            // An item whose node is still a child of this node is kept, as it may belong to a
            // later child; any other item here is deleted.
            auto* item = dynamic_cast<SelectableTreeItem*>(getSubItem(index));
            if (item != nullptr && item->node.getParent() == node)
                break;
            removeSubItem(index, true);
        }

        auto* current = dynamic_cast<SelectableTreeItem*>(getSubItem(index));
        // Already in place, the usual case when only one child changed.
        if (current != nullptr && current->node == child)
        {
            ++index;
            continue;
        }

        int found = -1;
        // The search starts past index: with items B, A and children A, B, at index 0 the item for
        // A is found at 1 and moved to 0, and B then matches at 1.
        for (int j = index + 1; j < getNumSubItems() && found < 0; ++j)
            if (auto* item = dynamic_cast<SelectableTreeItem*>(getSubItem(j)); item != nullptr && item->node == child)
                found = j;

        if (found >= 0)
        {
            auto* item = getSubItem(found);
            // Removed without deleting and added back at index, so the item and its sub-items are
            // reused rather than rebuilt.
            removeSubItem(found, false);
            addSubItem(item, index);
        }
        else
        {
            addSubItem(makeItem(child), index);
        }
        ++index;
    }

    // Items past the last matched child stand for no remaining child and are deleted.
    while (getNumSubItems() > index)
        removeSubItem(getNumSubItems() - 1, true);
}

SelectableTreeItem* SelectableTreeItem::makeItem(const juce::ValueTree& child) const
{
    SelectableTreeItem* item = nullptr;
    if (child.hasType(idSGroup))
        item = new SampleListGroup(child, undoManager);
    else
        item = new SampleListSample(child, undoManager);
    // The node's selection is taken without notification, so itemSelectionChanged writes nothing
    // back.
    item->setSelected(static_cast<bool>(child.getProperty(idSelected, false)), false, juce::dontSendNotification);
    item->followCollapsed();
    // Opening builds the sub-items; a closed group gets the items of its layers too, as JUCE's
    // click rules (a plain click deselects every other item) reach only items that exist.
    if (! item->isOpen())
        item->refreshSubItems();
    return item;
}

void SelectableTreeItem::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent != node)
        return;
    // When every child had an item before, the items stand in the children's order, and the new
    // child's item goes to the child's index: no walk over the siblings, which would make an undo
    // that brings back thousands of layers one by one cost the square of their number.
    const bool itemsMatchedChildren = getNumSubItems() + 1 == node.getNumChildren();
    // A child of another type, or items out of step, falls back to the full refresh.
    if (itemsMatchedChildren && (child.hasType(idSGroup) || isLayerNode(child)))
        addSubItem(makeItem(child), node.indexOf(child));
    else
        refreshSubItems();
    // The view lays its rows out again, then the item reapplies its node's openness.
    treeHasChanged();
    followCollapsed();
}

void SelectableTreeItem::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    if (parent != node)
        return;
    // The child is already gone from the node, so items in step number one more: 4 items over 3
    // children.
    const bool itemsMatchedChildren = getNumSubItems() == node.getNumChildren() + 1;
    // The item at the removed child's index is deleted directly only when it is that child's item.
    const auto* item = dynamic_cast<SelectableTreeItem*>(getSubItem(index));
    if (itemsMatchedChildren && item != nullptr && item->node == child)
        removeSubItem(index, true);
    else
        refreshSubItems();
    treeHasChanged();
    followCollapsed();
}

void SelectableTreeItem::valueTreeChildOrderChanged(juce::ValueTree& parent, int, int)
{
    // A reorder goes through refreshSubItems, which moves the existing items instead of recreating
    // them.
    childrenChanged(parent);
}

void SelectableTreeItem::childrenChanged(const juce::ValueTree& parent)
{
    if (parent != node)
        return;
    refreshSubItems();
    treeHasChanged();
    followCollapsed();
}

PluginEditor* SelectableTreeItem::findEditor() const
{
    auto* view = getOwnerView();
    if (view == nullptr)
        return nullptr;
    // Walks up from the view; the first PluginComponent supplies its editor, and otherwise the
    // first PluginEditor ancestor is returned.
    for (auto* component = view->getParentComponent(); component != nullptr;
         component = component->getParentComponent())
    {
        if (auto* pane = dynamic_cast<PluginComponent*>(component))
            return pane->getPluginEditor();
        if (auto* editor = dynamic_cast<PluginEditor*>(component))
            return editor;
    }
    return nullptr;
}

bool SelectableTreeItem::isLayerListDrag(const juce::DragAndDropTarget::SourceDetails& source)
{
    const auto description = source.description.toString();
    return description == dragDescriptionSample || description == dragDescriptionGroup;
}

void SelectableTreeItem::paintHighlight(juce::Graphics& g, int width, int height)
{
    // A zero level draws nothing and skips the lookups.
    if (highlightLevel == 0.0f)
        return;
    auto* view = getOwnerView();
    auto* editor = findEditor();
    if (view == nullptr || editor == nullptr)
        return;
    // The level is clamped to 0..1 and scaled by 255.996: 0.5 gives 127, and 1 or more gives 255.
    const auto alpha = highlightLevel <= 0.0f ? 0 : highlightLevel >= 1.0f ? 255
                                                   : static_cast<int>(highlightLevel * 255.996f);
    g.setColour(editor->getSchemeColour(idTriggerListHighlight).withAlpha(static_cast<juce::uint8>(alpha)));
    const auto h = static_cast<float>(height);
    // Inset 1 px at left and top, 3 px narrower and 2 px shorter, with radius half the height
    // minus 1: a 16 px row gives a 14 px bar with radius 7, fully rounded ends.
    g.fillRoundedRectangle(1.0f, 1.0f, static_cast<float>(std::max(width - 3, 0)), std::max(h - 2.0f, 0.0f),
                           h * 0.5f - 1.0f);
}

std::vector<juce::ValueTree> getSelectedItemTrees(const juce::TreeView& treeView)
{
    auto* root = dynamic_cast<const SelectableTreeItem*>(treeView.getRootItem());
    // The selection is read from the nodes below the root item's node, not from the items.
    return root != nullptr ? selectedGroupsAndLayers(root->getNode()) : std::vector<juce::ValueTree> {};
}

void restoreScrollPosition(juce::TreeView& treeView, int scrollY)
{
    // Only the scroll position: openness follows "collapsed", and the selection is the tree's.
    juce::XmlElement state("SCROLL");
    // The view reads the offset from "scrollPos"; false keeps it from restoring a stored
    // selection.
    state.setAttribute("scrollPos", scrollY);
    treeView.restoreOpennessState(state, false);
}
} // namespace plvq
