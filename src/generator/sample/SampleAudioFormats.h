#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The readable sample formats, shared by the sample pool and the sample editor's file tests.

    Registered in this order, the first being the manager's default: WAV ("WAV file", .wav .bwf)
    and AIFF ("AIFF file", .aiff .aif), both recognised by content; FLAC ("FLAC file", .flac) and
    Ogg Vorbis ("Ogg-Vorbis file", .ogg), recognised by extension, decoded by the system's libFLAC
    and libvorbis. Linux offers no system-wide audio file service, so the list holds these four.

    Threads: message thread.
*/
void addSampleAudioFormats (juce::AudioFormatManager& formats);

/** True when the file is a readable audio file: a format of the list accepts the file, a reader
    opens on it, and what its header claims is decodable (channels, rate, length within the
    decoder's limits). Used to test dropped and chosen files before layers are added for them. */
bool createReaderForSampleFile (juce::AudioFormatManager& formats, const juce::File& file);
