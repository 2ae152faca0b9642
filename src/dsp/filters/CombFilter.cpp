#include "dsp/filters/CombFilter.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
// 1 / prod over m != k of (k - m), for the nodes m = -4..5 and the taps k = -3..4.
constexpr double lagrangeFactors[8] = { 1.0 / 40320.0, -1.0 / 10080.0, 1.0 / 4320.0,  -1.0 / 2880.0,
                                        1.0 / 2880.0,  -1.0 / 4320.0,  1.0 / 10080.0, -1.0 / 40320.0 };
} // namespace

CombFilter::CombFilter()
{
    delayRamp.length = rampLengthSamples;
    feedbackRamp.length = rampLengthSamples;

    // Both channels' rings exist from the start, so a later setNumChannels (2) on the audio
    // thread needs no allocation.
    delayLine.setSize(maxChannels, capacity);

    for (int c = 0; c < maxChannels; ++c)
        ringData[c] = delayLine.getWritePointer(c);

    ringsClear = false;
    clearRings();
}

int CombFilter::capacityFor(double rate, double combFrequencyHz) noexcept
{
    const double delay = std::min(rate / (2.0 * combFrequencyHz), static_cast<double>(maxCapacity));
    return std::min(static_cast<int>(delay) + capacityMargin, maxCapacity);
}

void CombFilter::prepare(const double& newSampleRate, const int& newNumChannels)
{
    const double rate =
        (newSampleRate > 0.0 && std::isfinite(newSampleRate)) ? newSampleRate : defaultSampleRate;

    int needed = capacityFor(rate, lowestPreparedFrequencyHz);

    // A present frequency below the prepared floor (but sane) is honoured here, off the audio thread.
    if (frequencyHz >= 1.0 && frequencyHz < lowestPreparedFrequencyHz)
        needed = capacityFor(rate, frequencyHz);

    if (needed > capacity)
        growCapacity(needed);

    Filter::prepare(newSampleRate, newNumChannels);
}

void CombFilter::growCapacity(int newCapacity)
{
    // Existing content is not kept: the rings restart from silence at the new length.
    capacity = newCapacity;
    delayLine.setSize(maxChannels, capacity, false, false, false);

    for (int c = 0; c < maxChannels; ++c)
    {
        ringData[c] = delayLine.getWritePointer(c);
        writePositions[c] = 0;
    }

    ringsClear = false;
    clearRings();
}

void CombFilter::clearRings() noexcept
{
    if (ringsClear)
        return;

    for (int c = 0; c < maxChannels; ++c)
        std::fill(ringData[c], ringData[c] + capacity, 0.0);

    ringsClear = true;
}

void CombFilter::reset() noexcept
{
    clearRings();
}

void CombFilter::setNumChannels(int n)
{
    numChannels = std::clamp(n, 1, maxChannels);
    clearRings();
}

double CombFilter::readDelayed(int channel, double delaySamples) const noexcept
{
    double r = static_cast<double>(writePositions[channel]) - delaySamples;
    if (r < 0.0)
        r += capacity;

    auto i = static_cast<int>(r);
    if (i >= capacity) // r just below capacity can round up
        i -= capacity;

    const auto t = static_cast<double>(static_cast<float>(r - i));

    // d[j] = t - m for the nodes m = j - 4 = -4..5; the weight of tap k is its constant factor
    // times the product of every d except its own node's (prefix times suffix product).
    double d[10];
    for (int j = 0; j < 10; ++j)
        d[j] = t - static_cast<double>(j - 4);

    double prefix[10];
    double suffix[10];
    prefix[0] = 1.0;
    for (int j = 1; j < 10; ++j)
        prefix[j] = prefix[j - 1] * d[j - 1];
    suffix[9] = 1.0;
    for (int j = 8; j >= 0; --j)
        suffix[j] = suffix[j + 1] * d[j + 1];

    const double* ring = ringData[channel];
    double sum = 0.0;

    for (int k = -3; k <= 4; ++k)
    {
        const int node = k + 4;
        const double weight = lagrangeFactors[k + 3] * prefix[node] * suffix[node];

        int index = i + k;
        if (index < 0)
            index += capacity;
        else if (index >= capacity)
            index -= capacity;

        sum += ring[index] * weight;
    }

    return sum;
}

template <typename Sample>
void CombFilter::processBuffer(juce::AudioBuffer<Sample>& buffer) noexcept
{
    if (dirty)
    {
        dirty = false;
        calcCoefficients();
    }

    const int numSamples = buffer.getNumSamples();
    // Channels beyond the rings pass unchanged rather than reading past them.
    const int channels = std::min(buffer.getNumChannels(), numChannels);

    if (numSamples <= 0)
        return;

    Sample* const* data = buffer.getArrayOfWritePointers(); // marks the buffer as not clear

    for (int s = 0; s < numSamples; ++s)
    {
        feedbackRamp.advance();

        for (int c = 0; c < channels; ++c)
            data[c][s] = static_cast<Sample>(processSample(c, static_cast<double>(data[c][s])));
    }
}

void CombFilter::process(juce::AudioBuffer<float>& buffer, double) noexcept
{
    processBuffer(buffer);
}

void CombFilter::process(juce::AudioBuffer<double>& buffer) noexcept
{
    processBuffer(buffer);
}
} // namespace plvq
