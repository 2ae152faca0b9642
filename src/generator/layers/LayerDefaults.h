#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace plvq
{
/*  The layer node schema: the defaults that a layer node ("sample" or "synth1") of the layer list
    receives when a key or child is missing, and the completion that writes them.

    A layer is created sparse by whoever adds it (a file layer with little more than "filepath", a
    synth layer with "label", a recorded take with its range, fades and data). The sample pool
    gives it a sound and then completes it: for a sample layer at the end of every load (after
    "len", "samplerate", "numchannels" and "label" are written), for a synth layer each time it
    receives a new sound. Group nodes ("sgroup") have no sound and are never completed.

    Units: gains in dB, pitch in half steps, fine tuning in cents, times and visible ranges in ms,
    "actrange" in samples, filter frequency in Hz and bandwidth in octaves.
*/
namespace layerdefaults
{
    // Both layer types.
    constexpr double gainDecibels = 0.0;
    constexpr double panPercent = 0.0;
    /** "triggerWeight" is never written; a top-level entry without one weighs this much. */
    constexpr double triggerWeight = 1.0;

    // Sample layers.
    constexpr double pitchHalfSteps = 0.0;
    constexpr int phaseInvert = 0;
    /** Fades of a sample whose active range does not cover the whole audio; none otherwise. */
    constexpr double croppedFadeInMs = 0.1;
    constexpr double croppedFadeOutMs = 3.0;
    /** The sample editor's range slider never shows fewer samples than this. */
    constexpr double minVisibleSamples = 128.0;

    // Synth layers.
    constexpr double oscPitchNote = 69.0;
    constexpr double pitchFineCents = 0.0;
    constexpr int oscType = 0;

    // Envelopes. A synth's volume envelope rises from 0 to 1 in 20 ms and falls back in 400 ms.
    constexpr double synthAttackMs = 20.0;
    constexpr double synthDecayMs = 400.0;
    constexpr double visibleRangeMs = 1000.0;
    constexpr int modEnvelopeTarget = 2;    ///< pitch
    constexpr double modEnvelopeAmount = 12.0;
    constexpr int filterEnvelopeTarget = 3; ///< filter frequency
    constexpr double filterEnvelopeAmount = 1.0;

    // "filter".
    constexpr int filterType = 0;
    constexpr double filterFrequencyHz = 1000.0;
    constexpr double filterGainDecibels = 0.0;
    constexpr double filterBandwidthOctaves = 1.0;
    constexpr double filterPoles = 4.0;

    // "modlist": the fixed modulations.
    constexpr double levelModPercent = 100.0;
    constexpr int pitchModSource = 4; ///< level relative
    constexpr int filterModSource = 4;
    constexpr int filterModMode = 1; ///< bounds in octaves
} // namespace layerdefaults

/** Completes a layer node: every missing key or child of the schema gets its default, every key
    already present is announced again (a property-change notification without a change), in an
    order that lets the pool's listener fill the layer's sound in one pass: "gain", "pan", the
    type's own keys, the sample's "visrange" (within the audio's length either side of 0),
    "actrange" (within the audio) and fades, the three envelopes, "filter", then "modlist"
    ("filtermodmode" and the filter's "freq" before the filter modulation bounds). Last,
    soundListener (the pool; may be null) hears a child-added call with "modlist" and its first
    child, so that stored rules are read again.

    Keys and children are written through undoManager (may be null), joining the transaction of
    the edit that caused the load; new range nodes get their values before they are attached and
    new envelope points are added without undo. The layer's sound must already be in its pool
    slot, as the listener finds it through "storage". Anything that is not a layer node is left
    alone. Message thread.

    Stored values are outside input: a "samplerate" that is not a finite number above 0 counts as
    44100 Hz (not written), a negative "len" as 0, a range "min" that is not a number as 0 and a
    "max" as the audio's end; "minwidth" of an empty sample is 1.0, the whole range, not 128 / 0. */
void ensureLayerProperties (juce::ValueTree layer,
                            juce::UndoManager* undoManager,
                            juce::ValueTree::Listener* soundListener);
} // namespace plvq
