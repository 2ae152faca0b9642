/*
 * Checks the playable Envelope by building it from test points through makeEnvelope, calling start
 * with an offset, then stepping getNextValue while reading currentSegment, levelSegment, value and
 * each section's progress. getNextValue returns the running section's shape from 0 to 1, not a
 * level. A finished envelope reads 1. Sample counts follow from duration, sample rate and speed.
 * Curved sections are measured against an independent double-precision Bezier reference. Loops,
 * release, bad rates and speeds, and copies into a voice are each driven through their edge cases.
 */
#include "sound/envelope/Envelope.h"

#include "EnvelopeTrees.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using envelopetest::makeEnvelope;
using envelopetest::Point;
using plvq::Envelope;

namespace
{
/** Steps until the envelope finishes (or maxSamples) and returns the number of calls. */
int countSamplesToEnd(Envelope& envelope, int maxSamples = 1 << 20)
{
    // The cap stops a stalled envelope, for example one at speed zero, from looping forever. The
    // count includes the call that finishes, so a 512-sample section returns 512.
    int n = 0;
    while (! envelope.isFinished() && n < maxSamples)
    {
        envelope.getNextValue();
        ++n;
    }
    return n;
}

/** Independent reference of a curved section: the Bezier curve through the stored (clamped)
    handles in double, with x(t) = progress solved by bisection. */
double referenceShape(const Envelope::Segment& s, double progress)
{
    // The curve's end values are fixed at 0 and 1, so only the two handle coordinates enter: B(t)
    // = 3u²t·a + 3ut²·b + t³.
    const auto bezier = [](double a, double b, double t) {
        const double u = 1.0 - t;
        return 3.0 * u * u * t * a + 3.0 * u * t * t * b + t * t * t;
    };
    double low = 0.0, high = 1.0;
    // Bisection keeps x(low) below progress and x(high) at or above it. After 100 halvings the
    // bracket is far finer than double resolution, and y is taken at its midpoint.
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (low + high);
        (bezier(s.c1x, s.c2x, mid) < progress ? low : high) = mid;
    }
    return bezier(s.c1y, s.c2y, 0.5 * (low + high));
}
} // namespace

TEST(Envelope, NewEnvelopeHoldsTheDefaultStartPoint)
{
    const Envelope e;
    ASSERT_EQ(e.getNumSegments(), 1);
    EXPECT_GE(e.segments.capacity(), 16u);
    // A fresh envelope shows currentSegment -1, the same value StartAtAnOffset reads for an
    // envelope that finishes at once.
    EXPECT_EQ(e.currentSegment, -1);
    EXPECT_EQ(e.levelSegment, 0);
    EXPECT_EQ(e.loopStart, -1);
    EXPECT_EQ(e.loopEnd, -1);
    EXPECT_EQ(e.sampleRate, 44100.0);
    EXPECT_EQ(e.speed, 1.0);

    // The coefficients of a default point 0 of level 1.0.
    const auto& s = e.segments[0];
    EXPECT_TRUE(s.curved);
    EXPECT_EQ(s.c1x, 0.4f);
    EXPECT_EQ(s.c1y, 1.0f / 3.0f);
    EXPECT_EQ(s.c2x, 0.6f);
    EXPECT_EQ(s.c2y, 2.0f / 3.0f);
    // 0.6f - 0.4f - 0.4f is not exactly -0.2f in float: these four are within a few roundings.
    EXPECT_NEAR(s.xA, 0.4f, 1e-7);
    EXPECT_NEAR(s.xB, -0.6f, 1e-7);
    EXPECT_EQ(s.xC, 1.2f);
    EXPECT_NEAR(s.dxA, 1.2f, 4e-7);
    EXPECT_NEAR(s.dxB, -1.2f, 4e-7);
    // y handles on the thirds give yA = yB = 0 and yC = 1, so y(t) = t. Only the x handles off the
    // thirds make this point curved.
    EXPECT_EQ(s.yA, 0.0f);
    EXPECT_EQ(s.yB, 0.0f);
    EXPECT_EQ(s.yC, 1.0f);
    EXPECT_EQ(s.durationMs, 0.0);
    // A zero-length section still stores increment 1 before any setSampleRate. After makeEnvelope
    // sets the rate, such sections read infinite instead.
    EXPECT_EQ(s.increment, 1.0);
    EXPECT_EQ(s.targetLevel, 1.0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e.segments.data()) % 16, 0u);
}

TEST(Envelope, ResizingAppendsStraightTenMillisecondSections)
{
    Envelope e;
    e.setNumSegments(3);
    const auto& s = e.segments[2];
    EXPECT_FALSE(s.curved);
    EXPECT_EQ(s.durationMs, 10.0);
    // The stored 0.1 is not 1000/(10·44100), the value the default rate would give, so appended
    // sections keep it until setSampleRate runs.
    EXPECT_EQ(s.increment, 0.1);
    EXPECT_EQ(s.targetLevel, 0.0);

    e.setNumSegments(1000); // a table never grows past the addressable points
    EXPECT_EQ(e.getNumSegments(), Envelope::maxSegments);
    // A negative count clamps to an empty table.
    e.setNumSegments(-4);
    EXPECT_EQ(e.getNumSegments(), 0);
}

struct TimingCase
{
    double sampleRate;
    double durationMs;
    double speed;
    int expectedSamples;
};

class EnvelopeTiming : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P(EnvelopeTiming, SectionMovesOnAfterTheExactSampleCount)
{
    const auto c = GetParam();
    auto e = makeEnvelope({ { 0, 0 }, { c.durationMs, 1 } }, c.sampleRate);
    e.start(0.0);
    e.speed = c.speed;
    // At 32 kHz, 16 ms is 512 samples. Speed 2 halves that to 256 and speed 0.5 doubles it to
    // 1024, so speed scales every step.
    EXPECT_EQ(countSamplesToEnd(e), c.expectedSamples);
}

// A fractional count rounds up: 44.1 samples take 45 calls. A zero or tiny length still takes one
// call.
INSTANTIATE_TEST_SUITE_P(Envelope,
                         EnvelopeTiming,
                         ::testing::Values(TimingCase { 32000, 16, 1, 512 },
                                           TimingCase { 32000, 16, 2, 256 },
                                           TimingCase { 32000, 16, 0.5, 1024 },
                                           // 1/480 added 480 times in double ends just
                                           // below 1: one sample more than 10 ms.
                                           TimingCase { 48000, 10, 1, 481 },
                                           TimingCase { 44100, 1, 1, 45 }, // 44.1 samples
                                           TimingCase { 44100, 0, 1, 1 },  // zero length: one sample
                                           TimingCase { 44100, 0.01, 8, 1 }));

TEST(Envelope, StraightSectionYieldsItsProgressExactly)
{
    // Handles on the diagonal, even off the thirds, make a straight section.
    auto e = makeEnvelope({ { 0, 0 }, { 16, 1, 0.5, 0.5, 0.5, 0.5 }, { 16, 0 } }, 32000.0);
    ASSERT_FALSE(e.segments[1].curved);
    e.start(0.0);

    for (int k = 0; k < 512; ++k)
    {
        ASSERT_EQ(e.levelSegment, 1);
        // The increment 1/512 is a power of two, so the accumulated progress k/512 is exact and
        // the float compare can be strict.
        ASSERT_EQ(e.getNextValue(), (float) k / 512.0f) << "sample " << k;
    }
    // The section ended on the last call, which still returned its own 511/512; the next
    // sample is the new section at progress 0.
    EXPECT_EQ(e.levelSegment, 2);
    // Section 2 falls from level 1 to 0, yet it starts at 0 here, because the returned value is
    // the section's shape, not its level.
    EXPECT_EQ(e.getNextValue(), 0.0f);
}

TEST(Envelope, FinishedEnvelopeHoldsOneAndKeepsItsLastSection)
{
    // Each section is 1 ms at 4 kHz, so 4 samples, and 8 calls run both sections to their end.
    auto e = makeEnvelope({ { 0, 0 }, { 1, 1 }, { 1, 0.5 } }, 4000.0); // 4 samples per section
    e.start(0.0);
    float last = -1.0f;
    for (int i = 0; i < 8; ++i)
        last = e.getNextValue();

    EXPECT_EQ(last, 0.75f); // the finishing call returns its own value
    EXPECT_TRUE(e.isFinished());
    // Once finished, value stays at 1 and levelSegment stays on the last section rather than
    // moving past the last point.
    EXPECT_EQ(e.value, 1.0f);
    EXPECT_EQ(e.levelSegment, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(e.getNextValue(), 1.0f);
    EXPECT_EQ(e.levelSegment, 2);
}

struct StartCase
{
    const char* name;
    double offsetMs;
    int expectedSegment; // -1: finished at once
    double expectedProgress;
};

TEST(Envelope, StartAtAnOffset)
{
    // Section 1 is 25 ms and section 2 is 500 ms. So 10 ms is 0.4 of section 1, 30 ms is 5 ms or
    // 0.01 into section 2, and 525 ms is the total length.
    const StartCase cases[] = {
        { "offset 0 runs section 1", 0.0, 1, 0.0 },
        { "inside section 1", 10.0, 1, 0.4 },
        { "at the end of section 1", 25.0, 2, 0.0 },
        { "inside section 2", 30.0, 2, 0.01 },
        { "at the total length", 525.0, -1, 0.0 },
        { "beyond the total length", 600.0, -1, 0.0 },
        { "negative offset counts as 0", -5.0, 1, 0.0 },
        { "NaN offset counts as 0", std::numeric_limits<double>::quiet_NaN(), 1, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto e = makeEnvelope({ { 0, 0.2 }, { 25, 1 }, { 500, 0 } }, 44100.0);
        // released is set first so the test can show that start clears it.
        e.released = true;
        e.start(c.offsetMs);
        EXPECT_FALSE(e.released);
        EXPECT_EQ(e.currentSegment, c.expectedSegment);
        if (c.expectedSegment < 0)
        {
            // Starting at or past the total length gives the finished state: value 1 and
            // levelSegment back on 0.
            EXPECT_EQ(e.value, 1.0f);
            EXPECT_EQ(e.levelSegment, 0);
            continue;
        }
        EXPECT_EQ(e.levelSegment, c.expectedSegment);
        EXPECT_DOUBLE_EQ(e.segments[(size_t) c.expectedSegment].progress, c.expectedProgress);
        // value still reads 0 after start, even at progress 0.4.
        EXPECT_EQ(e.value, 0.0f);
    }
}

TEST(Envelope, SinglePointEnvelopeFinishesAtStart)
{
    // A single point has no section to run, so start finishes at once. An empty table does the
    // same even with an offset.
    auto e = makeEnvelope({ { 0, 0.7 } }, 44100.0);
    e.start(0.0);
    EXPECT_TRUE(e.isFinished());
    EXPECT_EQ(e.levelSegment, 0);
    EXPECT_EQ(e.getNextValue(), 1.0f);

    Envelope empty;
    empty.setNumSegments(0);
    empty.start(12.0);
    EXPECT_TRUE(empty.isFinished());
    EXPECT_EQ(empty.getNextValue(), 1.0f);
}

struct LoopCase
{
    const char* name;
    int numPoints; // each section lasts two samples
    int loopStart;
    int loopEnd;
    int releaseBeforeSample; // -1: never
    std::vector<int> sections; // running section before each sample; -1 once finished
    bool releasedAfterwards;
};

TEST(Envelope, LoopsAndRelease)
{
    // Each row lists currentSegment before every sample, two samples per section. Release is
    // called just before the sample at releaseBeforeSample. In the rows with an equal or negative
    // start, release() leaves released false.
    const LoopCase cases[] = {
        { "loop 1-2 held repeats section 2", 4, 1, 2, -1, { 1, 1, 2, 2, 2, 2, 2, 2 }, false },
        { "loop from point 0 repeats from section 1", 5, 0, 4, -1, { 1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2 }, false },
        { "one-section loop 2-3 held", 5, 2, 3, -1, { 1, 1, 2, 2, 3, 3, 3, 3, 3, 3 }, false },
        { "released in section 2 before loop 2-3: section 3 once", 5, 2, 3, 2, { 1, 1, 2, 2, 3, 3, 4, 4, -1 }, true },
        { "released inside loop 2-3 leaves it at once", 5, 2, 3, 5, { 1, 1, 2, 2, 3, 4, 4, -1 }, true },
        { "released inside loop 2-3 without a section 4 ends", 4, 2, 3, 5, { 1, 1, 2, 2, 3, -1 }, true },
        { "released in section 1 of loop 1-3 skips to 3", 5, 1, 3, 0, { 1, 1, 3, 3, 4, 4, -1 }, true },
        { "released in section 2 of loop 1-3 finishes the pass", 5, 1, 3, 2, { 1, 1, 2, 2, 3, 3, 4, 4, -1 }, true },
        { "loop ending on the last point, released on the second pass", 5, 2, 4, 9,
          { 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4, -1 }, true },
        { "start equal to end is no loop", 5, 3, 3, 2, { 1, 1, 2, 2, 3, 3, 4, 4, -1 }, false },
        { "a negative start is no loop", 5, -1, 3, 2, { 1, 1, 2, 2, 3, 3, 4, 4, -1 }, false },
        { "a loop beyond the points never closes", 4, 2, 9, -1, { 1, 1, 2, 2, 3, 3, -1 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Point> points { { 0, 0 } };
        for (int i = 1; i < c.numPoints; ++i)
            points.push_back({ 2.0, i % 2 == 0 ? 0.0 : 1.0 });

        auto e = makeEnvelope(points, 1000.0, c.loopStart, c.loopEnd); // 2 ms at 1 kHz: 2 samples
        e.start(0.0);

        std::vector<int> seen;
        for (size_t i = 0; i < c.sections.size(); ++i)
        {
            // release() can move currentSegment at once, as in the row that jumps from 3 to 4
            // mid-section, so it runs before the section is recorded.
            if ((int) i == c.releaseBeforeSample)
                e.release();
            seen.push_back(e.currentSegment);
            e.getNextValue();
        }
        EXPECT_EQ(seen, c.sections);
        EXPECT_EQ(e.released, c.releasedAfterwards);
    }
}

TEST(Envelope, SpeedZeroNaNOrNegativeHoldsTheSection)
{
    for (const double speed : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE(speed);
        // The zero-length section 2 has an infinite increment at the host rate: times 0 it is NaN.
        auto e = makeEnvelope({ { 0, 0 }, { 10, 1 }, { 0, 1, 0.1, 0.6, 0.8, 0.9 } }, 1000.0);
        e.start(0.0);
        // Section 1 is 10 samples long, so after four samples the hold starts mid-section.
        for (int i = 0; i < 4; ++i)
            e.getNextValue();

        e.speed = speed;
        // Under each bad speed the value must stay fixed and progress must not become NaN.
        const float held = e.getNextValue();
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(e.getNextValue(), held);
        EXPECT_EQ(e.currentSegment, 1);
        EXPECT_FALSE(std::isnan(e.segments[1].progress));

        // Normal speed runs out section 1 to reach the zero-length section 2. The bad speed is
        // then applied there.
        e.speed = 1.0;
        while (e.currentSegment == 1)
            e.getNextValue();
        e.speed = speed;
        for (int i = 0; i < 10; ++i)
            ASSERT_FALSE(std::isnan(e.getNextValue()));
    }
}

struct CurveCase
{
    const char* name;
    double c1x, c1y, c2x, c2y;
    double tolerance = 0.0; // largest distance from the exact curve while stepping
};

TEST(Envelope, CurvedSectionFollowsItsBezierCurve)
{
    // One Newton step per sample from the predicted parameter tracks x(t) = progress. Measured
    // worst distances over 512 samples: ease in 7.6e-5, ease out 8.3e-5, s-curve and overshoot
    // 3e-7, and 4.7e-3 where the time axis nearly stalls (handles crossed in time).
    const CurveCase cases[] = {
        { "ease in", 0.6, 0.0, 0.9, 0.3, 2e-4 },
        { "ease out", 0.1, 0.7, 0.4, 1.0, 2e-4 },
        { "s-curve", 0.5, 0.0, 0.5, 1.0, 1e-5 },
        { "handles crossed in time", 0.96, 0.1, 0.04, 0.9, 1e-2 },
        { "overshooting handles", 0.3, 1.0, 0.7, 0.0, 1e-5 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto e = makeEnvelope({ { 0, 0 }, { 16, 1, c.c1x, c.c1y, c.c2x, c.c2y } }, 32000.0);
        const auto& s = e.segments[1];
        ASSERT_TRUE(s.curved);
        e.start(0.0);

        double worst = 0.0;
        int n = 0;
        while (! e.isFinished())
        {
            // progress is read before the call. A call returns the shape at the progress it began
            // from, as the straight section shows.
            const double progress = e.segments[1].progress;
            const float y = e.getNextValue();
            ASSERT_FALSE(std::isnan(y));
            // The reference uses the stored handles of s, so any clamping applied when the section
            // was built is part of the expected curve.
            worst = std::max(worst, std::abs(y - referenceShape(s, progress)));
            ++n;
        }
        EXPECT_EQ(n, 512); // the time axis is the progress: shapes do not change the length
        EXPECT_LT(worst, c.tolerance);

    }
}

TEST(Envelope, StartInsideACurvedSectionSolvesItsParameter)
{
    const CurveCase cases[] = {
        { "ease in", 0.6, 0.0, 0.9, 0.3 },
        { "s-curve", 0.5, 0.0, 0.5, 1.0 },
        { "handles crossed in time", 0.96, 0.1, 0.04, 0.9 },
        { "steep start", 0.04, 0.9, 0.05, 1.0 },
    };

    for (const auto& c : cases)
    {
        for (const double offsetMs : { 1.0, 37.5, 50.0, 99.0 })
        {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << offsetMs << " ms");
            auto e = makeEnvelope({ { 0, 0 }, { 100, 1, c.c1x, c.c1y, c.c2x, c.c2y } }, 44100.0);
            // start has to solve the curve parameter for the offset directly, without stepping
            // from 0.
            e.start(offsetMs);
            const auto& s = e.segments[1];
            ASSERT_EQ(e.currentSegment, 1);
            // The section is 100 ms, so progress is offsetMs/100: 37.5 ms gives 0.375.
            EXPECT_DOUBLE_EQ(s.progress, offsetMs / 100.0);
            // curveParam must map back through timeAt to the progress within 1e-5.
            EXPECT_LT(std::abs(s.timeAt(s.curveParam) - (float) s.progress), 1e-5f);
            EXPECT_NEAR(e.getNextValue(), referenceShape(s, offsetMs / 100.0), 1e-4);
        }
    }
}

TEST(Envelope, SampleRateSetsIncrementsAndRefusesNonsense)
{
    auto e = makeEnvelope({ { 0, 0 }, { 16, 1 }, { 0, 0 } }, 32000.0);
    // 16 ms at 32 kHz is 512 samples, so the increment is 1/512. The two zero-length points get an
    // infinite increment.
    EXPECT_EQ(e.segments[1].increment, 1.0 / 512.0);
    EXPECT_TRUE(std::isinf(e.segments[0].increment));
    EXPECT_TRUE(std::isinf(e.segments[2].increment));

    for (const double bad : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity() })
    {
        e.setSampleRate(bad);
        // Each rejected rate falls back to 44100 rather than keeping 32000, and increments are set
        // for it: 1000/(16·44100) ≈ 0.001417.
        EXPECT_EQ(e.sampleRate, 44100.0);
        EXPECT_EQ(e.segments[1].increment, 1000.0 / (16.0 * 44100.0));
    }
}

TEST(Envelope, VoiceCopyDoesNotAllocate)
{
    std::vector<Point> points { { 0, 0 } };
    // Every one of maxSegments points is filled, so the copy needs the full table.
    for (int i = 1; i < Envelope::maxSegments; ++i)
        points.push_back({ 1.0, 0.5 });
    const auto source = makeEnvelope(points, 48000.0, 3, 7);

    Envelope voice;
    voice.reserveForVoice();
    const auto* storage = voice.segments.data();
    voice.copyFrom(source);
    // After reserveForVoice, copyFrom fills the full table in the same storage, so the data
    // pointer is unchanged.
    EXPECT_EQ(voice.segments.data(), storage);
    EXPECT_EQ(voice.getNumSegments(), Envelope::maxSegments);
    EXPECT_EQ(voice.loopStart, 3);
    EXPECT_EQ(voice.loopEnd, 7);
    EXPECT_EQ(voice.sampleRate, 48000.0);

    // Without the voice's reserve the copy keeps to the room it has rather than allocate.
    Envelope small;
    const auto capacity = small.segments.capacity();
    small.copyFrom(source);
    EXPECT_EQ(small.segments.capacity(), capacity);
    // Without that reserve the copy is cut to the capacity the envelope already had.
    EXPECT_EQ((size_t) small.getNumSegments(), capacity);
}
