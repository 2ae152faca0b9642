#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** JUCE's AIFF format for the sample lists, recognising files by content: a file is accepted
    whenever a AIFF reader opens on it, whatever its name or extension (a dropped ".dat" that
    holds AIFF data loads like any other). Reading and writing are the base class's.

    Threads: message thread (the editor's file tests and the pool's format list).
*/
class AiffAudioFormatNoExt : public juce::AiffAudioFormat
{
public:
    AiffAudioFormatNoExt() = default;
    ~AiffAudioFormatNoExt() override;

    /** True when the file is a regular file and an AIFF reader can be created on its content. */
    bool canHandleFile (const juce::File& file) override;

private:
    JUCE_DECLARE_NON_COPYABLE (AiffAudioFormatNoExt)
};
