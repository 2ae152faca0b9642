#pragma once

#include "sound/sample/PeakPyramid.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace plvq
{
/** The decoded audio of one sample as voices play it, with its peak pyramid (the waveform
    overview). The audio is immutable once built: a reload, crop or mixdown builds new data and
    swaps it in, so a voice that holds a reference keeps reading the audio, channel count and rate
    it started with (a voice started on stereo data still has both channels after a mixdown to
    mono was swapped in). The pyramid is built when something first asks for it (the editor's
    waveform), on the message thread: a run that draws no waveform never pays for one.

    Every channel is stored with 4 zero samples on each side, so the voices' six-point
    interpolation reads indices -2 .. length + 2 (and up to +3) without a bounds test.

    Reference counted. The last reference must be dropped on the message thread: whoever drops
    data that a voice may still hold hands it to a SampleDataReleasePool instead.

    Threads: built on the message thread (allocates); the audio read from any thread; the peaks,
    the peak level and the memory figure on the message thread.
*/
class SampleData : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SampleData>;

    /** Zero samples stored before the first and after the last sample of every channel. */
    static constexpr int padding = 4;

    /** No channels and no samples, 44100 Hz, 32 bits: not playable. */
    SampleData();

    /** A padded copy of decoded. A rate that is not a positive number is taken as 44100 Hz. */
    SampleData (const juce::AudioBuffer<float>& decoded, double sampleRate, int bitsPerSample);

    int getNumChannels() const noexcept { return audio.getNumChannels(); }
    int getNumSamples() const noexcept { return audio.getNumSamples(); }

    /** Channel data from its first sample; indices -padding .. length + padding - 1 are readable. */
    const float* getChannelData (int channel) const noexcept { return audio.getReadPointer (channel); }

    /** The audio without padding; refers into the padded storage. */
    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }

    /** The peak pyramid, built at the first call. Message thread. */
    const PeakPyramid& getPeaks() const;

    /** True once getPeaks has built the pyramid. */
    bool hasPeaks() const noexcept { return peaks != nullptr; }

    /** Largest absolute sample value of all channels in start .. end - 1 (an active range): from
        the pyramid where it is built, else by a scan of the range (the same value). */
    float getPeakLevel (int start, int end) const noexcept;

    /** Waveform overview of one channel over a visible range in ms, converted to samples at the
        data's own rate (rounded to the nearest sample). */
    void getWaveformOverview (std::vector<WaveformPoint>& points, int channel, int numPoints,
                              double visibleStartMs, double visibleEndMs) const;

    /** The bytes of a complete WAV file of the whole audio at the data's own rate and bit depth,
        as samples are stored in "data" and exported. */
    void encodeWav (juce::MemoryBlock& out) const;

    /** The memory that data of numChannels x numSamples takes once its overview is drawn: the
        padded audio and the levels of its peak pyramid, in bytes. What the sample pool keeps room
        for in its budget, so that drawing a waveform never takes the pool beyond it. */
    static juce::int64 memoryBytesFor (int numChannels, juce::int64 numSamples) noexcept;

    /** memoryBytesFor this data's shape. */
    juce::int64 getReservedBytes() const noexcept { return memoryBytesFor (getNumChannels(), getNumSamples()); }

    /** The memory the data takes now: the padded audio, and the pyramid once built. Message thread. */
    juce::int64 getMemoryBytes() const noexcept;

    /** Sample rate of the decoded audio in Hz. */
    const double sampleRate = 44100.0;

    /** Bit depth of the decoded audio (what a re-encoding keeps). */
    const int bitsPerSample = 32;

private:
    juce::AudioBuffer<float> paddedAudio;
    juce::AudioBuffer<float> audio;
    mutable std::unique_ptr<const PeakPyramid> peaks; ///< built by the first getPeaks

    JUCE_DECLARE_NON_COPYABLE (SampleData)
};
} // namespace plvq
