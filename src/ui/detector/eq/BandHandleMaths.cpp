/*
 * Pure helpers for the equaliser's band handles: handle colours, bandwidth from a shift-drag or
 * from a bandwidth handle's position, wheel deltas, and pole counts stepped by the wheel.
 * PoleWheel keeps a carry between calls, so one instance must live across the notches of one
 * handle.
 */
#include "ui/detector/eq/BandHandleMaths.h"

#include "frame/StandardRanges.h"

#include <cmath>

namespace bandhandles
{
HandleColours handleColours(juce::Colour handle, bool enabled)
{
    // Brightness is the strongest channel. For (200, 50, 50) it is about 0.78, so the outline is
    // brightened.
    const auto brightness =
        (float) juce::jmax(handle.getRed(), handle.getGreen(), handle.getBlue()) / 255.0f;
    const bool bright = brightness > 0.5f;
    HandleColours colours;
    colours.outline = bright ? handle.brighter(0.4f) : handle.darker(0.4f);
    // A disabled handle's fill is pushed one step further in the same direction as the outline.
    colours.main = enabled ? colours.outline : (bright ? colours.outline.darker(1.0f) : colours.outline.brighter(1.0f));
    return colours;
}

juce::Colour bandwidthHandleColour(const HandleColours& colours, bool enabled)
{
    return colours.outline.withAlpha((juce::uint8) (enabled ? 0x7F : 0x3F));
}

float shiftDragBandwidth(float bw, juce::Point<float> from, juce::Point<float> to, float gainPixelsPerDb,
                         float frequencyPixelsPerOctave)
{
    // The x ratio counts in octaves, and the y move is converted to octaves through the two pixel
    // scales. Bandwidth changes by twice the total: going from x = 1000 to x = 2000 with no y move
    // adds 2 before clamping.
    double octaves = 0.0;
    if (from.x > 0.0f && to.x > 0.0f && std::isfinite(from.x) && std::isfinite(to.x))
        octaves += std::log2((double) to.x / (double) from.x);
    if (frequencyPixelsPerOctave != 0.0f && std::isfinite(frequencyPixelsPerOctave) && std::isfinite(from.y)
        && std::isfinite(to.y))
        octaves += (double) (from.y - to.y) * (double) gainPixelsPerDb / (double) frequencyPixelsPerOctave;
    if (!std::isfinite(octaves))
        octaves = 0.0;
    return plvq::rangeFilterBandwidth.clampValue((double) bw + 2.0 * octaves);
}

BandwidthDrag bandwidthFromHandle(float freq, float x, bool lowerHandle)
{
    BandwidthDrag drag;
    // For the upper handle at 2000 with the centre at 1000, the ratio is 2 and bw is 2. For the
    // lower handle at 2000 the ratio is 0.5, so it is inverted to 2 and crossed is set.
    double ratio = lowerHandle ? (double) freq / (double) x : (double) x / (double) freq;
    if (std::isnan(ratio) || ratio <= 0.0)
        ratio = 1.0;
    if (ratio < 1.0)
    {
        ratio = 1.0 / ratio;
        drag.crossed = true;
    }
    // The ratio is capped at 100, so bw is at most about 13.29 before the range clamp.
    ratio = juce::jlimit(1.0001, 100.0, ratio);
    drag.bw = plvq::rangeFilterBandwidth.clampValue(2.0 * std::log2(ratio));
    return drag;
}

float wheelDelta(const juce::MouseWheelDetails& wheel, bool ctrl)
{
    // Holding ctrl makes the steps 20 times finer.
    const auto delta = wheel.deltaY * (ctrl ? 0.0075f : 0.15f);
    return wheel.isReversed ? -delta : delta;
}

float nearestPoles(float target, const plvq::ParameterRange& range, bool evenOnly)
{
    const auto lo = juce::jmin(range.start, range.end);
    const auto hi = juce::jmax(range.start, range.end);
    if (std::isnan(target))
        target = range.defaultValue;
    if (!evenOnly)
        return juce::jlimit(lo, hi, std::round(juce::jlimit(lo, hi, target)));
    // For even-only, the bounds shrink to the even numbers inside the range. For range 1..7 the
    // bounds become 2..6, and a target of 7 rounds to 8 and is clamped to 6.
    const auto evenLo = 2.0f * std::ceil(lo * 0.5f);
    const auto evenHi = 2.0f * std::floor(hi * 0.5f);
    return juce::jlimit(evenLo, evenHi, 2.0f * std::round(juce::jlimit(lo, hi, target) * 0.5f));
}

float PoleWheel::step(float poles, float delta, const plvq::ParameterRange& range, bool evenOnly)
{
    // A delta of 0.15 turns into 1.5 poles.
    const auto turn = 10.0f * delta;
    if (!std::isfinite(turn) || turn == 0.0f)
        return nearestPoles(poles, range, evenOnly);
    if (carry * turn < 0.0f)
        carry = 0.0f; // turned the other way
    const auto current = nearestPoles(poles, range, evenOnly);
    // The carry holds the part of the turn not yet used. From 4 poles with an odd-allowed range
    // and a turn of 0.3, the result stays at 4 and 0.3 is carried to the next notch.
    const auto target = current + carry + turn;
    const auto next = nearestPoles(target, range, evenOnly);
    // At an end of the range nothing further is gathered in that direction.
    carry = target - next;
    // The huge targets give the top and bottom reachable counts. With range 1..8 at 8 poles, a
    // turn of 1.5 leaves 8 and the carry is dropped, so turning back responds at once.
    if ((carry > 0.0f && next == nearestPoles(HUGE_VALF, range, evenOnly))
        || (carry < 0.0f && next == nearestPoles(-HUGE_VALF, range, evenOnly)))
        carry = 0.0f;
    return next;
}
} // namespace bandhandles
