#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace plvq
{
/** A single-producer, single-consumer ring of audio frames with one or two planar channels: one
    thread appends frames, another takes them, neither ever waits for the other. Room is made at
    construction; writing and reading never allocate, lock or free. A write finds at most the
    free space, a read at most the frames written so far: a consumer that outruns the producer
    gets fewer frames than it asked for and decides what to play in their place.

    Threads: write and getFreeSpace on the producing thread, read and getNumReady on the consuming
    thread (each side may pass to another thread with a hand-over that orders memory, such as a
    lock or a thread start); getNumRead on any thread; construction and destruction while neither
    side runs. Units: frames (one sample per channel).
*/
class AudioFrameRing
{
public:
    static constexpr int maxChannels = 2;

    /** Room for numChannels (clamped to 1 .. maxChannels) channels of capacityFrames (at least 1,
        rounded up to a power of two). */
    AudioFrameRing (int numChannels, int capacityFrames);

    int getNumChannels() const noexcept { return numChannels; }
    int getCapacity() const noexcept { return (int) (mask + 1); }

    /** Producer: frames that a write can append now. */
    int getFreeSpace() const noexcept
    {
        return getCapacity()
               - (int) (writeCount.load (std::memory_order_relaxed) - readCount.load (std::memory_order_acquire));
    }

    /** Producer: appends the first min (numFrames, free space) frames of source[0 .. channels - 1]
        and returns how many it appended. */
    int write (const float* const* source, int numFrames) noexcept;

    /** Consumer: frames written and not yet read. */
    int getNumReady() const noexcept
    {
        return (int) (writeCount.load (std::memory_order_acquire) - readCount.load (std::memory_order_relaxed));
    }

    /** Consumer: takes up to maxFrames frames, in order, and hands them to
        use (const float* const* channels, int numFrames) in at most two contiguous pieces (where
        the ring wraps). Returns the frames taken. */
    template <typename Use>
    int read (int maxFrames, Use&& use) noexcept
    {
        const std::uint64_t start = readCount.load (std::memory_order_relaxed);
        const int toRead = std::min (maxFrames, getNumReady());
        if (toRead <= 0)
            return 0;

        const auto at = (int) (start & mask);
        const int first = std::min (toRead, getCapacity() - at);
        use (pointersAt (at).data(), first);
        if (first < toRead)
            use (pointersAt (0).data(), toRead - first);

        readCount.store (start + (std::uint64_t) toRead, std::memory_order_release);
        return toRead;
    }

    /** Frames the consumer has taken since construction. */
    std::uint64_t getNumRead() const noexcept { return readCount.load (std::memory_order_acquire); }

private:
    struct Pointers
    {
        const float* channel[maxChannels];
        const float* const* data() const noexcept { return channel; }
    };

    Pointers pointersAt (int frame) const noexcept
    {
        Pointers p {};
        for (int c = 0; c < numChannels; ++c)
            p.channel[c] = samples.data() + (size_t) c * (mask + 1) + (size_t) frame;
        return p;
    }

    int numChannels;
    std::uint64_t mask;
    std::vector<float> samples; // channel after channel

    // On cache lines of their own: each side writes one and only reads the other.
    alignas (64) std::atomic<std::uint64_t> writeCount { 0 };
    alignas (64) std::atomic<std::uint64_t> readCount { 0 };
};
} // namespace plvq
