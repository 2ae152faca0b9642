/*
 * Reads and writes a sample layer's active range from the "min" and "max" of its "actrange" child,
 * in frames. getSampleActiveRangeMs converts the same values to milliseconds using the layer's
 * sample rate, or 44100 Hz when the rate is unusable.
 */
#include "ui/sound/SampleActiveRange.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <cmath>

using namespace plvq;

double getSampleRateOrDefault (const juce::ValueTree& layer)
{
    // A missing property reads as 0.0 and so falls back to 44100.
    const double rate = layer.getProperty (idSampleRate, 0.0);
    return std::isfinite (rate) && rate > 0.0 ? rate : 44100.0;
}

juce::Range<int> getSampleActiveRange (const juce::ValueTree& layer)
{
    const auto range = layer.getChildWithName (idActRange);
    if (! range.isValid())
        return {};

    const int start = range.getProperty (idMin, 0);
    const int end = range.getProperty (idMax, 0);
    // min 500 and max 200 give the range (500, 500).
    return { start, std::max (start, end) };
}

void setSampleActiveRange (juce::ValueTree layer, juce::Range<int> range, juce::UndoManager* undoManager)
{
    auto child = layer.getChildWithName (idActRange);
    if (! child.isValid())
        return;

    // Each property is written as its own undoable step, "min" first.
    child.setProperty (idMin, range.getStart(), undoManager);
    child.setProperty (idMax, range.getEnd(), undoManager);
}

juce::Range<double> getSampleActiveRangeMs (const juce::ValueTree& layer)
{
    const auto range = layer.getChildWithName (idActRange);
    if (! range.isValid())
        return {};

    const double rate = getSampleRateOrDefault (layer);
    // With 22050 frames at 44100 Hz, (22050 * 1000) / 44100 = 500 ms.
    const double start = (double) range.getProperty (idMin, 0.0) * 1000.0 / rate;
    const double end = (double) range.getProperty (idMax, 0.0) * 1000.0 / rate;
    return { start, std::max (start, end) };
}
