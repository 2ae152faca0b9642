/*
 * Tests the maths behind the envelope editor, each function called directly on values or trees. It
 * covers where stored stages place handles and control points, and how dragged or box-scaled
 * points move. It also covers the paths drawn for an envelope, value and time ticks, drawing
 * alphas, the view limit and the distance from a point to a path. Helpers build point lists and
 * turn the durations a drag rewrites back into absolute times, so cases compare times rather than
 * durations. A fixture maps 0..1000 ms to 0..1000 px and values 0..1 to 200..0 px for the cases
 * measured in pixels.
 */
#include "ui/modulation/EnvelopeEditMaths.h"

#include "ui/modulation/EnvelopeTrees.h"
#include "ui/toolkit/graph/DisplayAxisLinear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using plvq::EnvelopePoint;
using testing_support::makeEnvelope;

// Points at the given times, each at value 0.5.
std::vector<EnvelopePoint> pointsAt(std::initializer_list<double> times)
{
    std::vector<EnvelopePoint> points;
    for (const auto t : times)
        points.push_back({ t, 0.5 });
    return points;
}

/** Point times after writing the durations of a drag. */
std::vector<double> timesAfter(const std::vector<EnvelopePoint>& points, bool forward)
{
    std::vector<double> times;
    double t = 0.0;
    const auto durations = plvq::rewrittenDurations(points, forward);
    // The first duration belongs to the start point, which stays at 0, so each later time is the
    // running sum; durations {x, 100, 50} give 0, 100, 150.
    for (size_t i = 0; i < durations.size(); ++i)
        times.push_back(t += (i == 0 ? 0.0 : durations[i]));
    return times;
}

TEST(EnvelopeEditMaths, HandlePlacesClampEveryStoredValue)
{
    auto envelope = makeEnvelope(plvq::idEnvMod, 0.2, { { 1.7, 250000.0 }, { -0.5, 100.0 } });
    auto stage0 = testing_support::stageOf(envelope, 0);
    stage0.setProperty(plvq::idDuration, 500.0, nullptr); // the start point's duration is ignored
    auto stage2 = testing_support::stageOf(envelope, 2);
    stage2.setProperty(plvq::idC1x, 1.5, nullptr);
    stage2.setProperty(plvq::idC1y, "text", nullptr); // not a number: the lower bound
    stage2.removeProperty(plvq::idC2x, nullptr);

    // The 250000 ms duration is held at 100000, so stage 2 sits at 100000 + 100 = 100100. The
    // value 1.7 becomes 1 and -0.5 becomes 0. The control x of 1.5 is held at 0.96 of the 100 ms
    // section, and the removed one lands at 0.04.
    const auto places = plvq::envelopeHandlePlaces(plvq::EnvelopeData(envelope));
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0].point, juce::Point<float>(0.0f, 0.2f));
    EXPECT_EQ(places[1].point, juce::Point<float>(100000.0f, 1.0f));
    EXPECT_EQ(places[2].point, juce::Point<float>(100100.0f, 0.0f));
    EXPECT_FLOAT_EQ(places[2].control1.x, 100000.0f + 0.96f * 100.0f);
    EXPECT_FLOAT_EQ(places[2].control1.y, 1.0f);
    EXPECT_FLOAT_EQ(places[2].control2.x, 100000.0f + 0.04f * 100.0f);
}

// A tree parsed back from XML holds its numbers as text, as the isString check confirms. Its
// handle places must still match the numeric tree's within rounding.
TEST(EnvelopeEditMaths, NumbersReadFromXmlTextPlaceHandlesAsNumbers)
{
    const auto envelope = makeEnvelope(plvq::idEnvMod, 0.2, { { 0.8, 60.0 }, { 0.0, 240.0 } });
    const auto fromXml = juce::ValueTree::fromXml(envelope.toXmlString());
    ASSERT_TRUE(testing_support::stageOf(fromXml, 1)[plvq::idDuration].isString());
    const auto expected = plvq::envelopeHandlePlaces(plvq::EnvelopeData(envelope));
    const auto places = plvq::envelopeHandlePlaces(plvq::EnvelopeData(fromXml));
    ASSERT_EQ(places.size(), expected.size());
    for (size_t i = 0; i < places.size(); ++i)
    {
        EXPECT_NEAR(places[i].point.x, expected[i].point.x, 1.0e-3);
        EXPECT_NEAR(places[i].point.y, expected[i].point.y, 1.0e-6);
        EXPECT_NEAR(places[i].control1.y, expected[i].control1.y, 1.0e-6);
    }
}

// A selected point pushes its neighbours in the direction of the move so consecutive points stay
// 0.1 ms apart. Point 2 of 0, 100, 200, 300 dragged to 50 pushes point 1 back to 49.9, while point
// 3 stays at 300. A target of 300000 ms stops at 100000.
TEST(EnvelopeEditMaths, MovingPushesNeighboursWithMinimumSpacing)
{
    const struct
    {
        std::vector<double> before;
        int dragged;
        double toMs;
        std::vector<double> after;
    } rows[] = {
        { { 0, 100, 200, 300 }, 2, 50.0, { 0, 49.9, 50, 300 } },
        { { 0, 100, 200 }, 1, 250.0, { 0, 250, 250.1 } },
        { { 0, 0.1, 10, 20 }, 2, 0.0, { 0, 0.1, 0.2, 20.2 } },
        { { 0, 100, 200 }, 1, 300000.0, { 0, 100000, 100000.1 } },
        { { 0, 100, 200 }, 0, 80.0, { 0, 100, 200 } },   // the start point keeps its time
        { { 0, 100, 200 }, 0, -80.0, { 0, 100, 200 } },
    };
    for (const auto& row : rows)
    {
        std::vector<EnvelopePoint> points;
        for (const auto t : row.before)
            points.push_back({ t, 0.5 });
        std::vector<bool> selected(points.size(), false);
        selected[(size_t) row.dragged] = true;
        // dt is measured from the dragged point's own time, and its sign picks the direction
        // timesAfter rewrites durations in.
        const auto dt = (float) (row.toMs - row.before[(size_t) row.dragged]);
        plvq::movePoints(points, selected, dt, 0.0f);
        const auto times = timesAfter(points, dt >= 0.0f);
        ASSERT_EQ(times.size(), row.after.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], row.after[i], 1e-6) << "point " << i << " dragged " << row.dragged << " to " << row.toMs;
    }
}

// Moved values are clamped to 0..1: 0.5 + 0.8 gives 1, 0.5 - 0.7 gives 0 and 0.5 + 0.25 gives
// 0.75. The unselected start point keeps 0.5.
TEST(EnvelopeEditMaths, MovedValuesStayWithinZeroToOne)
{
    for (const auto& [dv, expected] : { std::pair { 0.8f, 1.0 }, { -0.7f, 0.0 }, { 0.25f, 0.75 } })
    {
        auto points = pointsAt({ 0, 100 });
        plvq::movePoints(points, { false, true }, 0.0f, dv);
        EXPECT_DOUBLE_EQ(points[1].value, expected) << dv;
        EXPECT_DOUBLE_EQ(points[0].value, 0.5);
    }
}

struct AxesFixture
{
    AxesFixture()
    {
        // The value axis runs 200 px to 0 px, so value 1 is at the top; each axis is updated
        // before positions are read.
        time = plvq::DisplayAxisLinear(0.0f, 1000.0f, 0.0f, 1000.0f); // 1 px per ms
        value = plvq::DisplayAxisLinear(0.0f, 1.0f, 200.0f, 0.0f);
        time.update();
        value.update();
    }

    plvq::DisplayAxisLinear time;
    plvq::DisplayAxisLinear value;
};

// Handle 3 scales the box about its left side. The 200 px width plus 100 px gives a factor of 1.5,
// so the point at 300 ms, 200 ms from the 100 ms anchor, moves to 100 + 1.5 x 200 = 400. The point
// at the anchor stays put.
TEST(EnvelopeEditMaths, BoxScalingAboutTheOppositeSide)
{
    AxesFixture axes;
    // Selected points at 100 and 300 ms: a box 200 px wide, widened by 100 px with its right-middle handle.
    std::vector<EnvelopePoint> points { { 0, 0.0 }, { 100, 0.5 }, { 300, 0.5 } };
    const auto scaling = plvq::boxScaling(3, { 100.0f, 100.0f, 200.0f, 0.0f }, { 100.0f, 0.0f }, axes.time, axes.value);
    EXPECT_FLOAT_EQ(scaling.sx, 1.5f);
    EXPECT_FLOAT_EQ(scaling.sy, 1.0f);
    plvq::scalePoints(points, { false, true, true }, scaling, axes.time, axes.value);
    EXPECT_NEAR(points[1].timeMs, 100.0, 1e-3);
    EXPECT_NEAR(points[2].timeMs, 400.0, 1e-3);
    EXPECT_DOUBLE_EQ(points[2].value, 0.5);

    // A bottom-right corner dragged up by 0.25 (50 px) over a box 100 px high halves its height.
    const auto corner = plvq::boxScaling(4, { 100.0f, 50.0f, 200.0f, 100.0f }, { 0.0f, 0.25f }, axes.time, axes.value);
    // The anchor is the box's top-left corner, opposite the dragged one. A rise of 0.25 is 50 px
    // up on the inverted axis, so the 100 px height becomes 50.
    EXPECT_EQ(corner.anchor, juce::Point<float>(100.0f, 50.0f));
    EXPECT_FLOAT_EQ(corner.sx, 1.0f);
    EXPECT_FLOAT_EQ(corner.sy, 0.5f);
}

// For each of the eight handles k, the factors must be finite and exactly 1 along any direction
// with zero extent.
TEST(EnvelopeEditMaths, BoxWithoutWidthOrHeightIsNotScaledThatWay)
{
    AxesFixture axes;
    // Every handle over a box of zero width, zero height and both: finite factors, 1 along a
    // direction without extent.
    for (const auto& bounds : { juce::Rectangle<float>(100, 50, 0, 100), juce::Rectangle<float>(100, 50, 200, 0),
                                juce::Rectangle<float>(100, 50, 0, 0) })
        for (int k = 0; k < 8; ++k)
        {
            const auto s = plvq::boxScaling(k, bounds, { 40.0f, 0.1f }, axes.time, axes.value);
            EXPECT_TRUE(std::isfinite(s.sx) && std::isfinite(s.sy)) << k;
            if (bounds.getWidth() == 0.0f)
            {
                EXPECT_EQ(s.sx, 1.0f) << k;
            }
            if (bounds.getHeight() == 0.0f)
            {
                EXPECT_EQ(s.sy, 1.0f) << k;
            }
        }
}

// Control points are fractions of a section starting at 0 and lasting 100 ms. x is the time's
// fraction, held to 0.04..0.96, and a NaN time takes 0.04. y is the value's place between the
// start and end values, clamped to 0..1. A flat section keeps the stored y of 0.3.
TEST(EnvelopeEditMaths, CurveControlPointsStayInsideTheirSection)
{
    const struct
    {
        float time, value;
        double startValue, endValue, storedY;
        double x, y;
    } rows[] = {
        { 50.0f, 0.5f, 0.0, 1.0, 0.3, 0.5, 0.5 },        // section 0..100 ms rising 0..1
        { -20.0f, 0.5f, 0.0, 1.0, 0.3, (double) 0.04f, 0.5 }, // before the section
        { 180.0f, 0.5f, 0.0, 1.0, 0.3, (double) 0.96f, 0.5 }, // beyond it
        { 50.0f, 1.4f, 0.0, 1.0, 0.3, 0.5, 1.0 },        // above the end value
        { 50.0f, -0.4f, 0.0, 1.0, 0.3, 0.5, 0.0 },
        { 25.0f, 0.9f, 0.6, 0.6, 0.3, 0.25, 0.3 },       // flat: x only
        { std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0, 1.0, 0.3, (double) 0.04f, 0.5 },
    };
    for (const auto& row : rows)
    {
        const auto c = plvq::curveControlPoint(row.time, row.value, 0.0f, 100.0, row.startValue, row.endValue, row.storedY);
        EXPECT_NEAR(c.x, row.x, 1e-6) << row.time << " " << row.value;
        EXPECT_NEAR(c.y, row.y, 1e-6) << row.time << " " << row.value;
    }
}

TEST(EnvelopeEditMaths, PathsOpenClosedAndPinned)
{
    // These axes put 0..1000 ms on 0..400 px and 0..1 on 100..0 px, so the 500 ms ramp ends at x
    // 200 and value 1 at y 0.
    plvq::DisplayAxisLinear time(0.0f, 1000.0f, 0.0f, 400.0f);
    plvq::DisplayAxisLinear value(0.0f, 1.0f, 100.0f, 0.0f);
    time.update();
    value.update();
    const plvq::EnvelopeData ramp(makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 500.0 } }));

    const auto open = plvq::envelopePath(ramp, false, time, value, false, 400.0f, 100.0f);
    EXPECT_EQ(open.getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 401.0f, 100.0f)); // level continues to width + 1
    const auto pinned = plvq::envelopePath(ramp, false, time, value, true, 400.0f, 100.0f);
    EXPECT_EQ(pinned.getBounds().getRight(), 200.0f); // ends at the last point
    // The closed path reaches y 101, one past the height. At x 150 the ramp is at y 25, so (150,
    // 90) lies under it and is inside; at x 50 it is at y 75, so (50, 20) lies above it and is
    // not.
    const auto closed = plvq::envelopePath(ramp, true, time, value, true, 400.0f, 100.0f);
    EXPECT_EQ(closed.getBounds(), juce::Rectangle<float>(0.0f, 0.0f, 200.0f, 101.0f));
    EXPECT_TRUE(closed.contains(150.0f, 90.0f));
    EXPECT_FALSE(closed.contains(50.0f, 20.0f));

    // Only a start point: a level line open, and a strip of no width closed.
    const plvq::EnvelopeData single(makeEnvelope(plvq::idEnvMod, 0.5, {}));
    EXPECT_EQ(plvq::envelopePath(single, false, time, value, false, 400.0f, 100.0f).getBounds(),
              juce::Rectangle<float>(0.0f, 50.0f, 401.0f, 0.0f));
    EXPECT_EQ(plvq::envelopePath(single, true, time, value, false, 400.0f, 100.0f).getBounds().getWidth(), 0.0f);

    // Sections beyond the first that ends right of the width are left out.
    const plvq::EnvelopeData longOne(makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 1500.0 }, { 0.0, 1000.0 } }));
    // The first section ends at 1500 ms, 600 px, past the 400 px width, so it is kept and the
    // second section after it is dropped.
    EXPECT_EQ(plvq::envelopePath(longOne, true, time, value, false, 400.0f, 100.0f).getBounds().getRight(), 600.0f);
}

// Shows each tick as its position to four decimals, followed by its quoted label when it has one.
juce::String describe(const std::vector<plvq::EnvelopeTick>& ticks)
{
    juce::StringArray parts;
    for (const auto& t : ticks)
        parts.add(juce::String(t.position, 4) + (t.label.isEmpty() ? "" : "'" + t.label + "'"));
    return parts.joinIntoString(" ");
}

TEST(EnvelopeEditMaths, ValueTicksByTypeAmountAndPolarity)
{
    const auto ticksFor = [](const juce::Identifier& type, juce::var amount, int polarity)
    {
        juce::ValueTree envelope(type);
        if (!amount.isVoid())
            envelope.setProperty(plvq::idModFactN, amount, nullptr);
        envelope.setProperty(plvq::idPol, polarity, nullptr);
        return plvq::envelopeValueTicks(envelope);
    };
    // Keeps only the labels of ticks within 0..1, with a small tolerance, so ticks outside the
    // graph do not count.
    const auto labels = [](const std::vector<plvq::EnvelopeTick>& ticks)
    {
        juce::StringArray texts;
        for (const auto& t : ticks)
            if (t.position >= -1.0e-4 && t.position <= 1.0 + 1.0e-4)
                texts.add(t.label);
        return texts.joinIntoString(" ");
    };
    EXPECT_EQ(describe(ticksFor(plvq::idEnvVol, 12.0, 0)), "0.4000'24' 0.7000'12' 0.8500'6' 1.0000'0'");
    EXPECT_EQ(labels(ticksFor(plvq::idEnvMod, 12.0, 0)), "0 2 4 6 8 10 12");
    // Polarity 2 labels run 1 .5 0 .5 1, the same on both sides of the middle, and leading zeros
    // are dropped.
    EXPECT_EQ(labels(ticksFor(plvq::idEnvMod, 1.0, 2)), "1 .5 0 .5 1");
    // The filter envelope's labels depend only on the amount's magnitude, so -3 and 3 agree.
    EXPECT_EQ(labels(ticksFor(plvq::idEnvFilter, -3.0, 0)), labels(ticksFor(plvq::idEnvFilter, 3.0, 0)));
    EXPECT_EQ(labels(ticksFor(plvq::idEnvMod, 0.2, 0)), "0 .05 .1 .15 .2");
    // With no amount stored, polarity 1 labels 0 to 1 in steps of .2.
    EXPECT_EQ(labels(ticksFor(plvq::idEnvMod, {}, 1)), "0 .2 .4 .6 .8 1");
    EXPECT_TRUE(ticksFor(plvq::idEnvMod, 0.0, 0).empty());
    EXPECT_TRUE(ticksFor(plvq::idEnvMod, 1.0, 3).empty());
    EXPECT_LE(ticksFor(plvq::idEnvMod, 1.0e9, 0).size(), 1000u); // an absurd amount stays bounded
    // -0.004 is labelled 0, not as a negative number, and 20 as a plain whole number.
    EXPECT_EQ(plvq::envelopeValueLabel(-0.004f), "0");
    EXPECT_EQ(plvq::envelopeValueLabel(20.0f), "20");
}

// At 400 px over 0..1000 ms, ticks fall every 10 ms. Each 100 ms tick has length 12, each other 50
// ms tick 6 and the rest 3, and only the 100 ms ticks are labelled.
TEST(EnvelopeEditMaths, TimeTicksForFourHundredPixelsPerSecond)
{
    const auto ticks = plvq::envelopeTimeTicks(0.0, 1000.0, 400.0);
    ASSERT_EQ(ticks.size(), 100u); // every 10 ms, none at the view end
    juce::StringArray labelled;
    for (const auto& t : ticks)
    {
        const auto ms = juce::roundToInt(t.position);
        const float expected = ms % 100 == 0 ? 12.0f : (ms % 50 == 0 ? 6.0f : 3.0f);
        EXPECT_EQ(t.length, expected) << ms;
        if (t.label.isNotEmpty())
            labelled.add(t.label);
    }
    EXPECT_EQ(labelled.joinIntoString(" "), "0 100 200 300 400 500 600 700 800 900");

    const struct
    {
        double q, step, major, minor;
    } rows[] = { { 7.9, 1000, 10000, 5000 }, { 8.0, 1000, 5000, 5000 }, { 79.0, 100, 1000, 500 },
                 { 799.0, 10, 100, 50 },     { 7999.0, 1, 10, 5 },      { 79999.0, 0.1, 1, 0.5 },
                 { 399999.0, 0.1, 0.5, 0.5 }, { 400000.0, 0.05, 0.1, 0.1 } };
    // Step, major and minor spacing shrink in powers of ten as q passes each threshold. For
    // example, 79 gives step 100, major 1000 and minor 500, while 8 gives step 1000 with both
    // major and minor at 5000.
    for (const auto& row : rows)
    {
        const auto s = plvq::timeTickSteps(row.q);
        EXPECT_EQ(s.step, row.step) << row.q;
        EXPECT_EQ(s.major, row.major) << row.q;
        EXPECT_EQ(s.minor, row.minor) << row.q;
    }
    // A huge span stays bounded in tick count, and an infinite end gives no ticks.
    EXPECT_LE(plvq::envelopeTimeTicks(0.0, 1.0e12, 0.0001).size(), 10000u);
    EXPECT_TRUE(plvq::envelopeTimeTicks(0.0, std::numeric_limits<double>::infinity(), 400.0).empty());
}

TEST(EnvelopeEditMaths, DrawingAlphas)
{
    EXPECT_FLOAT_EQ(plvq::referenceAlpha(1), 0.22f);
    EXPECT_FLOAT_EQ(plvq::referenceAlpha(2), (float) (0.22 * 13 / 20));
    EXPECT_FLOAT_EQ(plvq::referenceAlpha(3), (float) (0.22 * 24 / 54));
    EXPECT_FLOAT_EQ(plvq::referenceAlpha(20), (float) (0.22 * 349 / 4864));
    // The alpha stops changing past some count, as 16 and 20 give the same value.
    EXPECT_EQ(plvq::referenceAlpha(20), plvq::referenceAlpha(16));
    EXPECT_FLOAT_EQ(plvq::multiEnvelopeAlpha(2), 0.65f);
    EXPECT_FLOAT_EQ(plvq::multiEnvelopeAlpha(3), 24.0f / 54.0f);
    EXPECT_FLOAT_EQ(plvq::multiEnvelopeAlpha(4), 37.0f / 112.0f);
}

TEST(EnvelopeEditMaths, ViewLimitCoversEnvelopesSampleAndView)
{
    const auto limitFor = [](juce::ValueTree envelope, double viewMax)
    { return plvq::envelopeViewLimit({ envelope }, viewMax); };
    // A 400 ms envelope under a 600 ms view gives 1000. Below it, 2000 ms gives 1.5 x 2000 = 3000,
    // and a 5000 ms view wins over a short envelope.
    EXPECT_EQ(limitFor(makeEnvelope(plvq::idEnvMod, 0, { { 1, 400 } }), 600.0), 1000.0);
    EXPECT_EQ(limitFor(makeEnvelope(plvq::idEnvMod, 0, { { 1, 2000 } }), 600.0), 3000.0);
    EXPECT_EQ(limitFor(makeEnvelope(plvq::idEnvMod, 0, { { 1, 400 } }), 5000.0), 5000.0);

    auto sampleEnvelope = makeEnvelope(plvq::idEnvVol, 1, { { 0, 100 } });
    auto layer = testing_support::makeLayer(idSample, sampleEnvelope);
    juce::ValueTree range(idActRange);
    range.setProperty(plvq::idMin, 0, nullptr);
    range.setProperty(plvq::idMax, 88200, nullptr);
    layer.appendChild(range, nullptr);
    layer.setProperty(plvq::idSampleRate, 0, nullptr); // read as 44100
    // 88200 samples at 44100 Hz span 2000 ms, which sets the limit over the 100 ms envelope.
    EXPECT_EQ(limitFor(sampleEnvelope, 0.0), 2000.0);

    // A longer second envelope counts when the first is no sample layer's.
    const auto first = makeEnvelope(plvq::idEnvMod, 0, { { 1, 100 } });
    const auto second = makeEnvelope(plvq::idEnvMod, 0, { { 1, 4000 } });
    EXPECT_EQ(plvq::envelopeViewLimit({ first, second }, 0.0), 6000.0);
}

// The result is the squared distance to the nearest point of any segment. 3 px above the first
// segment gives 9 and 4 px right of the second gives 16. (-3, -4) measures to the end at the
// origin, giving 25, and an empty path gives a huge value.
TEST(EnvelopeEditMaths, DistanceToAPathTakesTheNearestSegment)
{
    juce::Path path;
    path.startNewSubPath(0.0f, 0.0f);
    path.lineTo(100.0f, 0.0f);
    path.lineTo(100.0f, 50.0f);
    EXPECT_FLOAT_EQ(plvq::squaredDistanceToPath(path, { 50.0f, 3.0f }), 9.0f);
    EXPECT_FLOAT_EQ(plvq::squaredDistanceToPath(path, { 104.0f, 25.0f }), 16.0f);
    EXPECT_FLOAT_EQ(plvq::squaredDistanceToPath(path, { -3.0f, -4.0f }), 25.0f); // beyond an end
    EXPECT_GT(plvq::squaredDistanceToPath({}, { 0.0f, 0.0f }), 1.0e30f);
}
} // namespace
