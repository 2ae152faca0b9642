/*
 * Tests how moving a boundary between trigger-weight bands shifts weight between the entries of a
 * group list. The static moveBoundary and weightToMove are checked on plain value trees. The
 * fixture tests drag real group handles on a detector display whose value range gives 1 dB per
 * pixel, with thresholds at -40 and 0. They check the weights written, the handle positions, and
 * that one drag is one undo step.
 */
#include "ui/detector/GroupWeightDrag.h"

#include "DetectorFixture.h"
#include "ui/support/UndoSnapshot.h"

namespace
{
// Builds detached group entries carrying only a trigger weight, so the static functions can be
// called without a display.
std::vector<juce::ValueTree> entriesWithWeights(std::initializer_list<double> weights)
{
    std::vector<juce::ValueTree> entries;
    for (const double w : weights)
        entries.push_back(juce::ValueTree(idSGroup).setProperty(idTriggerWeight, w, nullptr));
    return entries;
}

std::vector<double> weightsOf(const std::vector<juce::ValueTree>& entries)
{
    std::vector<double> result;
    for (const auto& entry : entries)
        result.push_back(static_cast<double>(entry[idTriggerWeight]));
    return result;
}

TEST(GroupWeightDrag, GiversAndTakers)
{
    struct Case
    {
        const char* what;
        std::initializer_list<double> weights;
        int boundary;
        float d;
        bool shift;
        std::vector<double> expected;
    };
    // Boundary i lies between entries i and i+1: moving it up takes weight from entry i and those
    // above and gives it to entry i+1 and below; moving down reverses this. In the third case
    // entry 1 gives 0.9, down to the 0.1 floor, entry 0 gives the remaining 0.6, and entry 2 takes
    // all 1.5.
    const Case cases[] = {
        { "up: the nearest band gives, the nearest below takes", { 1, 1 }, 0, 0.5f, false, { 0.5, 1.5 } },
        { "down: the band below gives", { 1, 1 }, 0, -0.5f, false, { 1.5, 0.5 } },
        { "nearest first, then the next one", { 1, 1, 1, 1 }, 1, 1.5f, false, { 0.4, 0.1, 2.5, 1 } },
        { "with Shift every band gives and takes an even share", { 1, 1, 1, 1 }, 1, 1.0f, true, { 0.5, 0.5, 1.5, 1.5 } },
        { "with Shift the floor still holds", { 1, 0.2, 1, 1 }, 1, 1.0f, true, { 0.5, 0.1, 1.3, 1.3 } },
        { "what the givers cannot spare is dropped", { 1, 1 }, 0, 5.0f, false, { 0.1, 1.9 } },
        { "a giver below the floor is raised to it", { 0.05, 1 }, 0, 0.3f, false, { 0.1, 1 } },
        { "no boundary there", { 1, 1 }, 1, 0.5f, false, { 1, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto entries = entriesWithWeights(c.weights);
        // With Shift and the 0.2 entry, entry 1 can spare only 0.1 and entry 0 its 0.5 share, so
        // the two takers split 0.6 and end at 1.3; with two entries there is no boundary 1, so the
        // last case changes nothing.
        GroupWeightDrag::moveBoundary(entries, c.boundary, c.d, c.shift, nullptr);
        const auto actual = weightsOf(entries);
        ASSERT_EQ(actual.size(), c.expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], c.expected[i], 1.0e-6) << "entry " << i;
    }
}

TEST(GroupWeightDrag, WeightToMoveNeedsAnOpenSpan)
{
    // A move from -20 to -10 is 10 dB of the 40 dB span between -40 and 0, a quarter, and a
    // quarter of 2 gives the expected 0.5. The opposite move gives -0.5. Touching or crossed
    // bounds give 0.
    EXPECT_FLOAT_EQ(GroupWeightDrag::weightToMove(-10, -20, 2, -40, 0), 0.5f);
    EXPECT_FLOAT_EQ(GroupWeightDrag::weightToMove(-30, -20, 2, -40, 0), -0.5f);
    EXPECT_EQ(GroupWeightDrag::weightToMove(-10, -20, 2, -20, -20), 0.0f);
    EXPECT_EQ(GroupWeightDrag::weightToMove(-10, -20, 2, -10, -30), 0.0f);
}

class GroupHandleDrag : public testing_support::DetectorTest
{
protected:
    GroupHandleDrag()
    {
        // The thresholds bound the span that group boundaries divide, 40 dB here.
        setThresholds(-40, 0);
        trigNode(idDispValueRange).setProperty(plvq::idMin, -190.0, nullptr); // 1 dB per pixel
        trigNode(idDispValueRange).setProperty(plvq::idMax, 20.0, nullptr);
    }
};

TEST_F(GroupHandleDrag, DraggingABoundaryShiftsWeightInOneUndoStep)
{
    auto upper = addEntry(std::nullopt, 2);
    auto lower = addEntry();
    makePane(TriggerDisplay::detectorMode);
    ASSERT_EQ(display().getGroupHandles().size(), 1u);
    // With equal shares of the 40 dB span, the single boundary sits halfway, at -20.
    EXPECT_FLOAT_EQ(display().getGroupHandles()[0]->value.y, -20.0f);

    testing_support::UndoSnapshot snapshot(layerList(), undoManager());
    // The drag ends at -10, 10 dB up: a quarter of the span times the total weight 2 moves 0.5
    // from the upper entry to the lower one.
    dragHandle(*display().getGroupHandles()[0], { -15, -10 });
    EXPECT_NEAR(static_cast<double>(upper[idTriggerWeight]), 0.5, 1e-6);
    EXPECT_NEAR(static_cast<double>(lower[idTriggerWeight]), 1.5, 1e-6);
    EXPECT_FLOAT_EQ(display().getGroupHandles()[0]->value.y, -10.0f);
    EXPECT_TRUE(snapshot.oneUndoRestores());
}

TEST_F(GroupHandleDrag, AStepWhileTheListChangedAndIsNotRebuiltYetWritesNothing)
{
    // The bands still name an entry that left the list until the end of the turn rebuilds them.
    auto upper = addEntry(1.0);
    auto middle = addEntry(1.0);
    auto lower = addEntry(1.0);
    makePane(TriggerDisplay::detectorMode);
    auto& handle = *display().getGroupHandles()[0];
    // The handle still refers to the old three-entry list; a drag step in this state must leave
    // every weight as it was.
    layerList().removeChild(middle, nullptr);
    dragHandle(handle, { -5 });
    EXPECT_EQ(static_cast<double>(upper[idTriggerWeight]), 1.0);
    EXPECT_EQ(static_cast<double>(middle[idTriggerWeight]), 1.0);
    EXPECT_EQ(static_cast<double>(lower[idTriggerWeight]), 1.0);
    // No action joins the open transaction either.
    EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), 0);

    // After the rebuild the two remaining entries have one boundary, and dragging it moves weight
    // again.
    display().rebuildNow();
    ASSERT_EQ(display().getGroupHandles().size(), 1u);
    dragHandle(*display().getGroupHandles()[0], { -10 });
    EXPECT_NE(static_cast<double>(upper[idTriggerWeight]), 1.0) << "after the rebuild the drag moves weight again";
}

TEST_F(GroupHandleDrag, ShiftSharesOverEveryBand)
{
    std::vector<juce::ValueTree> entries;
    for (int i = 0; i < 4; ++i)
        entries.push_back(addEntry(1.0));
    // The levels mode shows group handles too.
    makePane(TriggerDisplay::levelsMode);
    // Boundary 1 sits at -20 dB; moving it up by 10 dB moves weight 1 across.
    dragHandle(*display().getGroupHandles()[1], { -10 }, juce::ModifierKeys::shiftModifier);
    const std::vector<double> expected { 0.5, 0.5, 1.5, 1.5 };
    const auto actual = weightsOf(entries);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1.0e-5) << "entry " << i;
}

TEST_F(GroupHandleDrag, NothingMovesWithoutAnOpenSpanOrWithoutStoredWeight)
{
    struct Case
    {
        const char* what;
        double lower, upper;
        double weight;
    };
    const Case cases[] = { { "thresholds touch", -20, -20, 1 },
                           { "thresholds crossed", -10, -30, 1 },
                           { "every weight 0", -40, 0, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        clearLayerList();
        addEntry(c.weight);
        addEntry(c.weight);
        makePane(TriggerDisplay::levelsMode);
        // The thresholds change after the pane is made, so the handles must follow a closed span
        // that arrives through the tree.
        setThresholds(c.lower, c.upper);
        const auto before = layerList().toXmlString();
        dragHandle(*display().getGroupHandles()[0], { -5, 10 });
        EXPECT_EQ(layerList().toXmlString(), before);
        // A zero span or a zero total weight must not leave the handle at a non-finite position.
        EXPECT_TRUE(std::isfinite(display().getGroupHandles()[0]->position.y));
    }
}
} // namespace
