/*
 * Builds the "Sort" page. The constructor sets up the table, its non-sorting header with four
 * columns and the actions button, then listens to the layer list. Every value-tree callback ends
 * in refresh, which gathers the selected layers into rows and reloads the table; while the pane is
 * hidden, refresh only sets stale, and visibilityChanged makes up for it. Cells are SGPCell
 * components, reused through refreshComponentForCell, and their edits come back through
 * commitValue with the pane's undo manager. The actions menu runs the sorts directly and the group
 * builder one step later, each guarded by a SafePointer.
 */
#include "ui/layers/SampleGroupPane.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "ui/layers/LayerTableActions.h"
#include "ui/layers/LayerTableEdits.h"
#include "ui/layers/SGPCell.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/widgets/PopupMenuCallback.h"

namespace
{
constexpr int headerHeightPx = 20;
constexpr int rowHeightPx = 18;
/** Visible, draggable and offered on the header's column menu; neither resizable nor sortable. */
constexpr int columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable
                            | juce::TableHeaderComponent::appearsOnColumnMenu;

struct ColumnSpec
{
    int id;
    const char* title;
    int widthPx;
};
// This order is the initial column order, which the draggable flag lets the user change; each
// width serves as both the initial and the minimum width, with no maximum.
const ColumnSpec columns[] = {
    { plvq::layerTableLabel, "label", 90 },
    { plvq::layerTablePeak, "peak", 60 },
    { plvq::layerTablePeakPlusGain, "peak+gain", 60 },
    { plvq::layerTableGain, "gain", 60 },
};
} // namespace

SampleGroupPane::SampleGroupPane(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    // The pane is both the table's model and its empty-area listener.
    table = std::make_unique<CustomTableListBox>(this);
    table->setEmptyAreaListener(this);
    addAndMakeVisible(*table);

    actionsButton = std::make_unique<juce::TextButton>("actions..");
    actionsButton->setTooltip("Display a menu to sort the selected layers by various parameters or reverse the layer "
                              "order.\n\nGroup builder distributes layers evenly into groups.");
    actionsButton->setTriggeredOnMouseDown(true);
    actionsButton->addListener(this);
    addAndMakeVisible(*actionsButton);

    setOpaque(true);
    layerListTree = getPluginSubTree(idSampler, idSList);
    layerListTree.addListener(this);
    // setSize triggers resized, which needs the table and the button, so both are created first.
    setSize(444, 220);

    table->setHeaderHeight(headerHeightPx);
    table->setOutlineThickness(0);
    table->setRowHeight(rowHeightPx);
    table->setWantsKeyboardFocus(false);
    table->setColour(juce::ListBox::backgroundColourId, getSchemeColour(plvq::idDispBackground));

    auto header = std::make_unique<SampleGroupPaneHeader>(*this);
    header->setTooltip("Click any column title to select a full column to edit all values at once.");
    for (const auto& column : columns)
        header->addColumn(column.title, column.id, column.widthPx, column.widthPx, -1, columnFlags);
    // Stretching to fit scales the columns to the table's width.
    header->setStretchToFitActive(true);
    header->setColour(juce::ListBox::textColourId, getSchemeColour(plvq::idTextMain));
    table->setHeader(std::move(header));

    actionsButton->setColour(juce::TextButton::buttonColourId, getSchemeColour(plvq::idBackgroundTopmost));
    actionsButton->setColour(juce::TextButton::textColourOnId, getSchemeColour(plvq::idButtonContent));
    actionsButton->setColour(juce::TextButton::textColourOffId, getSchemeColour(plvq::idButtonContent));

    // The first fill; if the pane is not visible yet, it only marks the rows stale.
    refresh();
}

SampleGroupPane::~SampleGroupPane()
{
    // The listener goes first so that no refresh reaches a half-destroyed pane; the table goes
    // next, so its cells, which hold references to this pane, are destroyed before the other
    // members.
    layerListTree.removeListener(this);
    table.reset();
}

void SampleGroupPane::refresh()
{
    // stale records whether rows lag behind the list.
    stale = ! isVisible();
    if (stale)
        return;
    plvq::collectLayers(layerListTree, rows, true);
    table->updateContent();
    table->resized();
    table->repaint();
}

void SampleGroupPane::visibilityChanged()
{
    if (stale && isVisible())
        refresh();
}

juce::ValueTree SampleGroupPane::getRowLayer(int row) const
{
    // Out-of-range rows, such as row 5 of 5 rows, get an invalid tree.
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : juce::ValueTree();
}

void SampleGroupPane::setSelectedColumn(int columnId)
{
    selectedColumn = columnId;
    repaint();
}

void SampleGroupPane::tableListBoxEmptyAreaClicked()
{
    setSelectedColumn(-1);
}

int SampleGroupPane::getNumRows()
{
    return static_cast<int>(rows.size());
}

void SampleGroupPane::paintRowBackground(juce::Graphics& g, int row, int, int, bool)
{
    // Odd rows are striped; SGPCell colours its editor to match.
    if (row % 2 == 1)
        g.fillAll(getSchemeColour(plvq::idDispZebraStripe));
}

juce::Component* SampleGroupPane::refreshComponentForCell(int row, int columnId, bool, juce::Component* existing)
{
    // A component that is not an SGPCell is deleted and replaced; the table takes ownership of
    // what is returned.
    auto* cell = dynamic_cast<SGPCell*>(existing);
    if (cell == nullptr)
    {
        delete existing;
        cell = new SGPCell(*this);
    }
    const auto layer = getRowLayer(row);
    const auto text = plvq::layerTableCellText(layer, columnId);
    cell->update(row, columnId, text.value, text.unit, plvq::isLayerTableCellEditable(layer, columnId));
    return cell;
}

void SampleGroupPane::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes to idSGroupMode or idStorLoc, or to any property of an idSample, idSynth1 or
    // idActRange node, rebuild the rows; other property changes are ignored.
    if (property == idSGroupMode || property == idStorLoc || tree.hasType(idSample) || tree.hasType(idSynth1)
        || tree.hasType(idActRange))
        refresh();
}

void SampleGroupPane::valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&)
{
    // Any child added anywhere under the list may change the selection, so the rows are rebuilt.
    refresh();
}

void SampleGroupPane::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int)
{
    refresh();
}

void SampleGroupPane::commitValue(const std::vector<juce::ValueTree>& layers, int columnId, const juce::String& text)
{
    plvq::commitLayerTableValue(layers, columnId, text, getUndoManager());
}

juce::PopupMenu SampleGroupPane::createActionsMenu()
{
    // The SafePointer makes every menu action do nothing once the pane is gone.
    const juce::Component::SafePointer<SampleGroupPane> safeThis(this);
    juce::PopupMenu menu;
    const auto add = [&menu](const juce::String& text, std::function<void()> action)
    {
        juce::PopupMenu::Item item(text);
        // The item runs its action through customCallback, which takes the lambda as it is.
        item.itemID = -1;
        item.customCallback = new plvq::PopupMenuCallback(std::move(action));
        menu.addItem(std::move(item));
    };
    const auto sortBy = [safeThis](plvq::LayerSortKey key)
    {
        // Each entry gets its own closure with the sort key copied in.
        return [safeThis, key]
        {
            if (auto* pane = safeThis.getComponent())
                plvq::sortSelectedLayers(pane->layerListTree, key, pane->getUndoManager());
        };
    };
    add("sort selection by label", sortBy(plvq::LayerSortKey::label));
    add("sort selection by waveform peak", sortBy(plvq::LayerSortKey::peak));
    add("sort selection by peak+gain", sortBy(plvq::LayerSortKey::peakPlusGain));
    add("reverse selection order", sortBy(plvq::LayerSortKey::reverse));
    menu.addSeparator();
    add("group builder..", [safeThis]
    {
        // Later, so that the menu is gone before the dialog opens.
        if (auto* pane = safeThis.getComponent())
            if (auto* editor = pane->getPluginEditor())
                editor->getUiServices().callAfter(10, *pane, [safeThis]
                {
                    // Checked again, because the pane may be deleted between the menu choice and
                    // the delayed call.
                    if (auto* p = safeThis.getComponent())
                        p->buildGroups();
                });
    });
    return menu;
}

void SampleGroupPane::buildGroups()
{
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    plvq::UiServices::TextInputRequest request;
    request.title = "Group Builder";
    request.prompt = "This function distributes the selected layers evenly over a definable number of newly created "
                     "groups.\nEnter the number of groups to create.";
    // The dialog proposes 4 groups.
    request.text1 = "4";
    const juce::Component::SafePointer<SampleGroupPane> safeThis(this);
    editor->getUiServices().showTextInput(request, [safeThis](const plvq::UiServices::TextInputResult& result)
    {
        auto* pane = safeThis.getComponent();
        // A cancelled dialog or a deleted pane writes nothing; otherwise the typed text goes to
        // the builder, which sees the selection as it is now.
        if (pane == nullptr || result.cancelled)
            return;
        plvq::buildLayerGroups(pane->layerListTree, result.text1, pane->getUndoManager());
    });
}

void SampleGroupPane::buttonClicked(juce::Button* button)
{
    // The button fires on mouse down, so the menu opens on the press.
    if (button == actionsButton.get())
        createActionsMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(actionsButton.get()));
}

void SampleGroupPane::paint(juce::Graphics& g)
{
    g.fillAll(getSchemeColour(plvq::idBackgroundTop));
}

void SampleGroupPane::resized()
{
    // The table starts 2 px down. The 54 x 18 button sits inside the 20 px header at the top
    // right: at width 444 it spans x 388 to 442, leaving 2 px on the right.
    table->setBounds(0, 2, getWidth(), getHeight() - 2);
    actionsButton->setBounds(getWidth() - 56, 2, 54, 18);
}
