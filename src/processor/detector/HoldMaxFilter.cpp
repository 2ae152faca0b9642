#include "processor/detector/HoldMaxFilter.h"

#include "dsp/Sse2.h"

#include <cmath>
#include <limits>

namespace
{
constexpr float absent = -std::numeric_limits<float>::infinity();

/** a unless b is larger: ties and a NaN a keep b. _mm_max_ps (a, b) is exactly this, lane by
    lane, so the vector loops below compare in the same order as the scalar ones. */
inline float larger (float a, float b) noexcept { return a > b ? a : b; }

/** What the history keeps of an input: a NaN never wins a comparison, nor does absent, so a NaN
    input behaves as absent everywhere. Keeping absent in its place matters to the vector scans,
    which merge two inputs before they meet the running maximum: a NaN there would hide the
    other input. */
inline float kept (float x) noexcept { return larger (x, absent); }

#if PLVQ_SSE2
/** Lane j becomes the maximum of lanes 0 .. j, the earliest lane winning ties (as a running
    maximum fed lane by lane keeps its value on a tie): two shuffle-and-compare steps. A lane
    with nothing below it is compared with itself, which keeps it as it is. */
inline __m128 maxFromLowLanes (__m128 v) noexcept
{
    v = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 1, 0, 0)));
    return _mm_max_ps (v, _mm_movelh_ps (v, v));
}

inline __m128 lastLaneOf (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3)); }
inline __m128 firstLaneOf (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 0, 0, 0)); }

/** Lane j becomes the maximum of lanes j .. 3, the highest lane winning ties. */
inline __m128 maxFromHighLanes (__m128 v) noexcept
{
    v = _mm_max_ps (v, _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 2, 1)));
    return _mm_max_ps (v, _mm_movehl_ps (v, v));
}
#endif

/** The samples of one block stretch: each input goes into the history and into the running
    maximum of the block so far; the output is the larger of the previous block's suffix maximum
    and that running maximum. Returns the running maximum. */
float forwardRun (const float* src, float* dest, const float* previousBlock, float* ring, std::uint32_t index,
                  std::uint32_t ringMask, int run, float prefix) noexcept
{
    int k = 0;

#if PLVQ_SSE2
    // Eight samples per step. Each four-sample group is scanned on its own, the second one then
    // takes the first one's maximum, and only the running maximum of the block so far links the
    // steps: one compare per eight samples, where the scalar loop waits for a compare every
    // sample (and a compare plus a shuffle per four samples measured 0.3 ns per sample).
    const __m128 none = _mm_set1_ps (absent);
    __m128 carry = _mm_set1_ps (prefix);

    const auto keep = [ring, index, ringMask] (int at, __m128 x) noexcept
    {
        const std::uint32_t slot = (index + static_cast<std::uint32_t> (at)) & ringMask;

        if (slot + 4 <= ringMask + 1)
        {
            _mm_storeu_ps (ring + slot, x);
        }
        else
        {
            alignas (16) float lanes[4];
            _mm_store_ps (lanes, x);
            for (std::uint32_t l = 0; l < 4; ++l)
                ring[(slot + l) & ringMask] = lanes[l];
        }
    };

    for (; k + 8 <= run; k += 8)
    {
        const __m128 x0 = _mm_max_ps (_mm_loadu_ps (src + k), none);
        const __m128 x1 = _mm_max_ps (_mm_loadu_ps (src + k + 4), none);
        keep (k, x0);
        keep (k + 4, x1);

        const __m128 scan0 = maxFromLowLanes (x0);
        const __m128 scan1 = _mm_max_ps (maxFromLowLanes (x1), lastLaneOf (scan0));
        _mm_storeu_ps (dest + k, _mm_max_ps (_mm_loadu_ps (previousBlock + k), _mm_max_ps (scan0, carry)));
        _mm_storeu_ps (dest + k + 4, _mm_max_ps (_mm_loadu_ps (previousBlock + k + 4), _mm_max_ps (scan1, carry)));
        carry = _mm_max_ps (lastLaneOf (scan1), carry);
    }

    for (; k + 4 <= run; k += 4)
    {
        const __m128 x = _mm_max_ps (_mm_loadu_ps (src + k), none);
        keep (k, x);
        const __m128 scan = maxFromLowLanes (x);
        _mm_storeu_ps (dest + k, _mm_max_ps (_mm_loadu_ps (previousBlock + k), _mm_max_ps (scan, carry)));
        carry = _mm_max_ps (lastLaneOf (scan), carry);
    }

    prefix = _mm_cvtss_f32 (carry);
#endif

    for (; k < run; ++k)
    {
        const float x = kept (src[k]);
        ring[(index + static_cast<std::uint32_t> (k)) & ringMask] = x;
        prefix = larger (x, prefix);
        dest[k] = larger (previousBlock[k], prefix);
    }

    return prefix;
}

/** suffixMax[j] = maximum of the history's samples first + j .. first + window - 1, by one pass
    from the end, the later sample winning ties. */
void suffixRun (const float* ring, std::uint32_t first, std::uint32_t ringMask, float* suffixMax, int window) noexcept
{
    int j = window;
    float running = absent;

#if PLVQ_SSE2
    // As in forwardRun, from the end: eight samples per step, one compare between steps.
    __m128 carry = _mm_set1_ps (absent);

    const auto group = [ring, first, ringMask] (int from) noexcept
    {
        const std::uint32_t at = (first + static_cast<std::uint32_t> (from)) & ringMask;
        return at + 4 <= ringMask + 1 ? _mm_loadu_ps (ring + at)
                                      : _mm_setr_ps (ring[at], ring[(at + 1) & ringMask], ring[(at + 2) & ringMask],
                                                     ring[(at + 3) & ringMask]);
    };

    for (; j >= 8; j -= 8)
    {
        const __m128 scanHigh = maxFromHighLanes (group (j - 4));
        const __m128 scanLow = _mm_max_ps (maxFromHighLanes (group (j - 8)), firstLaneOf (scanHigh));
        _mm_storeu_ps (suffixMax + j - 4, _mm_max_ps (scanHigh, carry));
        _mm_storeu_ps (suffixMax + j - 8, _mm_max_ps (scanLow, carry));
        carry = _mm_max_ps (firstLaneOf (scanLow), carry);
    }

    for (; j >= 4; j -= 4)
    {
        const __m128 scan = maxFromHighLanes (group (j - 4));
        _mm_storeu_ps (suffixMax + j - 4, _mm_max_ps (scan, carry));
        carry = _mm_max_ps (firstLaneOf (scan), carry);
    }

    running = _mm_cvtss_f32 (carry);
#endif

    for (--j; j >= 0; --j)
    {
        running = larger (ring[(first + static_cast<std::uint32_t> (j)) & ringMask], running);
        suffixMax[j] = running;
    }
}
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
        prefix = forwardRun (src + i, dest + i, suffixMax + position + 1, ring, index, ringMask, run, prefix);

        i += run;
        index += static_cast<std::uint32_t> (run);
        position += run;

        if (position == window)
        {
            // The block is complete: it becomes the previous block.
            suffixRun (ring, index - static_cast<std::uint32_t> (window), ringMask, suffixMax, window);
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
