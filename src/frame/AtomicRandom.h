#pragma once

#include <atomic>
#include <cstdint>

namespace plvq
{
/** A random-number generator that any number of threads may draw from at once, without a lock.

    The state is one atomic 64-bit counter advanced by a fixed odd step (the SplitMix64 sequence,
    Steele, Lea and Flood 2014); each draw claims one step with a single atomic add and mixes it
    into 64 well-distributed bits. Concurrent draws therefore never lose or repeat a step, and a
    draw is wait-free and allocation-free, so the audio threads of every instance can share it.
    Which thread gets which number is not defined; the sequence is reproducible only for a single
    drawing thread after setSeed.
*/
class AtomicRandom
{
public:
    explicit AtomicRandom(std::uint64_t seed) noexcept : state(seed) {}

    /** A seed from the clock and the high-resolution tick counter. */
    static std::uint64_t seedFromClock() noexcept;

    void setSeed(std::uint64_t seed) noexcept { state.store(seed, std::memory_order_relaxed); }

    std::uint64_t nextUInt64() noexcept;
    /** Any 32-bit value, negative ones included. */
    std::int32_t nextInt() noexcept;
    /** 0 <= result < maxValue; 0 when maxValue is 0 or less. */
    std::int32_t nextInt(std::int32_t maxValue) noexcept;
    /** 0 <= result < 1. */
    float nextFloat() noexcept;
    /** 0 <= result < 1. */
    double nextDouble() noexcept;
    bool nextBool() noexcept;

private:
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the audio threads must never block here");
    std::atomic<std::uint64_t> state;
};
} // namespace plvq
