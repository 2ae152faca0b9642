#pragma once

#include <atomic>
#include <vector>

/** Hands the analyser's held spectrum from the audio thread to the display reader without a
    lock and without tearing: three fixed slots, one owned by the writer, one by the reader and
    one in the middle, exchanged with one atomic (a triple buffer). The reader always gets the
    latest complete spectrum; a writer that publishes faster than the reader reads just replaces
    the middle slot.

    Threads: construction on the message thread (allocates every slot at its full size);
    `writeSlot` and `publish` on one writer thread (audio); `latest` on one reader thread
    (message). Neither side allocates, locks or waits.
*/
class HeldSpectrumExchange
{
public:
    struct Slot
    {
        std::vector<float> values; ///< held power per bin; numBins of them are valid
        int numBins = 0;
        double sampleRate = 44100.0;
    };

    explicit HeldSpectrumExchange (int maxBins);

    /** The writer's slot, to fill before publish. */
    Slot& writeSlot() noexcept { return slots[writeIndex]; }

    /** Makes the writer's slot the latest and takes a free slot for the next write. */
    void publish() noexcept;

    /** The latest published slot; stays valid and unchanged until the next call. */
    const Slot& latest() noexcept;

private:
    static constexpr int freshBit = 4;

    Slot slots[3];
    int writeIndex = 0;
    int readIndex = 1;
    std::atomic<int> middle { 2 }; // slot index, plus freshBit once the writer has published
};
