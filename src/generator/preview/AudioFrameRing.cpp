/*
 * Sizes the ring's planar storage and implements the producer's write, which copies frames in up
 * to two pieces around the wrap, then publishes them.
 */
#include "generator/preview/AudioFrameRing.h"

#include <cstring>

namespace plvq
{
AudioFrameRing::AudioFrameRing (int channelsToUse, int capacityFrames)
    : numChannels (std::clamp (channelsToUse, 1, maxChannels))
{
    // Rounded up to a power of two so a running count maps to a frame by masking: 1000 frames give
    // 1024, mask 1023.
    std::uint64_t capacity = 1;
    while (capacity < (std::uint64_t) std::max (1, capacityFrames))
        capacity <<= 1;

    mask = capacity - 1;
    samples.assign ((size_t) numChannels * (size_t) capacity, 0.0f);
}

int AudioFrameRing::write (const float* const* source, int numFrames) noexcept
{
    const std::uint64_t start = writeCount.load (std::memory_order_relaxed);
    const int toWrite = std::min (numFrames, getFreeSpace());
    if (toWrite <= 0)
        return 0;

    const auto capacity = (int) (mask + 1);
    const auto at = (int) (start & mask);
    // With capacity 8, at 6 and 5 frames: 2 go to the end, 3 wrap to the start.
    const int first = std::min (toWrite, capacity - at);
    for (int c = 0; c < numChannels; ++c)
    {
        float* channel = samples.data() + (size_t) c * (size_t) capacity;
        std::memcpy (channel + at, source[c], (size_t) first * sizeof (float));
        std::memcpy (channel, source[c] + first, (size_t) (toWrite - first) * sizeof (float));
    }

    // Released only after the copies, so a consumer that acquires this count sees the samples.
    writeCount.store (start + (std::uint64_t) toWrite, std::memory_order_release);
    return toWrite;
}
} // namespace plvq
