#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Holds the values of a loaded state to the ranges the editor sets, for every property a page
    of the editor shows: knobs, fields and graph handles take their widget's range, choice boxes
    their codes, sample positions the sample's length, time views the reach of the pages that
    write them (sharedtimeview). A state is outside input; "1e308" is a number to JUCE, and a page
    would draw it as "inf dB", a choice box would turn it into an int (undefined beyond the int
    range), and a widget that clamps what it shows would write the clamped value back into the
    tree as soon as the editor opens, an edit the user never made.

    A value within its range, a missing value and a text that is no number are left exactly as
    they are; a number beyond the range becomes the nearer end (of the type it had, a text
    becoming a double), NaN the range's start. The shared time view is kept or replaced whole: one
    no page could have written becomes a new instance's view. The engine keeps its own limits on
    what it plays; this is about what a user sees and can set.

    Applied to a loaded tree before it is merged (states and presets), and to the nodes of a
    detector preset. Message thread (or any thread owning the tree); no state.
*/
class StateValueRanges
{
public:
    /** Holds the values of every node below root, a "plugindata" tree (a detector preset holds
        only its "eq" and "trig"). Frequencies are held to the widest range the editor's knobs
        set at any sample rate, so a state from a session at a higher rate keeps its bands. */
    static void apply(juce::ValueTree root);

    /** The largest weight ("triggerWeight") kept: weights are shares of the trigger level, so
        only their ratios count, and the level bands' arithmetic must stay finite. */
    static constexpr double maxTriggerWeight = 1.0e6;
};
