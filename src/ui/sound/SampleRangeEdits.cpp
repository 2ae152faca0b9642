/*
 * Computes new active ranges for sample layers and writes them back with undo. Each edit function
 * maps one layer's frames at a press to a Result, and Snapshot captures the editable layers, their
 * fades and the view range. applyFromPress runs an edit over every layer of a snapshot, rebuilds
 * the fades, and moves the view by the ViewShift kept over the layers' start moves. Because every
 * step rebuilds from the snapshot rather than from the current tree, repeated steps of one gesture
 * do not compound.
 */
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
    // Clamped before the cast so no out-of-range double reaches the int conversion; fractions are
    // truncated toward zero.
    return (int) juce::jlimit (-2147483647.0, 2147483647.0, frames);
}

Result dragStartBy (const LayerFrames& layer, int moveFrames) noexcept
{
    const auto [start, end] = std::pair { layer.active.getStart(), layer.active.getEnd() };
    Result r;
    // Summed in 64 bits so a large move cannot overflow int, then floored at 0. For example, with
    // active 100..200 of 1000 frames, +150 gives start 250, which reaches the end, so the end
    // becomes 251. With +2000 the start is 2100, past the sample, so the range becomes 999..1000.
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
    // Only a start that leaves frame 0 asks for the default fade-in.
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
    // The flag follows the end at the press, not the new end: it is set whenever the press range
    // ended at the sample's end.
    r.defaultFadeOut = layer.length == layer.active.getEnd();
    return r;
}

Result startFieldTo (const LayerFrames& layer, int value) noexcept
{
    const auto [start, end] = std::pair { layer.active.getStart(), layer.active.getEnd() };
    Result r;
    // Clamped to 0 .. length - 1, so at least one frame always remains after the start.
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
    // For example, with active 500..800 and 300 typed, the start is pulled back to 299 so the
    // range keeps one frame; 0 typed gives 0..1.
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
    // For example, start 100 and length 50 in a 120-frame sample stops the end at 120. No fade
    // flag is set, so both fades come back as they were at the press.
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
    // The first call replaces the 1e10 seed for any move below 1e10 ms; count lets hasAny report
    // that at least one layer was seen.
    if (moveMs < std::abs (kept))
        kept = (float) moveMs;
}

bool Snapshot::Layer::operator== (const Layer& other) const
{
    // ValueTree equality is identity of the shared node, so layers match only for the same node
    // with equal frames, rate and fades.
    return tree == other.tree && frames.active == other.frames.active && frames.length == other.frames.length
           && frames.sampleRate == other.frames.sampleRate && fadeInMs == other.fadeInMs
           && fadeOutMs == other.fadeOutMs;
}

Snapshot Snapshot::of (const MultiValueTree& set, const juce::ValueTree& visibleRange)
{
    Snapshot snapshot;
    for (int i = 0; i < set.getNumTrees(); ++i)
    {
        const auto layer = set.getTree (i);
        const int length = layer.getProperty (idLen, 0);
        // An invalid tree or a missing or non-positive "len" is skipped, so such layers are never
        // edited.
        if (! layer.isValid() || length <= 0)
            continue;
        snapshot.layers.push_back ({ layer,
                                     { getSampleActiveRange (layer), length, getSampleRateOrDefault (layer) },
                                     layer.getProperty (idFadeInTime),
                                     layer.getProperty (idFadeOutTime) });
    }
    // Void when visibleRange lacks the property, so two snapshots without a view still compare
    // equal.
    snapshot.viewMin = visibleRange.getProperty (idMin);
    snapshot.viewMax = visibleRange.getProperty (idMax);
    return snapshot;
}

bool Snapshot::operator== (const Snapshot& other) const
{
    return layers == other.layers && viewMin == other.viewMin && viewMax == other.viewMax;
}

namespace
{
/** The fade as it was at the press, or its default where the edit asks for it and it was 0. */
void rebuildFade (juce::ValueTree& layer, const juce::Identifier& fade, const juce::var& atPress, bool giveDefault,
                  double defaultMs, juce::UndoManager* undoManager)
{
    // A void var converts to 0 here, so a fade absent at the press also receives the default when
    // one is asked for.
    if (giveDefault && (double) atPress == 0.0)
        layer.setProperty (fade, defaultMs, undoManager);
    else if (atPress.isVoid())
        layer.removeProperty (fade, undoManager);
    else
        layer.setProperty (fade, atPress, undoManager);
}
} // namespace

bool applyFromPress (const Snapshot& press, const std::function<Result (const LayerFrames&)>& edit,
                     juce::ValueTree visibleRange, bool shiftView, juce::UndoManager* undoManager)
{
    ViewShift shift;
    for (const auto& before : press.layers)
    {
        auto layer = before.tree;
        const auto result = edit (before.frames);
        // The end is never written below the start, even if an edit returns one.
        setSampleActiveRange (layer, { result.start, std::max (result.start, result.end) }, undoManager);
        rebuildFade (layer, idFadeInTime, before.fadeInMs, result.defaultFadeIn, defaultFadeInMs, undoManager);
        rebuildFade (layer, idFadeOutTime, before.fadeOutMs, result.defaultFadeOut, defaultFadeOutMs, undoManager);
        // Start move in ms at that layer's rate: for example, 441 frames at 44100 Hz is 10 ms, and
        // a kept 10 ms shifts the view by -10 ms.
        shift.add ((result.start - before.frames.active.getStart()) * 1000.0 / before.frames.sampleRate);
    }

    // Without layers no start move was recorded, so the view is left alone.
    if (shiftView && shift.hasAny() && visibleRange.isValid())
    {
        // In double precision from the view at the press: a gesture whose starts come back (a kept
        // shift of 0) puts the view back exactly.
        const double min = press.viewMin;
        const double max = press.viewMax;
        sharedtimeview::write (visibleRange, min - (double) shift.get(), std::max (max, min) - (double) shift.get(),
                               undoManager);
    }
    return shift.hasAny();
}

bool applyToLayers (MultiValueTree& layers, const std::function<Result (const LayerFrames&)>& edit,
                    juce::ValueTree visibleRange, bool shiftView, juce::UndoManager* undoManager)
{
    // The snapshot is taken and applied from the same state, so a single edit behaves like a
    // one-step gesture.
    return applyFromPress (Snapshot::of (layers, visibleRange), edit, visibleRange, shiftView, undoManager);
}
} // namespace SampleRangeEdits
