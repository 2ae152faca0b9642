#pragma once

#include <juce_core/juce_core.h>

/** The texts and unit rules of the sample page, as plain functions. Message thread (pure). */
namespace SamplePaneTexts
{
/** The thin space between a number and its unit. */
inline const juce::String thinSpace = juce::String::charToString ((juce::juce_wchar) 0x2009);

/** The rate label: "..." when the layers' rates differ, else the rate in kHz with 4 significant
    digits, at least 4 characters wide (padded at the left), a thin space and "k". */
juce::String rateText (double rateHz, bool mixed);

/** The peak label: "..." when the layers differ, else "0" below 0.01 dB in magnitude, "-inf" at or
    below -200 dB, else 3 significant digits cut to 5 characters; then a thin space and "dB". */
juce::String peakText (float peakDb, bool mixed);

/** The file name label: "..." when storage or paths differ, the internal-storage text for
    samples kept in the state, else the path. */
juce::String fileNameText (int storageLocation, bool storageMixed, const juce::String& path, bool pathMixed);

/** How the position fields (start, end, length) and the fade fields show their values. */
struct UnitMode
{
    float positionFactor = 1.0f; ///< shown = stored frames x factor
    juce::String positionUnit;
    bool positionsIntegerOnly = false;
    bool positionsEnabled = true;
    float fadeFactor = 1.0f; ///< shown = stored ms x factor
    juce::String fadeUnit;
    bool fadesEnabled = true;
};

/** The unit mode for the first layer's rate (a missing, non-positive or non-finite rate counts
    as 44100 Hz, so that no factor is infinite), whether the layers' rates differ, and whether
    positions are shown in samples. Stored values never change with the mode. */
UnitMode unitMode (double rateHz, bool ratesDiffer, bool inSamples);
} // namespace SamplePaneTexts
