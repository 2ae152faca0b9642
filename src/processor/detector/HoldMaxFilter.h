#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/** Running maximum of the detector signal over the hold time: every output sample is the largest
    input of the last W samples, the current one included, so a peak at sample t0 stays visible up
    to and including t0 + W - 1.

    A queue of local peaks {sample index, value}, oldest at the front and values not increasing
    towards the back: a sample followed by a smaller one enters the queue; a rising sample removes
    every entry it outdoes from the back (one by one for up to 10, then by halving over the
    queue); the front leaves the queue once it is W samples old (at most one entry per sample).
    Amortised constant time per sample.

    The queue is a ring whose room is made by `prepare` for the longest hold time at that sample
    rate; a window longer than the room is shortened to it (never grown on the audio thread).
    Sample indices are compared by differences, so the 32-bit counter may wrap.

    Threads: `prepare` where allocation is allowed; the rest on the audio thread, no allocation.
    Units: samples; values in linear amplitude.
*/
class HoldMaxFilter
{
public:
    /** The room of a queue built without `prepare` (covers 500 ms up to 200 kHz). */
    static constexpr int defaultCapacity = 100000;
    /** The longest hold time, from the range of "holdtime". */
    static constexpr float maxHoldMs = 500.0f;

    HoldMaxFilter();

    /** Makes room for the longest hold at this rate (at least defaultCapacity) and restarts. */
    void prepare (double sampleRate);

    /** Records the requested window W (samples, at least 1) and applies it: entries that have
        left the new window are removed at once. */
    void setWindowLength (int lengthSamples) noexcept;

    /** The running maximum on a block; dest == src allowed. */
    void process (const float* src, float* dest, int numSamples) noexcept;
    void process (float* samples, int numSamples) noexcept { process (samples, samples, numSamples); }

    /** Empties the queue and forgets the window in effect; the requested length stays. */
    void restart() noexcept;

    /** round (r x 0.001f x hold) samples, half away from zero: the window for a hold time. */
    static int windowLengthFor (double sampleRate, float holdMs) noexcept;

    int getWindowLength() const noexcept { return windowLength; }
    int getRequestedLength() const noexcept { return requestedLength; }
    int getCapacity() const noexcept { return capacity; }
    int getQueueSize() const noexcept { return size; }

private:
    struct Entry
    {
        std::int32_t index;
        float value;
    };

    Entry& at (int position) noexcept { return entries[static_cast<size_t> ((head + position) & mask)]; }
    void allocate (int minimumCapacity);

    std::vector<Entry> entries;
    int mask = 0;
    int capacity = 0; // usable room: entries.size(), a power of two
    int head = 0;
    int size = 0;

    std::int32_t windowLength = -1;
    float previousInput = -1000.0f;
    std::int32_t sampleIndex = 0;
    std::int32_t requestedLength = -2;
};
