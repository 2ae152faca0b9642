/*
 * Registers four audio formats with a manager and opens readers on files through them, trying the
 * formats in registration order. openCheckedSampleReader opens each file only through RegularFile,
 * walks its container chunks before any reader parses the stream, then hands the stream to the
 * reader and applies the caller's header check. createReaderForSampleFile runs that with the
 * decoder's acceptance test and keeps only whether a reader came back.
 */
#include "sound/sample/SampleAudioFormats.h"

#include "frame/RegularFile.h"
#include "sound/sample/AiffAudioFormatNoExt.h"
#include "sound/sample/SampleContainerCheck.h"
#include "sound/sample/SampleDecoder.h"
#include "sound/sample/WavAudioFormatNoExt.h"

void addSampleAudioFormats (juce::AudioFormatManager& formats)
{
    formats.registerFormat (new WavAudioFormatNoExt(), true);
    formats.registerFormat (new AiffAudioFormatNoExt(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

std::unique_ptr<juce::AudioFormatReader> openCheckedSampleReader (juce::AudioFormatManager& formats,
                                                                  const juce::File& file,
                                                                  const SampleReaderCheck& check)
{
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        if (! format->canHandleFile (file))
            continue;

        auto stream = plvq::RegularFile::openForReading (file);
        if (stream == nullptr)
            continue;

        const auto streamBytes = stream->getTotalLength();
        const auto container = plvq::SampleContainerCheck::check (*stream);
        // A failed chunk walk or rewind ends the whole search, not only this format. The walk
        // leaves the stream at an unspecified position, so it is rewound before the reader parses
        // it.
        if (! container.fits || ! stream->setPosition (0))
            return nullptr;

        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));
        if (reader == nullptr)
            continue;

        // The first format whose reader opens decides: a refused header returns nullptr instead of
        // trying later formats.
        if (! check (*reader, streamBytes, container.audioBytes))
            return nullptr;
        return reader;
    }

    return nullptr;
}

bool createReaderForSampleFile (juce::AudioFormatManager& formats, const juce::File& file)
{
    return openCheckedSampleReader (formats, file, &plvq::SampleDecoder::isReaderAcceptable) != nullptr;
}
