#pragma once

#include <cstdint>

namespace plvq
{
/** The random generator of one voice's white and brown noise: the 48-bit linear congruential
    sequence of juce::Random (seed = (seed * 0x5DEECE66D + 11) mod 2^48, each draw bits 16 to 47
    of the new seed), so a seed gives exactly the numbers juce::Random would.

    An own type rather than a juce::Random so that the draw inlines into the per-sample loop, and
    so that no voice ever touches a generator shared with other threads. Voices are built with
    distinct seeds (see the default constructor); tests seed it with setSeed.

    Threads: one owner; construction on the thread that builds the voices, draws on the audio
    thread. No allocation.
*/
class NoiseRandom
{
public:
    /** A seed from the clock mixed with a process-wide count of generators made, so voices built
        in the same instant still get distinct sequences. */
    NoiseRandom() noexcept;

    explicit NoiseRandom (std::int64_t initialSeed) noexcept { setSeed (initialSeed); }

    void setSeed (std::int64_t newSeed) noexcept { seed = newSeed; }
    std::int64_t getSeed() const noexcept { return seed; }

    /** One draw, as the unsigned bits of juce::Random::nextInt. */
    std::uint32_t nextUInt32() noexcept
    {
        seed = static_cast<std::int64_t> (((static_cast<std::uint64_t> (seed) * 0x5deece66dULL) + 11u)
                                          & 0xffffffffffffULL);
        return static_cast<std::uint32_t> (seed >> 16);
    }

    /** One draw as juce::Random::nextInt gives it. */
    std::int32_t nextInt() noexcept { return static_cast<std::int32_t> (nextUInt32()); }

private:
    std::int64_t seed = 1;
};
} // namespace plvq
