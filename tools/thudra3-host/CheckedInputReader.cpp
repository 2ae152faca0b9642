#include "CheckedInputReader.h"

#include "sound/sample/FlacLengthCheck.h"
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleContainerCheck.h"
#include "sound/sample/SampleDecoder.h"

#include <cmath>
#include <cstring>

/** Notes whether a read came up short: JUCE's WAV and AIFF readers fill the missing part of a
    block with zeros and report success. Reads go through a buffer of its own, so a long job
    makes a few hundred reads of the file instead of one per block (JUCE's readers ask for a few
    kilobytes at a time and seek before each block). */
class CheckedInputReader::ShortReadNotingStream : public juce::FileInputStream
{
public:
    using juce::FileInputStream::FileInputStream;

    juce::int64 getPosition() override { return position; }

    bool setPosition(juce::int64 newPosition) override
    {
        position = juce::jmax((juce::int64) 0, newPosition);
        return true;
    }

    bool isExhausted() override { return position >= getTotalLength(); }

    int read(void* dest, int numBytes) override
    {
        int numRead = 0;
        while (numRead < numBytes)
        {
            if (position < bufferStart || position >= bufferStart + bufferFill)
            {
                bufferStart = position;
                bufferFill = 0;
                if (!juce::FileInputStream::setPosition(position))
                    break;
                bufferFill = juce::jmax(0, juce::FileInputStream::read(buffer.getData(), bufferBytes));
                if (bufferFill == 0)
                    break;
            }
            const auto count = (int) juce::jmin((juce::int64) (numBytes - numRead), bufferStart + bufferFill - position);
            std::memcpy(static_cast<char*>(dest) + numRead, buffer + (position - bufferStart), (size_t) count);
            position += count;
            numRead += count;
        }
        if (numRead < numBytes)
            shortRead = true;
        return numRead;
    }

    bool shortRead = false;

private:
    static constexpr int bufferBytes = 1 << 18;
    juce::HeapBlock<char> buffer { (size_t) bufferBytes };
    juce::int64 position = 0, bufferStart = 0;
    int bufferFill = 0;
};

namespace
{
bool isUncompressed(const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == juce::WavAudioFormat().getFormatName() || name == juce::AiffAudioFormat().getFormatName();
}

/** Why the decoder's checks refuse a header, in the user's terms. */
juce::String whyRefused(const juce::AudioFormatReader& reader)
{
    const auto bits = (int) reader.bitsPerSample;
    if (reader.numChannels < 1 || (int) reader.numChannels > plvq::SampleDecoder::maxChannels)
        return "it states " + juce::String(reader.numChannels) + " channels";
    if (!(reader.sampleRate >= plvq::SampleDecoder::minSampleRate && reader.sampleRate <= plvq::SampleDecoder::maxSampleRate))
        return "it states a sample rate of " + juce::String(reader.sampleRate) + " Hz";
    if (isUncompressed(reader) && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return "its " + juce::String(bits) + "-bit samples cannot be decoded (8, 16, 24 and 32 bits can)";
    if (reader.lengthInSamples <= 0)
        return "it holds no audio";
    return "its header states " + juce::String(reader.lengthInSamples) + " frames, more than the file holds";
}
} // namespace

CheckedInputReader::CheckedInputReader()
{
    addSampleAudioFormats(formats);
}

CheckedInputReader::~CheckedInputReader() = default;

juce::Result CheckedInputReader::open(const juce::File& file)
{
    reader.reset();
    stream = nullptr;
    const auto cannotDecode = [&file](const juce::String& why)
    { return juce::Result::fail("Cannot decode the input file " + file.getFullPathName() + ": " + why); };

    // Before any format looks at the file: the WAV format refuses such a file without a reason.
    plvq::SampleContainerCheck::Result container;
    {
        juce::FileInputStream probe(file);
        if (probe.failedToOpen())
            return juce::Result::fail("Cannot open the input file " + file.getFullPathName());
        container = plvq::SampleContainerCheck::check(probe);
        if (!container.fits)
            return cannotDecode("a chunk claims more bytes than the file holds");
    }

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat(i);
        if (!format->canHandleFile(file))
            continue;

        auto fileStream = std::make_unique<ShortReadNotingStream>(file);
        const auto streamBytes = fileStream->getTotalLength();
        if (fileStream->failedToOpen())
            return juce::Result::fail("Cannot read the input file " + file.getFullPathName());

        auto* noting = fileStream.get();
        std::unique_ptr<juce::AudioFormatReader> opened(format->createReaderFor(fileStream.release(), true));
        if (opened == nullptr)
            continue;

        if (!plvq::SampleDecoder::isReaderStreamable(*opened, streamBytes, container.audioBytes))
            return cannotDecode(whyRefused(*opened));

        juce::int64 length = opened->lengthInSamples;
        if (opened->getFormatName() == juce::FlacAudioFormat().getFormatName())
        {
            juce::MemoryMappedFile mapped(file, juce::MemoryMappedFile::readOnly);
            const auto frames = mapped.getData() != nullptr
                                    ? plvq::FlacLengthCheck::countFrames(mapped.getData(), mapped.getSize())
                                    : (juce::int64) -1;
            if (frames <= 0)
                return cannotDecode("its FLAC stream holds no frames that can be decoded");
            length = juce::jmin(length, frames);
        }

        reader = std::move(opened);
        stream = noting;
        stream->shortRead = false;
        lengthSamples = length;
        uncompressed = isUncompressed(*reader);
        return juce::Result::ok();
    }

    return cannotDecode("no readable format (WAV, AIFF, FLAC or Ogg Vorbis) recognises it");
}

int CheckedInputReader::getNumChannels() const noexcept
{
    return reader != nullptr ? (int) reader->numChannels : 0;
}

double CheckedInputReader::getSampleRate() const noexcept
{
    return reader != nullptr ? reader->sampleRate : 0.0;
}

bool CheckedInputReader::read(juce::AudioBuffer<float>& buffer, int numSamples, juce::int64 position)
{
    const int channels = juce::jmin(getNumChannels(), buffer.getNumChannels());
    if (reader == nullptr || numSamples < 0 || numSamples > buffer.getNumSamples() || position < 0
        || position + numSamples > lengthSamples)
        return false;

    stream->shortRead = false;
    if (!reader->read(buffer.getArrayOfWritePointers(), channels, position, numSamples))
        return false;
    if (stream->shortRead && uncompressed)
        return false;

    for (int ch = 0; ch < channels; ++ch)
    {
        auto* samples = buffer.getWritePointer(ch);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite(samples[i]))
                samples[i] = 0.0f;
    }
    return true;
}
