#include "ui/sound/SampleRangeEdits.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/SharedTimeView.h"
#include "ui/sound/SampleActiveRange.h"

#include <cmath>

using namespace plvq;

namespace SampleRangeEdits
{
int toFrames (double frames) noexcept
{
    if (std::isnan (frames))
        return 0;
    return (int) juce::jlimit (-2147483647.0, 2147483647.0, frames);
}

Result dragStartBy (const LayerFrames& layer, int moveFrames) noexcept
{
    const auto [start, end] = std::pair { layer.active.getStart(), layer.active.getEnd() };
    Result r;
    r.start = std::max (0, (int) juce::jlimit<juce::int64> (INT32_MIN, INT32_MAX, (juce::int64) start + moveFrames));
    r.end = end;
    if (r.start >= end)
    {
        if (r.start < layer.length)
            r.end = r.start + 1;
        else
        {
            r.start = layer.length - 1;
            r.end = layer.length;
        }
    }
    r.end = std::max (r.end, r.start);
    r.defaultFadeIn = start == 0 && r.start != 0;
    return r;
}

Result dragEndTo (const LayerFrames& layer, int newEnd) noexcept
{
    Result r;
    r.start = layer.active.getStart();
    r.end = std::min (newEnd, layer.length);
    if (r.end <= r.start)
    {
        if (r.end < 1)
        {
            r.end = 1;
            r.start = 0;
        }
        else
            r.start = r.end - 1;
    }
    r.end = std::max (r.end, r.start);
    r.defaultFadeOut = layer.length == layer.active.getEnd();
    return r;
}

Result startFieldTo (const LayerFrames& layer, int value) noexcept
{
    const auto [start, end] = std::pair { layer.active.getStart(), layer.active.getEnd() };
    Result r;
    r.start = value < 0 ? 0 : std::min (value, layer.length - 1);
    r.end = end;
    if (r.start >= end)
    {
        if (r.start < layer.length)
            r.end = r.start + 1;
        else
        {
            r.end = layer.length;
            r.start = layer.length - 1;
        }
    }
    r.end = std::max (r.end, r.start);
    r.defaultFadeIn = start == 0 && r.start != 0;
    return r;
}

Result endFieldTo (const LayerFrames& layer, int value) noexcept
{
    const auto start = layer.active.getStart();
    Result r;
    r.end = value < 0 ? 0 : std::min (value, layer.length - 1);
    r.start = start;
    if (r.end <= start)
    {
        if (r.end > 0)
            r.start = r.end - 1;
        else
        {
            r.start = 0;
            r.end = 1;
        }
    }
    r.end = std::max (r.end, r.start);
    r.defaultFadeOut = layer.active.getEnd() == layer.length;
    return r;
}

Result lengthFieldTo (const LayerFrames& layer, int value) noexcept
{
    const auto start = layer.active.getStart();
    Result r;
    // A negative length is read as 0: the end never moves before the start.
    r.end = (int) std::min ((juce::int64) start + std::max (0, value), (juce::int64) layer.length);
    r.start = std::min (start, r.end);
    return r;
}

void ViewShift::add (double moveMs) noexcept
{
    ++count;
    if (moveMs < std::abs (kept))
        kept = (float) moveMs;
}

bool applyToLayers (MultiValueTree& layers, const std::function<Result (const LayerFrames&)>& edit,
                    juce::ValueTree visibleRange, bool shiftView, juce::UndoManager* undoManager)
{
    ViewShift shift;
    for (int i = 0; i < layers.getNumTrees(); ++i)
    {
        auto layer = layers.getTree (i);
        const int length = layer.getProperty (idLen, 0);
        if (! layer.isValid() || length <= 0)
            continue;

        const LayerFrames before { getSampleActiveRange (layer), length, getSampleRateOrDefault (layer) };
        const auto result = edit (before);
        setSampleActiveRange (layer, { result.start, std::max (result.start, result.end) }, undoManager);

        if (result.defaultFadeIn && (double) layer.getProperty (idFadeInTime, 0.0) == 0.0)
            layer.setProperty (idFadeInTime, defaultFadeInMs, undoManager);
        if (result.defaultFadeOut && (double) layer.getProperty (idFadeOutTime, 0.0) == 0.0)
            layer.setProperty (idFadeOutTime, defaultFadeOutMs, undoManager);

        shift.add ((result.start - before.active.getStart()) * 1000.0 / before.sampleRate);
    }

    if (shiftView && shift.hasAny() && visibleRange.isValid())
    {
        const float min = (float) (double) visibleRange.getProperty (idMin, 0.0);
        const float max = (float) (double) visibleRange.getProperty (idMax, 0.0);
        sharedtimeview::write (visibleRange, (double) (min - shift.get()), (double) (std::max (max, min) - shift.get()),
                               undoManager);
    }
    return shift.hasAny();
}
} // namespace SampleRangeEdits
