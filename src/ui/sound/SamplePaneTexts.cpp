/*
 * Builds the sample page's label texts and unit settings as free functions with no shared state.
 * Each label collapses to "..." when the bound layers disagree. Numbers pass through a fixed-size
 * printf helper. unitMode turns one sample rate into the factors, units and enabled flags of the
 * position and fade fields.
 */
#include "ui/sound/SamplePaneTexts.h"

#include <cmath>
#include <cstdio>

namespace SamplePaneTexts
{
namespace
{
// snprintf truncates any output longer than the 64-byte buffer and always terminates it.
juce::String printed (const char* format, double value)
{
    char buffer[64] = {};
    std::snprintf (buffer, sizeof (buffer), format, value);
    return juce::String (buffer);
}
} // namespace

juce::String rateText (double rateHz, bool mixed)
{
    if (mixed)
        return "...";
    const double kHz = rateHz * (double) 0.001f;
    // Non-finite rates print as 0. For example, 44100 Hz gives 44.1 and "44.1 k", and 8000 Hz
    // gives "   8 k", padded to four characters.
    return printed ("%4.4g", std::isfinite (kHz) ? kHz : 0.0) + thinSpace + "k";
}

juce::String peakText (float peakDb, bool mixed)
{
    if (mixed)
        return "...";
    juce::String number;
    if (std::isnan (peakDb) || std::abs (peakDb) < 0.01f)
        number = "0";
    else if (peakDb <= -200.0f)
        number = "-inf";
    else
        number = printed ("%.3g", (double) peakDb).substring (0, 5);
    return number + thinSpace + "dB";
}

juce::String fileNameText (int storageLocation, bool storageMixed, const juce::String& path, bool pathMixed)
{
    if (storageMixed)
        return "...";
    if (storageLocation == 0)
        return "- internal (stored with preset/song) -";
    return pathMixed ? juce::String ("...") : path;
}

UnitMode unitMode (double rateHz, bool ratesDiffer, bool inSamples)
{
    const double rate = std::isfinite (rateHz) && rateHz > 0.0 ? rateHz : 44100.0;
    // At 48000 Hz a frame is about 0.0208 ms, so in sample mode fades show ms x 48, and in ms mode
    // 48000 frames show as 1000 ms.
    const auto msPerFrame = (float) (1000.0 / rate);
    UnitMode mode;
    if (inSamples)
    {
        mode.positionsIntegerOnly = true;
        mode.fadeFactor = 1.0f / msPerFrame;
        mode.fadesEnabled = ! ratesDiffer;
    }
    else
    {
        mode.positionFactor = msPerFrame;
        mode.positionUnit = "ms";
        mode.fadeUnit = "ms";
        mode.positionsEnabled = ! ratesDiffer;
    }
    return mode;
}
} // namespace SamplePaneTexts
