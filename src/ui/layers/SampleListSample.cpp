/*
 * Builds the tree item of one layer on top of the shared item behaviour: its row component, its
 * drag description and two extra rules. A deselection arriving while the parent group node is
 * marked selected is turned back into a selection, so a selected group keeps all its layers
 * selected. A sample drag dropped onto an unselected top-level layer hands the target node and the
 * selected nodes to formGroupOnLayer; afterwards only a safe pointer to the view is used.
 */
#include "ui/layers/SampleListSample.h"

#include "frame/LayerListDragDescriptions.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/layers/LayerListEdits.h"
#include "ui/layers/SampleListSampleContent.h"

namespace plvq
{
std::unique_ptr<juce::Component> SampleListSample::createItemComponent()
{
    return std::make_unique<SampleListSampleContent>(*this);
}

void SampleListSample::itemSelectionChanged(bool isNowSelected)
{
    const auto parent = node.getParent();
    // Only a deselection is overridden, and only while the parent group node's "selected" is true;
    // the base then hears true, so it writes nothing false to the layer node.
    if (! isNowSelected && parent.hasType(idSGroup) && static_cast<bool>(parent.getProperty(idSelected, false)))
    {
        // A layer of a selected group stays selected.
        setSelected(true, false, juce::dontSendNotification);
        if (auto* view = getOwnerView())
            view->repaint();
        isNowSelected = true;
    }
    SelectableTreeItem::itemSelectionChanged(isNowSelected);
}

juce::var SampleListSample::getDragSourceDescription()
{
    return dragDescriptionSample;
}

bool SampleListSample::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source)
{
    // Only sample drags are taken, only by layers directly under the list, and never by a selected
    // layer, which is itself among the dragged nodes.
    if (source.description.toString() != dragDescriptionSample || ! node.getParent().hasType(idSList) || isSelected())
        return false;
    auto* view = getOwnerView();
    // Without a view the selection cannot be read and the drop is allowed; otherwise
    // dropWouldNestGroup decides from the selected nodes.
    return view == nullptr || ! dropWouldNestGroup(node, getSelectedItemTrees(*view));
}

void SampleListSample::itemDropped(const juce::DragAndDropTarget::SourceDetails&, int)
{
    auto* view = getOwnerView();
    if (view == nullptr)
        return;
    const auto target = node;
    const auto nodes = getSelectedItemTrees(*view);
    auto* const undo = undoManager;
    const juce::Component::SafePointer<juce::TreeView> safeView(view);
    // The scroll offset is read before the edit and set again once the list has been rebuilt.
    const auto scrollY = view->getViewport()->getViewPositionY();

    // The target layer moves into the new group, which deletes this item.
    if (formGroupOnLayer(target, nodes, undo) && safeView != nullptr)
        restoreScrollPosition(*safeView, scrollY);
}
} // namespace plvq
