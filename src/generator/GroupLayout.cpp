/*
 * Builds the fixed group layout from the layer list. Each child that passes isEntry becomes an
 * entry holding its sounds, which are found in the pool by storage id, together with its weight.
 * The weights then become running sums for a weighted pick, and the pool's sounds are copied by
 * id. countEntries uses the same isEntry test, so its count matches the entries build makes.
 */
#include "generator/GroupLayout.h"

#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"
#include "generator/layers/LayerList.h"

#include <cmath>

namespace plvq
{
namespace
{
    TriggerSound::Ptr findSound (const juce::ValueTree& layer, const SoundPoolView* pool)
    {
        // Without a pool, or with a storage id that is missing (-1) or past the last slot, the
        // layer has no sound and is left out.
        if (pool == nullptr)
            return nullptr;

        const int id = layerconversion::readInt (layer.getProperty (idStorage, -1), -1);
        if (id < 0 || id >= pool->getNumSoundSlots())
            return nullptr;
        return pool->getSoundForId (id);
    }
} // namespace

float GroupLayout::readWeight (const juce::ValueTree& node)
{
    const auto* stored = node.getPropertyPointer (idTriggerWeight);
    if (stored == nullptr)
        return 1.0f;

    const auto w = (float) layerconversion::readNumber (*stored);
    // NaN and infinities fall back to 1.0, while negatives become 0, so that entry takes no slice
    // of the weight.
    if (! std::isfinite (w))
        return 1.0f;
    return w > 0.0f ? w : 0.0f;
}

bool GroupLayout::isEntry (const juce::ValueTree& child)
{
    if (child.hasType (idSGroup))
        return child.getNumChildren() > 0;
    return isLayerNode (child);
}

int GroupLayout::countEntries (const juce::ValueTree& layerList)
{
    int count = 0;
    for (const auto& child : layerList)
        if (isEntry (child))
            ++count;
    return count;
}

std::unique_ptr<GroupLayout> GroupLayout::build (const juce::ValueTree& layerList,
                                                 const SoundPoolView* pool,
                                                 std::vector<ThudraGenerator::Group*> records)
{
    auto layout = std::make_unique<GroupLayout>();
    layout->records = std::move (records);

    std::vector<float> weights;
    int groupCounter = 0;

    for (const auto& child : layerList)
    {
        if (! isEntry (child))
            continue;

        Entry entry;
        // firstLayer is taken before this entry's sounds are appended, and numLayers is the growth
        // afterwards. An entry whose sounds are all missing keeps 0 layers but still has its own
        // entry and weight.
        entry.firstLayer = (int) layout->layers.size();

        if (child.hasType (idSGroup))
        {
            entry.id = ++groupCounter;
            entry.mode = layerconversion::readInt (child.getProperty (idSGroupMode, 0), 0);
            for (const auto& layer : child)
                if (isLayerNode (layer))
                    if (auto sound = findSound (layer, pool))
                        layout->layers.push_back (std::move (sound));
        }
        else
        {
            entry.id = 0;
            entry.mode = ThudraGenerator::Group::sequence;
            if (auto sound = findSound (child, pool))
                layout->layers.push_back (std::move (sound));
        }

        entry.numLayers = (int) layout->layers.size() - entry.firstLayer;
        layout->entries.push_back (entry);
        weights.push_back (readWeight (child));
    }

    float total = 0.0f;
    for (auto w : weights)
        total += w;
    // The negated tests also send a NaN total to equal weights. Weights 2, 0, 2 give running sums
    // 2, 2, 4, while all-zero weights give 1, 2, 3.
    const bool equalWeights = ! (total > 0.0f) || ! std::isfinite (total);

    float cumulative = 0.0f;
    for (size_t k = 0; k < weights.size(); ++k)
    {
        cumulative += equalWeights ? 1.0f : weights[k];
        layout->entries[k].cumulativeWeight = cumulative;
    }
    layout->totalWeight = cumulative;

    if (pool != nullptr)
    {
        const int numSlots = juce::jmax (0, pool->getNumSoundSlots());
        layout->poolSounds.reserve ((size_t) numSlots);
        // Empty slots are copied as null, so each index stays equal to its sound id.
        for (int id = 0; id < numSlots; ++id)
            layout->poolSounds.push_back (pool->getSoundForId (id));
    }

    // There must be at least one more record than entries, as countEntries' count rule describes.
    jassert (layout->records.size() > layout->entries.size());
    return layout;
}
} // namespace plvq
