/*
 * Registers the four sample formats and tests whether a file opens as a sample. The test tries the
 * formats in the order they were registered.
 */
#include "generator/sample/SampleAudioFormats.h"

#include "generator/sample/AiffAudioFormatNoExt.h"
#include "generator/sample/SampleContainerCheck.h"
#include "generator/sample/SampleDecoder.h"
#include "generator/sample/WavAudioFormatNoExt.h"

void addSampleAudioFormats (juce::AudioFormatManager& formats)
{
    // true makes WAV the manager's default format.
    formats.registerFormat (new WavAudioFormatNoExt(), true);
    formats.registerFormat (new AiffAudioFormatNoExt(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

bool createReaderForSampleFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto stream = file.createInputStream();
        // A file that cannot be opened moves on to the next format.
        if (stream == nullptr)
            continue;

        const auto streamBytes = stream->getTotalLength();
        const auto container = plvq::SampleContainerCheck::check (*stream);
        // A failed container check, or a stream that cannot rewind, refuses the file outright
        // without trying later formats.
        if (! container.fits || ! stream->setPosition (0))
            return false;

        // The stream is released into the call, so the format or its reader owns and deletes it.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
        if (reader != nullptr)
            return plvq::SampleDecoder::isReaderAcceptable (*reader, streamBytes, container.audioBytes);
    }

    return false;
}
