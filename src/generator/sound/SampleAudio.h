#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace plvq
{
/** The decoded audio of one sample as voices read it, immutable once built: every channel held
    with padding zero samples on each side, so the six-point interpolation reads indices
    -2 .. length + 2 (and up to +3) without a bounds test.

    A placeholder for the sample-pool work: it holds only what a sound needs to be played and
    measured. Decoding files and stored "data", the peak pyramid of the waveform overview and the
    sharing of audio between layers join it there.

    Threads: built and freed on the message thread (a TriggerSample's settings blocks hold it);
    read from any thread.
*/
class SampleAudio : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<SampleAudio>;

    /** Zero samples stored before the first and after the last sample of every channel. */
    static constexpr int padding = 4;

    /** No channels and no samples. */
    SampleAudio();

    /** A padded copy of decoded; a rate that is not a positive number is taken as 44100. */
    SampleAudio (const juce::AudioBuffer<float>& decoded, double sampleRate, int bitsPerSample);

    int getNumChannels() const noexcept { return audio.getNumChannels(); }
    int getNumSamples() const noexcept { return audio.getNumSamples(); }

    /** Channel data from its first sample; indices -padding .. length + padding - 1 are readable. */
    const float* getChannelData (int channel) const noexcept { return audio.getReadPointer (channel); }

    /** The decoded audio without padding; refers into the padded storage. */
    const juce::AudioBuffer<float>& getAudio() const noexcept { return audio; }

    const double sampleRate = 44100.0;
    const int bitsPerSample = 32;

private:
    juce::AudioBuffer<float> paddedAudio;
    juce::AudioBuffer<float> audio;

    JUCE_DECLARE_NON_COPYABLE (SampleAudio)
};
} // namespace plvq
