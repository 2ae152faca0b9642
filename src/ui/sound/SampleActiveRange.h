#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The one way to read and write a sample layer's active range, the stretch of its sample that
    plays: the "min" and "max" of the layer's "actrange" child, in sample frames.

    Reading rules: an end below the start counts as the start, a layer without an "actrange"
    child counts as the empty range (0, 0), and in milliseconds a missing or non-positive
    "samplerate" counts as 44100 Hz. Writing never creates the child.

    Message thread (they read and write the data tree). */

/** The layer's "samplerate" in Hz, or 44100 when it is missing, not above 0 or not finite. */
double getSampleRateOrDefault (const juce::ValueTree& layer);

/** Start and end in frames; the end is at least the start. */
juce::Range<int> getSampleActiveRange (const juce::ValueTree& layer);

/** Writes "min" (the range's start), then "max" (its end) as ints through the undo manager (a
    juce::Range never ends below its start). A layer without an "actrange" child is left alone. */
void setSampleActiveRange (juce::ValueTree layer, juce::Range<int> range, juce::UndoManager* undoManager);

/** The active range in milliseconds from the sample's first frame; the end is at least the start. */
juce::Range<double> getSampleActiveRangeMs (const juce::ValueTree& layer);
