/*
 * Implements the layer table's menu actions: reordering the selected layers among the slots they
 * already hold, and spreading the selected layers over new groups. Sorting builds a permutation of
 * indices and then moves only the layers whose slot changes. The group builder first ungroups the
 * selection with groupSelectedLayers, splits it by groupBuilderCounts and ends with
 * dissolveSmallGroups. Numbers are read through readFloat, which maps missing or non-finite values
 * to 0.
 */
#include "ui/layers/LayerTableActions.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "ui/layers/LayerListStructure.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace plvq
{
namespace
{
float readFloat(const juce::ValueTree& layer, const juce::Identifier& key)
{
    const auto value = static_cast<float>(static_cast<double>(layer.getProperty(key, 0.0)));
    // NaN or infinity becomes 0, so sums and sort comparisons stay well ordered.
    return std::isfinite(value) ? value : 0.0f;
}

/** The group mode "random without repetition". */
constexpr int groupModeRandomNoRepeat = 1;
} // namespace

void sortSelectedLayers(juce::ValueTree& list, LayerSortKey key, juce::UndoManager* undo)
{
    std::vector<juce::ValueTree> layers;
    const auto n = static_cast<size_t>(collectLayers(list, layers, true));
    // Fewer than two selected layers cannot be reordered.
    if (n < 2)
        return;

    // order[i] is the index in layers of the layer that slot i receives.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t { 0 });
    const auto peakOf = [&](size_t i) { return readFloat(layers[i], idMaxPeakGain); };
    switch (key)
    {
        case LayerSortKey::label:
            // A stable sort keeps tied layers in list order.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b)
            {
                return layers[a].getProperty(idLabel).toString().compareNatural(
                           layers[b].getProperty(idLabel).toString(), false)
                       < 0;
            });
            break;
        case LayerSortKey::peak:
            // Descending, so the loudest comes first.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return peakOf(a) > peakOf(b); });
            break;
        case LayerSortKey::peakPlusGain:
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b)
            {
                return peakOf(a) + readFloat(layers[a], idGain) > peakOf(b) + readFloat(layers[b], idGain);
            });
            break;
        case LayerSortKey::reverse:
            std::reverse(order.begin(), order.end());
            break;
    }

    // The slots, in list order: the parent and index each selected layer holds now.
    struct Slot
    {
        juce::ValueTree parent;
        int index = 0;
    };
    std::vector<Slot> slots;
    for (const auto& layer : layers)
        slots.push_back({ layer.getParent(), layer.getParent().indexOf(layer) });

    // Take out the layers that change slot, last first so that the earlier indices hold; then put
    // each into its new slot in list order, which restores every index of the slots in turn.
    for (size_t i = n; i-- > 0;)
        if (order[i] != i)
            slots[i].parent.removeChild(slots[i].index, undo);
    for (size_t i = 0; i < n; ++i)
        if (order[i] != i)
            slots[i].parent.addChild(layers[order[i]], slots[i].index, undo);
}

std::vector<int> groupBuilderCounts(int layerCount, int groupCount)
{
    std::vector<int> counts;
    if (groupCount < 1 || layerCount < 1)
        return counts;
    // acc carries the fractional remainder; starting at 0.99 gives a group an extra layer as soon
    // as the running share nearly reaches a whole one. E.g. 7 layers in 3 groups: step 2.333 gives
    // 3, then 2, then the remaining 2.
    float acc = 0.99f;
    const float step = static_cast<float>(layerCount) / static_cast<float>(groupCount);
    int placed = 0;
    for (int g = 0; g < groupCount; ++g)
    {
        acc += step;
        const auto c = static_cast<int>(acc);
        // The last group takes whatever is left so the counts add up to layerCount; earlier groups
        // never take more than remains.
        const auto count = g == groupCount - 1 ? layerCount - placed : std::min(c, layerCount - placed);
        counts.push_back(count);
        placed += count;
        acc -= static_cast<float>(c);
    }
    return counts;
}

void buildLayerGroups(juce::ValueTree& list, const juce::String& enteredText, juce::UndoManager* undo)
{
    // getIntValue gives 0 for text without a leading number, which stops here.
    const auto entered = enteredText.getIntValue();
    if (entered < 1)
        return;

    std::vector<juce::ValueTree> layers;
    const auto n = collectLayers(list, layers, true);
    // Capped at half the selected layers so each group can get two; e.g. 5 selected with 4 entered
    // gives 2 groups.
    const auto groupCount = std::min(entered, n / 2);

    // Ungrouping first puts every selected layer at the top level, so they can be regrouped from
    // one place.
    groupSelectedLayers(list, -1, undo);
    // The layers are read again because the ungrouping moved them.
    collectLayers(list, layers, true);

    if (! layers.empty() && groupCount > 0)
    {
        const auto first = list.indexOf(layers.front());
        size_t next = 0;
        const auto counts = groupBuilderCounts(static_cast<int>(layers.size()), groupCount);
        for (size_t g = 0; g < counts.size(); ++g)
        {
            auto group = createGroupNode(groupModeRandomNoRepeat);
            // Set without undo because the group is not in the list yet.
            group.setProperty(idSelected, true, nullptr);
            // Group g goes at first + g: each earlier group has taken its layers from the
            // positions after it, so the next group lands right behind it.
            list.addChild(group, first + static_cast<int>(g), undo);
            for (int k = 0; k < counts[g] && next < layers.size(); ++k, ++next)
            {
                auto layer = layers[next];
                layer.getParent().removeChild(layer, undo);
                group.appendChild(layer, undo);
            }
        }
    }
    // Groups left empty or with one layer are removed; with groupCount 0, the selection just ends
    // up ungrouped.
    dissolveSmallGroups(list, undo);
}
} // namespace plvq
