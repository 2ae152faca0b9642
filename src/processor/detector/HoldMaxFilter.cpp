#include "processor/detector/HoldMaxFilter.h"

#include <cmath>

namespace
{
/** b - a for sample indices that may have wrapped round. */
inline std::int32_t indexDistance (std::int32_t from, std::int32_t to) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (to) - static_cast<std::uint32_t> (from));
}

constexpr int linearRemovals = 10;
} // namespace

HoldMaxFilter::HoldMaxFilter()
{
    allocate (defaultCapacity);
}

void HoldMaxFilter::allocate (int minimumCapacity)
{
    int room = 1;
    while (room < minimumCapacity)
        room <<= 1;

    if (room != capacity)
    {
        entries.assign (static_cast<size_t> (room), Entry { 0, 0.0f });
        capacity = room;
        mask = room - 1;
    }

    head = 0;
    size = 0;
}

void HoldMaxFilter::prepare (double sampleRate)
{
    // A window holds at most W entries at once (one enters per sample, one leaves once W old).
    const int longest = windowLengthFor (sampleRate, maxHoldMs) + 1;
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

void HoldMaxFilter::setWindowLength (int lengthSamples) noexcept
{
    // Room is made by prepare; a longer window would need the queue to grow on the audio thread.
    if (lengthSamples > capacity)
        lengthSamples = capacity;
    if (lengthSamples < 1)
        lengthSamples = 1;

    requestedLength = lengthSamples;

    if (windowLength != requestedLength)
    {
        windowLength = requestedLength;
        while (size > 0 && indexDistance (at (0).index, static_cast<std::int32_t> (sampleIndex)) >= windowLength)
        {
            head = (head + 1) & mask;
            --size;
        }
    }
}

void HoldMaxFilter::restart() noexcept
{
    windowLength = -1;
    previousInput = -1000.0f;
    sampleIndex = 0;
    head = 0;
    size = 0;
}

void HoldMaxFilter::process (const float* src, float* dest, int numSamples) noexcept
{
    Entry* const ring = entries.data();
    const int ringMask = mask;
    const std::int32_t window = windowLength;
    int first = head;
    int count = size;
    float previous = previousInput;
    auto index = static_cast<std::uint32_t> (sampleIndex);

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = src[i];

        if (previous > x)
        {
            // The previous sample was a local peak. A full ring gives up its oldest entry.
            if (count == ringMask + 1)
            {
                first = (first + 1) & ringMask;
                --count;
            }
            ring[(first + count) & ringMask] = Entry { static_cast<std::int32_t> (index - 1u), previous };
            ++count;
        }
        else if (count > 0 && ring[(first + count - 1) & ringMask].value < x)
        {
            // Every entry the rising sample reaches is outdone: one by one for a few, then the
            // boundary by halving (values do not increase from front to back).
            int removed = 0;
            while (count > 0 && removed < linearRemovals && ring[(first + count - 1) & ringMask].value <= x)
            {
                --count;
                ++removed;
            }

            if (count > 0 && ring[(first + count - 1) & ringMask].value <= x)
            {
                int low = 0, high = count - 1; // the first entry <= x lies in [low, high]
                while (low < high)
                {
                    const int middle = low + (high - low) / 2;
                    if (ring[(first + middle) & ringMask].value <= x)
                        high = middle;
                    else
                        low = middle + 1;
                }
                count = low;
            }
        }

        float out = x;
        if (count > 0)
        {
            if (static_cast<std::int32_t> (index - static_cast<std::uint32_t> (ring[first].index)) >= window)
            {
                first = (first + 1) & ringMask;
                --count;
            }
            if (count > 0)
                out = ring[first].value;
        }

        dest[i] = out;
        previous = x;
        ++index;
    }

    head = first;
    size = count;
    previousInput = previous;
    sampleIndex = static_cast<std::int32_t> (index);
}
