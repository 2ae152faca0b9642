#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/*  The cell texts and value commits of the layer table (the "Sort" page): one row per selected
    layer, columns "label", "peak", "peak+gain" and "gain". Plain functions over layer nodes, so
    the table's components stay thin and tests call them without a window. Message thread only.
    Levels are in dB. */
namespace plvq
{
/** The table's column ids. */
enum LayerTableColumn
{
    layerTableLabel = 1,
    layerTablePeak = 2,
    layerTablePeakPlusGain = 3,
    layerTableGain = 10
};

/** The text and unit a cell shows. */
struct LayerTableCellText
{
    juce::String value;
    juce::String unit;

    /** The value alone without a unit, else value, a thin space and the unit. */
    juce::String joined() const;
};

/** A level with its sign in fixed notation: "0" below 0.005 in size, two decimals below 9.995,
    one up to 99.95, none above. */
juce::String formatLayerTableNumber(float valueDb);

/** The text of the cell of that column for the layer ("sample" nodes are sample layers, every
    other node counts as a synth layer, whose peaks read "-"). */
LayerTableCellText layerTableCellText(const juce::ValueTree& layer, int columnId);

/** Whether the cell of that column is edited in the table: "label" and "gain" always, "peak+gain"
    for sample layers only, "peak" never. */
bool isLayerTableCellEditable(const juce::ValueTree& layer, int columnId);

/** Writes an edited text into each of the layers, through the undo manager: "label" as typed;
    "gain" as the text's leading number clamped to the layer-gain range; "peak+gain" as the gain
    that brings the layer's peak (0 without one) to the clamped target, itself clamped to the
    layer-gain range. An empty text and the "peak" column write nothing. The layers are the nodes
    captured when the edit began, so a selection that changes meanwhile does not redirect it. */
void commitLayerTableValue(const std::vector<juce::ValueTree>& layers, int columnId, const juce::String& text,
                           juce::UndoManager* undo);
} // namespace plvq
