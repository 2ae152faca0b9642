#pragma once

#include <atomic>

namespace plvq
{
/** The generator's side of a state assignment: the blocked flag, the assign-done flag and the
    tail gain that the processor's state hooks write on the message thread and the generator
    reads on the audio thread at block and segment boundaries.

    While blocked, hits start no voices, previews are dropped and the groups are not rebuilt, so
    no hit of the old layer list plays against a half-merged tree. Once the assignment is done,
    the next rebuild runs although the generator is still blocked, and that rebuild opens it.

    The two flags are one atomic state (open, blocked, assign done), so the audio thread's
    opening after its rebuild is a compare-and-swap from "assign done": when a second
    assignment has blocked the gate again in between, the gate stays blocked. Two plain flags
    would let that rebuild clear the second assignment's block.

    Threads: block, setTailGain and markAssignDone on the message thread; the others on the audio
    thread (clear also from reset, while audio is stopped). Lock-free, no allocation.
    Units: the tail gain is a linear factor, 0 for none.
*/
class StateAssignmentGate
{
public:
    StateAssignmentGate() = default;

    //==============================================================================
    /** An assignment starts: from now until the first rebuild after markAssignDone, the
        generator is blocked. */
    void block() noexcept { state.store (blocked, std::memory_order_release); }

    /** The gain by which every sounding voice becomes a tail at the next segment; 0 for none. */
    void setTailGain (float gain) noexcept { tailGain.store (gain, std::memory_order_release); }

    /** The assignment has finished: the next rebuild may run, and it opens the gate. */
    void markAssignDone() noexcept { state.store (assignDone, std::memory_order_release); }

    //==============================================================================
    /** True from block until the rebuild that follows markAssignDone (and after it, until
        rebuildDone): hits only store their level. */
    bool isBlocked() const noexcept { return state.load (std::memory_order_acquire) != open; }

    /** True when a flagged rebuild may run: the gate is open, or the assignment is done. */
    bool mayRebuild() const noexcept { return state.load (std::memory_order_acquire) != blocked; }

    /** Called after every rebuild: opens the gate when the assignment was done, but not when
        another assignment has blocked it since. */
    void rebuildDone() noexcept;

    /** The tail gain, which becomes 0: the caller turns the sounding voices into tails scaled
        by it when it is not 0. */
    float takeTailGain() noexcept { return tailGain.exchange (0.0f, std::memory_order_acq_rel); }

    /** The generator's reset: open, whatever the state (the tail gain stays). */
    void clear() noexcept { state.store (open, std::memory_order_release); }

    /** The tail gain without taking it; for tests. */
    float peekTailGain() const noexcept { return tailGain.load (std::memory_order_acquire); }

private:
    enum : int
    {
        open = 0,
        blocked = 1,
        assignDone = 2
    };

    std::atomic<int> state { open };
    std::atomic<float> tailGain { 0.0f };

    static_assert (std::atomic<int>::is_always_lock_free && std::atomic<float>::is_always_lock_free,
                   "the audio thread may not wait on a lock");
};
} // namespace plvq
