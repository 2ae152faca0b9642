/*
 * Runs one set of typed tests against two toggle-button classes bound to a boolean property, with
 * a makeButton specialisation building each kind. The tests check that hovering writes nothing,
 * that a click flips the property once as an undoable action, and that tree changes show without
 * being written back. A last test checks the image area an IconButtonVT leaves for each drawable
 * style.
 */
#include "ui/support/MouseInput.h"
#include "ui/toolkit/bound/BoundWidgetFixture.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/bound/TextButtonVT.h"

namespace
{
using testing_support::BoundWidgetTest;
const juce::Identifier idOn { "on" };

/** Both toggle classes behind one set of checks. */
template <typename Button>
std::unique_ptr<Button> makeButton();
// The primary template is only declared, so each type in ToggleButtons needs a specialisation
// here.
template <>
std::unique_ptr<plvq::TextButtonVT> makeButton()
{
    return std::make_unique<plvq::TextButtonVT>("solo");
}
template <>
std::unique_ptr<plvq::IconButtonVT> makeButton()
{
    return std::make_unique<plvq::IconButtonVT>("solo", juce::DrawableButton::ImageOnButtonBackground);
}

template <typename Button>
class ToggleButtonVTTest : public BoundWidgetTest
{
};
using ToggleButtons = ::testing::Types<plvq::TextButtonVT, plvq::IconButtonVT>;
TYPED_TEST_SUITE(ToggleButtonVTTest, ToggleButtons);

TYPED_TEST(ToggleButtonVTTest, ClickFlipsThePropertyOnceAndUndoTurnsTheButtonBack)
{
    this->node.setProperty(idOn, true, nullptr);
    auto button = makeButton<TypeParam>();
    button->setBounds(0, 0, 40, 20);
    button->bind(this->node, idOn, &this->undoManager());
    EXPECT_TRUE(button->getToggleState());
    EXPECT_FALSE(this->anythingToUndo()) << "showing the stored state wrote something";

    testing_support::UndoSnapshot snapshot(this->root, this->undoManager());
    testing_support::MouseInput mouse(*button);
    // The calls go through Component so they reach the mouse handlers as its public virtual
    // methods.
    static_cast<juce::Component&>(*button).mouseEnter(mouse.event({ 5, 5 }, {}));
    static_cast<juce::Component&>(*button).mouseExit(mouse.event({ 50, 5 }, {}));
    EXPECT_FALSE(snapshot.changed()) << "hovering wrote the state";

    button->triggerClick();
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return ! button->getToggleState(); }, 2000));
    EXPECT_FALSE(static_cast<bool>(this->node[idOn]));
    EXPECT_EQ(this->undoManager().getNumActionsInCurrentTransaction(), 1);

    EXPECT_TRUE(snapshot.oneUndoRestores());
    EXPECT_TRUE(button->getToggleState());
    EXPECT_TRUE(this->undoManager().canRedo());
    // Undoing must not record a new action in the current transaction.
    EXPECT_EQ(this->undoManager().getNumActionsInCurrentTransaction(), 0) << "the undo wrote again";
}

TYPED_TEST(ToggleButtonVTTest, TreeChangesShowWithoutWritingBack)
{
    auto button = makeButton<TypeParam>();
    juce::ValueTree other { "node" };
    button->bind(this->node, idOn, &this->undoManager());
    EXPECT_FALSE(button->getToggleState()) << "a missing property reads as off";

    struct Case
    {
        juce::ValueTree* tree;
        juce::Identifier property;
        bool expected;
    };
    other.setProperty(idOn, true, nullptr);
    // Setting an unrelated property on the node must leave the button in its current state, which
    // is on.
    for (const auto& c : { Case { &this->node, idOn, true }, Case { &this->node, "other", true },
                           Case { &this->node, idOn, false } })
    {
        c.tree->setProperty(c.property, c.expected, nullptr);
        EXPECT_EQ(button->getToggleState(), c.expected) << c.property.toString();
    }
    // Writing false and then true to the child's same-named property would flip the button if the
    // child's changes were followed; it must stay off.
    this->node.appendChild(other, nullptr); // a child's same-named property is not the node's
    other.setProperty(idOn, false, nullptr);
    other.setProperty(idOn, true, nullptr);
    EXPECT_FALSE(button->getToggleState());
    EXPECT_FALSE(this->anythingToUndo());
}

TEST(IconButtonVT, ImageAreaLeavesTheTextStripAndTheInset)
{
    struct Case
    {
        juce::DrawableButton::ButtonStyle style;
        float inset;
        juce::Rectangle<float> expected;
    };
    // The image sits 3 plus the inset in from each edge. An inset of 2 gives 5, so the width is 60
    // - 10 = 50, and the label style gives up another 10 of height, leaving 20 instead of 30. An
    // inset of -1 gives 2, so the width is 56. An inset of 30 gives 33, which leaves nothing, so
    // the result is an empty rectangle at 33,33. The stretched style ignores the inset and fills
    // the whole button.
    const Case cases[] = {
        { juce::DrawableButton::ImageAboveTextLabel, 2.0f, { 5, 5, 50, 20 } },
        { juce::DrawableButton::ImageOnButtonBackground, 2.0f, { 5, 5, 50, 30 } },
        { juce::DrawableButton::ImageFitted, -1.0f, { 2, 2, 56, 36 } },
        { juce::DrawableButton::ImageFitted, 30.0f, { 33, 33, 0, 0 } },
        { juce::DrawableButton::ImageStretched, 2.5f, { 0, 0, 60, 40 } },
    };
    for (const auto& c : cases)
    {
        plvq::IconButtonVT button("icon", c.style);
        button.setBounds(0, 0, 60, 40);
        button.imageInset = c.inset;
        EXPECT_EQ(button.getImageBounds(), c.expected) << static_cast<int>(c.style) << " inset " << c.inset;
    }
}
} // namespace
