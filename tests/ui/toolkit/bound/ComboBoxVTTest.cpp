#include "ui/toolkit/bound/BoundWidgetFixture.h"
#include "ui/toolkit/bound/ComboBoxVT.h"

namespace
{
const juce::Identifier idMode { "mode" };

/** A box bound to the node directly, as its adapter binds it, with the undo manager. */
class ComboBoxVTTest : public testing_support::BoundWidgetTest
{
protected:
    ComboBoxVTTest()
    {
        box.addItem("Lowpass", 2, "LP");
        box.addItem("Highpass", 3, "");
        box.addItem("Low again", 2, "XX"); // a second registration keeps the first short text
        box.addItem("Peak", 0, "PK");
        box.undoManager = &undoManager();
        box.boundTree = node;
        box.boundTree.addListener(&box);
        box.property = idMode;
    }

    /** What the user's choice from the list does: the item is selected and the box told. */
    void choose(int itemId) { box.setSelectedId(itemId, juce::sendNotificationSync); }

    plvq::ComboBoxVT box { "filter" };
};

TEST_F(ComboBoxVTTest, ChoosingWritesTheValueAndShowsItsShortText)
{
    struct Case
    {
        int itemId;
        juce::var stored;
        juce::String shown;
    };
    const Case cases[] = {
        { 1002, 2, "LP" },     // the first registration's short text
        { 1003, 3, "Highpass" }, // an empty short text leaves the item's text
        { 1000, 0, "PK" },     // value 0 is the id 1000
    };
    for (const auto& c : cases)
    {
        choose(c.itemId);
        EXPECT_EQ(node[idMode], c.stored) << c.itemId;
        EXPECT_EQ(box.getText(), c.shown) << c.itemId;
    }
}

TEST_F(ComboBoxVTTest, OnlyAddedValuesAreWritten)
{
    box.juce::ComboBox::addItem("foreign", 1500); // not added through the binding: no entry
    for (const auto id : { 1500, 0 })
    {
        choose(id);
        EXPECT_FALSE(node.hasProperty(idMode)) << id;
    }
    EXPECT_FALSE(anythingToUndo());
}

TEST_F(ComboBoxVTTest, TreeChangesSelectWithoutEchoUnlessMixed)
{
    struct Case
    {
        bool mixed;
        int value;
        juce::String shown;
    };
    const Case cases[] = {
        { false, 3, "Highpass" },
        { false, 2, "LP" },
        { false, 7, "" }, // no item for the value: an empty box
        { true, 3, "..." },
    };
    for (const auto& c : cases)
    {
        box.setMixedValues(c.mixed);
        node.setProperty(idMode, c.value, nullptr);
        EXPECT_EQ(box.getText(), c.shown) << c.value;
        testing_support::runMessageLoopFor(5); // any notification would arrive now
        EXPECT_EQ(static_cast<int>(node[idMode]), c.value) << "the box wrote back";
    }
    EXPECT_FALSE(anythingToUndo());

    box.setMixedValues(false);
    EXPECT_EQ(box.getText(), "Highpass") << "ending the mixed state shows the stored value";
}
} // namespace
