#pragma once

#include <array>
#include <atomic>

namespace plvq
{
/** The generator's waiting audition requests: sound ids (0 and above) and negated group ids,
    pushed by the message thread and taken by the audio thread, newest first, at the start of a
    block. A single-producer, single-consumer ring of fixed size: at most `capacity` requests
    wait; a push beyond that is dropped, so the queue never grows.

    Threads: push on the message thread; takeNewest and clear on the audio thread (clear also
    while audio is stopped).
*/
class PreviewRequestQueue
{
public:
    static constexpr int capacity = 512;

    /** Appends a request; false (dropping it) when `capacity` requests are waiting. */
    bool push (int value) noexcept
    {
        const unsigned w = writeCount.load (std::memory_order_relaxed);
        const unsigned r = readCount.load (std::memory_order_acquire);
        if (w - r >= (unsigned) capacity)
            return false;

        slots[w % (unsigned) capacity] = value;
        writeCount.store (w + 1, std::memory_order_release);
        return true;
    }

    /** Calls take (value) for every waiting request, from the newest to the oldest, and empties
        the queue of them. Requests pushed meanwhile wait for the next call. */
    template <typename Take>
    void takeNewestFirst (Take&& take) noexcept
    {
        const unsigned r = readCount.load (std::memory_order_relaxed);
        const unsigned w = writeCount.load (std::memory_order_acquire);
        for (unsigned i = w; i != r; --i)
            take (slots[(i - 1) % (unsigned) capacity]);
        readCount.store (w, std::memory_order_release);
    }

    /** Drops every waiting request. */
    void clear() noexcept { readCount.store (writeCount.load (std::memory_order_acquire), std::memory_order_release); }

    int getNumWaiting() const noexcept
    {
        return (int) (writeCount.load (std::memory_order_acquire) - readCount.load (std::memory_order_acquire));
    }

private:
    std::array<int, capacity> slots {};
    std::atomic<unsigned> writeCount { 0 };
    std::atomic<unsigned> readCount { 0 };
};
} // namespace plvq
