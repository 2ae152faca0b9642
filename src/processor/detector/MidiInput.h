#pragma once

#include "processor/detector/TriggerEvent.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** What one MIDI message does to the detector: notes in the note range are hits whose level
    follows the velocity across the threshold span, note-ons, controllers and pitch bend reach the
    generator as events, controllers 120 and 123 end the held notes on any channel, a program
    change is noted for the processor's timer. Everything else is ignored.

    Channel filter: with a channel of 0 every message passes; otherwise only channel messages of
    that channel (1 .. 16) pass, so a channel outside 0 .. 16 lets none through.

    Threads: audio thread, no allocation. Units: thresholds in dB, levels linear.
*/
struct MidiInput
{
    struct Settings
    {
        int channel = 0;   ///< "midich"
        int noteLow = 0;   ///< "midinotelow"
        int noteHigh = 127; ///< "midinotehigh"
        float thresholdMinDb = -40.0f;
        float spanDb = 40.0f; ///< upper less lower threshold
    };

    /** Held notes (note-ons in the range less note-offs) and the level of the latest MIDI hit. */
    struct State
    {
        int heldNotes = 0;
        float level = 0.0f;
    };

    /** Handles one message at `sample`, appending its event if it has one. Returns 1 for a hit,
        -k for k note-offs, 0 otherwise. */
    static int handle (const Settings&, const juce::MidiMessageMetadata&, int sample, TriggerEventList& events,
                       State& state, std::atomic<int>& pendingProgram) noexcept;
};
