#pragma once

#include "dsp/chain/FilterListSnapshot.h"

#include <juce_core/juce_core.h>

#include <array>

namespace plvq
{
/** Carries objects that the audio thread is done with back to the message thread, which frees
    them: the audio thread never calls delete. A fixed ring of owning pointers; when it is full
    the audio thread keeps the object and tries again later.

    Threads: `retire` on one producer (audio), `freeRetired` on one consumer (message thread).
*/
class RetireQueue
{
public:
    static constexpr int capacity = 1024;

    RetireQueue() = default;
    ~RetireQueue() { freeRetired(); }

    /** Free slots left; the producer checks before an operation that retires several objects. */
    int getFreeSpace() const noexcept { return fifo.getFreeSpace(); }

    /** Takes ownership when there is room (returns true); otherwise leaves item untouched. */
    template <typename Object>
    bool retire (std::unique_ptr<Object>& item) noexcept
    {
        if (item == nullptr)
            return true;

        const auto scope = fifo.write (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;

        auto& slot = slots[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        store (slot, item);
        return true;
    }

    /** Frees everything retired so far. */
    void freeRetired()
    {
        const auto scope = fifo.read (fifo.getNumReady());
        scope.forEach ([this] (int index) {
            auto& slot = slots[(size_t) index];
            slot.filter.reset();
            slot.snapshot.reset();
        });
    }

private:
    struct Slot
    {
        std::unique_ptr<Filter> filter;
        std::unique_ptr<FilterListSnapshot> snapshot;
    };

    static void store (Slot& slot, std::unique_ptr<Filter>& item) noexcept { slot.filter = std::move (item); }
    static void store (Slot& slot, std::unique_ptr<FilterListSnapshot>& item) noexcept { slot.snapshot = std::move (item); }

    juce::AbstractFifo fifo { capacity + 1 }; // AbstractFifo keeps one slot free
    std::array<Slot, capacity + 1> slots {};
};
} // namespace plvq
