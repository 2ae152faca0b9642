#pragma once

#include "processor/detector/DecisionNote.h"
#include "processor/detector/MidiInput.h"
#include "processor/detector/TriggerEvent.h"
#include "processor/detector/UserKnobRamp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The per-sample trigger decision with the MIDI input and the user-knob ramps: turns the
    conditioned detector signal of a block into trigger events for the generator and notes for
    the trigger display and the sample recorder.

    A hit starts at the sample after the held detector signal passed the lower threshold and
    stopped rising, with that peak as its level; within 50 ms a further rise sends level updates;
    while the hit lasts, a rise of more than "retriglev" dB above the lowest level since the hit
    retriggers at the next sample that does not rise (40 dB and above: off); the hit ends below
    the lower threshold less the hysteresis. MIDI notes in the note range are hits whose level
    follows the velocity across the threshold span. All levels are compared in the linear domain;
    dB values become linear factors once per block as fastExp2 (dB x 0.1660964).

    The lists are the caller's: `process` empties them and fills them without allocating; what
    does not fit is dropped and counted by the list (eventCapacityFor and noteCapacityFor give
    room for every case but a flood of MIDI messages). The end-of-block event is always there.

    Threads: `prepare` and `reset` while audio is stopped; `process` on the audio thread, no
    allocation; `takePendingProgram` on any thread (the processor's timer). Units: linear levels,
    thresholds in dB, times in seconds, offsets in samples.
*/
class TriggerDecision
{
public:
    /** The settings the decision reads once per block. */
    struct Settings
    {
        float thresholdMinDb = -40.0f;   ///< host parameter 2
        float thresholdMaxDb = 0.0f;     ///< host parameter 3
        float hysteresisDb = 3.0f;       ///< "trig" "hysteresis"
        float retriggerLevelDb = 40.0f;  ///< "trig" "retriglev"; 40 or more = off
        int poly = 1;                    ///< "sampler" "poly"; 0 or below = gate mode
        int midiChannel = 0;             ///< "midich"; 0 = all channels
        int midiNoteLow = 0;             ///< "midinotelow"
        int midiNoteHigh = 127;          ///< "midinotehigh"
        std::array<float, 2> knobValues { { 0.0f, 0.0f } }; ///< host parameters 12 and 13
        bool recording = false;          ///< hits go to the sample recorder instead of the generator
    };

    /** Events per sample at most: release, hit and level update, plus two knob values. */
    static constexpr int maxEventsPerSample = 5;
    /** MIDI messages per block that the event room covers. */
    static constexpr int midiEventRoom = 1024;

    static int eventCapacityFor (int maxBlockSamples) noexcept
    {
        return maxEventsPerSample * maxBlockSamples + midiEventRoom + 1;
    }

    /** Notes per sample at most: a rewrite, an add and a take start. */
    static int noteCapacityFor (int maxBlockSamples) noexcept { return 3 * maxBlockSamples + 2; }

    TriggerDecision() = default;

    /** Sample rate and knob-ramp length; clears the short-term state (previous level, valley,
        retrigger, held MIDI notes, MIDI level) and snaps the knob ramps. A hit in progress
        survives. */
    void prepare (double sampleRate) noexcept;

    /** Snaps the knob ramps to their targets; the decision state stays. */
    void reset() noexcept;

    /** The test hit of the trigger display, before the decision: with `held` every sample becomes
        `level`, else with `pending` sample 0 does; `pending` is cleared in both cases. */
    static void applyTestHit (float* detector, int numSamples, bool held, bool& pending, float level) noexcept;

    /** One block: empties both lists, then per sample the MIDI events at that position, the
        decision and the knob ramps; last the end-of-block event. blockStartSeconds: the running
        time of sample 0. MIDI events outside 0 .. numSamples - 1 are ignored. */
    void process (const Settings& settings, const float* detector, int numSamples, const juce::MidiBuffer& midi,
                  double blockStartSeconds, TriggerEventList& events, DecisionNoteList& notes) noexcept;

    /** The latest MIDI program change (0 .. 127), or -1; sets it back to -1. */
    int takePendingProgram() noexcept { return pendingProgram.exchange (-1); }

    //==============================================================================
    // The state, for the display, the recorder and tests.
    int getHitKind() const noexcept { return running.hitKind; }
    float getHitLevel() const noexcept { return running.hitLevel; }
    float getHitElapsedSeconds() const noexcept { return hitElapsedSeconds; }
    double getHitTime() const noexcept { return running.hitTime; }
    int getHeldMidiNotes() const noexcept { return running.heldMidiNotes; }
    float getMidiLevel() const noexcept { return running.midiLevel; }
    float getPreviousLevel() const noexcept { return running.previousLevel; }
    bool isRetriggerArmed() const noexcept { return running.retriggerArmed; }
    const UserKnobRamp& getKnobRamp (int index) const noexcept { return knobRamps[static_cast<size_t> (index & 1)]; }

private:
    struct BlockConstants;
    struct Output;

    template <bool gateMode, bool recording, bool retrigger, bool knobs>
    void run (const BlockConstants&, const float* detector, const juce::MidiBuffer&, Output&) noexcept;

    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    float inverseSampleRateFloat = 1.0f / 44100.0f;

    /** The state the sample loop carries from block to block; run() works on a local copy. */
    struct RunningState
    {
        int hitKind = 0;
        float hitLevel = 0.0f;
        double hitTime = 0.0;
        float valley = 0.0f;
        std::int32_t samplesSinceHit = 0;
        float previousLevel = 0.0f;
        bool retriggerArmed = false;

        // The hit's display record as of its latest in-progress sample, written out by flushDisplay.
        bool displayPending = false;
        float shownLevel = 0.0f;
        std::int32_t shownSamples = 0;

        int heldMidiNotes = 0;
        float midiLevel = 0.0f;
    };

    RunningState running;
    float hitElapsedSeconds = 0.0f;

    std::array<UserKnobRamp, 2> knobRamps;
    std::atomic<int> pendingProgram { -1 };
};
