#pragma once

#include <array>
#include <atomic>
#include <type_traits>

/** Hands the newest of a stream of plain records from one writer thread to one reader thread
    without locks, allocation or waiting: a triple buffer.

    The writer fills the slot it owns and swaps it with the shared middle slot, marking the
    middle fresh; the reader, when the middle is fresh, swaps its own slot with it. Neither side
    ever touches the slot the other holds, so a record is always read whole and consistent, and
    intermediate records the reader never saw are simply overwritten (only the newest counts).

    Threads: publish on one writer (the message thread, or a host thread holding the
    message-manager lock, which serialises it with the message thread); acquire on one reader
    (the audio thread). Records must be trivially copyable: no allocation when they are copied.
*/
template <typename Record>
class LatestRecordExchange
{
    static_assert(std::is_trivially_copyable_v<Record>, "records are copied on the writer's side without allocation");

public:
    LatestRecordExchange() = default;

    /** Writer side: makes record the newest one. */
    void publish(const Record& record) noexcept
    {
        slots[static_cast<size_t>(writeIndex)] = record;
        const int previous = middle.exchange(writeIndex | freshBit, std::memory_order_acq_rel);
        writeIndex = previous & indexMask;
    }

    /** Reader side: the newest record published so far (a default record before the first
        publish). The reference stays valid and unchanged until the next acquire. */
    const Record& acquire() noexcept
    {
        if ((middle.load(std::memory_order_relaxed) & freshBit) != 0)
        {
            const int previous = middle.exchange(readIndex, std::memory_order_acq_rel);
            readIndex = previous & indexMask;
        }
        return slots[static_cast<size_t>(readIndex)];
    }

    /** Reader side: the record taken by the latest acquire. */
    const Record& current() const noexcept { return slots[static_cast<size_t>(readIndex)]; }

private:
    static constexpr int indexMask = 3;
    static constexpr int freshBit = 4;

    std::array<Record, 3> slots {};
    int writeIndex = 0; ///< owned by the writer
    alignas(64) std::atomic<int> middle { 1 };
    alignas(64) int readIndex = 2; ///< owned by the reader
};
