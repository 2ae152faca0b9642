/*
 * Checks the detector page built on the equaliser fixture: where its children sit and how the page
 * paints, how its two combo boxes show and write the trigger parameters' codes, how its knobs edit
 * them, and when the mouse guides appear. Each test starts from a page built into the fixture's
 * editor. build() can make the page again after the tree changed, so that a freshly opened page
 * can be checked. Box updates arrive asynchronously, so tests run the message loop through
 * settle() before reading a box or the undo history.
 */
#include "frame/ProductKeys.h"
#include "ui/detector/DetectorPane.h"
#include "ui/detector/EqTestFixture.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

namespace
{
class DetectorPaneTest : public testing_support::EqTest
{
protected:
    void SetUp() override { build(); }
    // The page is destroyed here, before the fixture's destructor resets the editor it was added
    // to.
    void TearDown() override { page.reset(); }

    void build()
    {
        // Removing the old page first keeps the editor from holding two pages when a test rebuilds
        // it to see how a new page reads stored values.
        page.reset();
        page = std::make_unique<DetectorPane>(editor.get());
        editor->addAndMakeVisible(*page);
        // Placing the page away from the editor's origin keeps its own position apart from its
        // children's bounds, which are local to the page.
        page->setTopLeftPosition(28, 28);
    }

    // The trigger params node is looked up anew on every call, not cached.
    juce::ValueTree trigParams() const { return root().getChildWithName(idTrig).getChildWithName(plvq::idParams); }

    /** Lets the boxes' asynchronous change messages arrive. */
    static void settle() { testing_support::runMessageLoopFor(30); }

    std::unique_ptr<DetectorPane> page;
};

TEST_F(DetectorPaneTest, ChildrenAreLaidOutInTheirPlaces)
{
    using R = juce::Rectangle<int>;
    // Only the size is compared, since the page itself sits at 28, 28.
    EXPECT_EQ(page->getBounds().withZeroOrigin(), R(0, 0, 610, 240));
    const struct
    {
        juce::Component* child;
        R bounds;
    } places[] = { { page->eqPane.get(), R(0, 0, 220, 240) },           { page->triggerPane.get(), R(222, 0, 332, 240) },
                   { page->modeCaption.get(), R(556, 0, 54, 16) },       { page->algorithmBox.get(), R(559, 16, 48, 14) },
                   { page->holdTimeKnob.get(), R(558, 36, 50, 50) },     { page->hysteresisKnob.get(), R(558, 93, 50, 50) },
                   { page->retriggerKnob.get(), R(558, 150, 50, 50) },   { page->gridCaption.get(), R(556, 205, 54, 16) },
                   { page->gridBox.get(), R(559, 221, 48, 14) } };
    for (const auto& p : places)
        EXPECT_EQ(p.child->getBounds(), p.bounds) << p.child->getName();
    // The page has no pause toggle of its own; the trigger pane's must be visible and, mapped into
    // page coordinates, lie inside the page.
    EXPECT_TRUE(page->getTriggerPane().getPauseButton().isVisible()) << "the page's pause toggle is the trigger pane's";
    EXPECT_TRUE(page->getLocalBounds().contains(
        page->getLocalArea(&page->getTriggerPane(), page->getTriggerPane().getPauseButton().getBounds())));

    // The fixture's scheme gives each key a distinct opaque colour, so a matching pixel means that
    // key was painted there.
    const auto image = testing_support::paintToImage(*page);
    EXPECT_EQ(image.getPixelAt(608, 32), juce::Colour(backgroundTop));  // the strip between box and knob
    EXPECT_EQ(image.getPixelAt(557, 238), juce::Colour(backgroundTop)); // its square lower left corner
    // Alpha 0 at the corner pixel means nothing was painted there.
    EXPECT_EQ(image.getPixelAt(609, 239).getAlpha(), 0) << "the right corners are rounded";
}

TEST_F(DetectorPaneTest, BoxesShowStoredCodesAndWriteOnlyChoices)
{
    struct Case
    {
        const juce::Identifier* property;
        int stored;
        const char* shown;
    };
    // Grid codes 42 and -1 match no item; the box then selects nothing and shows its placeholder,
    // expected to read "off", while the tree must keep the code.
    const Case cases[] = { { &idTimeGrid, 0, "off" },          { &idTimeGrid, 5, "5s" },
                           { &idTimeGrid, 8, "1/32" },         { &idTimeGrid, 42, "off" },
                           { &idTimeGrid, -1, "off" },         { &idTriggerAlgorithm, 1, "precise" },
                           { &idTriggerAlgorithm, 0, "fast" }, { &idTriggerAlgorithm, 7, "peak" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.property->toString() + " " + juce::String(c.stored));
        // Writing with no undo manager and then clearing the history leaves it empty, so any
        // undoable action seen later can only come from the box reacting.
        trigParams().setProperty(*c.property, c.stored, nullptr);
        undoManager().clearUndoHistory();
        settle();
        auto& box = *c.property == idTimeGrid ? *page->gridBox : *page->algorithmBox;
        // Without a selected item the box shows its placeholder.
        EXPECT_EQ(box.getSelectedItemIndex() >= 0 ? box.getText() : box.getTextWhenNothingSelected(), c.shown);
        EXPECT_EQ((int) trigParams().getProperty(*c.property), c.stored) << "a code without an item is kept";
        EXPECT_FALSE(undoManager().canUndo()) << "showing a stored code writes nothing";
    }

    // Opening the page with stored codes shows them and records nothing.
    trigParams().setProperty(idTimeGrid, 5, nullptr);
    // Rebuilding after these writes checks the path a newly constructed page takes, not the change
    // listener.
    trigParams().setProperty(idTriggerAlgorithm, 0, nullptr);
    undoManager().clearUndoHistory();
    build();
    settle();
    EXPECT_EQ(page->gridBox->getText(), "5s");
    EXPECT_EQ(page->algorithmBox->getText(), "fast");
    EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(DetectorPaneTest, AChoiceIsOneUndoStepAndItsUndoAddsNone)
{
    const struct
    {
        juce::ComboBox* box;
        const juce::Identifier* property;
        int item;
    } choices[] = { { page->gridBox.get(), &idTimeGrid, 8 }, { page->algorithmBox.get(), &idTriggerAlgorithm, 1 } };
    for (const auto& c : choices)
    {
        settle();
        undoManager().clearUndoHistory();
        const auto before = (int) trigParams().getProperty(*c.property);
        // The synchronous notification makes the box write the tree before the next line runs.
        c.box->setSelectedItemIndex(c.item, juce::sendNotificationSync);
        settle();
        // The stored code equals the chosen item's index, which the selected-index check after
        // undo also relies on.
        EXPECT_EQ((int) trigParams().getProperty(*c.property), c.item);
        // Closing the transaction makes the choice a finished step, so the undo reverts exactly
        // that step.
        undoManager().beginNewTransaction();
        ASSERT_TRUE(undoManager().undo());
        settle();
        EXPECT_EQ((int) trigParams().getProperty(*c.property), before);
        EXPECT_EQ(c.box->getSelectedItemIndex(), before);
        // Undo changes the tree and the box follows it; an undoable write from that echo would
        // clear the redo history.
        EXPECT_FALSE(undoManager().canUndo()) << "the box's echo of the undo wrote nothing";
        EXPECT_TRUE(undoManager().canRedo());
    }
}

TEST_F(DetectorPaneTest, KnobsEditTheDetectorSettings)
{
    const struct
    {
        plvq::vqKnobVT* knob;
        const juce::Identifier* property;
        double stored;
    } knobs[] = { { page->holdTimeKnob.get(), &idHoldTime, 100.0 },
                  { page->hysteresisKnob.get(), &idHysteresis, 12.0 },
                  { page->retriggerKnob.get(), &idRetrigLev, 10.0 } };
    for (const auto& k : knobs)
    {
        trigParams().setProperty(*k.property, k.stored, nullptr);
        // The stored value is read back as the knob's position in 0 to 1, so the step is relative
        // to wherever that value maps.
        const auto shown = k.knob->getValue();
        testing_support::UndoSnapshot snapshot(trigParams(), undoManager());
        // Clamping keeps the position inside the knob's range when the stored value already maps
        // near the top.
        k.knob->setValue(juce::jlimit(0.0, 1.0, shown + 0.1), juce::sendNotificationSync);
        EXPECT_NE((double) trigParams().getProperty(*k.property), k.stored) << k.property->toString();
        // A single undo must bring the parameters back to the snapshot taken before the turn.
        EXPECT_TRUE(snapshot.oneUndoRestores());
    }
}

TEST_F(DetectorPaneTest, MouseGuidesAreAppliedOnlyOnTheTick)
{
    auto& display = *page->getEqPane().eqDisplay;
    testing_support::MouseInput mouse(display);
    // Enter and move only record the pointer position; the marker is not changed yet.
    display.gainGuide->mouseEnter(mouse.event({ 30.0f, 40.0f }, {}));
    display.gainGuide->mouseMove(mouse.event({ 30.0f, 40.0f }, {}));
    EXPECT_FALSE(display.gainGuide->marker->isVisible());
    // This is the tick that applies recorded positions to the markers.
    page->updateMouseGuides();
    EXPECT_TRUE(display.gainGuide->marker->isVisible());
    // The marker holds the gain axis value for pixel row 40, where the pointer was.
    EXPECT_FLOAT_EQ(display.gainGuide->marker->value.y, display.gainAxis.toValue(40.0f));
    EXPECT_FALSE(display.levelGuide->marker->isVisible()) << "a guide with nothing recorded stays as it was";
}
} // namespace
