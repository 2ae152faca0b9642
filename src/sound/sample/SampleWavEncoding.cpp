#include "sound/sample/SampleWavEncoding.h"

#include "frame/FileReplacement.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int blockFrames = 4096;

/** One block of a channel as 32-bit integers carrying a bits-deep value in their top bits, the
    form JUCE's integer writers take. */
void quantise (const float* source, int* dest, int numSamples, int bitsPerSample) noexcept
{
    const double scale = std::ldexp (1.0, bitsPerSample - 1);
    const int shift = 32 - bitsPerSample;

    for (int i = 0; i < numSamples; ++i)
    {
        const double value = source[i];
        const double step = std::isnan (value) ? 0.0 : std::round (juce::jlimit (-scale, scale - 1.0, value * scale));
        dest[i] = (int) ((juce::uint32) (juce::int32) step << shift);
    }
}
} // namespace

void encodeWavToMemory (double sampleRate, const juce::AudioBuffer<float>& buffer, int bitsPerSample,
                        juce::MemoryBlock& out)
{
    out.reset();

    const int bits = (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24) ? bitsPerSample : 32;
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    if (numChannels < 1 || ! (sampleRate > 0.0 && sampleRate < (double) std::numeric_limits<int>::max()))
        return;

    auto stream = std::make_unique<juce::MemoryOutputStream> (out, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, juce::AudioChannelSet::canonicalChannelSet (numChannels), bits, {}, 0));

    if (writer == nullptr)
    {
        stream.reset();
        out.reset();
        return;
    }

    stream.release(); // the writer owns it now, and closes it when it is deleted

    if (bits == 32)
    {
        // A 32-bit WAV writer stores the floats as they are.
        writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }
    else
    {
        std::vector<int> scratch ((size_t) numChannels * blockFrames);
        std::vector<const int*> channels ((size_t) numChannels + 1, nullptr);
        for (int channel = 0; channel < numChannels; ++channel)
            channels[(size_t) channel] = scratch.data() + (size_t) channel * blockFrames;

        for (int start = 0; start < numSamples; start += blockFrames)
        {
            const int count = std::min (blockFrames, numSamples - start);
            for (int channel = 0; channel < numChannels; ++channel)
                quantise (buffer.getReadPointer (channel, start), scratch.data() + (size_t) channel * blockFrames,
                          count, bits);

            writer->write (channels.data(), count);
        }
    }

    writer.reset(); // flushes the header and trims out to the file's length
}

bool writeWavFile (const juce::File& file, double sampleRate, const juce::AudioBuffer<float>& buffer, int bitsPerSample)
{
    juce::MemoryBlock bytes;
    encodeWavToMemory (sampleRate, buffer, bitsPerSample, bytes);
    return plvq::replaceFileAtomically (file, bytes);
}
