#pragma once

#include "generator/SoundPoolView.h"
#include "generator/ThudraGeneratorGroup.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace plvq
{
/** The run-time picture of the layer list ("sampler" / "slist") that the generator's group
    records take over at a rebuild: one entry per top-level entry that gets a record (a non-empty
    group, or a single layer), in list order, with its id, playback mode, cumulative weight and
    sounds; a snapshot of the pool's sounds by id for auditions; and the group records that the
    generator holds when the layout is built.

    Built on the message thread from the tree and the pool, never changed afterwards, handed to
    the audio thread by GroupLayoutExchange. Its references keep every sound it names alive until
    the message thread frees the layout, so the audio thread only ever reads raw pointers into it.

    Threads: build on the message thread; reading on any thread while the layout is published.
*/
struct GroupLayout
{
    struct Entry
    {
        int id = 0;                  ///< 0 for a single layer, else the group's 1-based ordinal
        int mode = 2;                ///< "sgroupmode"; 2 (sequence) for a single layer
        float cumulativeWeight = 0.0f; ///< sum of the weights up to and including this entry
        int firstLayer = 0;          ///< index into layers
        int numLayers = 0;
    };

    std::vector<Entry> entries;
    /** The sounds of all entries back to back, in layer order. */
    std::vector<TriggerSound::Ptr> layers;
    /** The pool's sounds indexed by sound id; null for empty slots. */
    std::vector<TriggerSound::Ptr> poolSounds;
    /** The sum of all entries' weights, above 0 whenever there are entries. */
    float totalWeight = 0.0f;
    /** Every group record the generator owns, in creation order; always more than entries. */
    std::vector<ThudraGenerator::Group*> records;

    /** Reads the layer list: each child of slist in order; an "sgroup" without children is
        skipped, as is any node that is neither a group nor a layer. A group takes the sounds of
        its "sample" and "synth1" children (found in the pool by their "storage"; a child whose
        sound is missing is left out), a single layer its own sound, or none. The weight of an
        entry is its "triggerWeight" (1.0 when missing); a stored weight that is not a finite
        number counts as 1.0, a negative one as 0, and when the weights sum to 0 every entry
        counts 1.0, so the slices always cover the threshold range. */
    static std::unique_ptr<GroupLayout> build (const juce::ValueTree& layerList,
                                               const SoundPoolView* pool,
                                               std::vector<ThudraGenerator::Group*> records);

    /** Number of entries the layer list would give (the records the build needs, less one). */
    static int countEntries (const juce::ValueTree& layerList);

    /** Whether a child of the layer list is an entry: a group with children, or a layer. */
    static bool isEntry (const juce::ValueTree& child);

    /** An entry's own weight by the rule above: "triggerWeight", 1.0 when missing or not a
        finite number, 0 when negative (the all-zero case is the caller's). Editors that draw the
        level bands read weights through this, so the picture matches what plays. */
    static float readWeight (const juce::ValueTree& node);
};
} // namespace plvq
