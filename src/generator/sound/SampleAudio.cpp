/*
 * Builds the padded copy that voices read, with a view over its unpadded middle.
 */
#include "generator/sound/SampleAudio.h"

#include <cmath>

namespace plvq
{
SampleAudio::SampleAudio() = default;

SampleAudio::SampleAudio (const juce::AudioBuffer<float>& decoded, double rate, int bits)
    : sampleRate ((rate > 0.0 && std::isfinite (rate)) ? rate : 44100.0),
      bitsPerSample (bits),
      paddedAudio (decoded.getNumChannels(), decoded.getNumSamples() + 2 * padding)
{
    const int numSamples = decoded.getNumSamples();
    // Zeroes the padding, which is never written afterwards.
    paddedAudio.clear();
    for (int channel = 0; channel < decoded.getNumChannels(); ++channel)
        paddedAudio.copyFrom (channel, padding, decoded, channel, 0, numSamples);

    // With no channels, audio stays an empty buffer.
    if (paddedAudio.getNumChannels() > 0)
        audio.setDataToReferTo (paddedAudio.getArrayOfWritePointers(), paddedAudio.getNumChannels(), padding, numSamples);
}
} // namespace plvq
