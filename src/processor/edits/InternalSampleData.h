#pragma once

#include "generator/pool/SamplePoolManager.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

/** Read and write access to the audio of a sample layer kept inside the state ("storloc" 0, the
    WAV bytes in "data"), for the destructive edits: decode, change the buffer, write it back,
    then let the pool pass load the new audio into a new sound.

    Threads: message thread only (decodes, encodes and edits the tree).
*/
class InternalSampleData
{
public:
    /** Decodes layer's "data" with the pool's formats into out, with the stored bit depth and
        sample rate. False, with the outputs untouched, for an invalid layer, a layer kept
        outside the state ("storloc" other than 0; missing counts as 0), a "data" that is not a
        memory block, or bytes that no format decodes (editing the silent stand-in would replace
        the stored bytes, which may still be worth keeping, by silence). */
    static bool read(SamplePoolManager& pool, const juce::ValueTree& layer, juce::AudioBuffer<float>& out,
                     int& bitsPerSample, double& sampleRate);

    /** Writes wav (bytes from encodeWavToMemory) as the layer's new "data", with undo. When the
        layer's "storage" names its own sample in the pool, "storage" becomes -1 (the next pass
        loads the layer into a new sound) and "maxpeakgain" is set, without undo, from that
        sample's active range. False, with nothing changed, for an invalid layer or no bytes (a
        buffer that could not be encoded: no channels, a rate no WAV file can carry). */
    static bool writeEncoded(SamplePoolManager& pool, juce::ValueTree layer, const juce::MemoryBlock& wav,
                             juce::UndoManager* undoManager);
};
