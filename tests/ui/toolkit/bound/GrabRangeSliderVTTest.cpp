/*
 * Tests the two-thumb range slider bound to a node's minimum and maximum through a logarithmic
 * range from 20 Hz to 20 kHz. It covers which nodes the slider binds to, that a drag writes both
 * ends as one undoable step without the thumbs moving, and that outside changes reach the thumbs
 * without a write-back. The thumbs hold normalised 0 to 1 positions, and node values are compared
 * through convertTo0to1 and convertFrom0to1.
 */
#include "frame/ranges/ParameterRangeLog.h"
#include "ui/toolkit/bound/BoundWidgetFixture.h"
#include "ui/toolkit/bound/GrabRangeSliderVT.h"

namespace
{
class GrabRangeSliderVTTest : public testing_support::BoundWidgetTest
{
protected:
    GrabRangeSliderVTTest() { slider.setBounds(0, 0, 200, 12); }

    const plvq::ParameterRangeLog hertz { "Hz", juce::Range<float>(20.0f, 20000.0f) };
    plvq::GrabRangeSliderVT slider { "range" };
};

TEST_F(GrabRangeSliderVTTest, AttachTakesMinMaxAndMinWidthAndIgnoresIncompleteNodes)
{
    struct Case
    {
        std::vector<std::pair<juce::Identifier, double>> properties;
        bool bound;
        float minimumWidth;
    };
    // Without idMinWidth the span defaults to 0.1. A node lacking either end is not bound at all,
    // and the thumbs keep their values from before attach.
    const Case cases[] = {
        { { { plvq::idMin, 50.0 }, { plvq::idMax, 15000.0 } }, true, 0.1f },
        { { { plvq::idMin, 100.0 }, { plvq::idMax, 1000.0 }, { plvq::idMinWidth, 0.3 } }, true, 0.3f },
        { { { plvq::idMin, 100.0 } }, false, 0.0f },
        { { { plvq::idMax, 100.0 } }, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        // A new slider for each case, so no case's binding can carry over to the next case's node.
        plvq::GrabRangeSliderVT fresh("range");
        juce::ValueTree view { "freqrange" };
        for (const auto& [key, value] : c.properties)
            view.setProperty(key, value, nullptr);
        const auto before = std::make_pair(fresh.getMinValue(), fresh.getMaxValue());
        fresh.attach(view, &hertz, &undoManager());
        if (! c.bound)
        {
            EXPECT_EQ(std::make_pair(fresh.getMinValue(), fresh.getMaxValue()), before);
            view.setProperty(plvq::idMax, 2000.0, nullptr);
            EXPECT_EQ(fresh.getMaxValue(), before.second) << "an ignored node was listened to";
            continue;
        }
        EXPECT_FLOAT_EQ(fresh.minimumWidth, c.minimumWidth);
        EXPECT_NEAR(fresh.getMinValue(), hertz.convertTo0to1(static_cast<float>(view[plvq::idMin])), 1e-6);
        EXPECT_NEAR(fresh.getMaxValue(), hertz.convertTo0to1(static_cast<float>(view[plvq::idMax])), 1e-6);
        // minimumWidth is taken at attach only, so changing it afterwards must leave the span as
        // it was.
        view.setProperty(plvq::idMinWidth, 0.5, nullptr);
        EXPECT_FLOAT_EQ(fresh.minimumWidth, c.minimumWidth) << "a later minwidth changed the span";
    }
    EXPECT_FALSE(anythingToUndo());
}

TEST_F(GrabRangeSliderVTTest, DragWritesBothEndsOnceAndTheEchoLeavesTheThumbs)
{
    node.setProperty(plvq::idMin, 50.0, nullptr);
    node.setProperty(plvq::idMax, 15000.0, nullptr);
    slider.attach(node, &hertz, &undoManager());
    testing_support::runMessageLoopFor(20); // the slider's own start-up notification writes nothing
    EXPECT_FALSE(anythingToUndo());

    testing_support::UndoSnapshot snapshot(root, undoManager());
    // Both thumbs move in one call with an asynchronous notification; the loop below waits up to
    // 2000 ms for the tree to change.
    slider.setMinAndMaxValues(0.3, 0.6123456, juce::sendNotificationAsync); // as a drag step does
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return snapshot.changed(); }, 2000));
    EXPECT_EQ(slider.getMinValue(), 0.3);
    EXPECT_EQ(slider.getMaxValue(), 0.6123456) << "the echo moved a thumb";
    EXPECT_NEAR(static_cast<double>(node[plvq::idMin]), hertz.convertFrom0to1(0.3f), 1e-3);
    // The tolerance is wider than for the minimum because this end converts to a larger frequency.
    EXPECT_NEAR(static_cast<double>(node[plvq::idMax]), hertz.convertFrom0to1(0.6123456f), 1e-2);
    // Two actions in the current transaction, one for each end, so the single undo below restores
    // both.
    EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), 2);
    EXPECT_TRUE(snapshot.oneUndoRestores());
    EXPECT_NEAR(slider.getMaxValue(), hertz.convertTo0to1(15000.0f), 1e-6) << "the undo did not reach the thumbs";

    undoManager().clearUndoHistory();
    // Written without an undo manager; the thumb must follow it after the message loop runs, with
    // no write-back.
    node.setProperty(plvq::idMax, 1000.0, nullptr); // a change from elsewhere
    testing_support::runMessageLoopFor(20);
    EXPECT_NEAR(slider.getMaxValue(), hertz.convertTo0to1(1000.0f), 1e-6);
    EXPECT_FALSE(anythingToUndo()) << "the slider wrote back";
}
} // namespace
