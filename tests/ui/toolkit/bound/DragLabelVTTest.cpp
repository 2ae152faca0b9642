/*
 * Tests the value-tree-bound drag label. It covers how values are formatted with a unit and a
 * separator, what attach shows, how a display factor converts between shown and stored units, and
 * that edits write to the node once while tree changes only update the field. Each test binds the
 * fixture's node through attach and drives the field by committing text to its value label or by
 * setValue on its normalised 0 to 1 value. It then reads back the node and the label.
 */
#include "frame/ProductRanges.h"
#include "ui/toolkit/bound/BoundWidgetFixture.h"
#include "ui/toolkit/bound/DragLabelVT.h"

namespace
{
const juce::Identifier idStart { "start" };

class DragLabelVTTest : public testing_support::BoundWidgetTest
{
protected:
    // The range runs from 0 to 100. Normalised 0.4 becomes a stored 40, and a stored 70 reads back
    // as 0.7, as the last test checks.
    const plvq::ParameterRange plain { "ms", 0.0f, 100.0f };
    plvq::DragLabelVT field { "start" };

    // Committing text to the value label with a synchronous notification takes the path of a typed
    // entry, so the node is written before this returns.
    void typeText(const juce::String& text) { field.valueLabel.setText(text, juce::sendNotificationSync); }
};

TEST_F(DragLabelVTTest, ValueTextCarriesTheUnitExceptOff)
{
    struct Case
    {
        const plvq::ParameterRange* range;
        bool integerOnly;
        juce::String unit;
        float value;
        juce::String expected;
        juce::String separator = " ";
    };
    // The thin separator used by the last two cases.
    const auto thin = juce::String::charToString(0x2009);
    // Integer-only shows 12.5 as 12 and 0.25 as 0. The fade range's 0 reads "off" with no unit,
    // whatever the separator.
    const Case cases[] = {
        { &plain, false, "ms", 12.5f, "12.5 ms" },
        { &plain, true, "ms", 12.5f, "12 ms" },
        { &plain, false, "", 12.5f, "12.5" },
        { &plain, true, "", 0.25f, "0" },
        { &rangeFadeTime, false, "ms", 0.0f, "off" },
        { &plain, false, "ms", 12.5f, "12.5" + thin + "ms", thin },
        { &rangeFadeTime, false, "ms", 0.0f, "off", thin },
    };
    for (const auto& c : cases)
    {
        // attach is repeated for each case because the cases use different ranges; the null undo
        // manager keeps the history empty.
        field.attach(node, idStart, c.range, "start", nullptr, 33, "Start");
        field.setIntegerOnly(c.integerOnly);
        field.setUnitSeparator(c.separator);
        field.setUnitAndDisplayFactor(c.unit, 1.0f);
        EXPECT_EQ(field.getTextForValue(c.value), c.expected) << c.value;
    }
}

TEST_F(DragLabelVTTest, AttachShowsTheNodeOrABlankDash)
{
    node.setProperty(idStart, 25.0, nullptr);
    // The label shows the short name "start", titleText holds the long title "Start", and 33 is
    // the title width.
    field.attach(node, idStart, &plain, "start", &undoManager(), 33, "Start");
    EXPECT_EQ(field.titleText, "Start");
    EXPECT_EQ(field.titleLabel.getText(), "start");
    EXPECT_EQ(field.titleWidth, 33);
    EXPECT_EQ(field.valueLabel.getText(), plain.getTextForValue(25.0f) + " ms");

    // An invalid tree with an empty title leaves the short name as the title text and a dash as
    // the value. The later setValue must not touch the earlier node, which still holds 25.
    field.attach({}, idStart, &plain, "end", &undoManager(), 20, {});
    EXPECT_EQ(field.titleText, "end");
    EXPECT_EQ(field.valueLabel.getText(), " - ");
    field.setValue(0.8, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(static_cast<double>(node[idStart]), 25.0) << "an unbound field wrote";
    EXPECT_FALSE(anythingToUndo());
}

TEST_F(DragLabelVTTest, DisplayFactorScalesTextAndTypedValues)
{
    const plvq::ParameterRange fraction { "", 0.0f, 1.0f }; // stored as a fraction, shown in per cent
    node.setProperty(idStart, 0.25, nullptr);
    field.attach(node, idStart, &fraction, "start", &undoManager(), 33, {});
    field.setUnitAndDisplayFactor("%", 100.0f);
    // A stored 0.25 times the factor 100 is shown as 25 with the unit.
    EXPECT_EQ(field.valueLabel.getText(), fraction.getTextForValue(25.0f) + " %");

    for (const auto mixed : { false, true })
    {
        field.setMixedValues(mixed);
        testing_support::UndoSnapshot snapshot(root, undoManager());
        typeText("50");
        EXPECT_DOUBLE_EQ(static_cast<double>(node[idStart]), 0.5);
        // While mixed, the label keeps the mixed marker even after a write; ending the mixed state
        // below shows the new value.
        EXPECT_EQ(field.valueLabel.getText(), mixed ? "..." : fraction.getTextForValue(50.0f) + " %");
    }
    field.setMixedValues(false);
    EXPECT_EQ(field.valueLabel.getText(), fraction.getTextForValue(50.0f) + " %");
}

TEST_F(DragLabelVTTest, TypedValuesAreReadInDisplayUnitsThenHeldToTheStoredRange)
{
    // The range is in stored units; the typed number is in shown units, so it is divided by the
    // factor before the range limits it (a fade in samples at 44.1 kHz: 4410 smp are 100 ms).
    const plvq::ParameterRange fraction { "", 0.0f, 1.0f };
    struct Case
    {
        const plvq::ParameterRange* range;
        float factor;
        const char* typed;
        double stored;
    };
    // Worked examples: 250 at factor 1 is held to 100. 150 at factor 100 is 1.5 and is held to 1.
    // 30000 at factor 44.1 is about 680 and is held to 500, the top of the fade range.
    const Case cases[] = {
        { &plain, 1.0f, "60", 60.0 },
        { &plain, 1.0f, "250", 100.0 },
        { &plain, 1.0f, "-5", 0.0 },
        { &fraction, 100.0f, "50", 0.5 },
        { &fraction, 100.0f, "150", 1.0 },
        { &rangeFadeTime, 44.1f, "1000", 1000.0 / 44.1 },
        { &rangeFadeTime, 44.1f, "4410", 100.0 },
        { &rangeFadeTime, 44.1f, "30000", 500.0 },
    };
    for (const auto& c : cases)
    {
        node.setProperty(idStart, 0.0, nullptr);
        field.attach(node, idStart, c.range, "fade", &undoManager(), 33, "Fade-In");
        field.setUnitAndDisplayFactor("smp", c.factor);
        typeText(c.typed);
        EXPECT_NEAR(static_cast<double>(node[idStart]), c.stored, 1e-4 * c.stored) << c.typed << " x" << c.factor;
        // The label shows the held stored value multiplied back by the factor, for example 100 ×
        // 44.1 = 4410.
        EXPECT_EQ(field.valueLabel.getText(), field.getTextForValue(static_cast<float>(c.stored) * c.factor))
            << c.typed << " x" << c.factor;
    }
}

TEST_F(DragLabelVTTest, DragWritesOnceAndTreeChangesDoNotEcho)
{
    node.setProperty(idStart, 10.0, nullptr);
    field.attach(node, idStart, &plain, "start", &undoManager(), 33, {});
    testing_support::UndoSnapshot snapshot(root, undoManager());
    // Normalised 0.4 of the range 0 to 100 is 40, and it must arrive as a single undoable change.
    field.setValue(0.4, juce::sendNotificationSync);
    EXPECT_NEAR(static_cast<double>(node[idStart]), 40.0, 1e-4);
    EXPECT_TRUE(snapshot.oneUndoRestores());
    EXPECT_NEAR(field.getValue(), 0.1, 1e-6);

    undoManager().clearUndoHistory();
    // This change has no undo manager; the field follows it to 0.7 and must not write anything of
    // its own.
    node.setProperty(idStart, 70.0, nullptr);
    EXPECT_NEAR(field.getValue(), 0.7, 1e-6);
    EXPECT_FALSE(anythingToUndo());
}
} // namespace
