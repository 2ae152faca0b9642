/*
 * Builds a sample's padded audio storage and a view over its unpadded part, derives memory figures
 * from the audio's shape, and builds the peak pyramid only when first asked for it. The
 * constructor fills paddedAudio before audio refers into it, so the two members must keep their
 * declaration order. getPeakLevel and getMemoryBytes answer through different paths before and
 * after getPeaks has built the pyramid.
 */
#include "sound/sample/SampleData.h"

#include "sound/sample/SampleWavEncoding.h"

#include <cmath>

namespace plvq
{
namespace
{
double validRate (double rate) noexcept
{
    // A NaN, infinite, zero or negative rate falls back to 44100 Hz.
    return (std::isfinite (rate) && rate > 0.0) ? rate : 44100.0;
}

/** Milliseconds to the nearest sample, kept far inside the 64-bit range for any input. */
juce::int64 msToSamples (double ms, double rate) noexcept
{
    constexpr double limit = 1.0e15;
    // Adding 0.5 before the cast rounds to the nearest sample: 0.5 ms at 44100 Hz gives 22.05 +
    // 0.5 = 22.55, which becomes 22.
    const double samples = ms * rate / 1000.0 + 0.5;
    if (std::isnan (samples))
        return 0;
    // The clamp to ±1e15 keeps the cast in range even for infinite input.
    return (juce::int64) juce::jlimit (-limit, limit, samples);
}

/** Refers to the padded storage without padding. */
juce::AudioBuffer<float> referToAudio (juce::AudioBuffer<float>& padded, int numSamples)
{
    juce::AudioBuffer<float> view;
    // With no channels, the view stays empty instead of referring into nothing.
    if (padded.getNumChannels() > 0)
        view.setDataToReferTo (padded.getArrayOfWritePointers(), padded.getNumChannels(), SampleData::padding,
                               numSamples);
    return view;
}

juce::AudioBuffer<float> makePadded (const juce::AudioBuffer<float>& decoded)
{
    const int numSamples = decoded.getNumSamples();
    juce::AudioBuffer<float> padded (decoded.getNumChannels(), numSamples + 2 * SampleData::padding);
    padded.clear();
    // A buffer flagged as cleared is silent, and the zeroed padded copy already matches it.
    if (! decoded.hasBeenCleared())
        for (int channel = 0; channel < decoded.getNumChannels(); ++channel)
            padded.copyFrom (channel, SampleData::padding, decoded, channel, 0, numSamples);
    return padded;
}

/** The padded audio's bytes. */
juce::int64 audioBytesFor (int numChannels, juce::int64 numSamples) noexcept
{
    // For example, 2 channels of 100 samples take (100 + 8) * 2 * 4 = 864 bytes.
    return (numSamples + 2 * SampleData::padding) * numChannels * (juce::int64) sizeof (float);
}
} // namespace

juce::int64 SampleData::memoryBytesFor (int numChannels, juce::int64 numSamples) noexcept
{
    if (numChannels <= 0 || numSamples < 0)
        return 0;

    // As PeakPyramid builds its levels: one minimum and one maximum per block of the level below.
    juce::int64 values = 0;
    // Each pass divides the level size by blockSize, rounding up, and adds one minimum and one
    // maximum per block. Passes stop once a level is smaller than a block.
    for (juce::int64 size = numSamples; size >= PeakPyramid::blockSize;)
    {
        size = (size + PeakPyramid::blockSize - 1) / PeakPyramid::blockSize;
        values += 2 * size;
    }
    return audioBytesFor (numChannels, numSamples) + values * numChannels * (juce::int64) sizeof (float);
}

juce::int64 SampleData::getMemoryBytes() const noexcept
{
    if (getNumChannels() <= 0)
        return 0;
    // Before the pyramid exists only the padded audio counts; once it is built, the full reserved
    // figure applies.
    return peaks != nullptr ? getReservedBytes() : audioBytesFor (getNumChannels(), getNumSamples());
}

SampleData::SampleData() = default;

SampleData::SampleData (const juce::AudioBuffer<float>& decoded, double rate, int bits)
    : sampleRate (validRate (rate)),
      bitsPerSample (bits),
      paddedAudio (makePadded (decoded)),
      audio (referToAudio (paddedAudio, decoded.getNumSamples()))
{
}

const PeakPyramid& SampleData::getPeaks() const
{
    if (peaks == nullptr)
        peaks = std::make_unique<const PeakPyramid> (audio);
    return *peaks;
}

float SampleData::getPeakLevel (int start, int end) const noexcept
{
    return peaks != nullptr ? peaks->getPeakLevel (start, end) : PeakPyramid::getPeakLevelOf (audio, start, end);
}

void SampleData::getWaveformOverview (std::vector<WaveformPoint>& points, int channel, int numPoints,
                                      double visibleStartMs, double visibleEndMs) const
{
    getPeaks().getWaveformOverview (points, channel, numPoints, msToSamples (visibleStartMs, sampleRate),
                               msToSamples (visibleEndMs, sampleRate));
}

void SampleData::encodeWav (juce::MemoryBlock& out) const
{
    // Only the unpadded view is encoded, so the padding never reaches the WAV.
    encodeWavToMemory (sampleRate, audio, bitsPerSample, out);
}
} // namespace plvq
