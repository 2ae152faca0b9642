#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <utility>

/** Makes the current preset portable: the parts tuned to one recording (input filter and its
    analyser settings, the two thresholds, the display value range and the waveform zoom) are
    taken from a neutral source state, every layer's view range becomes its active range with a
    tenth of its length as margin on either side, and every layer and group is deselected. The
    layers and their sounds are left alone. Every change passes the undo manager and joins the
    open transaction.

    The source is the "Init" preset file when it holds a state of this product, else the state
    the processor loaded at start-up. A preset file is outside input: it is read as a checked
    value-tree stream only, and command nodes, display blobs and numbers that are not finite
    never reach the live tree.

    Ranges of layers are in ms; "len" counts samples at the layer's "samplerate".

    Threads: message thread only.
*/
class PortablePreset
{
public:
    /** Largest preset file read: an "Init" preset may carry embedded samples. */
    static constexpr juce::int64 maxFileBytes = juce::int64(1) << 30;

    /** The state in initPresetFile when it is a regular file holding a readable value-tree stream
        of this product (right "magic"), else fallback. */
    static juce::ValueTree readSource(const juce::File& initPresetFile, const juce::ValueTree& fallback);

    /** Lays the neutral parts of source over the live root ("plugindata"). A source without an
        "eq" node leaves the live input filter as it is; properties that source lacks, or holds
        as numbers that are not finite, keep their live values. */
    static void apply(juce::ValueTree& root, const juce::ValueTree& source, juce::UndoManager* undoManager);

    /** A layer's active range in ms (start, end), end not below start: "actrange" "min" and
        "max" at the layer's "samplerate" (44100 when not above 0). */
    static std::pair<double, double> activeRangeMs(const juce::ValueTree& layer);

    /** The view range apply gives a layer: (max(-s, -0.1 w), min(L - s, 1.1 w)) for the active
        range s .. s + w and the sample length L, measured from s; the end never below the start. */
    static std::pair<double, double> portableViewRangeMs(const juce::ValueTree& layer);
};
