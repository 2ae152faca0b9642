/*
 * Tests a knob bound to a numeric property through a ParameterRange. Attach turns the stored value
 * into a 0..1 thumb position and a text label. Tree changes move the thumb without writing back,
 * while turning or typing writes once with undo. A mixed state forces a message even for an
 * unchanged value, and an invalid node shows zero and writes nothing. The helpers read and type
 * into the knob's value label, and the synchronous notification means the typed text is handled
 * before typeText returns.
 */
#include "ui/toolkit/bound/BoundWidgetFixture.h"
#include "ui/toolkit/bound/vqKnobVT.h"

namespace
{
const juce::Identifier idGainDb { "gain" };

class vqKnobVTTest : public testing_support::BoundWidgetTest
{
protected:
    const plvq::ParameterRange decibels { "dB", -60.0f, 36.0f };
    const plvq::ParameterRange millis { "ms", 1.0f, 500.0f };
    plvq::vqKnobVT knob { "Gain" };

    juce::String shownText() { return knob.getValueLabel().getText(); }
    void typeText(const juce::String& text) { knob.getValueLabel().setText(text, juce::sendNotificationSync); }
};

TEST_F(vqKnobVTTest, AttachShowsValueTitleUnitZeroPositionAndMarks)
{
    struct Case
    {
        const plvq::ParameterRange* range;
        float zeroPosition;
    };
    // 0 dB on -60..36 lies at (0 + 60) / 96 = 0.625. A 1..500 ms range does not contain 0, so its
    // zero position is 0. The title gains a colon, and the unit is copied from the range.
    for (const auto& c : { Case { &decibels, 0.625f }, Case { &millis, 0.0f } })
    {
        plvq::vqKnobVT fresh("Gain");
        node.setProperty(idGainDb, 12.0, nullptr);
        fresh.attach(node, idGainDb, c.range, &undoManager());
        EXPECT_FLOAT_EQ(fresh.zeroPosition, c.zeroPosition) << c.range->unit;
        EXPECT_EQ(fresh.titleText, "Gain:");
        EXPECT_EQ(fresh.unitText, c.range->unit);
        EXPECT_FLOAT_EQ(static_cast<float>(fresh.getValue()), c.range->convertTo0to1(12.0f));
        EXPECT_EQ(fresh.getValueLabel().getText(), c.range->getTextForValue(12.0f));
    }
    plvq::ParameterRange marked { "", 0.0f, 10.0f };
    // The third mark, at 5 on the 0..10 range, is stored as the position 0.5 with level 1.
    marked.setScaleMarks(false, { 0.0f, 10.0f }, { 5.0f }, {});
    knob.attach(node, idGainDb, &marked, &undoManager());
    ASSERT_EQ(knob.scaleMarks.size(), 3u);
    EXPECT_FLOAT_EQ(knob.scaleMarks[2].value, 0.5f);
    EXPECT_EQ(knob.scaleMarks[2].level, 1);
    EXPECT_FALSE(anythingToUndo());
}

TEST_F(vqKnobVTTest, TreeChangesMoveTheThumbOnlyBeyondTheToleranceAndNeverWrite)
{
    const plvq::ParameterRange unit { "", 0.0f, 1.0f };
    node.setProperty(idGainDb, 0.5, nullptr);
    knob.attach(node, idGainDb, &unit, &undoManager());
    struct Case
    {
        double stored;
        double thumb;
    };
    // On a unit range the tolerance is 0.0001 of travel. A change of 0.00005 leaves the thumb, but
    // the label must still show the stored value every time.
    const Case cases[] = {
        { 0.50005, 0.5 },   // within 0.0001: the thumb stays
        { 0.501, 0.501 },   // beyond: it moves
        { 0.25, 0.25 },
    };
    for (const auto& c : cases)
    {
        node.setProperty(idGainDb, c.stored, nullptr);
        EXPECT_NEAR(knob.getValue(), c.thumb, 1e-6) << c.stored;
        EXPECT_EQ(shownText(), unit.getTextForValue(static_cast<float>(c.stored)));
    }
    juce::ValueTree child { "band" };
    node.appendChild(child, nullptr);
    // A change to the child's property of the same name must be ignored.
    child.setProperty(idGainDb, 0.9, nullptr); // re-reads its own node
    EXPECT_NEAR(knob.getValue(), 0.25, 1e-6);
    EXPECT_FALSE(anythingToUndo());
}

TEST_F(vqKnobVTTest, TurningAndTypingWriteOnceWithUndo)
{
    node.setProperty(idGainDb, 0.0, nullptr);
    knob.attach(node, idGainDb, &decibels, &undoManager());

    struct Case
    {
        const char* typed;
        double stored;
        bool writes;
    };
    // Typed values are clamped to the range, so -200 gives -60 and 99 gives 36. Typing the value
    // already stored records no action.
    const Case cases[] = {
        { "-200", -60.0, true }, // below the range: the lower end
        { "99", 36.0, true },
        { "36", 36.0, false },   // the value already stored adds nothing
        { "-6", -6.0, true },
    };
    for (const auto& c : cases)
    {
        testing_support::UndoSnapshot snapshot(root, undoManager());
        typeText(c.typed);
        EXPECT_DOUBLE_EQ(static_cast<double>(node[idGainDb]), c.stored) << c.typed;
        EXPECT_EQ(shownText(), decibels.getTextForValue(static_cast<float>(c.stored)));
        EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), c.writes ? 1 : 0) << c.typed;
    }

    testing_support::UndoSnapshot snapshot(root, undoManager());
    // Simulates a drag step: the knob must write the value for position 0.75, and the tree's echo
    // must not move the thumb off 0.75. Undoing brings back the -6 left by the last typed case.
    knob.setValue(0.75, juce::sendNotificationSync); // a drag step
    EXPECT_NEAR(static_cast<double>(node[idGainDb]), decibels.convertFrom0to1(0.75f), 1e-4);
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.75) << "the echo moved the thumb";
    EXPECT_TRUE(snapshot.oneUndoRestores());
    EXPECT_EQ(shownText(), decibels.getTextForValue(-6.0f));
}

TEST_F(vqKnobVTTest, TypingWhileMixedForcesAChangeMessage)
{
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { ++changes; }
        int changes = 0;
    };
    node.setProperty(idGainDb, -6.0, nullptr);
    // No undo manager here, so the knob writes directly.
    knob.attach(node, idGainDb, &decibels, nullptr);
    Counter counter;
    node.addListener(&counter);
    for (const auto mixed : { false, true })
    {
        // While mixed, retyping the stored -6 still sends one change message and the label keeps
        // showing "...". Unmixed, it sends none.
        knob.setMixedValues(mixed);
        counter.changes = 0;
        typeText("-6");
        EXPECT_EQ(counter.changes, mixed ? 1 : 0);
        EXPECT_EQ(shownText(), mixed ? "..." : decibels.getTextForValue(-6.0f));
    }
    node.removeListener(&counter);
}

TEST_F(vqKnobVTTest, InvalidNodeShowsZeroAndWritesNothing)
{
    // A default ValueTree is invalid, so the knob shows 0 dB, and neither dragging nor typing may
    // write anything.
    knob.attach({}, idGainDb, &decibels, &undoManager());
    EXPECT_EQ(shownText(), decibels.getTextForValue(0.0f));
    EXPECT_FLOAT_EQ(static_cast<float>(knob.getValue()), decibels.convertTo0to1(0.0f));
    knob.setValue(0.1, juce::sendNotificationSync);
    typeText("3");
    EXPECT_FALSE(anythingToUndo());
}
} // namespace
