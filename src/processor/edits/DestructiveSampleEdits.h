#pragma once

#include "generator/pool/SamplePoolManager.h"

#include <juce_data_structures/juce_data_structures.h>

/** The sample editor's three commands on one sample layer, addressed by its sound id: export of
    the sound's decoded audio as a WAV file, and the two destructive edits of a sample kept inside
    the state, crop to the active range and mixdown to one channel. The edits decode "data",
    change the buffer, write new "data" and the ranges through the undo manager (joining the open
    transaction) and let the pool load the new audio into a new sound; the old sound fades out in
    the voices that still play it.

    Positions count frames of the sample's own audio; view ranges are in ms.

    Threads: message thread only.
*/
class DestructiveSampleEdits
{
public:
    /** Writes the whole decoded audio of sound soundId (a sample, internal or external) to file
        as WAV at the sample's own rate and bit depth, through a hidden temporary file in the
        target's folder that then replaces the target in one rename. False, with the target as
        it was, when there is no such sample, the path is not absolute, the target is a folder or
        the write fails. */
    static bool exportSample(SamplePoolManager& pool, int soundId, const juce::File& file);

    /** Cuts the internal sample of the layer with sound id soundId to its active range: the
        active range becomes 0 .. its length, the view range moves with the audio (cut at the new
        ends), and the pool reloads the sound. A range outside the audio is first clamped to it.
        False, with nothing changed, for an id that names no layer, an external sample, or "data"
        that cannot be decoded. */
    static bool cropInternalSample(SamplePoolManager& pool, int soundId, juce::UndoManager* undoManager);

    /** Replaces the internal sample of the layer with sound id soundId by the mean of its
        channels; ranges stay. Fails as the crop does. */
    static bool mixInternalSampleToMono(SamplePoolManager& pool, int soundId, juce::UndoManager* undoManager);
};
