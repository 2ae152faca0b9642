#pragma once

#include "generator/GeneratorBlockSettings.h"

#include <juce_data_structures/juce_data_structures.h>

/** The data-tree settings that the block routine reads, as one plain record. The message
    thread reads them from the tree after every change of a node they live in and publishes the
    record (LatestRecordExchange); the audio thread takes the newest record once per block and
    never touches the tree.

    Reading follows the tree's rules: a missing property reads as 0 or false. Values from a state
    or preset are outside input, so a number that is not finite reads as 0 and an integer is
    clamped to the int range before conversion. The output levels and mix, "hysteresis" and
    "retriglev" are held to the ranges of their host parameters instead (ProductRanges.h), NaN
    reading as the range's start, so no writer of the tree can push them beyond what the editor
    sets; the users of the other fields clamp them into their own tables.

    The fields a host parameter also carries (the three output-mix values, the hysteresis and
    retrigger level, the generator's crossfade, dynamics and pitch) serve the message thread; the
    block routine takes those from the host parameters' cached values, which follow automation
    within the block.

    Threads: readFrom on the message thread; the record itself is plain data, any thread.
    Units: dB, ms, percent and lines per beat as named.
*/
struct BlockSettings
{
    // "params"
    bool editorsOpen = false;     ///< "editorsopen" above 0
    bool recordInput = false;     ///< "recinput"
    int midiChannel = 0;          ///< "midich", 0 all channels
    int midiNoteLow = 0;          ///< "midinotelow"
    int midiNoteHigh = 0;         ///< "midinotehigh"
    double recPrerollMs = 0.0;    ///< "recpreroll"
    double recPostrollMs = 0.0;   ///< "recpostroll"
    int dryWetMode = 0;           ///< "dryWetMode": 0 sum, otherwise blend
    double levelDryDb = 0.0;      ///< "leveldry", -80 .. 20
    double levelWetDb = 0.0;      ///< "levelwet", -80 .. 20
    double dryWetPercent = 0.0;   ///< "drywet", 0 .. 100

    // "eq" / "params"
    bool listen = false;              ///< "listen"
    bool eqVisible = false;           ///< "visible"
    bool analyzerPreEnabled = false;  ///< "analyzerpreenabled"
    bool analyzerPostEnabled = false; ///< "analyzerpostenabled"
    int analyzerDecayIndex = 0;       ///< "analyzerdecay", index into the decay rates
    int analyzerResolutionIndex = 0;  ///< "analyzerresolution", index into the FFT sizes

    // "trig" / "params"
    int triggerAlgorithm = 0;       ///< "triggeralgorithm": 1 energy, otherwise peak
    double hysteresisDb = 0.0;      ///< "hysteresis", 0 .. 24
    double retrigLevelDb = 0.0;     ///< "retriglev", 1 .. 40 (40 off)
    double timeGridLinesPerBeat = 0.0; ///< "timegrid"

    // "sampler" / "params"
    int poly = 0; ///< "poly"; 0 or below is gate mode

    /** The generator's settings ("trig" thresholds, "sampler" "poly", "xfade", "dynamics",
        "pitch"); the block routine puts in the thresholds of the host parameters. */
    plvq::GeneratorBlockSettings generator;

    // "globalparams"
    float displayRateHz = 1.0f; ///< frames per second of the analysers: "guirate" limited to 1 .. 250

    /** "guirate" as a display rate: below 1 (or not a number) 1, above 250 250. */
    static float displayRateFor(float guiRate) noexcept;

    /** Reads the record from the "plugindata" root; absent nodes read as defaults. */
    static BlockSettings readFrom(const juce::ValueTree& root);

    /** True when a change of node may change the record: "globalparams" or one of the four
        "params" nodes (under the root, "eq", "trig" or "sampler"). */
    static bool isSettingsNode(const juce::ValueTree& node);
};
