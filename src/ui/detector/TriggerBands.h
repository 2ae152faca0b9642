#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/** The dynamic level bands of the layer list's top-level entries between the two thresholds, as
    the trigger display draws them and as the generator plays them: one band per entry (a group
    with layers, or a layer outside any group; empty groups and other nodes get none), in list
    order from the upper threshold down, each as high as its share of the summed weights.

    Weights follow the generator's rule (GroupLayout::readWeight): "triggerWeight", 1 when missing
    or not finite, 0 when negative; when they sum to 0 every entry counts 1, so no band level is
    ever NaN. Levels in dB, computed in float.

    Plain functions; message thread (they read the data tree). */
struct TriggerBands
{
    struct Band
    {
        juce::ValueTree node; ///< the "slist" child: an "sgroup" or a top-level layer
        float weight = 1.0f;  ///< the weight the band is drawn with
        float centre = 0.0f;      ///< middle of the band's top and bottom, before the crossfade inset
        float innerTop = 0.0f;    ///< top of the band's pure zone
        float innerBottom = 0.0f; ///< bottom of the band's pure zone
        float bottom = 0.0f;      ///< the band's lower boundary
    };

    struct Layout
    {
        float totalWeight = 0.0f; ///< sum of the bands' weights; 0 without bands
        bool weightsAreStored = false; ///< false when the stored weights summed to 0 and all count 1
    };

    /** Fills bands (cleared first; the vector keeps its capacity) from the layer list, the
        thresholds and the crossfade in percent ("xfade"). */
    static Layout build(const juce::ValueTree& layerList, float lowerDb, float upperDb, float crossfadePercent,
                        std::vector<Band>& bands);
};
