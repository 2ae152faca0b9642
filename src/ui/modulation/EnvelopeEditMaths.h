#pragma once

#include "sound/envelope/EnvelopeData.h"
#include "ui/toolkit/graph/DisplayAxis.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/*  The arithmetic of the envelope editor, free of components: where the handles stand, the
    working list of a point drag and its duration passes, box scaling, curve-handle fractions, the
    path of an envelope, the rulers' ticks, the drawing alphas and the view limit. The editor is a
    thin layer over these. Times in milliseconds, values in the envelope's 0..1 range, pixels in
    the editor's coordinates. Message thread (they read data trees). */
namespace plvq
{
/** Limits the editor holds points and sections to. */
struct EnvelopeLimits
{
    static constexpr double minSectionMs = 0.1;
    static constexpr double maxSectionMs = 100000.0;
    /** Control point x, as the single-precision values of 0.04 and 0.96. */
    static constexpr double minControlX = (double) 0.04f;
    static constexpr double maxControlX = (double) 0.96f;
};

/** One envelope point as (time ms, value). */
struct EnvelopePoint
{
    double timeMs = 0.0;
    double value = 0.0;
};

/** Where one point's handle and the two control handles of the section ending there stand. */
struct EnvelopeHandlePlaces
{
    juce::Point<float> point;
    juce::Point<float> control1;
    juce::Point<float> control2;
};

/** A stage property as a number within lo..hi; missing, not a number or NaN reads as lo. */
double readClampedNumber(const juce::ValueTree& node, const juce::Identifier& key, double lo, double hi);

/** A stage property as a finite number; missing, not a number or not finite reads as 0. */
double readFiniteNumber(const juce::ValueTree& node, const juce::Identifier& key);

/** The handle places of every point: values clamped to 0..1, durations to 0..100000 ms (the
    start point's ignored), control x to 0.04..0.96 and y to 0..1. */
std::vector<EnvelopeHandlePlaces> envelopeHandlePlaces(const EnvelopeData& envelope);

/** The first count points of a drag's working list, as stored (missing stages read 0). */
std::vector<EnvelopePoint> workingPoints(const EnvelopeData& snapshot, int count);

/** Moves the selected points by (dt, dv): time not below 0, value within 0..1. */
void movePoints(std::vector<EnvelopePoint>& points, const std::vector<bool>& selected, float dtMs, float dv);

/** A scaling of the selected points about an anchor, in pixels. */
struct BoxScaling
{
    juce::Point<float> anchor;
    float sx = 1.0f;
    float sy = 1.0f;
};

/** The scaling of box handle k (0..7 clockwise from the top left) over the pixel bounds of the
    selection at the press, for a movement delta in (ms, value). A box of zero height or zero width
    is not scaled along that direction (no division by zero). */
BoxScaling boxScaling(int k, juce::Rectangle<float> bounds, juce::Point<float> delta, const DisplayAxis& timeAxis,
                      const DisplayAxis& valueAxis);

/** Scales the selected points in pixels about the anchor: time not below 0, value within 0..1. */
void scalePoints(std::vector<EnvelopePoint>& points, const std::vector<bool>& selected, const BoxScaling& scaling,
                 const DisplayAxis& timeAxis, const DisplayAxis& valueAxis);

/** The section durations for the working list: a forward pass (a rightward or no movement pushes
    later points) or a backward pass (a leftward one pushes earlier points), each section held to
    0.1..100000 ms; entry 0 is 0. */
std::vector<double> rewrittenDurations(const std::vector<EnvelopePoint>& points, bool forward);

/** A control point of a section dragged to (timeMs, value): x within 0.04..0.96 of the section
    (0.04 for a NaN), y within 0..1 of its step, or storedY on a flat section. sectionStartMs is the
    section's start, durationMs its length (held to 0.1..100000 here), startValue and endValue its
    ends (the end held to 0..1 here). */
juce::Point<double> curveControlPoint(float timeMs, float value, float sectionStartMs, double durationMs,
                                      double startValue, double endValue, double storedY);

/** The envelope as a path over the axes: start point, one cubic per section until the first that
    ends right of width; an open path continues the last level to width + 1 unless pinEnds; a closed
    one runs back down to height + 1 and to time 0. Values as stored (non-finite ones read 0). */
juce::Path envelopePath(const EnvelopeData& envelope, bool closed, const DisplayAxis& timeAxis,
                        const DisplayAxis& valueAxis, bool pinEnds, float width, float height);

/** The squared distance from p to the nearest point of the path flattened at 0.6 px (per segment
    the foot of the perpendicular, else the nearer end); a large number for an empty path. */
float squaredDistanceToPath(const juce::Path& path, juce::Point<float> p);

/** One ruler tick: where (envelope value or ms), how long, labelled or not. */
struct EnvelopeTick
{
    double position = 0.0;
    float length = 0.0f;
    juce::String label;
};

/** The value ruler: "envvol" gets 24, 12, 6, 0 dB at 0.4, 0.7, 0.85, 1; others a labelled range
    of 0..|modfactn| ("pol" 0 or 1) or -|modfactn|..|modfactn| ("pol" 2). Positions are envelope
    values; at most 1000 ticks. */
std::vector<EnvelopeTick> envelopeValueTicks(const juce::ValueTree& envelope);

/** A value-tick label: the magnitude in general notation, 0 below 0.01, leading zero dropped. */
juce::String envelopeValueLabel(float value);

/** Time-ruler steps in ms for a scale in pixels per second. */
struct TimeTickSteps
{
    double step = 1000.0;
    double major = 10000.0;
    double minor = 5000.0;
};

TimeTickSteps timeTickSteps(double pixelsPerSecond);

/** The time ruler over the view [startMs, endMs): majors (12 px, labelled), minors (6 px), others
    (3 px); at most 10000 ticks. */
std::vector<EnvelopeTick> envelopeTimeTicks(double startMs, double endMs, double pixelsPerSecond);

/** Alpha of the reference drawing for n edited layers (the first 16 count). */
float referenceAlpha(int n);

/** Alpha of the curves of n differing envelopes. */
float multiEnvelopeAlpha(int n);

/** The full scale of the view-range slider: the largest of 1.5 x the first envelope's length
    (at least 1000 ms), the content (a sample layer's active range, else the longest envelope x 1.5)
    and the view's "max". */
double envelopeViewLimit(const juce::Array<juce::ValueTree>& envelopes, double viewMaxMs);
} // namespace plvq
