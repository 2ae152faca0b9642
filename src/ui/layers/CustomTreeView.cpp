/*
 * Routes the tree's mouse presses: right clicks go to the listener; a plain left click on empty
 * space clears the selection or, when nothing is selected, goes to the listener.
 */
#include "ui/layers/CustomTreeView.h"

namespace plvq
{
void CustomTreeView::mouseDown(const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (listener != nullptr)
            listener->treeViewRightClicked(e);
        return;
    }

    const auto held = juce::ModifierKeys::currentModifiers;
    // Clicks on a row, or with any modifier held, are left alone.
    if (getItemAt(e.y) != nullptr || held.isShiftDown() || held.isCtrlDown() || held.isAltDown() || held.isCommandDown())
        return;

    if (getNumSelectedItems() > 0)
        clearSelectedItems();
    else if (listener != nullptr)
        listener->treeViewEmptyAreaClicked(e);
}
} // namespace plvq
