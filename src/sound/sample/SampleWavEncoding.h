#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes a buffer as the bytes of a complete WAV file into out (replacing its content), as
    samples are kept inside the state ("data") and exported: the given sample rate, the canonical
    channel layout for the buffer's channel count, no metadata. 8, 16 and 24 bits are written as
    integer PCM of that depth, every other depth as 32-bit IEEE float.

    Integer samples are rounded to the nearest step of their depth (x * 2^(bits-1), NaN as 0,
    clipped to the depth's range). Audio decoded from a file of that depth therefore encodes back
    to the same sample values, so storing, cropping or mixing down a sample again loses nothing;
    JUCE's own float-to-integer path rounds at 32 bits and then truncates, which lowers positive
    samples above half scale by one step at every pass.

    Out is left empty when no WAV file can describe the buffer: no channels, or a sample rate that
    is not a positive number below 2^31 Hz.

    Threads: message thread (allocates).
*/
void encodeWavToMemory (double sampleRate, const juce::AudioBuffer<float>& buffer, int bitsPerSample,
                        juce::MemoryBlock& out);

/** Replaces file by the WAV bytes of the buffer as a whole (written beside it and moved over it),
    as the sample export does. False when nothing could be encoded or the file was not replaced. */
bool writeWavFile (const juce::File& file, double sampleRate, const juce::AudioBuffer<float>& buffer, int bitsPerSample);
