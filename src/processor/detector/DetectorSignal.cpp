#include "processor/detector/DetectorSignal.h"

#include "dsp/Sse2.h"
#include "dsp/VectorOps.h"

#include <cmath>

namespace
{
/** NaN becomes 0, everything else is limited to +-limit. */
inline float mended (float x, float limit) noexcept
{
    const float low = x < -limit ? -limit : x;
    const float clipped = low > limit ? limit : low;
    return x == x ? clipped : 0.0f;
}

/** dest[i] = mended ((a[i] (+ b[i])) x scale), scale 1 skipped, b optional. The compiler's own
    vector form of `mended` blends with integer masks (about 25 instructions for four samples,
    0.55 ns per sample); this one uses the compares that are the scalar expressions lane by lane:
    _mm_max_ps (-limit, x) is x < -limit ? -limit : x, _mm_min_ps (limit, low) is
    low > limit ? limit : low, and an ordered compare keeps all but NaN. */
void mendedMix (float* dest, const float* a, const float* b, float scale, int numSamples) noexcept
{
    constexpr float limit = DetectorSignal::maxInputLevel;
    int i = 0;

#if PLVQ_SSE2
    const __m128 low = _mm_set1_ps (-limit), high = _mm_set1_ps (limit), factor = _mm_set1_ps (scale);
    const bool scaled = scale != 1.0f;

    for (; i + 4 <= numSamples; i += 4)
    {
        __m128 x = _mm_loadu_ps (a + i);
        if (b != nullptr)
            x = _mm_add_ps (x, _mm_loadu_ps (b + i));
        if (scaled)
            x = _mm_mul_ps (x, factor);
        const __m128 clipped = _mm_min_ps (high, _mm_max_ps (low, x));
        _mm_storeu_ps (dest + i, _mm_and_ps (_mm_cmpord_ps (x, x), clipped));
    }
#endif

    for (; i < numSamples; ++i)
    {
        float x = b != nullptr ? a[i] + b[i] : a[i];
        if (scale != 1.0f)
            x = x * scale;
        dest[i] = mended (x, limit);
    }
}
} // namespace

void DetectorSignal::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    holdMaxFilter.prepare (newSampleRate);
    quadratureEnvelope.clear();
}

void DetectorSignal::reset() noexcept
{
    holdMaxFilter.restart();
    quadratureEnvelope.clear();
}

void DetectorSignal::mixToMono (float* dest, const float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (numChannels <= 0)
    {
        plvq::vec::clear (dest, numSamples);
        return;
    }

    if (numChannels == 1)
    {
        mendedMix (dest, channels[0], nullptr, 1.0f, numSamples);
        return;
    }

    if (numChannels == 2)
    {
        // (left + right) x 1/2, the same rounding as copy, add and scale done one after another.
        mendedMix (dest, channels[0], channels[1], 0.5f, numSamples);
        return;
    }

    // Copy channel 0, add the others in order, scale by 1/I.
    if (dest != channels[0])
        plvq::vec::copy (dest, channels[0], numSamples);
    for (int c = 1; c < numChannels; ++c)
        plvq::vec::add (dest, channels[c], numSamples);

    mendedMix (dest, dest, nullptr, 1.0f / static_cast<float> (numChannels), numSamples);
}

void DetectorSignal::condition (const Settings& settings, float* samples, int numSamples) noexcept
{
    // The energy envelope is a sum of non-negative terms from +0, so rectifying it changes nothing.
    if (settings.triggerAlgorithm == static_cast<int> (Algorithm::energy))
        quadratureEnvelope.process (samples, numSamples);
    else
        plvq::vec::abs (samples, samples, numSamples);

    float holdMs = settings.holdTimeMs;
    if (! (holdMs >= 1.0f)) // also NaN
        holdMs = 1.0f;
    if (holdMs > HoldMaxFilter::maxHoldMs)
        holdMs = HoldMaxFilter::maxHoldMs;

    holdMaxFilter.setWindowLength (HoldMaxFilter::windowLengthFor (sampleRate, holdMs));
    holdMaxFilter.process (samples, numSamples);
}
