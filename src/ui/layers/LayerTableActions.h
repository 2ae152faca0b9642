#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/*  The actions of the layer table's "actions.." menu over the layer list ("sampler" / "slist"):
    reordering the selected layers in their slots, and the group builder. Every structural change
    passes the undo manager given and none begins a transaction, so an action joins the one the
    editor has open (one gesture, one undo step). Message thread only. */
namespace plvq
{
/** The sort keys of the menu. */
enum class LayerSortKey
{
    label = 1,     ///< natural order of "label", ignoring case
    peak,          ///< loudest "maxpeakgain" first; a layer without one counts as 0 dB
    peakPlusGain,  ///< loudest "maxpeakgain" + "gain" first
    reverse        ///< the selection's order reversed
};

/** Reorders the selected layers among the slots they hold (at the top level or inside groups):
    the i-th slot in list order receives the i-th layer of the sorted order. Only layers that
    change slot are moved, and the list never holds anything but real layers and groups on the
    way; groups, unselected layers and the selection stay as they were. */
void sortSelectedLayers(juce::ValueTree& list, LayerSortKey key, juce::UndoManager* undo);

/** The number of layers each of the groups gets when layerCount layers are spread over
    groupCount groups (groupCount at most layerCount / 2): every group two or more, the counts
    adding up to layerCount. Empty when groupCount is below 1. */
std::vector<int> groupBuilderCounts(int layerCount, int groupCount);

/** The group builder, once the number of groups has been entered (the text's leading integer,
    0 when it has none): nothing happens below 1. Otherwise the number is reduced to half the
    selected layers; the selected layers leave their groups; new selected groups of the mode
    "random without repetition" are placed one after the other where the first selected layer
    stands and receive the selected layers in list order by groupBuilderCounts; small groups are
    dissolved. The selection is read here, when the number arrives. */
void buildLayerGroups(juce::ValueTree& list, const juce::String& enteredText, juce::UndoManager* undo);
} // namespace plvq
