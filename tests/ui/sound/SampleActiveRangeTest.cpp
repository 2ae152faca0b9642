/*
 * Tests reading and writing a sample layer's active range. The range comes as frames from the
 * "actrange" child's min and max, and as milliseconds using the layer's sample rate. Both ends are
 * written back through an undo manager. layerWith builds a layer holding only the values it is
 * given: a void rate leaves out the rate property, and a void min leaves out the child.
 */
#include "ui/sound/SampleActiveRange.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <gtest/gtest.h>

#include <limits>

using namespace plvq;

namespace
{
juce::ValueTree layerWith (juce::var min, juce::var max, juce::var rate)
{
    juce::ValueTree layer (idSample);
    if (! rate.isVoid())
        layer.setProperty (idSampleRate, rate, nullptr);
    if (! min.isVoid())
    {
        juce::ValueTree range (idActRange);
        range.setProperty (idMin, min, nullptr);
        range.setProperty (idMax, max, nullptr);
        layer.appendChild (range, nullptr);
    }
    return layer;
}

TEST (SampleActiveRange, ReadsFramesAndMillisecondsWithTheDefaultsForMissingValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        juce::var min, max, rate;
        int start, end;
        double startMs, endMs;
    };
    // Worked cases: 44100 frames at the default 44100 Hz is 1000 ms, and 48 frames at 48000 Hz is
    // 1 ms. Zero, negative and NaN rates fall back to 44100 Hz, so 441 frames is 10 ms. End 200
    // below start 500 reads as 500, which is 500/44.1 ms.
    const Case cases[] = {
        { 44100, 88200, {}, 44100, 88200, 1000.0, 2000.0 },    // no rate: 44100 Hz
        { 48, 96, 48000.0, 48, 96, 1.0, 2.0 },
        { 500, 200, 44100.0, 500, 500, 500.0 / 44.1, 500.0 / 44.1 }, // an end below the start reads as the start
        { 441, 882, 0.0, 441, 882, 10.0, 20.0 },                 // a zero rate counts as 44100 Hz
        { 441, 882, -48000.0, 441, 882, 10.0, 20.0 },
        { 441, 882, nan, 441, 882, 10.0, 20.0 },
        { {}, {}, 48000.0, 0, 0, 0.0, 0.0 },                     // no "actrange" child: empty
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.min.toString() + " " + c.max.toString() + " " + c.rate.toString());
        const auto layer = layerWith (c.min, c.max, c.rate);
        EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (c.start, c.end));
        const auto ms = getSampleActiveRangeMs (layer);
        EXPECT_NEAR (ms.getStart(), c.startMs, 1e-9);
        EXPECT_NEAR (ms.getEnd(), c.endMs, 1e-9);
    }
}

TEST (SampleActiveRange, WritesBothEndsInOneUndoStepAndNeverCreatesTheChild)
{
    juce::UndoManager undo;
    auto layer = layerWith (0, 1000, 44100.0);
    undo.beginNewTransaction();
    // Both ends are written in one transaction, so a single undo restores 0..1000.
    setSampleActiveRange (layer, { 10, 20 }, &undo);
    EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (10, 20));
    // The ends are stored as ints, not doubles.
    EXPECT_TRUE (layer.getChildWithName (idActRange).getProperty (idMin).isInt());
    undo.beginNewTransaction();
    undo.undo();
    EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (0, 1000));

    // With no "actrange" child, setting is a no-op that adds neither a child nor a property.
    juce::ValueTree bare (idSample);
    setSampleActiveRange (bare, { 10, 20 }, &undo);
    EXPECT_EQ (bare.getNumChildren(), 0);
    EXPECT_EQ (bare.getNumProperties(), 0);
}
} // namespace
