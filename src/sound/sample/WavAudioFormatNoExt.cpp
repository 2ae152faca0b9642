#include "sound/sample/WavAudioFormatNoExt.h"

#include "frame/RegularFile.h"
#include "sound/sample/SampleContainerCheck.h"

WavAudioFormatNoExt::~WavAudioFormatNoExt() = default;

bool WavAudioFormatNoExt::canHandleFile (const juce::File& file)
{
    auto stream = plvq::RegularFile::openForReading (file);
    if (stream == nullptr)
        return false;

    // A chunk that claims more than the file holds would make the reader allocate its claim.
    if (! plvq::SampleContainerCheck::chunksFitInside (*stream) || ! stream->setPosition (0))
        return false;

    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    return reader != nullptr;
}
