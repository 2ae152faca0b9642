/*
 * Implements a lock-free shared generator: each draw advances one atomic counter by a fixed step
 * and scrambles the claimed value into 64 bits, and every narrower result is cut from the top bits
 * of that one draw.
 */
#include "frame/AtomicRandom.h"

#include <juce_core/juce_core.h>

namespace plvq
{
namespace
{
constexpr std::uint64_t goldenGamma = 0x9e3779b97f4a7c15ull;

std::uint64_t mix(std::uint64_t z) noexcept
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
} // namespace

std::uint64_t AtomicRandom::seedFromClock() noexcept
{
    const auto millis = static_cast<std::uint64_t>(juce::Time::currentTimeMillis());
    const auto ticks = static_cast<std::uint64_t>(juce::Time::getHighResolutionTicks());
    return mix(millis) ^ ticks;
}

std::uint64_t AtomicRandom::nextUInt64() noexcept
{
    // fetch_add returns the old state, so adding the step again gives the value this draw claimed;
    // relaxed order is enough because only the add itself must be atomic.
    return mix(state.fetch_add(goldenGamma, std::memory_order_relaxed) + goldenGamma);
}

std::int32_t AtomicRandom::nextInt() noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nextUInt64() >> 32));
}

std::int32_t AtomicRandom::nextInt(std::int32_t maxValue) noexcept
{
    if (maxValue <= 0)
        return 0;
    // Scaling the top 32 bits (Lemire's multiply-shift) avoids the bias of a modulo.
    const auto bits = nextUInt64() >> 32;
    // Example with maxValue 10: bits 0 gives 0 and bits 0xFFFFFFFF gives 9, so the result always
    // stays below maxValue.
    return static_cast<std::int32_t>((bits * static_cast<std::uint64_t>(maxValue)) >> 32);
}

float AtomicRandom::nextFloat() noexcept
{
    // 24 bits: every result is exactly representable and below 1.
    return static_cast<float>(nextUInt64() >> 40) * (1.0f / 16777216.0f);
}

double AtomicRandom::nextDouble() noexcept
{
    // The shift keeps 53 bits, the width of a double's mantissa, so the product is exact and below
    // 1.
    return static_cast<double>(nextUInt64() >> 11) * (1.0 / 9007199254740992.0);
}

bool AtomicRandom::nextBool() noexcept
{
    return (nextUInt64() >> 63) != 0;
}
} // namespace plvq
