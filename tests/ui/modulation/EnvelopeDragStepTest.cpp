#include "ui/modulation/EnvelopeDragStep.h"
#include "ui/modulation/EnvelopeTrees.h"

#include <gtest/gtest.h>

namespace
{
using Indices = std::vector<int>;

/** Points at 0, 100, ..., 900 ms, all at 0.5, none always written. */
juce::ValueTree tenPoints()
{
    return testing_support::makeEnvelope(plvq::idEnvMod, 0.5, { { 0.5, 100.0 }, { 0.5, 100.0 }, { 0.5, 100.0 },
                                                                  { 0.5, 100.0 }, { 0.5, 100.0 }, { 0.5, 100.0 },
                                                                  { 0.5, 100.0 }, { 0.5, 100.0 }, { 0.5, 100.0 } });
}

/** One step of a drag: the points selected at the start moved by (dt, dv), as the graph moves them. */
const Indices& step(plvq::EnvelopeDragStep& drag, float dtMs, float dv)
{
    auto points = drag.getStartPoints();
    plvq::movePoints(points, drag.getSelected(), dtMs, dv);
    return drag.stagesToWrite(plvq::rewrittenDurations(points, dtMs >= 0.0f), points);
}

TEST(EnvelopeDragStep, WritesTheStagesAPointMovesAndTheOnesItMovedBefore)
{
    struct Case
    {
        const char* what;
        std::vector<int> selected;
        std::vector<int> alwaysWritten;
        std::vector<std::pair<float, float>> steps; ///< (dt ms, dv) from the press
        Indices lastWrite;
    };
    const Case cases[] = {
        { "a point moved in time: its section and the next", { 4 }, {}, { { 30.0f, 0.0f } }, { 4, 5 } },
        { "a point moved in level only", { 4 }, {}, { { 0.0f, 0.2f } }, { 4 } },
        { "no move writes nothing", { 4 }, {}, { { 0.0f, 0.0f } }, {} },
        { "a point back home is written back", { 4 }, {}, { { 30.0f, 0.2f }, { 0.0f, 0.0f } }, { 4, 5 } },
        { "a point pushing its neighbours", { 4 }, {}, { { 250.0f, 0.0f } }, { 4, 5, 6, 7 } },
        { "two selected points", { 2, 7 }, {}, { { -20.0f, 0.1f } }, { 2, 3, 7, 8 } },
        { "the last point has no next section", { 9 }, {}, { { 50.0f, 0.0f } }, { 9 } },
        { "stages the constraints set are always written", { 4 }, { 0, 9, -1, 12 }, { { 0.0f, 0.1f } }, { 0, 4, 9 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto envelope = tenPoints();
        std::vector<bool> selected(10, false);
        for (const auto i : c.selected)
            selected[static_cast<size_t>(i)] = true;
        plvq::EnvelopeDragStep drag;
        drag.begin(envelope, selected, c.alwaysWritten);
        ASSERT_TRUE(drag.isFor(envelope, 10));
        EXPECT_FALSE(drag.isFor(envelope.createCopy(), 10)) << "another press";
        EXPECT_FALSE(drag.isFor(envelope, 9)) << "another number of points";
        Indices written;
        for (const auto& [dt, dv] : c.steps)
            written = step(drag, dt, dv);
        EXPECT_EQ(written, c.lastWrite);
    }
}

TEST(EnvelopeDragStep, ComparesWithTheStoredValuesAsTheTreeDoes)
{
    // Stored values are outside input: what the tree's own comparison finds different from what a
    // step computes (text of another number, a missing duration) is written; text of the same
    // number compares equal there and is left as it is.
    auto envelope = tenPoints();
    auto stages = envelope.getChildWithName(plvq::idStages);
    stages.getChild(2).setProperty(plvq::idTarget, "0.5", nullptr);
    stages.getChild(3).setProperty(plvq::idTarget, "half", nullptr);
    stages.getChild(6).removeProperty(plvq::idDuration, nullptr);
    plvq::EnvelopeDragStep drag;
    drag.begin(envelope, std::vector<bool>(10, false), {});
    auto points = drag.getStartPoints();
    points[6].timeMs = 600.0; // a missing duration reads 0; the step keeps the point at 600 ms
    for (size_t i = 7; i < points.size(); ++i)
        points[i].timeMs += 100.0;
    EXPECT_EQ(drag.stagesToWrite(plvq::rewrittenDurations(points, true), points), (Indices { 3, 6 }));
}
} // namespace
