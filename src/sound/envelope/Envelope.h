#pragma once

#include "sound/modulation/ModulationIds.h"

#include <cstddef>
#include <vector>

namespace plvq
{
/** The playable form of one breakpoint envelope: one segment per point of the envelope tree
    (segment 0 stands for the start point and has no length; segment k runs from point k - 1 to
    point k), and the state of a running envelope.

    Each segment's shape is a cubic Bezier curve from (0, 0) to (1, 1) whose x is the elapsed
    fraction of the section's time and whose y the fraction of the way from the start level to
    the end level. The step follows the time axis with one Newton step per sample from the last
    curve parameter, so it costs one polynomial evaluation and no loop; the curve is evaluated in
    float and the progress kept in double, so that a long section still ends on its sample.

    Threads: a sound's envelopes are built on the message thread (EnvelopeData::applyTo) and
    never stepped; a voice steps its own copy on the audio thread. `start`, `getNextValue`,
    `release`, `setSampleRate` and `copyFrom` allocate nothing. Times in milliseconds, levels 0..1.
*/
class Envelope
{
public:
    /** Points beyond this are ignored: a voice addresses the speed of section k and the level of
        point k of its three envelopes through the modulation target ids 100 + k ... 699 + k, one
        hundred ids per family, so point 100 would fall into the next family. */
    static constexpr int maxSegments = modulationtarget::familySize;

    /** Room reserved at construction; a voice reserves maxSegments so that copying never allocates. */
    static constexpr int reservedSegments = 16;

    /** Durations of points 1 and later are kept within 0 .. this (the editors offer 0.1 .. 100000 ms). */
    static constexpr double maxDurationMs = 100000.0;

    /** One section of the envelope. Over-aligned so that the segment storage starts on a 16-byte
        boundary whichever allocator the vector uses. */
    struct alignas (16) Segment
    {
        bool curved = false;

        // Control points after clamping.
        float c1x = 1.0f / 3.0f, c1y = 1.0f / 3.0f, c2x = 2.0f / 3.0f, c2y = 2.0f / 3.0f;

        // Time polynomial x(t) = ((xA t + xB) t + xC) t and its derivative (dxA t + dxB) t + xC.
        float xA = 0.0f, xB = 0.0f, xC = 1.0f, dxA = 0.0f, dxB = 0.0f;

        // Shape polynomial y(t) = ((yA t + yB) t + yC) t.
        float yA = 0.0f, yB = 0.0f, yC = 1.0f;

        float curveParam = 0.0f; ///< t, carried from sample to sample
        double progress = 0.0;   ///< elapsed fraction of the section, 0 .. 1
        double durationMs = 10.0;
        double increment = 0.1; ///< progress per sample at speed 1
        double targetLevel = 0.0; ///< level of the point that ends the section, 0..1

        /** Builds a section from stored values. A start point (isStartPoint) has no length and
            keeps its curve's x within 0.4 .. 0.6. Values outside the tables are mended: levels are
            clamped to 0..1, durations to 0 .. maxDurationMs, control points into their margins,
            and a NaN takes the straight value (level 0, duration 0, control points on the
            diagonal). */
        static Segment build (bool isStartPoint, double durationMs, double level,
                              double c1x, double c1y, double c2x, double c2y, double sampleRate) noexcept;

        /** x(t) and x'(t) of a curved section. */
        float timeAt (float t) const noexcept { return ((xA * t + xB) * t + xC) * t; }
        float timeSlopeAt (float t) const noexcept { return (dxA * t + dxB) * t + xC; }

        /** Shape value before the advance, then advances progress (and the curve parameter) by step. */
        float advanceCurved (double step) noexcept;
        float advanceStraight (double step) noexcept
        {
            const auto y = (float) progress;
            progress = step + progress;
            return y;
        }

        void restart() noexcept
        {
            curveParam = 0.0f;
            progress = 0.0;
        }
    };

    /** No points but the start point: level 1.0, as a default point 0 builds. */
    Envelope();

    /** Resizes the segment table to n (clamped to 0 .. maxSegments), appending straight 10 ms
        sections of level 0 or dropping the last ones. Message thread: may allocate. */
    void setNumSegments (int n);

    int getNumSegments() const noexcept { return (int) segments.size(); }

    /** True when loopEnd > loopStart >= 0: a loop that starts at point 0 repeats from section 1. */
    bool hasLoop() const noexcept { return loopEnd > loopStart && loopStart >= 0; }

    /** Stores the loop points; a pair with end not above start, or a negative start, is no loop. */
    void setLoop (int start, int end) noexcept;

    /** Sets the rate used for the increments and recomputes every section's increment as
        1000 / (duration * rate): a section of zero length lasts one sample. A rate that is not a
        positive number is taken as 44100. */
    void setSampleRate (double newSampleRate) noexcept;

    /** Copies another envelope's fields and as many of its segments as the reserved room holds
        (and at most maxCount), without allocating; a voice reserves its room first
        (reserveForVoice). */
    void copyFrom (const Envelope& source, int maxCount = maxSegments) noexcept;

    /** Reserves room for numSegments segments (maxSegments by default, so that copyFrom never has
        to truncate). */
    void reserveForVoice (int numSegments = maxSegments);

    /** Starts the envelope offsetMs after the hit. 0 starts section 1; an offset beyond the total
        length, or an envelope of fewer than two points, finishes at once. A negative or NaN
        offset counts as 0. */
    void start (double offsetMs) noexcept;

    /** One sample: the shape value of the running section before this sample's advance (so the
        value on the sample at which a section ends still belongs to that section), then the move
        to the next section, the loop, or the end. Returns `value` (1.0) once finished. */
    float getNextValue() noexcept { return getNextValueAtSpeed (speed); }

    /** getNextValue for a caller that holds the stored speed in a register (a voice's render
        loop): a step within the running section inline, a section's end out of line. */
    float getNextValueAtSpeed (double storedSpeed) noexcept
    {
        if (currentSegment < 0)
            return value;

        auto& s = segments[(std::size_t) currentSegment];
        const double step = stepOf (s, storedSpeed);
        const float y = s.curved ? s.advanceCurved (step) : s.advanceStraight (step);
        value = y;

        if (s.progress >= 1.0)
            moveOnFrom (currentSegment);

        return y;
    }

    /** The progress step of section s at speed. A NaN or negative speed would leave the progress
        NaN (never ending) or running backwards: such a step holds the section instead. */
    static double stepOf (const Segment& s, double storedSpeed) noexcept
    {
        const double step = storedSpeed * s.increment;
        return step >= 0.0 ? step : 0.0;
    }

    /** The running section when it is straight, else null: a caller that steps many samples of one
        section in a loop of its own takes its progress, makes getNextValueAtSpeed's straight steps
        (advanceStraight's operations, in a register) and ends the run with endStraightRun. */
    Segment* getRunningStraightSection() noexcept
    {
        if (currentSegment < 0)
            return nullptr;
        auto& s = segments[(std::size_t) currentSegment];
        return s.curved ? nullptr : &s;
    }

    /** After a run of steps on the running straight section (its progress stored back): the last
        shape value, and the move to what follows when the section has ended. */
    void endStraightRun (float lastValue) noexcept
    {
        value = lastValue;
        if (segments[(std::size_t) currentSegment].progress >= 1.0)
            moveOnFrom (currentSegment);
    }

    /** Ends the sustain: without a loop nothing happens. A one-section loop being played is left
        at once; a longer loop finishes its pass and runs on past loopEnd. */
    void release() noexcept;

    bool isFinished() const noexcept { return currentSegment < 0; }

    std::vector<Segment> segments;
    bool pitchTrack = false; ///< time follows the sample's playback speed
    double sampleRate = 44100.0;
    bool loopIsSustain = false; ///< the loop holds until release (the volume envelope of a gated voice)
    bool released = false;
    int currentSegment = -1; ///< the running section; -1 when finished
    int levelSegment = 0;    ///< the section that ran last; never -1, so the end level stays readable
    int loopStart = -1;
    int loopEnd = -1;
    float value = 0.0f; ///< last shape value; 1.0 once finished
    double speed = 1.0; ///< factor on the running section's increment, written before each step

private:
    void enterSegment (int index) noexcept;
    void finish() noexcept;
    void moveOnFrom (int finishedSegment) noexcept;
    static float solveCurveParam (const Segment& segment, double progress) noexcept;
};
} // namespace plvq
