/*
 * Holds the number and geometry helpers of the envelope graph. Stored stages hold cumulative data:
 * each stage after the first keeps its duration from the previous point and its level, and its
 * curve controls are fractions of that duration and of the level step. The readers turn possibly
 * text or broken properties into bounded numbers. The helpers convert stages to absolute points
 * and back to durations, move and box-scale selected points in pixel space, and build the drawn
 * path and its hit distance. They also give the value and time ticks, the alphas of overlaid
 * envelopes and the view's time limit.
 */
#include "ui/modulation/EnvelopeEditMaths.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/toolkit/graph/GraphMaths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace plvq
{
namespace
{
bool isNumber(const juce::var& v)
{
    // A bool counts as a number, and reads as 0 or 1.
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return true;
    // A state or preset read from XML holds its numbers as text, which the sound generator reads
    // as numbers too; other text is not a number.
    if (!v.isString())
        return false;
    const auto text = v.toString().trim();
    // The test looks at characters only: "12.5" and "-3e2" pass, while "half" and digitless text
    // such as "-" or "." fail.
    return text.containsOnly("0123456789.-+eE") && text.containsAnyOf("0123456789");
}

double clampDuration(double ms)
{
    return juce::jlimit(EnvelopeLimits::minSectionMs, EnvelopeLimits::maxSectionMs, ms);
}

/** The larger of a and b, ignoring a b that is not finite. */
double largerFinite(double a, double b)
{
    return std::isfinite(b) && b > a ? b : a;
}
} // namespace

double readClampedNumber(const juce::ValueTree& node, const juce::Identifier& key, double lo, double hi)
{
    const auto& v = node.getProperty(key);
    // Void, text and other non-numbers read as the lower limit.
    if (!isNumber(v))
        return lo;
    const auto d = static_cast<double>(v);
    // jlimit passes NaN through unchanged, so NaN has to be caught here; infinities are clamped to
    // lo or hi.
    if (std::isnan(d))
        return lo;
    return juce::jlimit(lo, hi, d);
}

double readFiniteNumber(const juce::ValueTree& node, const juce::Identifier& key)
{
    const auto& v = node.getProperty(key);
    if (!isNumber(v))
        return 0.0;
    const auto d = static_cast<double>(v);
    // Unlike readClampedNumber, there are no limits: only non-numbers, NaN and infinities become
    // 0.
    return std::isfinite(d) ? d : 0.0;
}

std::vector<EnvelopeHandlePlaces> envelopeHandlePlaces(const EnvelopeData& envelope)
{
    std::vector<EnvelopeHandlePlaces> places;
    const int n = envelope.stages.getNumChildren();
    places.reserve((size_t) n);
    double t = 0.0;
    double previousValue = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const auto stage = envelope.stages.getChild(i);
        // Example: stage 0 at level 0.2 and stage 1 with duration 100, level 0.8, c1x 0.25 and c1y
        // 0.5 give a step of 0.6, control1 at (25, 0.5) and the point at (100, 0.8).
        const auto v = readClampedNumber(stage, idTarget, 0.0, 1.0);
        EnvelopeHandlePlaces place;
        // The first stage has no section before it, so it adds no time and keeps its default
        // control places.
        if (i > 0)
        {
            const auto d = readClampedNumber(stage, idDuration, 0.0, EnvelopeLimits::maxSectionMs);
            const auto c1x = readClampedNumber(stage, idC1x, EnvelopeLimits::minControlX, EnvelopeLimits::maxControlX);
            const auto c1y = readClampedNumber(stage, idC1y, 0.0, 1.0);
            const auto c2x = readClampedNumber(stage, idC2x, EnvelopeLimits::minControlX, EnvelopeLimits::maxControlX);
            const auto c2y = readClampedNumber(stage, idC2y, 0.0, 1.0);
            const auto step = v - previousValue;
            place.control1 = { (float) (t + c1x * d), (float) (previousValue + c1y * step) };
            place.control2 = { (float) (t + c2x * d), (float) (previousValue + c2y * step) };
            t += d;
        }
        place.point = { (float) t, (float) v };
        places.push_back(place);
        previousValue = v;
    }
    return places;
}

std::vector<EnvelopePoint> workingPoints(const EnvelopeData& snapshot, int count)
{
    std::vector<EnvelopePoint> points;
    points.reserve((size_t) juce::jmax(0, count));
    double t = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const auto stage = snapshot.stages.getChild(i);
        // The first stage's stored duration is ignored; each later point is placed at the running
        // sum.
        if (i > 0)
            t += readFiniteNumber(stage, idDuration);
        // For a count beyond the stages, getChild gives an invalid tree whose properties read as
        // 0, so those points sit at the last time with level 0.
        points.push_back({ t, readFiniteNumber(stage, idTarget) });
    }
    return points;
}

void movePoints(std::vector<EnvelopePoint>& points, const std::vector<bool>& selected, float dtMs, float dv)
{
    for (size_t i = 0; i < points.size() && i < selected.size(); ++i)
        if (selected[i])
        {
            // Time is floored at 0 but has no upper limit here, while the level stays within 0..1.
            points[i].timeMs = std::max(0.0, points[i].timeMs + (double) dtMs);
            points[i].value = juce::jlimit(0.0, 1.0, points[i].value + (double) dv);
        }
}

BoxScaling boxScaling(int k, juce::Rectangle<float> bounds, juce::Point<float> delta, const DisplayAxis& timeAxis,
                      const DisplayAxis& valueAxis)
{
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    // Reference point of each handle and the opposite corner it scales about.
    const std::array<juce::Point<float>, 8> references { { { x, y }, { x + w / 2, y }, { x + w, y }, { x + w, y + h / 2 },
                                                           { x + w, y + h }, { x + w / 2, y + h }, { x, y + h },
                                                           { x, y + h / 2 } } };
    // Corners are 0, 2, 4 and 6, and edge midpoints 1, 3, 5 and 7, going clockwise from the top
    // left. Each handle scales about the far corner of the box.
    const std::array<juce::Point<float>, 8> anchors { { { x + w, y + h }, { x + w, y + h }, { x, y + h }, { x, y + h },
                                                        { x, y }, { x, y }, { x + w, y }, { x + w, y } } };
    BoxScaling scaling;
    if (k < 0 || k > 7)
        return scaling;
    const auto p = references[(size_t) k];
    auto a = anchors[(size_t) k];
    // delta is in axis units, so the reference is taken to values, moved, and mapped back to
    // pixels.
    juce::Point<float> n { timeAxis.toPosition(timeAxis.toValue(p.x) + delta.x),
                           valueAxis.toPosition(valueAxis.toValue(p.y) + delta.y) };
    // Top and bottom middle handles scale only vertically, and 3 and 7 only horizontally.
    if (k == 1 || k == 5)
        n.x = p.x;
    if (k == 3 || k == 7)
        n.y = p.y;
    // For a box of zero height, the anchor is moved 10 px away and n.y is kept, so sy becomes
    // 10/10 = 1 instead of 0/0.
    if (a.y == p.y)
    {
        a.y -= 10.0f;
        n.y = p.y;
    }
    // All selected points in one pixel column: no horizontal factor, as for zero height.
    if (a.x == p.x)
    {
        a.x -= 10.0f;
        n.x = p.x;
    }
    scaling.anchor = a;
    // Example: handle 4 of a box at (100, 50), 200 by 100, moved to (340, 150), scales about (100,
    // 50) with sx = 240/200 = 1.2 and sy = 100/100 = 1.
    scaling.sx = (n.x - a.x) / (p.x - a.x);
    scaling.sy = (n.y - a.y) / (p.y - a.y);
    // A non-finite factor, for instance when an axis maps to infinity, falls back to 1.
    if (!std::isfinite(scaling.sx))
        scaling.sx = 1.0f;
    if (!std::isfinite(scaling.sy))
        scaling.sy = 1.0f;
    return scaling;
}

void scalePoints(std::vector<EnvelopePoint>& points, const std::vector<bool>& selected, const BoxScaling& scaling,
                 const DisplayAxis& timeAxis, const DisplayAxis& valueAxis)
{
    const auto a = scaling.anchor;
    for (size_t i = 0; i < points.size() && i < selected.size(); ++i)
        if (selected[i])
        {
            const juce::Point<float> q { timeAxis.toPosition((float) points[i].timeMs),
                                         valueAxis.toPosition((float) points[i].value) };
            // Scaling in pixels and then mapping back keeps the change even on screen whatever the
            // axes' mapping.
            const juce::Point<float> scaled { a.x + (q.x - a.x) * scaling.sx, a.y + (q.y - a.y) * scaling.sy };
            const auto t = (double) timeAxis.toValue(scaled.x);
            const auto v = (double) valueAxis.toValue(scaled.y);
            // A non-finite mapped result leaves that coordinate as it was.
            points[i].timeMs = std::isfinite(t) ? std::max(0.0, t) : points[i].timeMs;
            points[i].value = std::isfinite(v) ? juce::jlimit(0.0, 1.0, v) : points[i].value;
        }
}

std::vector<double> rewrittenDurations(const std::vector<EnvelopePoint>& points, bool forward)
{
    const auto n = points.size();
    std::vector<double> durations(n, 0.0);
    if (n == 0)
        return durations;
    // Forward measures each duration from where the already clamped sections reached, so the first
    // point stays put and clamping pushes the later points along. Example: times 0, 100 and 250
    // give durations 0, 100 and 150 when within the limits.
    if (forward)
    {
        double reached = 0.0;
        for (size_t i = 1; i < n; ++i)
        {
            durations[i] = clampDuration(points[i].timeMs - reached);
            reached += durations[i];
        }
    }
    else
    {
        // Backward keeps the last point's time and walks towards the start, so clamping shifts the
        // earlier points instead.
        double end = points[n - 1].timeMs;
        // The loop ends after i = 1, since the next i is 0; with a single point it does not run.
        for (size_t i = n - 1; i >= 1; --i)
        {
            durations[i] = clampDuration(end - points[i - 1].timeMs);
            end -= durations[i];
        }
    }
    return durations;
}

juce::Point<double> curveControlPoint(float timeMs, float value, float sectionStartMs, double durationMs,
                                      double startValue, double endValue, double storedY)
{
    // The duration is clamped to the section limits before it is used as a divisor.
    const auto d = clampDuration(durationMs);
    const auto ve = juce::jlimit(0.0, 1.0, endValue);
    auto x = ((double) timeMs - (double) sectionStartMs) / d;
    // A NaN fraction, as from 0/0, is placed at the lowest allowed control x.
    x = std::isnan(x) ? EnvelopeLimits::minControlX : juce::jlimit(EnvelopeLimits::minControlX,
                                                                   EnvelopeLimits::maxControlX, x);
    // In a flat section the level fraction has no meaning, so the stored y is kept.
    if (ve == startValue)
        return { x, storedY };
    // Example: start 0.2, end 0.8 and value 0.5 give y = 0.5.
    auto y = ((double) value - startValue) / (ve - startValue);
    y = std::isnan(y) ? 0.0 : juce::jlimit(0.0, 1.0, y);
    return { x, y };
}

juce::Path envelopePath(const EnvelopeData& envelope, bool closed, const DisplayAxis& timeAxis,
                        const DisplayAxis& valueAxis, bool pinEnds, float width, float height)
{
    const auto time = [&timeAxis](double t) { return timeAxis.toPosition((float) t); };
    const auto level = [&valueAxis](double v) { return valueAxis.toPosition((float) v); };
    juce::Path path;
    const auto& stages = envelope.stages;
    // With no stages, getChild gives an invalid tree and the start level reads as 0.
    const auto startValue = readFiniteNumber(stages.getChild(0), idTarget);
    path.startNewSubPath(time(0.0), level(startValue));
    float lastX = 0.0f;
    double lastV = startValue;
    // With fewer than two stages there are no curves, only the start point and the ending below.
    if (stages.getNumChildren() >= 2)
    {
        double tStart = 0.0;
        double vPrev = startValue;
        for (int k = 1; k < stages.getNumChildren(); ++k)
        {
            const auto stage = stages.getChild(k);
            const auto d = readFiniteNumber(stage, idDuration);
            const auto v = readFiniteNumber(stage, idTarget);
            const auto tEnd = tStart + d;
            const auto step = v - vPrev;
            // These use the same control geometry as envelopeHandlePlaces, but read without
            // limits.
            path.cubicTo(time(tStart + readFiniteNumber(stage, idC1x) * d),
                         level(vPrev + readFiniteNumber(stage, idC1y) * step),
                         time(tStart + readFiniteNumber(stage, idC2x) * d),
                         level(vPrev + readFiniteNumber(stage, idC2y) * step), time(tEnd), level(v));
            lastX = time(tEnd);
            lastV = v;
            vPrev = v;
            tStart = tEnd;
            // Drawing stops at the first section ending past the width, so a long envelope costs
            // only what is visible.
            if (lastX > width)
                break;
        }
    }
    if (!closed)
    {
        // An open curve keeps its last level to just past the right edge, unless the ends are
        // pinned.
        if (!pinEnds)
            path.lineTo(width + 1.0f, level(lastV));
        return path;
    }
    // A closed path comes back through the start level at the last x, then runs along the bottom,
    // and closes at time 0, making a fillable area.
    path.lineTo(lastX, level(startValue));
    path.lineTo(lastX, height + 1.0f);
    path.lineTo(time(0.0), height + 1.0f);
    path.closeSubPath();
    return path;
}

float squaredDistanceToPath(const juce::Path& path, juce::Point<float> p)
{
    auto best = std::numeric_limits<float>::max();
    // The curves are flattened into straight segments with a tolerance of 0.6, and each segment is
    // measured.
    juce::PathFlatteningIterator it(path, {}, 0.6f);
    while (it.next())
    {
        const juce::Point<float> a { it.x1, it.y1 };
        const juce::Point<float> b { it.x2, it.y2 };
        const auto ab = b - a;
        const auto lengthSquared = ab.getDotProduct(ab);
        // A zero-length segment gives t = -1, so the nearer end point is used.
        const auto t = lengthSquared > 0.0f ? (p - a).getDotProduct(ab) / lengthSquared : -1.0f;
        juce::Point<float> nearest;
        if (t >= 0.0f && t <= 1.0f)
            nearest = a + ab * t;
        else
            nearest = a.getDistanceSquaredFrom(p) < b.getDistanceSquaredFrom(p) ? a : b;
        const auto d = nearest.getDistanceSquaredFrom(p);
        if (d < best)
            best = d;
    }
    // An empty path returns the float maximum, which is farther than any real hit.
    return best;
}

juce::String envelopeValueLabel(float value)
{
    const auto magnitude = std::abs(value);
    // The sign is dropped and magnitudes below 0.01 show as 0.
    auto text = formatGeneral(magnitude < 0.01f ? 0.0 : (double) magnitude);
    if (text.containsChar('.'))
        text = text.trimCharactersAtStart("0");
    return text;
}

std::vector<EnvelopeTick> envelopeValueTicks(const juce::ValueTree& envelope)
{
    std::vector<EnvelopeTick> ticks;
    if (envelope.hasType(idEnvVol))
    {
        for (const auto& [v, label] : { std::pair { 0.4, "24" }, { 0.7, "12" }, { 0.85, "6" }, { 1.0, "0" } })
            ticks.push_back({ v, 16.0f, label });
        return ticks;
    }
    // A missing amount counts as 1.0, and only its size is used.
    const auto m = std::abs((float) static_cast<double>(envelope.getProperty(idModFactN, 1.0)));
    const int p = static_cast<int>(envelope.getProperty(idPol, 0));
    // Polarity values outside 0..2 give no ticks. Value 2 spans -m..m, and the others span 0..m.
    if (p < 0 || p > 2)
        return ticks;
    const float lo = p == 2 ? -m : 0.0f;
    const float hi = m;
    const float span = hi - lo;
    // A zero or NaN span gives no ticks.
    if (!(span > 0.0f))
        return ticks;

    static constexpr std::array<float, 11> factors { 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 50.0f };
    static constexpr std::array<float, 11> steps { 50.0f, 20.0f, 10.0f, 5.0f, 2.0f, 1.0f, 0.5f, 0.2f, 0.1f, 0.05f, 0.02f };
    float step = 0.01f;
    // The first factor that lifts the span to at least 4 picks the step. Example: a span of 1
    // first qualifies at factor 5, giving step 0.2. Spans too small for every factor keep 0.01.
    for (size_t i = 0; i < factors.size(); ++i)
        if (factors[i] * span >= 4.0f)
        {
            step = steps[i];
            break;
        }

    float value = 0.0f;
    constexpr int maxTicks = 1000; // an absurd stored amount must not draw millions of ticks
    // Steps down from 0 to the first multiple at or below lo - step, so the ticks start one step
    // below the range. With the 0.2 step and lo = 0, the first tick is -0.2.
    if (lo - step < 0.0f)
        for (int guard = 0; value > lo - step && guard < 100000; ++guard)
            value -= step;
    // Ticks run to one step past hi. In the example, -0.2 to 1.0 gives positions -0.2 to 1.0 of
    // the span.
    for (int count = 0; value < hi + step && count < maxTicks; ++count)
    {
        ticks.push_back({ (double) ((value - lo) / span), 16.0f, envelopeValueLabel(value) });
        const auto next = value + step;
        // A step too small to change the value would never end the loop, so it stops here.
        if (next == value)
            break;
        value = next;
    }
    return ticks;
}

TimeTickSteps timeTickSteps(double q)
{
    struct Row
    {
        double below;
        TimeTickSteps steps;
    };
    // Rows are picked by pixels per second: the more pixels, the finer the steps. For example, 100
    // px/s falls in the fourth row.
    static constexpr std::array<Row, 10> rows { { { 8.0, { 1000.0, 10000.0, 5000.0 } },
                                                  { 40.0, { 1000.0, 5000.0, 5000.0 } },
                                                  { 80.0, { 100.0, 1000.0, 500.0 } },
                                                  { 400.0, { 100.0, 500.0, 500.0 } },
                                                  { 800.0, { 10.0, 100.0, 50.0 } },
                                                  { 4000.0, { 10.0, 50.0, 50.0 } },
                                                  { 8000.0, { 1.0, 10.0, 5.0 } },
                                                  { 40000.0, { 1.0, 5.0, 5.0 } },
                                                  { 80000.0, { 0.1, 1.0, 0.5 } },
                                                  { 400000.0, { 0.1, 0.5, 0.5 } } } };
    for (const auto& row : rows)
        if (q < row.below)
            return row.steps;
    // Zooms past every row get the finest steps.
    return { 0.05, 0.1, 0.1 };
}

std::vector<EnvelopeTick> envelopeTimeTicks(double startMs, double endMs, double pixelsPerSecond)
{
    std::vector<EnvelopeTick> ticks;
    if (!std::isfinite(startMs) || !std::isfinite(endMs) || !std::isfinite(pixelsPerSecond))
        return ticks;
    const auto s = timeTickSteps(std::abs(pixelsPerSecond));
    const auto nearInteger = [](double r) { return std::abs(r - std::round(r)) < 0.001; };
    // The first tick is the step multiple at or before the view start.
    const auto first = std::floor(startMs / s.step);
    constexpr int maxTicks = 10000; // a huge view in a narrow editor must not loop for ever
    for (int i = 0; i < maxTicks; ++i)
    {
        const auto t = (first + i) * s.step;
        if (!(t < endMs))
            break;
        // Major ticks get a label and height 12, the other minor ticks height 6, and the rest
        // height 3. Going through float trims the long decimal tails of the label.
        if (nearInteger(t / s.major))
            ticks.push_back({ t, 12.0f, formatGeneral((double) (float) t) });
        else
            ticks.push_back({ t, nearInteger(t / s.minor) ? 6.0f : 3.0f, {} });
    }
    return ticks;
}

float referenceAlpha(int n)
{
    // Only up to 16 references count. Example: one reference gives 0.22 and two give 0.22 × 13/20
    // ≈ 0.143. The result never drops below 1/255.
    const auto k = (double) juce::jmin(n, 16);
    if (k < 1.0)
        return 0.0f;
    return (float) std::max(0.22 * (k * k + 6.0 * k - 3.0) / (k * k * (k + 3.0)), 1.0 / 255.0);
}

float multiEnvelopeAlpha(int n)
{
    // One envelope gives 1.0, and two give 13/20 = 0.65; unlike referenceAlpha there is no cap or
    // floor.
    if (n < 1)
        return 0.0f;
    const auto m = (double) n;
    return (float) ((m * m + 6.0 * m - 3.0) / (m * m * (m + 3.0)));
}

double envelopeViewLimit(const juce::Array<juce::ValueTree>& envelopes, double viewMaxMs)
{
    // With no envelopes, the view reaches at least 1000 ms.
    if (envelopes.isEmpty())
        return largerFinite(1000.0, viewMaxMs);
    const EnvelopeData first(envelopes.getFirst());
    // The base is 1.5 times the first envelope's length, and at least 1000 ms; a non-finite length
    // is ignored.
    const auto base = largerFinite(1000.0, 1.5 * first.getTotalDuration());
    double content = 0.0;
    const auto layer = envelopes.getFirst().getParent();
    // For a sample layer, the content is the active frame range in ms. Example: 44100 frames at
    // 44100 Hz give 1000 ms, and a missing or non-positive rate counts as 44100.
    if (layer.hasType(idSample))
    {
        const auto range = layer.getChildWithName(idActRange);
        const auto frames = (double) static_cast<int>(range.getProperty(idMax, 0))
                            - (double) static_cast<int>(range.getProperty(idMin, 0));
        auto rate = readFiniteNumber(layer, idSampleRate);
        if (!(rate > 0.0))
            rate = 44100.0;
        content = frames * 1000.0 / rate;
    }
    else
    {
        // For other layers, the content is 1.5 times the longest envelope.
        for (const auto& tree : envelopes)
            content = largerFinite(content, 1.5 * EnvelopeData(tree).getTotalDuration());
    }
    // The limit is the largest of the base, the content and the given view maximum.
    return largerFinite(largerFinite(base, content), viewMaxMs);
}
} // namespace plvq
