#pragma once

#include "dsp/filters/FilterFactory.h"

#include <juce_data_structures/juce_data_structures.h>

/** Brings a loaded state written by an older program up to the current layout, and refuses one
    written by a newer program.

    Older layouts: up to 3.2.0 the voice mode was the detector's "playbackmode"; before 3.4.0 the
    level, pitch and filter modulation and the filter were shared by all layers in
    "sampler" "params", and visible ranges were in samples rather than milliseconds. Input bands
    of any version may lack "poles".

    All writes go into the loaded tree without undo; the live tree is not touched. Older keys stay
    in the tree. Message thread; no state.
*/
class StateUpgrade
{
public:
    /** The program's own version: states above it are refused. */
    static const juce::String programVersion;

    /** False, with the tree unchanged, when the tree's "version" is newer than the program's;
        otherwise upgrades it in place and returns true. A missing "version" counts as 0. A band
        without "poles" takes the default pole count of its type's prototype in the product's
        filter factory, the type clamped to the factory's list. */
    static bool upgrade(juce::ValueTree& loadedState, const plvq::FilterFactory& filterFactory);
};
