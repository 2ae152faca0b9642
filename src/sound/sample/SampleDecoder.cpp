#include "sound/sample/SampleDecoder.h"

#include "frame/RegularFile.h"
#include "sound/sample/FlacLengthCheck.h"
#include "sound/sample/SampleContainerCheck.h"
#include "sound/sample/SampleData.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plvq
{
namespace
{
/** Reads bytes in place and notes whether a read came up short: JUCE's WAV and AIFF readers fill
    the missing part of a frame block with zeros and report success. */
class ShortReadNotingStream : public juce::MemoryInputStream
{
public:
    ShortReadNotingStream (const void* bytes, size_t numBytes) : juce::MemoryInputStream (bytes, numBytes, false) {}

    int read (void* dest, int numBytes) override
    {
        const int numRead = juce::MemoryInputStream::read (dest, numBytes);
        if (numRead < numBytes)
            shortRead = true;
        return numRead;
    }

    bool shortRead = false;
};

/** Formats whose readers map frames straight onto bytes: their frame count is bounded by the
    byte count, and a short read means the file ends early. */
bool isUncompressed (const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == juce::WavAudioFormat().getFormatName() || name == juce::AiffAudioFormat().getFormatName();
}

/** The header checks shared by decoding and streaming; maxSamples caps the frames over all
    channels. Overflow-free without a cap: an uncompressed frame takes at least one byte, and the
    compressed bound is compared by division. */
bool isHeaderDecodable (const juce::AudioFormatReader& reader, juce::int64 streamBytes, juce::int64 audioBytes,
                        juce::int64 maxSamples)
{
    const auto channels = (juce::int64) reader.numChannels;
    const auto frames = reader.lengthInSamples;
    const auto rate = reader.sampleRate;

    if (channels < 1 || channels > SampleDecoder::maxChannels || frames < 0 || streamBytes < 0)
        return false;

    if (! (std::isfinite (rate) && rate >= SampleDecoder::minSampleRate && rate <= SampleDecoder::maxSampleRate))
        return false;

    if (frames > maxSamples / channels)
        return false;

    if (isUncompressed (reader))
    {
        // Only these depths have a conversion in JUCE's WAV and AIFF readers; any other would
        // decode as silence of the stated length.
        const auto bits = (int) reader.bitsPerSample;
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;

        if (frames > streamBytes)
            return false;

        // The container walk must have found the audio chunk that the reader reads from; where
        // the two disagree the reader parsed something the walk did not see.
        const auto claimedBytes = frames * channels * (bits / 8);
        return audioBytes >= 0 && claimedBytes <= audioBytes && claimedBytes <= streamBytes;
    }

    return frames <= streamBytes * SampleDecoder::maxSamplesPerCompressedByte / channels;
}

void replaceNonFinite (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]))
                samples[i] = 0.0f;
    }
}
} // namespace

void SampleDecoder::makeSilence (juce::AudioBuffer<float>& out, int& bitsPerSample, double& sampleRate)
{
    out.setSize (1, 8);
    out.clear();
    bitsPerSample = 32;
    sampleRate = 44100.0;
}

bool SampleDecoder::isReaderAcceptable (const juce::AudioFormatReader& reader, juce::int64 streamBytes,
                                        juce::int64 audioBytes)
{
    return isHeaderDecodable (reader, streamBytes, audioBytes, maxTotalSamples);
}

bool SampleDecoder::isReaderStreamable (const juce::AudioFormatReader& reader, juce::int64 streamBytes,
                                        juce::int64 audioBytes)
{
    return reader.lengthInSamples > 0
           && isHeaderDecodable (reader, streamBytes, audioBytes, std::numeric_limits<juce::int64>::max());
}

SampleDecoder::Status SampleDecoder::decode (juce::AudioFormatManager& formats, const void* data, size_t size,
                                             juce::AudioBuffer<float>& out, int& bitsPerSample, double& sampleRate,
                                             juce::int64 maxStoredBytes)
{
    if (data == nullptr || size == 0)
        return Status::unrecognised;

    auto stream = std::make_unique<ShortReadNotingStream> (data, size);
    const auto start = stream->getPosition();

    const auto container = SampleContainerCheck::check (*stream);
    if (! container.fits)
        return Status::refused;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        stream->setPosition (start);
        std::unique_ptr<juce::AudioFormatReader> reader (formats.getKnownFormat (i)->createReaderFor (stream.get(), false));
        if (reader == nullptr)
            continue;

        // The reader owns the stream from here on.
        auto* readerStream = stream.release();

        if (! isReaderAcceptable (*reader, (juce::int64) size, container.audioBytes))
            return Status::refused;

        if (reader->getFormatName() == juce::FlacAudioFormat().getFormatName()
            && reader->lengthInSamples > FlacLengthCheck::countFrames (data, size))
            return Status::refused;

        const auto numChannels = (int) reader->numChannels;
        const auto numFrames = (int) reader->lengthInSamples;

        if (SampleData::memoryBytesFor (numChannels, numFrames) > maxStoredBytes)
            return Status::tooLarge;

        juce::AudioBuffer<float> decoded (numChannels, numFrames);
        readerStream->shortRead = false;

        if (! reader->read (decoded.getArrayOfWritePointers(), numChannels, 0, numFrames))
            return Status::refused;

        if (readerStream->shortRead && isUncompressed (*reader))
            return Status::refused;

        replaceNonFinite (decoded);
        out = std::move (decoded);
        bitsPerSample = (int) reader->bitsPerSample;
        sampleRate = reader->sampleRate;
        return Status::decoded;
    }

    return Status::unrecognised;
}

SampleDecoder::Status SampleDecoder::decode (juce::AudioFormatManager& formats, const juce::MemoryBlock& bytes,
                                             juce::AudioBuffer<float>& out, int& bitsPerSample, double& sampleRate,
                                             juce::int64 maxStoredBytes)
{
    return decode (formats, bytes.getData(), bytes.getSize(), out, bitsPerSample, sampleRate, maxStoredBytes);
}

SampleDecoder::Status SampleDecoder::decodeOrSilence (juce::AudioFormatManager& formats, const juce::MemoryBlock& bytes,
                                                      juce::AudioBuffer<float>& out, int& bitsPerSample,
                                                      double& sampleRate, juce::int64 maxStoredBytes)
{
    const auto status = decode (formats, bytes, out, bitsPerSample, sampleRate, maxStoredBytes);
    if (status != Status::decoded)
        makeSilence (out, bitsPerSample, sampleRate);
    return status;
}

SampleDecoder::FileStatus SampleDecoder::readFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
{
    switch (RegularFile::read (file, bytes, maxBytes))
    {
        case RegularFile::ReadStatus::read:
            return FileStatus::read;
        case RegularFile::ReadStatus::tooLarge:
            return FileStatus::tooLarge;
        case RegularFile::ReadStatus::unreadable:
            break;
    }
    return FileStatus::unreadable;
}
} // namespace plvq
