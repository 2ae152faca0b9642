#include "processor/detector/HoldMaxFilter.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float absent = -std::numeric_limits<float>::infinity();

inline float larger (float a, float b) noexcept { return a > b ? a : b; }
} // namespace

HoldMaxFilter::HoldMaxFilter()
{
    allocate (defaultCapacity);
    restart();
}

void HoldMaxFilter::allocate (int minimumCapacity)
{
    int room = 1;
    while (room < minimumCapacity)
        room <<= 1;

    if (room != capacity)
    {
        history.assign (static_cast<size_t> (room), absent);
        suffix.assign (static_cast<size_t> (room) + 1, absent);
        capacity = room;
        mask = static_cast<std::uint32_t> (room - 1);
    }
}

void HoldMaxFilter::prepare (double sampleRate)
{
    // Room for the longest hold at rates up to 768 kHz; a host rate beyond that (or not a
    // number) must not size the history, its windows are shortened to the room instead.
    constexpr double highestRoomRate = 768000.0;
    const double roomRate = sampleRate > 0.0 && sampleRate < highestRoomRate ? sampleRate : highestRoomRate;
    const int longest = windowLengthFor (roomRate, maxHoldMs) + 1;
    allocate (longest > defaultCapacity ? longest : defaultCapacity);
    restart();
}

int HoldMaxFilter::windowLengthFor (double sampleRate, float holdMs) noexcept
{
    // 0.001 as the single-precision constant, product in double, half away from zero.
    const double samples = std::round (sampleRate * static_cast<double> (0.001f) * static_cast<double> (holdMs));

    if (! (samples >= 1.0))
        return 1;

    return samples < 2147483647.0 ? static_cast<int> (samples) : 2147483647;
}

void HoldMaxFilter::restart() noexcept
{
    windowLength = -1;
    sampleIndex = 0;
    knownSamples = 0;
    blockPosition = 0;
    prefixMax = absent;
}

void HoldMaxFilter::setWindowLength (int lengthSamples) noexcept
{
    if (lengthSamples > capacity)
        lengthSamples = capacity;
    if (lengthSamples < 1)
        lengthSamples = 1;

    requestedLength = lengthSamples;

    if (windowLength != requestedLength)
        startOver (requestedLength);
}

void HoldMaxFilter::startOver (int window) noexcept
{
    windowLength = window;
    if (knownSamples > window)
        knownSamples = window;

    // The previous "block" is the W samples before the current one; only the known ones count.
    float running = absent;
    suffix[static_cast<size_t> (window)] = absent;
    const int firstKnown = window - knownSamples;
    for (int j = window - 1; j >= 0; --j)
    {
        if (j >= firstKnown)
            running = larger (history[(sampleIndex - static_cast<std::uint32_t> (window - j)) & mask], running);
        suffix[static_cast<size_t> (j)] = running;
    }

    blockPosition = 0;
    prefixMax = absent;
}

void HoldMaxFilter::process (const float* src, float* dest, int numSamples) noexcept
{
    if (windowLength < 1)
        startOver (requestedLength >= 1 ? requestedLength : 1);

    float* const ring = history.data();
    float* const suffixMax = suffix.data();
    const std::uint32_t ringMask = mask;
    const int window = windowLength;

    std::uint32_t index = sampleIndex;
    int position = blockPosition;
    float prefix = prefixMax;

    int i = 0;
    while (i < numSamples)
    {
        int run = window - position;
        if (run > numSamples - i)
            run = numSamples - i;

        // The window of sample t is the previous block from position + 1 on, plus this block so far.
        const float* const previousBlock = suffixMax + position + 1;
        for (int k = 0; k < run; ++k)
        {
            const float x = src[i + k];
            ring[(index + static_cast<std::uint32_t> (k)) & ringMask] = x;
            prefix = larger (x, prefix);
            dest[i + k] = larger (previousBlock[k], prefix);
        }

        i += run;
        index += static_cast<std::uint32_t> (run);
        position += run;

        if (position == window)
        {
            // The block is complete: it becomes the previous block.
            float running = absent;
            for (int j = window - 1; j >= 0; --j)
            {
                running = larger (ring[(index - static_cast<std::uint32_t> (window - j)) & ringMask], running);
                suffixMax[j] = running;
            }
            position = 0;
            prefix = absent;
        }
    }

    sampleIndex = index;
    blockPosition = position;
    prefixMax = prefix;

    const long known = static_cast<long> (knownSamples) + numSamples;
    knownSamples = known < window ? static_cast<int> (known) : window;
}
