/*
 * Implements the layer table's small parts. The table box turns a press anywhere inside it into an
 * empty-area report when the press misses every row. The header toggles the pane's selected
 * column. The popup keeps modal input to itself and passes Shift+Return and outside clicks to its
 * listener.
 */
#include "ui/layers/LayerTableParts.h"

#include "ui/layers/SampleGroupPane.h"

CustomTableListBox::CustomTableListBox(juce::TableListBoxModel* tableModel) : juce::TableListBox({}, tableModel)
{
    // Watching nested children as well lets presses on cells and on the viewport reach pressedAt;
    // the destructor removes the watch because it is a member.
    addMouseListener(&pressWatch, true);
}

CustomTableListBox::~CustomTableListBox()
{
    removeMouseListener(&pressWatch);
}

void CustomTableListBox::pressedAt(juce::Point<int> position)
{
    auto* view = getViewport();
    // Presses above the viewport land on the header and are ignored.
    if (listener == nullptr || view == nullptr || position.y < view->getY())
        return;
    // jmax guards the division; with 18 px rows, a view scrolled by 30 and a press at y 100 over a
    // viewport at y 20, contentY is 110, which is row 6, so the press counts as empty with six or
    // fewer rows.
    const auto rowPx = juce::jmax(1, getRowHeight());
    const auto contentY = view->getViewPositionY() + position.y - view->getY();
    if (position.x < 0 || position.x > getWidth() - 1 || contentY / rowPx >= getNumRows())
        listener->tableListBoxEmptyAreaClicked();
}

void SampleGroupPaneHeader::columnClicked(int columnId, const juce::ModifierKeys&)
{
    // Passing -1 for the selected title clears it; the base class is not called, so nothing sorts.
    pane.setSelectedColumn(pane.getSelectedColumn() == columnId ? -1 : columnId);
}

bool SGPPopup::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::returnKey && key.getModifiers().isShiftDown() && listener != nullptr)
        listener->popupShiftReturnPressed(this);
    // Returning true for every key keeps each one from travelling past the popup.
    return true;
}

bool SGPPopup::canModalEventBeSentToComponent(const juce::Component* target)
{
    // Only components inside this popup receive events; anything else becomes
    // inputAttemptWhenModal.
    return target != nullptr && target->findParentComponentOfClass<SGPPopup>() == this;
}

void SGPPopup::inputAttemptWhenModal()
{
    if (listener != nullptr)
        listener->popupInputAttemptWhenModal(this);
}
