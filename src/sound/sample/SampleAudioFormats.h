#pragma once

#include <functional>
#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

/** The readable sample formats, shared by the sample pool and the sample editor's file tests.

    Registered in this order, the first being the manager's default: WAV ("WAV file", .wav .bwf)
    and AIFF ("AIFF file", .aiff .aif), both recognised by content; FLAC ("FLAC file", .flac) and
    Ogg Vorbis ("Ogg-Vorbis file", .ogg), recognised by extension, decoded by the system's libFLAC
    and libvorbis. Linux offers no system-wide audio file service, so the list holds these four.

    Threads: message thread.
*/
void addSampleAudioFormats (juce::AudioFormatManager& formats);

/** Whether a reader's header is decodable, given the file's size and the bytes its audio chunk
    holds (-1 when the container names none). */
using SampleReaderCheck = std::function<bool (const juce::AudioFormatReader& reader, juce::int64 streamBytes,
                                              juce::int64 audioBytes)>;

/** A reader on the file from the first format of the list that reads it, or nullptr; only a
    regular file is opened (RegularFile), never a FIFO or a device. The chunk
    list is checked before the reader parses it (a chunk that claims more than the file holds would
    make the reader allocate its claim); the first format that reads the file decides, so a header
    that check refuses refuses the file. */
std::unique_ptr<juce::AudioFormatReader> openCheckedSampleReader (juce::AudioFormatManager& formats,
                                                                  const juce::File& file,
                                                                  const SampleReaderCheck& check);

/** True when the file is a readable audio file: a format of the list accepts the file, a reader
    opens on it, and what its header claims is decodable (channels, rate, length within the
    decoder's limits). Used to test dropped and chosen files before layers are added for them. */
bool createReaderForSampleFile (juce::AudioFormatManager& formats, const juce::File& file);
