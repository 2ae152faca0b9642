#pragma once

#include "frame/ranges/ParameterRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/*  The arithmetic behind the equaliser's band handles, free of components: what a drag, a wheel
    turn or a knob turn writes into a band, and the colours a band's handles take. Plain functions,
    any thread; frequencies in Hz, gains in dB, bandwidths in octaves, pixels as given. */
namespace bandhandles
{
/** The capability bits of a band type that the equaliser views read (plvq::Filter::getTypeFlags). */
namespace flags
{
constexpr std::uint32_t bandwidth = 0x0001;
constexpr std::uint32_t gain = 0x0004;
constexpr std::uint32_t noFrequency = 0x0010;
constexpr std::uint32_t poles = 0x0020;
constexpr std::uint32_t evenPoles = 0x0040;
constexpr std::uint32_t slope = 0x0080;
constexpr std::uint32_t hidden = 0x8000;
} // namespace flags

/** The two colours of a band's handles from the scheme's handle colour: `outline` (away from the
    handle colour's own brightness by 0.4) and `main`, which for a disabled band goes a further step
    towards mid grey. */
struct HandleColours
{
    juce::Colour outline;
    juce::Colour main;
};
HandleColours handleColours(juce::Colour handle, bool enabled);

/** The bandwidth handles' colour: the outline colour at alpha 0x7F, or 0x3F for a disabled band. */
juce::Colour bandwidthHandleColour(const HandleColours& colours, bool enabled);

/** The bandwidth after one Shift-drag step of the main handle from `from` to `to` (value points:
    Hz and dB): the step's movement rightwards plus upwards in octaves of the frequency axis, twice,
    added to bw and held to the bandwidth range. Only the step's own movement counts, so a drag cut
    into many steps widens the band as much as one step over the same distance. */
float shiftDragBandwidth(float bw, juce::Point<float> from, juce::Point<float> to, float gainPixelsPerDb,
                         float frequencyPixelsPerOctave);

/** What dragging a bandwidth handle to frequency x writes: the bandwidth, and whether the handle
    crossed the main handle at freq (and so took the other handle's role). */
struct BandwidthDrag
{
    float bw = 0.0f;
    bool crossed = false;
};
BandwidthDrag bandwidthFromHandle(float freq, float x, bool lowerHandle);

/** The wheel's step: deltaY x 0.15, a twentieth of that with Ctrl, negated when reversed. */
float wheelDelta(const juce::MouseWheelDetails& wheel, bool ctrl);

/** Wheel turns on a pole count: they gather in a carry until they reach the next count the range
    allows (any whole count, or even counts only), so small steps such as one notch of a Linux
    wheel (50/256 of a unit, 0.29 poles) still change the count after a few notches. A turn the
    other way drops what was gathered. */
struct PoleWheel
{
    /** The count to store for a wheel step of delta (10 delta poles) from poles; carry is updated. */
    float step(float poles, float delta, const plvq::ParameterRange& range, bool evenOnly);
    void clear() noexcept { carry = 0.0f; }

    float carry = 0.0f;
};

/** The allowed pole count nearest to target within the range's bounds. */
float nearestPoles(float target, const plvq::ParameterRange& range, bool evenOnly);

/** The pole knob's value after a drag by (dx, dy) pixels in total since the press: right and up
    raise it, 150 px span the whole arc; not clamped. */
inline float rotaryValue(float startValue, float totalDx, float totalDy)
{
    return (totalDx - totalDy) / 150.0f + startValue;
}
} // namespace bandhandles
