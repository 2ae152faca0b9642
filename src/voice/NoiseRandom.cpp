#include "voice/NoiseRandom.h"

#include "frame/AtomicRandom.h"

#include <atomic>

namespace plvq
{
namespace
{
std::atomic<std::uint64_t> noiseRandomsMade { 0 };
}

NoiseRandom::NoiseRandom() noexcept
{
    // The count times an odd constant (the golden ratio in 64 bits) spreads consecutive voices
    // far apart in the seed space; the clock makes every run and instance differ.
    const auto count = noiseRandomsMade.fetch_add (1, std::memory_order_relaxed);
    setSeed (static_cast<std::int64_t> (AtomicRandom::seedFromClock() ^ (count * 0x9e3779b97f4a7c15ULL)));
}
} // namespace plvq
