#include "processor/detector/DetectorSignal.h"

#include "dsp/VectorOps.h"

#include <cmath>

namespace
{
/** NaN becomes 0, everything else is limited to +-limit. Written without branches so that the
    compiler turns it into compares and blends over whole vectors. */
inline float mended (float x, float limit) noexcept
{
    const float low = x < -limit ? -limit : x;
    const float clipped = low > limit ? limit : low;
    return x == x ? clipped : 0.0f;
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

    constexpr float limit = maxInputLevel;

    if (numChannels == 1)
    {
        const float* in = channels[0];
        for (int i = 0; i < numSamples; ++i)
            dest[i] = mended (in[i], limit);
        return;
    }

    if (numChannels == 2)
    {
        // (left + right) x 1/2, the same rounding as copy, add and scale done one after another.
        const float* left = channels[0];
        const float* right = channels[1];
        for (int i = 0; i < numSamples; ++i)
            dest[i] = mended ((left[i] + right[i]) * 0.5f, limit);
        return;
    }

    // Copy channel 0, add the others in order, scale by 1/I.
    if (dest != channels[0])
        plvq::vec::copy (dest, channels[0], numSamples);
    for (int c = 1; c < numChannels; ++c)
        plvq::vec::add (dest, channels[c], numSamples);

    const float scale = 1.0f / static_cast<float> (numChannels);
    for (int i = 0; i < numSamples; ++i)
        dest[i] = mended (dest[i] * scale, limit);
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
