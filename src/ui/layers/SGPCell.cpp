/*
 * Implements one layer-table cell. update fills its label from the pane. A press on an editable
 * cell opens a modal popup over it holding an editor and an ">All" button, and captures this row's
 * layer and the whole row list. Every way of leaving the editor ends in closePopup; closeAndCommit
 * first copies what it needs, then hands the text to the pane. The column's selection state at
 * that moment picks the targets: every row when it is selected or ">All" is pressed, else the
 * cell's own.
 */
#include "ui/layers/SGPCell.h"

#include "frame/ColourKeys.h"
#include "ui/layers/LayerTableEdits.h"
#include "ui/layers/SampleGroupPane.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/TextFit.h"

namespace
{
/** The popup reaches this far above its cell, for the ">All" button. */
constexpr int popupTopPx = 14;
} // namespace

SGPCell::SGPCell(SampleGroupPane& owner) : pane(owner)
{
    valueLabel.setFont(juce::Font("NQBook", 13.0f, juce::Font::plain));
    valueLabel.setBorderSize(juce::BorderSize<int>(0, 3, 0, 0));
    // The label lets presses through so that the cell's mouseDown receives them.
    valueLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(valueLabel);
}

SGPCell::~SGPCell()
{
    // Detaches the listeners and leaves modal state before the popup members are destroyed.
    closePopup();
}

void SGPCell::update(int rowIndex, int column, const juce::String& valueText, const juce::String& unitText,
                     bool isEditable)
{
    row = rowIndex;
    columnId = column;
    value = valueText;
    unit = unitText;
    editable = isEditable;
    // The label column shows the layer names users give; every other column the editor's numbers.
    plvq::TextFit::markAsUserText(valueLabel, column == plvq::layerTableLabel);
    valueLabel.setText(unit.isEmpty() ? value : value + juce::String::charToString(0x2009) + unit,
                       juce::dontSendNotification);
    repaint();
}

void SGPCell::mouseDown(const juce::MouseEvent&)
{
    // A press outside the selected column clears the selection, so the next commit goes only to
    // this row.
    if (pane.getSelectedColumn() != columnId)
        pane.setSelectedColumn(-1);
    // A second press while the popup is open does nothing.
    if (! editable || popup != nullptr)
        return;

    ownLayer = pane.getRowLayer(row);
    allLayers = pane.getRowLayers();

    // The popup is a child of the pane, not of the cell, so it can extend beyond the cell. For a
    // cell at (100, 40, 60, 18) the popup is (100, 26, 68, 32), the editor sits over the cell, and
    // the button reaches 8 px past its right edge.
    const auto r = pane.getLocalArea(this, getLocalBounds());
    popup = std::make_unique<SGPPopup>();
    // The popup itself ignores clicks, while its editor and button still get them.
    popup->setInterceptsMouseClicks(false, true);
    popup->listener = this;
    pane.addAndMakeVisible(*popup);
    popup->setBounds(r.getX(), r.getY() - popupTopPx, r.getWidth() + 8, r.getHeight() + popupTopPx);

    allButton = std::make_unique<juce::TextButton>(">All");
    allButton->setColour(juce::TextButton::buttonColourId, juce::Colour(0xFFBBBBBBu));
    allButton->setWantsKeyboardFocus(false);
    allButton->setMouseClickGrabsKeyboardFocus(false);
    allButton->setTooltip("Click here to apply the current value to all samples. (Shift-Return)");
    allButton->addListener(this);
    popup->addAndMakeVisible(*allButton);
    allButton->setBounds(r.getWidth() - 20, 2, 28, popupTopPx);

    editor = std::make_unique<juce::TextEditor>();
    editor->setFont(getLookAndFeel().getLabelFont(valueLabel));
    editor->setSelectAllWhenFocused(true);
    editor->setPopupMenuEnabled(false);
    const auto textColour = pane.getSchemeColour(plvq::idTextMain);
    editor->setColour(juce::TextEditor::textColourId, textColour);
    editor->setColour(juce::TextEditor::highlightedTextColourId, textColour);
    auto background = pane.getSchemeColour(plvq::idDispBackground);
    // Odd rows get the same stripe overlay that paintRowBackground draws, so the editor blends
    // with its row.
    if (row % 2 == 1)
        background = background.overlaidWith(pane.getSchemeColour(plvq::idDispZebraStripe));
    editor->setColour(juce::TextEditor::backgroundColourId, background);
    popup->addAndMakeVisible(*editor);
    editor->setBounds(0, popupTopPx, r.getWidth(), r.getHeight());
    // The editor starts with the shown text, unit included.
    editor->setText(valueLabel.getText(), true);
    editor->addListener(this);

    editor->grabKeyboardFocus();
    popup->enterModalState(false, nullptr, false);
    editor->grabKeyboardFocus();
}

void SGPCell::closePopup()
{
    // Closing twice is a no-op, and the editor's listener is removed before teardown, so a focus
    // loss during teardown cannot start a second commit.
    if (popup == nullptr)
        return;
    // Taken apart before anything is written: the write refreshes the table, which may reuse or
    // delete this cell.
    auto oldPopup = std::move(popup);
    auto oldEditor = std::move(editor);
    auto oldButton = std::move(allButton);
    oldEditor->removeListener(this);
    oldPopup->listener = nullptr;
    if (oldPopup->isCurrentlyModal(false))
        oldPopup->exitModalState(0);
    if (auto* parent = oldPopup->getParentComponent())
        parent->removeChildComponent(oldPopup.get());
    oldPopup->removeAllChildren();
}

void SGPCell::closeAndCommit(bool allRows)
{
    if (editor == nullptr)
        return;
    // Text, column, targets and the pane are copied to locals because the commit refreshes the
    // table, which may reuse or delete this cell; nothing after the commit touches members.
    const auto text = editor->getText();
    const auto column = columnId;
    const auto targets = allRows ? allLayers : std::vector<juce::ValueTree> { ownLayer };
    auto* owner = &pane;
    closePopup();
    // An empty text writes nothing.
    if (text.isNotEmpty())
        owner->commitValue(targets, column, text);
}

void SGPCell::textEditorReturnKeyPressed(juce::TextEditor&)
{
    // Return writes to the whole column while this cell's column is selected, else only to its own
    // row.
    closeAndCommit(pane.getSelectedColumn() == columnId);
}

void SGPCell::textEditorFocusLost(juce::TextEditor&)
{
    closeAndCommit(pane.getSelectedColumn() == columnId);
}

void SGPCell::popupInputAttemptWhenModal(SGPPopup*)
{
    closeAndCommit(pane.getSelectedColumn() == columnId);
}

void SGPCell::popupShiftReturnPressed(SGPPopup*)
{
    closeAndCommit(pane.getSelectedColumn() == columnId);
}

// ">All" always writes to every row captured at the press.
void SGPCell::buttonClicked(juce::Button*)
{
    closeAndCommit(true);
}

void SGPCell::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Escape discards the text.
    closePopup();
}

void SGPCell::paint(juce::Graphics& g)
{
    valueLabel.setColour(juce::Label::textColourId, pane.getSchemeColour(plvq::idTextMain));
    if (pane.getSelectedColumn() == columnId)
    {
        // The selected column is tinted with the selection colour at about half alpha.
        g.setColour(pane.getSchemeColour(plvq::idSelectionMain).withAlpha(static_cast<juce::uint8>(0x7F)));
        g.fillRect(getLocalBounds());
    }
}

void SGPCell::resized()
{
    valueLabel.setBounds(getLocalBounds());
}
