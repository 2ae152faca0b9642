/*
 * Tests a radio-button group bound to one property of a value tree, and a helper that drives
 * separately owned buttons from the same kind of property. The fixture's attach gives the group a
 * 300 by 20 bound, then rebuilds it from a list of names, so each test can attach again with other
 * choices. Clicks only show up after the message loop runs, so the tests pump it with
 * runMessageLoopUntil before they read the tree. Tree writes made without an undo manager check
 * that the buttons follow the tree and never write back. The helper tests set its mixed and
 * enabled flags directly and then call updateButtons.
 */
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/toolkit/bound/BoundWidgetFixture.h"
#include "ui/toolkit/bound/RadioButtonGroupVT.h"
#include "ui/toolkit/bound/RadioButtonsEnumHelperVT.h"

namespace
{
const juce::Identifier idChoice { "choice" };
using Edges = juce::Button::ConnectedEdgeFlags;

class RadioButtonGroupVTTest : public testing_support::BoundWidgetTest
{
protected:
    // The bounds are set before attach so the layout works from a 300-pixel width. The strings are
    // held by the fixture and replaced on every call, so a second attach receives a new object.
    void attach(const std::vector<juce::String>& names, float titleWidth = 40.0f)
    {
        choices = std::make_unique<plvq::ParameterRangeStrings>(names);
        group.setBounds(0, 0, 300, 20);
        group.attach(titleWidth, node, idChoice, choices.get(), &undoManager());
    }

    std::unique_ptr<plvq::ParameterRangeStrings> choices;
    plvq::RadioButtonGroupVT group { nullptr };
};

TEST_F(RadioButtonGroupVTTest, ButtonsAreConnectedAtTheirInnerEdges)
{
    struct Case
    {
        std::vector<juce::String> names;
        std::vector<int> edges;
    };
    // With three names the first button joins only on its right, the last only on its left, and
    // the middle one on both sides. A single button joins only on its right, and an empty list
    // gives no buttons at all.
    const Case cases[] = {
        { { "a", "b", "c" }, { Edges::ConnectedOnRight, Edges::ConnectedOnLeft | Edges::ConnectedOnRight,
                               Edges::ConnectedOnLeft } },
        { { "only" }, { Edges::ConnectedOnRight } },
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        attach(c.names);
        ASSERT_EQ(group.getNumButtons(), static_cast<int>(c.edges.size()));
        // The loop attaches three times to the same group, so every attach must drop the buttons
        // of the one before.
        EXPECT_EQ(group.getNumChildComponents(), group.getNumButtons()) << "a rebuild left old buttons";
        for (int i = 0; i < group.getNumButtons(); ++i)
        {
            EXPECT_EQ(group.getButton(i)->getConnectedEdgeFlags(), c.edges[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(group.getButton(i)->getButtonText(), c.names[static_cast<size_t>(i)]);
        }
    }
}

TEST_F(RadioButtonGroupVTTest, LayoutStartsAfterTheTitleAndRunsOutAtTheRightEdge)
{
    // A 250 title inside a 300-wide group leaves 50 pixels. The first button starts at 250 and the
    // second takes what is left up to 300, so the third is squeezed to zero width.
    attach({ "short", "a much longer choice", "x" }, 250.0f);
    auto* first = group.getButton(0);
    EXPECT_EQ(first->getX(), 250);
    EXPECT_GT(first->getWidth(), 0);
    EXPECT_EQ(group.getButton(1)->getX(), first->getRight());
    EXPECT_EQ(group.getButton(1)->getRight(), 300) << "the second button gets the width left";
    EXPECT_EQ(group.getButton(2)->getWidth(), 0);

    // Here the title (400) is wider than the group (300). Button 0 is placed at x 300 with zero
    // width and still gets the full 20 height.
    attach({ "a", "b" }, 400.0f); // a title wider than the group leaves no room
    EXPECT_EQ(group.getButton(0)->getBounds(), juce::Rectangle<int>(300, 0, 0, 20));
}

TEST_F(RadioButtonGroupVTTest, ClickingWritesTheIndexOnceAndTreeChangesDoNotEcho)
{
    // The index is stored before attach, so attach must read it and turn button 0 on.
    node.setProperty(idChoice, 0, nullptr);
    attach({ "a", "b", "c" });
    EXPECT_TRUE(group.getButton(0)->getToggleState());

    testing_support::UndoSnapshot snapshot(root, undoManager());
    group.getButton(1)->triggerClick();
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return group.getButton(1)->getToggleState(); }, 2000));
    EXPECT_EQ(static_cast<int>(node[idChoice]), 1);
    EXPECT_FALSE(group.getButton(0)->getToggleState());
    // A single action means only the clicked button wrote, not also the button that turned off.
    EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), 1) << "the button turned off wrote too";
    EXPECT_TRUE(snapshot.oneUndoRestores());
    EXPECT_TRUE(group.getButton(0)->getToggleState());

    undoManager().clearUndoHistory();
    // The values 5 and -1 match no button, so all three must be off. The node must keep whatever
    // was written, which shows the group neither clamps nor rewrites it.
    for (const auto value : { 2, 5, -1, 1 })
    {
        node.setProperty(idChoice, value, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(group.getButton(i)->getToggleState(), i == value) << value << " button " << i;
        EXPECT_EQ(static_cast<int>(node[idChoice]), value) << "the group wrote back";
    }
    EXPECT_FALSE(anythingToUndo());
}

TEST_F(RadioButtonGroupVTTest, TitleIsDrawnAtHalfOpacityUnderADisabledParent)
{
    // The "Radio" scheme makes the main text colour opaque black and is selected through the
    // global parameters, so the title ink reaches full alpha.
    testing_support::writeScheme("Radio", { { plvq::idTextMain, 0xff000000 } });
    globalParams().setProperty(plvq::idGuiColorScheme, "Radio", nullptr);
    testing_support::BareEditor editor(*processor);
    juce::Component parent;
    parent.setBounds(0, 0, 300, 20);
    parent.addAndMakeVisible(group);
    editor.addAndMakeVisible(parent);
    // A long name makes sure the title ink reaches into the 80-pixel title area that the lambda
    // samples.
    group.setName("MMMMMMMM");
    attach({ "a" }, 80.0f);

    // Takes the highest alpha in columns 0 to 77, which lie inside the 80-pixel title, so only
    // title ink counts.
    const auto opaque = [&]
    {
        const auto image = testing_support::paintToImage(group);
        int most = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < 78; ++x)
                most = std::max(most, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return most;
    };
    EXPECT_GE(opaque(), 0xf0);
    parent.setEnabled(false);
    // Disabling the parent, not the group, must halve the title's opacity: about 0x7f of 0xff,
    // with a tolerance of 2.
    EXPECT_NEAR(opaque(), 0x7f, 2);
    // The parent is declared after the editor and so is destroyed first. It is detached here so
    // the editor never holds a destroyed child.
    editor.removeChildComponent(&parent);
}

class RadioButtonsEnumHelperVTTest : public testing_support::BoundWidgetTest
{
protected:
    // Three buttons stand for the values 4, 7 and 9. Each has a black off colour and an orange on
    // colour, and the driver derives its mixed colour from these two.
    RadioButtonsEnumHelperVTTest()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto* button = buttons.add(new juce::TextButton(juce::String(i)));
            button->setColour(juce::TextButton::buttonColourId, juce::Colour(0xff000000));
            button->setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xffff8040));
            driver.addButton(button, values[i]);
        }
    }

    juce::OwnedArray<juce::TextButton> buttons; // declared before the driver, so it outlives it
    const int values[3] = { 4, 7, 9 };
    plvq::RadioButtonsEnumHelperVT driver;
};

TEST_F(RadioButtonsEnumHelperVTTest, ButtonsFollowTheValueTheMixedFlagAndTheEnabledFlag)
{
    // The mixed colour lies halfway between black and 0xffff8040. Halving each channel gives ff to
    // 7f, 80 to 40 and 40 to 20, so 0xff7f4020.
    const auto mixedColour = juce::Colour(0xff000000).interpolatedWith(juce::Colour(0xffff8040), 0.5f);
    EXPECT_EQ(driver.mixedColour, mixedColour);
    EXPECT_EQ(driver.mixedColour, juce::Colour(0xff7f4020));

    struct Case
    {
        juce::var stored;
        bool mixed, enabled;
        int buttonOn; // -1: none
        juce::Colour colour;
    };
    // Value 7 lights index 1 and 9 lights index 2, because buttons match by value and not by
    // index. A mixed state lights nothing and paints the mixed colour only while enabled. A
    // disabled group shows every button off in the plain off colour.
    const Case cases[] = {
        { 7, false, true, 1, juce::Colour(0xff000000) },
        { 9, false, true, 2, juce::Colour(0xff000000) },
        { 5, false, true, -1, juce::Colour(0xff000000) }, // a value no button has
        { 7, true, true, -1, mixedColour },
        { 7, true, false, -1, juce::Colour(0xff000000) },
        { 7, false, false, -1, juce::Colour(0xff000000) },
    };
    driver.bind(node, idChoice, &undoManager());
    for (const auto& c : cases)
    {
        driver.mixed = c.mixed;
        driver.buttonsEnabled = c.enabled;
        // The value is written without undo and the driver is refreshed explicitly, so only
        // updateButtons decides what the buttons show.
        node.setProperty(idChoice, c.stored, nullptr);
        driver.updateButtons();
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(buttons[i]->getToggleState(), i == c.buttonOn) << c.stored.toString() << " button " << i;
            EXPECT_EQ(buttons[i]->findColour(juce::TextButton::buttonColourId), c.colour);
            EXPECT_EQ(buttons[i]->isEnabled(), c.enabled);
        }
    }
    EXPECT_FALSE(anythingToUndo());
}

TEST_F(RadioButtonsEnumHelperVTTest, ClickWritesTheButtonsValueAndForcesAMessageWhileMixed)
{
    // Counts the property-change messages the node sends.
    struct Counter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { ++changes; }
        int changes = 0;
    };
    node.setProperty(idChoice, 7, nullptr);
    driver.bind(node, idChoice, &undoManager());
    Counter counter;
    node.addListener(&counter);

    testing_support::UndoSnapshot snapshot(root, undoManager());
    buttons[2]->triggerClick();
    // The click writes 9, the value of button 2, not its index.
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return static_cast<int>(node[idChoice]) == 9; }, 2000));
    EXPECT_TRUE(buttons[2]->getToggleState());
    EXPECT_TRUE(snapshot.oneUndoRestores());
    // Undo restores 7, and the driver must relight button 1 on its own.
    EXPECT_TRUE(buttons[1]->getToggleState());

    // A ValueTree sends no message when a property is set to the value it already holds. While
    // mixed, clicking the button for the stored 7 must still produce exactly one message, so the
    // driver has to force it.
    driver.mixed = true;
    driver.updateButtons();
    counter.changes = 0;
    buttons[1]->triggerClick(); // the value the node already holds
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return counter.changes > 0; }, 2000));
    EXPECT_EQ(counter.changes, 1);
    node.removeListener(&counter);
}
} // namespace
