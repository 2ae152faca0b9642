#include "sound/envelope/Envelope.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
    double valueOr (double value, double fallback) noexcept { return std::isnan (value) ? fallback : value; }

    float clampFloat (float value, float low, float high) noexcept { return std::min (std::max (value, low), high); }

    // Tolerances of the curve-parameter solve at start: x(t) within 1e-5 of the progress, and a
    // slope below 1e-6 ends the Newton steps (the bisection takes over).
    constexpr float solveTolerance = 1e-5f;
    constexpr float minimumSlope = 1e-6f;
    constexpr int maxNewtonSteps = 7;

    // Float bisection on 0..1 reaches the tolerance well within 30 halvings; the cap only guards
    // against a probe that stops moving once the interval is one float wide.
    constexpr int maxBisectionSteps = 64;
} // namespace

Envelope::Segment Envelope::Segment::build (bool isStartPoint, double durationMs, double level,
                                            double c1xStored, double c1yStored, double c2xStored, double c2yStored,
                                            double sampleRate) noexcept
{
    Segment s;

    const double duration = isStartPoint ? 0.0 : std::clamp (valueOr (durationMs, 0.0), 0.0, maxDurationMs);

    // Handles keep off the section's ends in time, by 0.1 ms where the section allows, so the
    // time polynomial never flattens out; a start point (no length) keeps them near the middle.
    float margin = 0.4f;
    if (! isStartPoint)
    {
        margin = std::min (0.1f / (float) duration, 0.4f); // 0.1 / 0 is infinite: 0.4
        if (margin < 0.04f)
            margin = 0.04f;
    }

    s.c1x = clampFloat ((float) valueOr (c1xStored, 1.0 / 3.0), margin, 1.0f - margin);
    s.c2x = clampFloat ((float) valueOr (c2xStored, 2.0 / 3.0), margin, 1.0f - margin);
    s.c1y = clampFloat ((float) valueOr (c1yStored, 1.0 / 3.0), 0.0f, 1.0f);
    s.c2y = clampFloat ((float) valueOr (c2yStored, 2.0 / 3.0), 0.0f, 1.0f);

    s.curved = std::abs (s.c1x - s.c1y) >= 1e-5f || std::abs (s.c2x - s.c2y) >= 1e-5f;

    // Bezier coefficients from (0, 0), c1, c2, (1, 1), grouped as the step expects them.
    s.xC = 3.0f * s.c1x;
    const float u = (s.c2x - s.c1x) - s.c1x;
    s.xB = 3.0f * u;
    s.xA = (1.0f - s.xC) - s.xB;
    s.dxA = 3.0f * s.xA;
    s.dxB = 6.0f * u;
    s.yC = 3.0f * s.c1y;
    s.yB = 3.0f * (s.c2y - (s.c1y + s.c1y));
    s.yA = (1.0f - s.yC) - s.yB;

    s.curveParam = 0.0f;
    s.progress = 0.0;
    s.durationMs = duration;
    s.targetLevel = std::clamp (valueOr (level, 0.0), 0.0, 1.0);
    s.increment = duration > 0.0 ? 1000.0 / (duration * sampleRate) : 1.0;
    return s;
}

float Envelope::Segment::advanceCurved (double step) noexcept
{
    const float t = curveParam;
    const float y = ((yA * t + yB) * t + yC) * t;

    const double p = step + progress;
    progress = p;

    // Predictor, then one Newton step on x(t) = p.
    const float t1 = (float) step + t;
    const float q = t1 * t1;
    const float numerator = ((float) p - xC * t1) - (xA * t1 + xB) * q;
    const float denominator = q * dxA + (dxB * t1 + xC);
    const float next = numerator / denominator + t1;

    // The clamped handles keep x' above 0 on 0..1, so this only trips on an infinite step (a
    // zero-length section), which ends the section anyway; it keeps a NaN out of later values.
    curveParam = std::isfinite (next) ? next : (float) p;
    return y;
}

Envelope::Envelope()
{
    segments.reserve ((size_t) reservedSegments);
    segments.push_back (Segment::build (true, 0.0, 1.0, 1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, sampleRate));
}

void Envelope::setNumSegments (int n)
{
    n = std::clamp (n, 0, maxSegments);
    segments.resize ((size_t) n);

    if (currentSegment >= n)
        finish();
    levelSegment = std::clamp (levelSegment, 0, std::max (0, n - 1));
}

void Envelope::setLoop (int start, int end) noexcept
{
    const bool valid = end > start && start >= 0;
    loopStart = valid ? start : -1;
    loopEnd = valid ? end : -1;
}

void Envelope::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : 44100.0;

    for (auto& s : segments)
        s.increment = 1000.0 / (s.durationMs * sampleRate); // a zero length gives an infinite step: one sample
}

void Envelope::reserveForVoice (int numSegments)
{
    segments.reserve ((size_t) std::clamp (numSegments, 1, maxSegments));
}

void Envelope::copyFrom (const Envelope& source, int maxCount) noexcept
{
    if (&source == this)
        return;

    const auto count = std::min ({ source.segments.size(), segments.capacity(), (size_t) std::max (0, maxCount) });
    segments.assign (source.segments.begin(), source.segments.begin() + (std::ptrdiff_t) count);

    pitchTrack = source.pitchTrack;
    sampleRate = source.sampleRate;
    loopIsSustain = source.loopIsSustain;
    released = source.released;
    currentSegment = source.currentSegment;
    levelSegment = source.levelSegment;
    loopStart = source.loopStart;
    loopEnd = source.loopEnd;
    value = source.value;
    speed = source.speed;

    const int n = (int) count;
    if (currentSegment >= n)
        finish();
    levelSegment = std::clamp (levelSegment, 0, std::max (0, n - 1));
}

void Envelope::start (double offsetMs) noexcept
{
    value = 0.0f;
    currentSegment = -1;
    levelSegment = 0;
    released = false;

    if (! (offsetMs > 0.0)) // a negative or NaN offset would land in the start point, of no length
        offsetMs = 0.0;

    const int n = getNumSegments();

    if (offsetMs == 0.0)
    {
        if (n >= 2)
            enterSegment (1);
        else
            finish();
        return;
    }

    double startMs = 0.0;
    for (int i = 0; i < n; ++i)
    {
        auto& s = segments[(size_t) i];
        const double endMs = startMs + s.durationMs;

        if (endMs > offsetMs) // so the section has a length: startMs <= offsetMs < endMs
        {
            currentSegment = levelSegment = i;
            s.progress = (offsetMs - startMs) / s.durationMs;
            s.curveParam = s.curved ? solveCurveParam (s, s.progress) : 0.0f;
            return;
        }
        startMs = endMs;
    }

    finish();
}

void Envelope::release() noexcept
{
    if (! hasLoop())
        return;

    released = true;

    const bool oneSectionLoop = loopEnd == loopStart + 1;
    if (oneSectionLoop && loopStart < currentSegment && currentSegment <= loopEnd)
    {
        const int next = loopEnd + 1;
        if (next < getNumSegments())
            enterSegment (next);
        else
            finish();
    }
}

void Envelope::enterSegment (int index) noexcept
{
    currentSegment = levelSegment = index;
    segments[(size_t) index].restart();
}

void Envelope::finish() noexcept
{
    value = 1.0f;
    currentSegment = -1;
}

void Envelope::moveOnFrom (int finishedSegment) noexcept
{
    int next = finishedSegment + 1;

    if (hasLoop())
    {
        if (finishedSegment == loopEnd && ! released)
            next = loopStart + 1;
        else if (finishedSegment == loopStart && released)
            next = loopEnd; // released before the loop: only its last section is played
    }

    // The overshoot of the finished section is dropped: a step never passes more than one section.
    if (next < getNumSegments())
        enterSegment (next);
    else
        finish();
}

float Envelope::solveCurveParam (const Segment& segment, double progress) noexcept
{
    const auto p = (float) progress;
    const auto error = [&segment, p] (float t) { return segment.timeAt (t) - p; };

    if (std::abs (error (p)) < solveTolerance)
        return p;

    float t = p;
    for (int i = 0; i < maxNewtonSteps; ++i)
    {
        const float slope = segment.timeSlopeAt (t);
        if (std::abs (slope) < minimumSlope)
            break;

        t -= error (t) / slope;
        if (std::abs (error (t)) < solveTolerance)
            return t;
    }

    if (p < 0.0f)
        return 0.0f;
    if (p > 1.0f)
        return 1.0f;

    float low = 0.0f;
    float high = 1.0f;
    t = p;
    for (int i = 0; i < maxBisectionSteps && std::abs (error (t)) >= solveTolerance; ++i)
    {
        if (error (t) < 0.0f)
            low = t;
        else
            high = t;

        t = low + (high - low) / 2.0f;
        if (high <= low)
            break;
    }
    return t;
}
} // namespace plvq
