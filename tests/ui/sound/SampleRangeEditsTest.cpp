/*
 * Tests the sample range edits and the code that applies them. Pure functions take a layer's
 * active range, sample length and rate plus an input value, and return a new start, an end and
 * whether default fades should be set. A ViewShift keeps one move out of several. applyToLayers
 * writes an edit into each layer of a MultiValueTree that has frames, under an undo manager, and
 * shifts the visible range. The edit cases form one table run through one loop, and the layer case
 * builds its ValueTrees by hand.
 */
#include "ui/sound/SampleRangeEdits.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/sound/SampleActiveRange.h"

#include <gtest/gtest.h>

using namespace plvq;
using namespace SampleRangeEdits;

namespace
{
// One table row holds the edit under test, the layer's start, end and length in frames, the input
// value, the expected range and the expected default fade flags.
struct EditCase
{
    const char* what;
    Result (*edit) (const LayerFrames&, int);
    int start, end, length, value;
    int newStart, newEnd;
    bool fadeIn, fadeOut;
};

TEST (SampleRangeEdits, DragsAndFieldsKeepTheRangeInsideTheSample)
{
    // In every row the range keeps at least one frame inside 0..length. Dragging the start of
    // 0..500 by 700 in a 1000-frame sample gives 700..701, and ending 100..500 at 100 gives
    // 99..100. The fade-in flag is expected only when the start leaves frame 0. The fade-out flag
    // is expected only for end drags and end fields that begin at the sample's end, as in 44100 of
    // 44100 edited to 30000.
    const EditCase cases[] = {
        { "start drag by 2 ms at 48 kHz", dragStartBy, 0, 48000, 48000, 96, 96, 48000, true, false },
        { "start drag left of the sample", dragStartBy, 100, 500, 1000, -500, 0, 500, false, false },
        { "start drag past the end, inside the sample", dragStartBy, 0, 500, 1000, 700, 700, 701, true, false },
        { "start drag onto the sample's end", dragStartBy, 500, 1000, 1000, 500, 999, 1000, false, false },
        { "start drag far past the sample's end", dragStartBy, 500, 1000, 1000, 5000, 999, 1000, false, false },
        { "end drag onto the start", dragEndTo, 100, 500, 1000, 100, 99, 100, false, false },
        { "end drag below frame 1", dragEndTo, 100, 500, 1000, 0, 0, 1, false, false },
        { "end drag past the sample's end", dragEndTo, 0, 1000, 1000, 1200, 0, 1000, false, true },
        { "end drag inside", dragEndTo, 0, 800, 1000, 600, 0, 600, false, false },
        { "start field", startFieldTo, 0, 44100, 44100, 1000, 1000, 44100, true, false },
        { "start field past the end", startFieldTo, 0, 44100, 88200, 50000, 50000, 50001, true, false },
        { "start field at the sample's end", startFieldTo, 10, 44100, 88200, 88199, 88199, 88200, false, false },
        { "start field beyond the sample", startFieldTo, 10, 44100, 88200, 100000, 88199, 88200, false, false },
        { "start field below 0", startFieldTo, 10, 44100, 88200, -5, 0, 44100, false, false },
        { "end field before the start", endFieldTo, 1000, 44100, 44100, 500, 499, 500, false, true },
        { "end field at 0", endFieldTo, 1000, 40000, 44100, 0, 0, 1, false, false },
        { "end field beyond the sample", endFieldTo, 1000, 40000, 44100, 50000, 1000, 44099, false, false },
        { "end field leaving the sample's end", endFieldTo, 0, 44100, 44100, 30000, 0, 30000, false, true },
        { "length field", lengthFieldTo, 1000, 44100, 44100, 500, 1000, 1500, false, false },
        { "length field beyond the sample", lengthFieldTo, 1000, 44100, 44100, 100000, 1000, 44100, false, false },
        { "negative length", lengthFieldTo, 1000, 44100, 44100, -50, 1000, 1000, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case runs at 44100 Hz and values are in frames, so the "2 ms at 48 kHz" row passes
        // 96 frames directly.
        const auto r = c.edit ({ { c.start, c.end }, c.length, 44100.0 }, c.value);
        EXPECT_EQ (r.start, c.newStart);
        EXPECT_EQ (r.end, c.newEnd);
        EXPECT_EQ (r.defaultFadeIn, c.fadeIn);
        EXPECT_EQ (r.defaultFadeOut, c.fadeOut);
    }
    // toFrames maps NaN to 0 and saturates huge values at the largest int.
    EXPECT_EQ (toFrames (std::nan ("")), 0);
    EXPECT_EQ (toFrames (1.0e30), 2147483647);
}

TEST (SampleRangeEdits, TheKeptViewShiftComparesASignedMoveWithTheKeptMagnitude)
{
    const struct
    {
        double first, second, kept;
    } cases[] = { { 5.0, -3.0, -3.0 }, { -3.0, 5.0, -3.0 }, { 5.0, 3.0, 3.0 }, { 0.0, 4.0, 0.0 } };
    for (const auto& c : cases)
    {
        // In these rows the move with the smaller magnitude is kept with its sign: 5 then -3 keeps
        // -3, and 0 then 4 keeps 0. hasAny turns true only after an add.
        ViewShift shift;
        EXPECT_FALSE (shift.hasAny());
        shift.add (c.first);
        shift.add (c.second);
        EXPECT_TRUE (shift.hasAny());
        EXPECT_FLOAT_EQ (shift.get(), (float) c.kept);
    }
}

// Builds a sample layer tree with zero fades and an active range child. A void length leaves idLen
// unset, as in a layer that was never loaded.
juce::ValueTree sampleLayer (int start, int end, juce::var length, double rate)
{
    juce::ValueTree layer (idSample);
    if (! length.isVoid())
        layer.setProperty (idLen, length, nullptr);
    layer.setProperty (idSampleRate, rate, nullptr);
    layer.setProperty (idFadeInTime, 0.0, nullptr);
    layer.setProperty (idFadeOutTime, 0.0, nullptr);
    juce::ValueTree range (idActRange);
    range.setProperty (idMin, start, nullptr);
    range.setProperty (idMax, end, nullptr);
    layer.appendChild (range, nullptr);
    return layer;
}

TEST (SampleRangeEdits, AppliesToLayersWithFramesShiftsTheViewAndSkipsEmptySamples)
{
    juce::UndoManager undo;
    juce::ValueTree view (idVisRange);
    view.setProperty (idMin, 0.0, nullptr);
    view.setProperty (idMax, 1000.0, nullptr);

    auto playing = sampleLayer (0, 44100, 44100, 44100.0);
    auto missing = sampleLayer (0, 0, 0, 0.0);     // a missing file: no frames
    auto empty = sampleLayer (0, 0, juce::var(), 0.0); // never loaded
    MultiValueTree layers;
    for (auto& layer : { playing, missing, empty })
        layers.addTree (layer);

    undo.beginNewTransaction();
    // Moving the playing layer's start from 0 to 1000 sets its fade-in to defaultFadeInMs. It also
    // shifts both ends of the view back by 1000 frames at 44.1 frames per ms, about 22.676 ms.
    EXPECT_TRUE (applyToLayers (layers, [] (const LayerFrames& l) { return startFieldTo (l, 1000); }, view, true, &undo));
    EXPECT_EQ (getSampleActiveRange (playing), juce::Range<int> (1000, 44100));
    EXPECT_EQ ((double) playing.getProperty (idFadeInTime), defaultFadeInMs);
    EXPECT_NEAR ((double) view.getProperty (idMin), -1000.0 / 44.1, 1e-3);
    EXPECT_NEAR ((double) view.getProperty (idMax), 1000.0 - 1000.0 / 44.1, 1e-3);
    // Layers without frames keep their zero range and zero fade.
    for (const auto& layer : { missing, empty })
    {
        EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (0, 0));
        EXPECT_EQ ((double) layer.getProperty (idFadeInTime), 0.0);
    }
    // A single undo restores both the range and the view, so the view change is recorded in the
    // same transaction as the layer edit.
    undo.beginNewTransaction();
    undo.undo();
    EXPECT_EQ (getSampleActiveRange (playing), juce::Range<int> (0, 44100));
    EXPECT_EQ ((double) view.getProperty (idMin), 0.0);

    // Only layers without frames: nothing is written, the view stays.
    MultiValueTree none;
    none.addTree (missing);
    EXPECT_FALSE (applyToLayers (none, [] (const LayerFrames& l) { return dragEndTo (l, 5); }, view, true, &undo));
    EXPECT_EQ (getSampleActiveRange (missing), juce::Range<int> (0, 0));
    EXPECT_EQ ((double) view.getProperty (idMax), 1000.0);
}
} // namespace
