#pragma once

#include <juce_core/juce_core.h>

/** The WAV files that layers are exported to when a folder is chosen for several of them. A
    layer's "label" comes from file names, takes and other people's presets, so it is made into a
    plain file name before it names anything on disk: a label can never lead out of the chosen
    folder, and two layers of one batch never write one file.

    Any thread (pure functions on names). */

/** A file name made from a label: characters that file systems refuse (folder separators among
    them) and control characters removed, spaces and dots at the start removed, trimmed; "sample"
    when nothing is left. */
juce::String legalSampleFileName (const juce::String& label);

/** One target in folder for each label, in order: the legal name with its extension replaced by
    ".wav" ("Snare.take" writes "Snare.wav"); a name already taken by an earlier label of the
    batch gets " 2", " 3", ... ("Snare", "Snare 2"). Every target lies directly inside folder. */
juce::Array<juce::File> sampleExportTargets (const juce::File& folder, const juce::StringArray& labels);
