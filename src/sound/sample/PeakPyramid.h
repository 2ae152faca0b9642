#pragma once

#include "sound/sample/WaveformPoint.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace plvq
{
/** The min/max peak pyramid of a sample's audio: level 0 is the audio itself (not a copy); value
    j of level k >= 1 is the minimum (or maximum) of values 8j .. 8j+7 of level k-1, the last
    value covering what remains. Levels are added while the previous one holds at least 8 values,
    so the top level has fewer than 8. It answers the peak level of a range and the waveform
    overview of a visible range in time proportional to the number of levels or display points,
    never to the sample's length; the levels cost about a seventh of the audio each.

    Immutable once built. It refers to the audio given at construction, which must outlive it and
    stay unchanged (SampleData owns both).

    Threads: built on the message thread; queries from any thread, allocation-free apart from the
    points list of an overview.
*/
class PeakPyramid
{
public:
    /** The factor between neighbouring levels. */
    static constexpr int blockSize = 8;

    /** A pyramid of an empty buffer. */
    PeakPyramid();

    explicit PeakPyramid (const juce::AudioBuffer<float>& audio);

    /** Levels including level 0 (at least 1). */
    int getNumLevels() const noexcept { return 1 + (int) minLevels.size(); }

    /** Level k of the minima or maxima; level 0 is the audio. */
    const juce::AudioBuffer<float>& getMinLevel (int level) const noexcept;
    const juce::AudioBuffer<float>& getMaxLevel (int level) const noexcept;

    /** Largest absolute sample value of all channels in start .. end - 1 (both clamped to the
        audio); 0 for an empty range or silence. Scans at most 2 x 8 values per level and channel. */
    float getPeakLevel (int start, int end) const noexcept;

    /** getPeakLevel of a pyramid of audio, by a scan of the range alone (no levels are built). */
    static float getPeakLevelOf (const juce::AudioBuffer<float>& audio, int start, int end) noexcept;

    /** Min/max points of one channel over the visible range start .. end (in samples; may reach
        outside the audio, where points are 0, 0). With more samples than points, each point is
        the minimum and maximum of a run of pyramid values, between one and two points per display
        point; otherwise one point per sample, up to two samples past end. Points is cleared
        first; nothing more for numPoints <= 0 or a channel the audio does not have. */
    void getWaveformOverview (std::vector<WaveformPoint>& points, int channel, int numPoints,
                              juce::int64 start, juce::int64 end) const;

private:
    static juce::Range<float> findRange (const juce::AudioBuffer<float>& minLevel, const juce::AudioBuffer<float>& maxLevel,
                                         int channel, int start, int count) noexcept;

    juce::AudioBuffer<float> empty;
    const juce::AudioBuffer<float>* audio = &empty;
    std::vector<juce::AudioBuffer<float>> minLevels; ///< levels 1 and up
    std::vector<juce::AudioBuffer<float>> maxLevels;

    JUCE_DECLARE_NON_COPYABLE (PeakPyramid)
};
} // namespace plvq
