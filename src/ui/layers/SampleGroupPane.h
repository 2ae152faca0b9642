#pragma once

#include "ui/layers/LayerTableParts.h"
#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The "Sort" page of the layer editor: a table with one row per selected layer (label, peak,
    peak+gain, gain), edited one cell at a time in a popup or a whole column at once after its
    title was clicked, and the "actions.." menu that sorts the selected layers and builds groups.
    The pane listens to "sampler" / "slist" and rebuilds its rows from the selection on every
    structural change and on changes of layer properties. Message thread only; 444 x 220 pixels
    at construction. */
class SampleGroupPane : public juce::Component,
                        public plvq::PluginComponent,
                        public juce::TableListBoxModel,
                        public CustomTableListBoxListener,
                        public juce::Button::Listener
{
public:
    explicit SampleGroupPane(plvq::PluginEditor* editor);
    ~SampleGroupPane() override;

    void tableListBoxEmptyAreaClicked() override;
    int getNumRows() override;
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell(int row, int columnId, bool selected, juce::Component* existing) override;
    void paintCell(juce::Graphics&, int, int, int, int, bool) override {}
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override;
    void buttonClicked(juce::Button* button) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Writes an edited text into the layers captured when the edit began. */
    void commitValue(const std::vector<juce::ValueTree>& layers, int columnId, const juce::String& text);

    /** The menu of the "actions.." button, shown below it. */
    juce::PopupMenu createActionsMenu();
    /** Asks for the number of groups; the builder runs with the selection as it is when the
        number arrives. */
    void buildGroups();

    int getSelectedColumn() const noexcept { return selectedColumn; }
    /** -1 for none; repaints. */
    void setSelectedColumn(int columnId);
    /** The layer of the row, invalid outside the rows. */
    juce::ValueTree getRowLayer(int row) const;
    const std::vector<juce::ValueTree>& getRowLayers() const noexcept { return rows; }
    CustomTableListBox& getTable() noexcept { return *table; }
    juce::TextButton& getActionsButton() noexcept { return *actionsButton; }

    /** Brings a table left stale while hidden up to date. */
    void visibilityChanged() override;

private:
    /** Rows from the list and the table redrawn; while the pane is hidden only marked stale, so
        that a select-all over many layers on another page costs the table nothing per change. */
    void refresh();

    juce::ValueTree layerListTree;
    std::vector<juce::ValueTree> rows;
    int selectedColumn = -1;
    bool stale = false;
    std::unique_ptr<CustomTableListBox> table;
    std::unique_ptr<juce::TextButton> actionsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SampleGroupPane)
};
