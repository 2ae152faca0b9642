#pragma once

#include "sound/TriggerSound.h"

#include <juce_data_structures/juce_data_structures.h>

/** The conversions that carry one edited property of a layer, or of one of its child nodes, into
    the layer's sound, in the sound's units: gain in dB to a linear factor, pitch in half steps to
    a ratio, pan in percent to -1..+1, fades in ms to samples, the active range (and the layer's
    "maxpeakgain" from it), envelopes, the layer filter, the fixed modulations of "modlist" and the
    stored rules. Each change builds the sound's next settings block (TriggerSound::edit) and
    publishes it; voices that are playing keep the block they hold.

    The sample pool, the tree listener of the layer list, finds the layer and its sound and calls
    these. Properties of the layer node itself need a sound of the layer's type (a TriggerSample
    for "sample", a TriggerSynth for "synth1"); child nodes accept any sound. Properties that no
    table lists change nothing. Only the active range writes into the tree ("maxpeakgain", without
    undo, and only when it changed).

    Threads: message thread only.
*/
class LayerPropertyUpdates
{
public:
    /** The layer node ("sample" or "synth1") that tree belongs to: the tree itself, the parent of
        an "actrange", envelope, "filter" or "modlist" node, the layer above a "stage" (in
        "stages" in an envelope) or a "modrule" (in "modlist"); an invalid tree otherwise. */
    static juce::ValueTree findLayer (const juce::ValueTree& tree);

    /** Writes property of tree (the layer, or a child node of it as findLayer finds them) into
        the layer's sound. */
    static void propertyChanged (plvq::TriggerSound& sound, juce::ValueTree& layer, const juce::ValueTree& tree,
                                 const juce::Identifier& property);

    /** A child added to or removed from parent: a "stage" rebuilds the whole envelope it belongs
        to, a "modrule" the sound's stored rules from the whole "modlist". Other children change
        nothing (new nodes reach the sound through the completion's announcements). */
    static void childAddedOrRemoved (plvq::TriggerSound& sound, const juce::ValueTree& parent,
                                     const juce::ValueTree& child);

private:
    static void samplePropertyChanged (plvq::TriggerSound& sound, const juce::ValueTree& layer,
                                       const juce::Identifier& property);
    static void synthPropertyChanged (plvq::TriggerSound& sound, const juce::ValueTree& layer,
                                      const juce::Identifier& property);
    static void activeRangeChanged (plvq::TriggerSound& sound, juce::ValueTree& layer, const juce::ValueTree& range,
                                    const juce::Identifier& property);
    static void envelopePropertyChanged (plvq::TriggerSound& sound, const juce::ValueTree& envelope,
                                         const juce::Identifier& property);
    static void stageChanged (plvq::TriggerSound& sound, const juce::ValueTree& stage);
    static void filterPropertyChanged (plvq::TriggerSound& sound, const juce::ValueTree& filter,
                                       const juce::Identifier& property);
    static void modulationPropertyChanged (plvq::TriggerSound& sound, const juce::ValueTree& layer,
                                           const juce::ValueTree& modlist, const juce::Identifier& property);
};
