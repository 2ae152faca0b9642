#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace plvq
{
/** The settings the generator reads once per block, as a plain record: the two trigger
    thresholds of "trig" / "params" and the voice limit, crossfade, dynamics and pitch of
    "sampler" / "params". The message thread reads them from the tree (readFrom); the processor
    hands the record to ThudraGenerator::readBlockSettings on the audio thread, after putting in
    the thresholds it reads per block from its host parameters.

    Missing properties read as the tree's defaults: thresholds 0, "poly" 0 (gate mode), "xfade"
    0, "dynamics" 100, "pitch" 0. The generator limits every field to its own table, so values
    from states and presets need no checking here.

    Threads: readFrom on the message thread; the record is plain data. Units: dB, percent, half
    steps.
*/
struct GeneratorBlockSettings
{
    float thresholdMinDb = 0.0f;  ///< "thresholdmin"
    float thresholdMaxDb = 0.0f;  ///< "thresholdmax"
    int poly = 0;                 ///< "poly": 0 gate mode, 1..16 hits, 17 and above 48 hits
    float xfadePercent = 0.0f;    ///< "xfade"
    float dynamicsPercent = 100.0f; ///< "dynamics"
    float pitchHalfSteps = 0.0f;  ///< "pitch"

    /** Reads the record from the "plugindata" root; absent nodes read as defaults. */
    static GeneratorBlockSettings readFrom (const juce::ValueTree& root);
};
} // namespace plvq
