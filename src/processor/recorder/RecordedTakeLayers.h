#pragma once

#include "processor/recorder/SampleRecorder.h"

#include <juce_data_structures/juce_data_structures.h>

class SamplePoolManager;

/** The timer's recorded-take step: turns the recorder's finished takes into new sample layers
    at the end of the layer list and switches recording off once the last take of the count has
    become a layer.

    Each layer is a "sample" node labelled with the label base and the first free number
    ("Kick 1", "Kick 2", ...), with the take's active range ("actrange" min = pre-roll, max =
    length less post-roll), fades of 0.1 ms in and 3 ms out, and the take as 32-bit float WAV
    bytes in "data" (kept inside the state; no file is written). Every undoable edit of one take
    is one transaction of the processor's undo manager, so an undo removes that layer alone.

    A take is encoded before any node is made: a take whose audio cannot be encoded (no
    channels, an unusable sample rate) or that the ring has overwritten adds nothing to the tree
    and is counted by the recorder as lost.

    Threads: message thread only.
*/
class RecordedTakeLayers
{
public:
    /** Everything the step works on; the pool and the undo manager belong to the processor. */
    struct Context
    {
        SampleRecorder& recorder;
        juce::ValueTree params;    ///< the root's "params": "recinput", "reclabel", "progname"
        juce::ValueTree layerList; ///< "sampler" / "slist"
        juce::UndoManager* undoManager = nullptr;
        SamplePoolManager& pool;
        double sampleRate = 44100.0; ///< the generator's sample rate: the rate of the WAV data
    };

    /** One tick; nothing unless "recinput" is on and the recorder armed. Returns the number of
        layers added. */
    static int process(Context& context);

    /** "reclabel", or when it is empty the preset name "progname" after its last '/' or '\';
        trimmed, then one space appended. */
    static juce::String labelBase(const juce::ValueTree& params);

    /** base + n for the smallest n from 1 that no layer of the list carries as its "label"
        (exact, case-sensitive); base + "1023" when every number up to 1023 is taken. */
    static juce::String nextFreeLabel(const juce::String& base, const juce::ValueTree& layerList);

    /** Highest number tried by nextFreeLabel. */
    static constexpr int maxLabelNumber = 1023;
    /** Fades of a recorded layer in ms (the fade-in is the single-precision value of 0.1). */
    static constexpr double fadeInMs = static_cast<double>(0.1f);
    static constexpr double fadeOutMs = 3.0;

private:
    /** Builds and appends one layer; false (nothing changed) when the audio cannot be encoded. */
    static bool addLayer(Context& context, const SampleRecorder::CutTake& take, const juce::String& base);
};
