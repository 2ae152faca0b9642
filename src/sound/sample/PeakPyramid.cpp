/*
 * Builds and queries a min/max peak pyramid over a sample's audio so that peak and waveform
 * queries read a handful of reduced values instead of every sample. The constructor derives each
 * level from the one before it, starting from the audio, until a level holds fewer than eight
 * values. getPeakLevel climbs the levels, scanning only partial blocks at each end.
 * getWaveformOverview picks one level from the samples per display point and merges runs of its
 * values into points.
 */
#include "sound/sample/PeakPyramid.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
/** 8^k exceeds any int length beyond k = 11. */
constexpr size_t maxNumLevels = 12;

// Rounds toward negative infinity, unlike integer division: -1 / 8 gives -1, not 0, so blocks
// before the audio keep distinct, aligned indices.
juce::int64 floorDivide (juce::int64 value, juce::int64 divisor) noexcept
{
    const auto quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// Folds the maximum and the negated minimum of every channel over start .. start + count - 1 into
// the running peak; passing the audio as both buffers gives its absolute values.
float scanPeak (const juce::AudioBuffer<float>& minLevel, const juce::AudioBuffer<float>& maxLevel, int start,
                int count, float peak) noexcept
{
    for (int channel = 0; channel < minLevel.getNumChannels(); ++channel)
    {
        const auto* minima = minLevel.getReadPointer (channel);
        const auto* maxima = maxLevel.getReadPointer (channel);
        for (int i = start; i < start + count; ++i)
            peak = std::max (peak, std::max (maxima[i], -minima[i]));
    }
    return peak;
}
} // namespace

PeakPyramid::PeakPyramid() = default;

PeakPyramid::PeakPyramid (const juce::AudioBuffer<float>& source) : audio (&source)
{
    minLevels.reserve (maxNumLevels);
    maxLevels.reserve (maxNumLevels);

    const int numChannels = source.getNumChannels();
    int size = source.getNumSamples();

    while (numChannels > 0 && size >= blockSize)
    {
        const int newSize = (size + blockSize - 1) / blockSize;
        juce::AudioBuffer<float> minima (numChannels, newSize);
        juce::AudioBuffer<float> maxima (numChannels, newSize);
        // The level built last, which is the audio itself on the first pass.
        const auto& previousMin = getMinLevel (getNumLevels() - 1);
        const auto& previousMax = getMaxLevel (getNumLevels() - 1);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* sourceMin = previousMin.getReadPointer (channel);
            const auto* sourceMax = previousMax.getReadPointer (channel);
            auto* destMin = minima.getWritePointer (channel);
            auto* destMax = maxima.getWritePointer (channel);

            for (int j = 0; j < newSize; ++j)
            {
                const int first = j * blockSize;
                // The last block is clipped: for size 100, block 12 covers only values 96..99, so
                // the new level has 13 values.
                const int last = std::min (first + blockSize, size);
                float low = sourceMin[first];
                float high = sourceMax[first];
                for (int i = first + 1; i < last; ++i)
                {
                    low = std::min (low, sourceMin[i]);
                    high = std::max (high, sourceMax[i]);
                }
                destMin[j] = low;
                destMax[j] = high;
            }
        }

        minLevels.push_back (std::move (minima));
        maxLevels.push_back (std::move (maxima));
        size = newSize;
    }
}

const juce::AudioBuffer<float>& PeakPyramid::getMinLevel (int level) const noexcept
{
    return level <= 0 ? *audio : minLevels[(size_t) level - 1];
}

const juce::AudioBuffer<float>& PeakPyramid::getMaxLevel (int level) const noexcept
{
    return level <= 0 ? *audio : maxLevels[(size_t) level - 1];
}

float PeakPyramid::getPeakLevel (int start, int end) const noexcept
{
    const int length = audio->getNumSamples();
    int s = juce::jlimit (0, length, start);
    int e = juce::jlimit (0, length, end);
    float peak = 0.0f;
    int level = 0;

    // Partial blocks at both ends are scanned on this level; the whole blocks between them are
    // one level up, where they are single values.
    while (e - s > 2 * blockSize && level < getNumLevels())
    {
        // Values from s up to the next multiple of 8, and from the last multiple of 8 up to e: s =
        // 13, e = 45 scans 13..15 and 40..44 here, then 2..4 one level up, covering 16..39.
        const int head = (blockSize - s % blockSize) % blockSize;
        const int tail = e % blockSize;
        const auto& minima = getMinLevel (level);
        const auto& maxima = getMaxLevel (level);
        peak = scanPeak (minima, maxima, s, head, peak);
        peak = scanPeak (minima, maxima, e - tail, tail, peak);

        s = (s + head) / blockSize;
        e = e / blockSize;
        ++level;
    }

    // What remains lies on the level reached and is scanned whole.
    if (level < getNumLevels() && e > s)
        peak = scanPeak (getMinLevel (level), getMaxLevel (level), s, e - s, peak);

    return peak;
}

float PeakPyramid::getPeakLevelOf (const juce::AudioBuffer<float>& audio, int start, int end) noexcept
{
    // Level 0 is the audio itself: its minima and maxima are the samples.
    const int length = audio.getNumSamples();
    const int s = juce::jlimit (0, length, start);
    const int e = juce::jlimit (0, length, end);
    return e > s ? scanPeak (audio, audio, s, e - s, 0.0f) : 0.0f;
}

juce::Range<float> PeakPyramid::findRange (const juce::AudioBuffer<float>& minLevel,
                                           const juce::AudioBuffer<float>& maxLevel, int channel, int start,
                                           int count) noexcept
{
    // Minimum of the minima and maximum of the maxima; the upper end is raised to the lower so the
    // range is never inverted.
    const float low = juce::FloatVectorOperations::findMinimum (minLevel.getReadPointer (channel, start), count);
    const float high = juce::FloatVectorOperations::findMaximum (maxLevel.getReadPointer (channel, start), count);
    return { low, std::max (high, low) };
}

void PeakPyramid::getWaveformOverview (std::vector<WaveformPoint>& points, int channel, int numPoints,
                                       juce::int64 start, juce::int64 end) const
{
    points.clear();
    if (numPoints <= 0 || channel < 0 || channel >= audio->getNumChannels())
        return;

    const juce::int64 length = audio->getNumSamples();

    // Few samples per point: the raw samples, up to two past end; indices before the audio give 0.
    if (end - start <= numPoints)
    {
        // At least one point per sample: the samples themselves, from level 0.
        const auto* samples = audio->getReadPointer (channel);
        for (auto i = start; i < std::min (end + 2, length); ++i)
        {
            const float value = i >= 0 ? samples[i] : 0.0f;
            points.push_back ({ (double) i, value, value });
        }
        return;
    }

    const juce::int64 samplesPerPoint = (end - start) / numPoints;
    int level = 0;
    juce::int64 block = 1;
    // Deepest level whose block still fits in one point: 1000 samples over 10 points gives 100 per
    // point, so block 64 at level 2, since 512 exceeds 100.
    while (level + 1 < getNumLevels() && block * blockSize <= samplesPerPoint)
    {
        block *= blockSize;
        ++level;
    }

    const auto& minima = getMinLevel (level);
    const auto& maxima = getMaxLevel (level);
    const juce::int64 levelSize = minima.getNumSamples();
    const auto first = floorDivide (start, block);
    const auto last = floorDivide (end, block);

    juce::int64 group = 1;
    // Doubles the run per point until at most twice numPoints runs remain: 300 values for 100
    // points gives runs of 2, so 150 points.
    for (auto count = last - first; count > 2 * (juce::int64) numPoints; count /= 2)
        group *= 2;

    // Maps a level index to a sample position using the level's real length, which the rounded-up
    // sizes make slightly less than a power of 8.
    const float ratio = levelSize > 0 ? (float) length / (float) levelSize : 1.0f;
    const auto addPoint = [&] (juce::int64 i, juce::int64 count) {
        const double position = (double) i * (double) ratio;
        // Runs reaching outside the level are drawn as 0, 0 rather than read.
        if (i < 0 || i + count > levelSize)
            points.push_back ({ position, 0.0f, 0.0f });
        else
        {
            const auto range = findRange (minima, maxima, channel, (int) i, (int) count);
            points.push_back ({ position, range.getStart(), range.getEnd() });
        }
    };

    // Runs start on multiples of group, so their bounds depend on the level and group, not on
    // where the visible range begins.
    auto i = floorDivide (first, group) * group;
    for (; i + group <= last; i += group)
        addPoint (i, group);

    // A last, shorter run up to last.
    if (i < last)
        addPoint (i, last - i);
}
} // namespace plvq
