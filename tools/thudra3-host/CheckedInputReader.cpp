/*
 * Opens an input audio file through a chain of checks before any sample is read. A container probe
 * looks for chunks that overrun the file, then a format must recognise it, the decoder's header
 * limits must pass, and for FLAC a count of decodable frames may shorten the length. The kept
 * reader reads through a ShortReadNotingStream, whose flag read clears before each block and
 * checks after it. lengthSamples bounds every read, and read turns non-finite samples into zero.
 */
#include "CheckedInputReader.h"

#include "sound/sample/FlacLengthCheck.h"
#include "sound/sample/SampleAudioFormats.h"
#include "sound/sample/SampleContainerCheck.h"
#include "sound/sample/SampleDecoder.h"

#include <cmath>

/** Notes whether a read came up short: JUCE's WAV and AIFF readers fill the missing part of a
    block with zeros and report success. The file is read through a buffer, so a long job makes a
    few hundred reads of the file instead of one per block (JUCE's readers ask for a few kilobytes
    at a time and seek before each block). */
class CheckedInputReader::ShortReadNotingStream : public juce::BufferedInputStream
{
public:
    explicit ShortReadNotingStream(std::unique_ptr<juce::FileInputStream> file)
        : juce::BufferedInputStream(file.release(), bufferBytes, true)
    {
    }

    // Where the reader stands, not where the file stream stopped filling the buffer.
    bool isExhausted() override { return getPosition() >= getTotalLength(); }

    int read(void* dest, int numBytes) override
    {
        const int numRead = juce::BufferedInputStream::read(dest, numBytes);
        // Any read returning fewer bytes than asked sets the flag, including one at the end of the
        // file.
        if (numRead < numBytes)
            shortRead = true;
        return numRead;
    }

    bool shortRead = false;

private:
    static constexpr int bufferBytes = 1 << 18;
};

namespace
{
// Tells WAV and AIFF apart by format name; only for these does read treat a short read as failure.
bool isUncompressed(const juce::AudioFormatReader& reader)
{
    const auto& name = reader.getFormatName();
    return name == juce::WavAudioFormat().getFormatName() || name == juce::AiffAudioFormat().getFormatName();
}

/** Why the decoder's checks refuse a header, in the user's terms. */
juce::String whyRefused(const juce::AudioFormatReader& reader)
{
    // Returns the first matching reason; when no header check matches, the last line blames the
    // stated length. It is meant to be called only after isReaderStreamable has refused the
    // reader. For example, a 12-bit WAV gets the bit-depth message and a zero length gets "it
    // holds no audio".
    const auto bits = (int) reader.bitsPerSample;
    if (reader.numChannels < 1 || (int) reader.numChannels > plvq::SampleDecoder::maxChannels)
        return "it states " + juce::String(reader.numChannels) + " channels";
    // Written as a negated range, so a NaN sample rate also fails.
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
    // Drops any previous reader first, so after a failed open there is no reader and read returns
    // false.
    reader.reset();
    stream = nullptr;
    const auto cannotDecode = [&file](const juce::String& why)
    { return juce::Result::fail("Cannot decode the input file " + file.getFullPathName() + ": " + why); };

    // Before any format looks at the file: the WAV format refuses such a file without a reason.
    plvq::SampleContainerCheck::Result container;
    {
        // The probe is scoped, so its file stream closes before the formats open the file again.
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
        // A format that cannot handle the file, or cannot make a reader from it, is skipped and
        // the next one is tried.
        if (!format->canHandleFile(file))
            continue;

        auto fileStream = std::make_unique<juce::FileInputStream>(file);
        // The byte count is taken before wrapping and is what isReaderStreamable compares with the
        // header and the container's audio bytes.
        const auto streamBytes = fileStream->getTotalLength();
        if (fileStream->failedToOpen())
            return juce::Result::fail("Cannot read the input file " + file.getFullPathName());

        auto notingStream = std::make_unique<ShortReadNotingStream>(std::move(fileStream));
        auto* noting = notingStream.get();
        // From here the reader owns the noting stream, and on failure the format deletes it, so
        // noting is a non-owning pointer valid only while that reader lives.
        std::unique_ptr<juce::AudioFormatReader> opened(format->createReaderFor(notingStream.release(), true));
        if (opened == nullptr)
            continue;

        if (!plvq::SampleDecoder::isReaderStreamable(*opened, streamBytes, container.audioBytes))
            return cannotDecode(whyRefused(*opened));

        juce::int64 length = opened->lengthInSamples;
        // The header's length is capped by the number of frames the mapped file actually holds, so
        // read, which checks against lengthSamples, never asks past the last decodable frame.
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
        // Clears any short read caused while the reader parsed the header.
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
    // Requests out of range are refused before reading; with lengthSamples 1000, position 990 and
    // 20 samples, for example, read returns false. Only the smaller of the file's and the buffer's
    // channel counts is filled, and any extra buffer channels keep their contents.
    const int channels = juce::jmin(getNumChannels(), buffer.getNumChannels());
    if (reader == nullptr || numSamples < 0 || numSamples > buffer.getNumSamples() || position < 0
        || position + numSamples > lengthSamples)
        return false;

    stream->shortRead = false;
    if (!reader->read(buffer.getArrayOfWritePointers(), channels, position, numSamples))
        return false;
    if (stream->shortRead && uncompressed)
        return false;

    // NaN or infinite values, which a float file can hold, are replaced with 0.
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* samples = buffer.getWritePointer(ch);
        for (int i = 0; i < numSamples; ++i)
            if (!std::isfinite(samples[i]))
                samples[i] = 0.0f;
    }
    return true;
}
