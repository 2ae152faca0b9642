#pragma once

#include "processor/detector/DecisionNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** Records the processor's input while "recinput" is on and notes one take per detected hit:
    the audio thread copies every recording block into a ring and finishes takes at the hit
    positions the trigger decision reports; the processor's timer cuts each finished take, with
    its pre-roll and post-roll, out of the ring on the message thread.

    Positions count the samples recorded since the last reset (64 bits, so they never wrap);
    position p lies in ring slot p mod ringSamples. The ring (2 channels of 2646000 samples, 60 s
    at 44100 Hz, about 21 MB) is made at the first arming and kept for the recorder's life.

    Hand-over without locks: arming stores the count and the ring before the armed flag (release),
    the audio thread reads the flag first (acquire). Finished takes travel in a fixed queue of
    maxPendingTakes entries, one writer (audio) and one reader (message); a take that finds the
    queue full is dropped and counted. The audio thread publishes the samples written after the
    ring copy; the reader never takes the oldest safetyMarginSamples of the ring and checks after
    its copy that the writer has not lapped what it copied.

    Threads: arm and the take reading on the message thread; capture, startTake, endTake and
    applyTakeNotes on the audio thread (noexcept, no allocation, no lock); reset while no block
    is processed. Units: samples, ms where named.
*/
class SampleRecorder
{
public:
    static constexpr int ringChannels = 2;
    static constexpr int ringSamples = 2646000;
    /** Slots behind the newest sample that the reader leaves alone: the audio thread may be
        writing them (a block is at most 1024 samples; the rest is time for the copy). */
    static constexpr int safetyMarginSamples = 65536;
    /** Samples the audio thread may be writing beyond the published count: one block. */
    static constexpr int maxBlockSamples = 2048;
    /** Finished takes waiting for the timer: the count limit goes up to 64, and the timer empties
        the queue at every tick while recording is on. */
    static constexpr int maxPendingTakes = 1024;

    /** A take cut out of the ring, ready to become a layer. */
    struct CutTake
    {
        juce::AudioBuffer<float> audio;
        int activeStart = 0; ///< nominal pre-roll
        int activeEnd = 0;   ///< length less post-roll, not below activeStart
    };

    enum class CutResult
    {
        none,        ///< no finished take
        waiting,     ///< the oldest take's post-roll is still being recorded
        cut,         ///< the oldest take is in the CutTake and has left the queue
        overwritten  ///< the oldest take was overwritten in the ring before it could be cut; it left the queue
    };

    SampleRecorder();

    //==============================================================================
    /** Message thread: takes left = count; makes the ring (zeroed) when there is none; armed. The
        position, an open take, finished takes and the ring's content stay. */
    void arm(int count);
    bool isArmed() const noexcept { return armed.load(std::memory_order_acquire); }

    /** While no block is processed: no open take; takes left, position, pre-roll, post-roll and
        write slot 0; the queue emptied. The ring, its content and the armed flag stay. */
    void reset() noexcept;

    //==============================================================================
    /** Audio thread, once per recording block before the decision: converts "recpreroll" and
        "recpostroll" (clamped to their ranges, 0 .. 500 and 0 .. 2000 ms) into samples, copies
        channels 0 .. numInputs - 1 of input (at most two; silence when input is marked as
        cleared) into the ring and advances the count. The block's sample i has position
        (count before the call) + i. */
    void capture(const juce::AudioBuffer<float>& input, int numInputs, int numSamples, double prerollMs,
                 double postrollMs, double sampleRate) noexcept;

    /** Audio thread, at a detector hit at sample offset of the latest captured block: finishes
        an open take there and opens a new one while takes are left. */
    void startTake(int offset) noexcept;
    /** Audio thread, at the end of a hit: finishes the open take there. */
    void endTake(int offset) noexcept;
    /** Audio thread: startTake and endTake for the decision's take notes, in order. */
    void applyTakeNotes(const DecisionNoteList& notes) noexcept;

    //==============================================================================
    /** Message thread: the oldest finished take with pre-roll and post-roll, once its post-roll
        is in the ring. Its start goes back no further than the oldest slot that is safe to read. */
    CutResult cutNextTake(CutTake& out);

    int getTakesLeft() const noexcept { return takesLeft.load(std::memory_order_acquire); }
    bool hasOpenTake() const noexcept { return openTakeStart.load(std::memory_order_acquire) >= 0; }
    int getNumPendingTakes() const noexcept { return takeQueue.getNumReady(); }
    std::int64_t getSamplesWritten() const noexcept { return samplesWritten.load(std::memory_order_acquire); }
    int getPrerollSamples() const noexcept { return prerollSamples.load(std::memory_order_relaxed); }
    int getPostrollSamples() const noexcept { return postrollSamples.load(std::memory_order_relaxed); }
    int getNumChannels() const noexcept { return numChannels.load(std::memory_order_relaxed); }
    /** Takes that never became layers: dropped on a full queue, overwritten in the ring, or given
        up by the caller (countLostTake). */
    int getNumLostTakes() const noexcept { return lostTakes.load(std::memory_order_relaxed); }
    void countLostTake() noexcept { lostTakes.fetch_add(1, std::memory_order_relaxed); }

    /** "recpreroll"/"recpostroll" in ms at a sample rate, as capture converts them. */
    static int prerollToSamples(double prerollMs, double sampleRate) noexcept;
    static int postrollToSamples(double postrollMs, double sampleRate) noexcept;

private:
    struct Take
    {
        std::int64_t start = 0;
        std::int64_t end = 0;
    };

    void finishOpenTake(std::int64_t end) noexcept;
    /** Copies positions start .. end - 1 from the ring into out (numChannels x length). */
    void copyFromRing(juce::AudioBuffer<float>& out, int channels, std::int64_t start, std::int64_t end) const;

    std::atomic<int> takesLeft { 0 };
    std::atomic<std::int64_t> openTakeStart { -1 };
    std::atomic<int> prerollSamples { 0 };
    std::atomic<int> postrollSamples { 0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<bool> armed { false };

    juce::AbstractFifo takeQueue { maxPendingTakes + 1 }; // keeps one slot free
    std::array<Take, maxPendingTakes + 1> takes {};

    /** ringChannels x ringSamples, channel after channel; empty until the first arming. */
    std::vector<float> ring;
    std::array<float*, ringChannels> ringChannelData {};
    int writeSlot = 0;                  ///< audio thread
    std::int64_t blockStartPosition = 0; ///< audio thread: position of the latest block's sample 0
    std::atomic<std::int64_t> samplesWritten { 0 };
    std::atomic<int> lostTakes { 0 };

    JUCE_DECLARE_NON_COPYABLE(SampleRecorder)
};
