#include "generator/StateAssignmentGate.h"

#include <gtest/gtest.h>

namespace
{
TEST(StateAssignmentGate, BlocksFromTheStartOfAnAssignmentUntilTheRebuildAfterIt)
{
    plvq::StateAssignmentGate gate;
    EXPECT_FALSE(gate.isBlocked());
    EXPECT_TRUE(gate.mayRebuild());

    gate.block();
    EXPECT_TRUE(gate.isBlocked());
    EXPECT_FALSE(gate.mayRebuild());
    gate.rebuildDone(); // a rebuild that ran before the block took effect opens nothing
    EXPECT_TRUE(gate.isBlocked());

    gate.markAssignDone();
    EXPECT_TRUE(gate.isBlocked()) << "hits wait for the rebuilt groups";
    EXPECT_TRUE(gate.mayRebuild());
    gate.rebuildDone();
    EXPECT_FALSE(gate.isBlocked());
}

TEST(StateAssignmentGate, ASecondAssignmentBeforeTheRebuildStaysBlocked)
{
    plvq::StateAssignmentGate gate;
    gate.block();
    gate.markAssignDone();
    // The audio thread decided to rebuild; meanwhile the next load starts.
    ASSERT_TRUE(gate.mayRebuild());
    gate.block();
    gate.rebuildDone();
    EXPECT_TRUE(gate.isBlocked());
    EXPECT_FALSE(gate.mayRebuild());

    gate.clear(); // the generator's reset opens it whatever the state
    EXPECT_FALSE(gate.isBlocked());
}

TEST(StateAssignmentGate, TailGainIsTakenOnce)
{
    plvq::StateAssignmentGate gate;
    EXPECT_EQ(gate.takeTailGain(), 0.0f);
    gate.setTailGain(0.5f);
    gate.clear();
    EXPECT_EQ(gate.peekTailGain(), 0.5f) << "reset leaves a pending tail gain";
    EXPECT_EQ(gate.takeTailGain(), 0.5f);
    EXPECT_EQ(gate.takeTailGain(), 0.0f);
}
} // namespace
