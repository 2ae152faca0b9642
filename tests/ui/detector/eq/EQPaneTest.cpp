/*
 * Builds an EQPane in the EqTest editor fixture and checks how it reacts to the band tree.
 * Selecting a band swaps the analyser panel for a details panel whose fields depend on the band
 * type; details controls and the delete keys edit the tree in single undo steps, reset restores
 * the view ranges, and the analyser switches change the layout. build() can run again after bands
 * are added, so a test sees what a freshly made pane does with an existing tree.
 */
#include "ui/detector/EqTestFixture.h"
#include "ui/detector/eq/EQPane.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

namespace
{
class EQPaneTest : public testing_support::EqTest
{
protected:
    void SetUp() override { build(); }
    void TearDown() override { pane.reset(); }

    void build()
    {
        pane.reset();
        pane = std::make_unique<EQPane>(editor.get());
        editor->addAndMakeVisible(*pane);
        // 220 x 240 is the size every bounds expectation below is measured at.
        pane->setBounds(0, 0, 220, 240);
    }

    // Details and analyser panels share one place, so details count as shown only while the
    // analyser panel is hidden.
    bool detailsShown() const { return pane->detailsPanel->isVisible() && !pane->analyzerPanel->isVisible(); }

    std::unique_ptr<EQPane> pane;
};

TEST_F(EQPaneTest, DetailsPanelShowsTheFieldsOfEachType)
{
    // Which detail fields each type shows, and the pole text expected for a stored count of 3.
    const struct
    {
        int type;
        const char* name;
        bool freq, gain, width, poles, remove;
        const char* threePoles;
    } types[] = { { 0, "Master", false, true, false, false, false, nullptr },
                  { 1, "High pass", true, true, false, true, true, "3" },
                  { 2, "Low pass", true, true, false, true, true, "3" },
                  { 3, "Peak", true, true, true, true, true, "4" },
                  { 4, "Band stop", true, false, true, true, true, "4" },
                  { 5, "Band pass", true, true, true, true, true, "4" } };
    auto& details = *pane->detailsPanel;
    for (const auto& t : types)
    {
        SCOPED_TRACE(t.name);
        // Type 0 reuses the master band at index 0; every other type adds a band with 3 poles as
        // the last argument, and these bands stay in the tree across iterations.
        auto band = t.type == 0 ? filters().getChild(0) : addBand(t.type, 1000.0f, 6.0f, 1.0f, 3.0f);
        band.setProperty(plvq::idSelected, true, nullptr);
        ASSERT_TRUE(detailsShown());
        EXPECT_EQ(details.typeLabel->getText(), t.name);
        EXPECT_EQ(details.freqLabel->isVisible(), t.freq);
        EXPECT_EQ(details.gainLabel->isVisible(), t.gain);
        EXPECT_EQ(details.widthLabel->isVisible(), t.width);
        EXPECT_EQ(details.polesLabel->isVisible(), t.poles);
        EXPECT_EQ(details.deleteButton->isVisible(), t.remove);
        // High and low pass show the stored 3; peak, band stop and band pass show 4, the types
        // whose pole range holds even counts only.
        if (t.threePoles != nullptr)
        {
            EXPECT_EQ(details.polesLabel->valueText, t.threePoles);
        }
        // Clearing the selection hides the details before the next type.
        band.setProperty(plvq::idSelected, false, nullptr);
        EXPECT_FALSE(detailsShown());
    }
    // Fixed positions in the details panel: 18 px rows for frequency and width, and the delete and
    // deselect buttons along the top right.
    EXPECT_EQ(details.freqLabel->getBounds(), juce::Rectangle<int>(15, 19, 95, 18));
    EXPECT_EQ(details.widthLabel->getBounds(), juce::Rectangle<int>(15, 37, 95, 18));
    EXPECT_EQ(details.deleteButton->getBounds(), juce::Rectangle<int>(156, 1, 44, 16));
    EXPECT_EQ(details.deselectButton->getBounds(), juce::Rectangle<int>(202, 1, 16, 16));
    EXPECT_EQ(details.freqLabel->titleLabel.getWidth(), 46);
}

TEST_F(EQPaneTest, DetailsButtonsAndFieldsWriteOneUndoStepEach)
{
    auto band = addBand(3);
    band.setProperty(plvq::idSelected, true, nullptr);
    auto& details = *pane->detailsPanel;
    // Each action must make exactly one undo step that, once undone, returns the band list to what
    // it was.
    const struct
    {
        const char* what;
        std::function<void()> act;
    } acts[] = { { "on/off", [&] { details.enableButton->triggerClick(); } },
                 { "deselect", [&] { details.deselectButton->triggerClick(); } },
                 { "delete", [&] { details.deleteButton->triggerClick(); } },
                 { "width field", [&] { details.widthLabel->setValue(0.9, juce::sendNotificationSync); } } };
    for (const auto& a : acts)
    {
        SCOPED_TRACE(a.what);
        // Deselect and delete leave the band unselected or gone, so selection is restored before
        // every action.
        band.setProperty(plvq::idSelected, true, nullptr);
        ASSERT_TRUE(detailsShown());
        // The band list only: the processor's timer moves "params" "timestamp" while messages run.
        testing_support::UndoSnapshot snapshot(filters(), undoManager());
        a.act();
        testing_support::runMessageLoopFor(20); // clicks are delivered asynchronously
        EXPECT_TRUE(snapshot.changed());
        EXPECT_TRUE(snapshot.oneUndoRestores());
        // Counted after the undo, so even the delete ends with the master and the band.
        EXPECT_EQ(filters().getNumChildren(), 2);
    }
}

TEST_F(EQPaneTest, DeleteKeyRemovesTheSelectedBandOnlyWithoutModifiers)
{
    using KP = juce::KeyPress;
    // Only plain backspace and forward delete are consumed; a modifier, the raw key code 0x7F or a
    // letter returns false and removes nothing.
    const struct
    {
        const char* what;
        KP key;
        bool consumed, removes;
    } keys[] = { { "backspace", KP(KP::backspaceKey), true, true },
                 { "forward delete", KP(KP::deleteKey), true, true },
                 { "shift", KP(KP::deleteKey, juce::ModifierKeys::shiftModifier, 0), false, false },
                 { "ctrl", KP(KP::backspaceKey, juce::ModifierKeys::ctrlModifier, 0), false, false },
                 { "alt", KP(KP::deleteKey, juce::ModifierKeys::altModifier, 0), false, false },
                 { "the macOS code 0x7F", KP(0x7f), false, false },
                 { "a letter", KP('d'), false, false } };
    for (const auto& k : keys)
    {
        SCOPED_TRACE(k.what);
        // A new selected band per key, removed afterwards if it survived, so each case starts with
        // one deletable band.
        auto band = addBand(3);
        band.setProperty(plvq::idSelected, true, nullptr);
        EXPECT_EQ(pane->keyPressed(k.key), k.consumed);
        EXPECT_EQ(band.getParent().isValid(), !k.removes);
        if (band.getParent().isValid())
            filters().removeChild(band, nullptr);
    }

    // Twice: the second press finds no parent and changes nothing; undo shows the panel again.
    auto band = addBand(3);
    band.setProperty(plvq::idSelected, true, nullptr);
    // Snapshot of the whole tree, so both the band list and selection are compared after the undo.
    testing_support::UndoSnapshot snapshot(root(), undoManager());
    EXPECT_TRUE(pane->keyPressed(KP(KP::deleteKey)));
    EXPECT_FALSE(detailsShown());
    EXPECT_TRUE(pane->keyPressed(KP(KP::deleteKey)));
    EXPECT_EQ(filters().getNumChildren(), 1);
    // One undo brings the band back with its selection, and that selection shows the details
    // again.
    EXPECT_TRUE(snapshot.oneUndoRestores());
    EXPECT_TRUE((bool) filters().getChild(1).getProperty(plvq::idSelected));
    EXPECT_TRUE(detailsShown());

    // The master band stays, and a press with nothing selected is still consumed.
    filters().getChild(0).setProperty(plvq::idSelected, true, nullptr);
    // The selected master survives the press; the count of two is the master plus the band
    // restored above.
    EXPECT_TRUE(pane->keyPressed(KP(KP::deleteKey)));
    filters().getChild(0).setProperty(plvq::idSelected, false, nullptr);
    EXPECT_TRUE(pane->keyPressed(KP(KP::backspaceKey)));
    EXPECT_EQ(filters().getNumChildren(), 2);
}

TEST_F(EQPaneTest, ResetRecordsNothingUnchangedAndRestoresInOneStep)
{
    // Reset with the ranges still at their defaults records no transaction.
    pane->buttonClicked(pane->resetButton.get());
    EXPECT_FALSE(undoManager().canUndo());

    auto frequency = eq().getChildWithName(plvq::idFreqRange);
    auto level = eq().getChildWithName(plvq::idGainRange);
    // XML of the whole tree before the edits, to compare after reset.
    const auto before = testing_support::UndoSnapshot::xmlOf(root());
    frequency.setProperty(plvq::idMin, 200.0, &undoManager());
    frequency.setProperty(plvq::idMax, 2000.0, &undoManager());
    level.setProperty(plvq::idMin, -50.0, &undoManager());
    // A transaction boundary keeps the reset from merging with the three range edits.
    undoManager().beginNewTransaction();
    pane->buttonClicked(pane->resetButton.get());
    // Reset puts every node back to the saved XML under one named transaction, and the frequency
    // axis starts at 50 Hz again.
    EXPECT_EQ(testing_support::UndoSnapshot::xmlOf(root()), before);
    EXPECT_EQ(undoManager().getUndoDescription(), "EQ view reset");
    EXPECT_FLOAT_EQ(pane->eqDisplay->frequencyAxis.minValue, 50.0f);
    // One undo takes back the whole reset, returning both ranges to their edited values.
    undoManager().undo();
    EXPECT_EQ((double) frequency.getProperty(plvq::idMin), 200.0);
    EXPECT_EQ((double) level.getProperty(plvq::idMin), -50.0);
}

TEST_F(EQPaneTest, LayoutFollowsTheAnalyserSwitches)
{
    using R = juce::Rectangle<int>;
    // With either analyser on, the display and frequency slider start at x 10 and the gain-range
    // slider shows; with both off they span all 220 px and the slider hides.
    const struct
    {
        bool pre, post;
        R display, frequency;
        bool gainSlider;
    } cases[] = { { false, true, R(10, 0, 210, 174), R(10, 174, 210, 10), true },
                  { true, false, R(10, 0, 210, 174), R(10, 174, 210, 10), true },
                  { false, false, R(0, 0, 220, 174), R(0, 174, 220, 10), false } };
    for (const auto& c : cases)
    {
        eqParams().setProperty(plvq::idAnalyzerPreEnabled, c.pre, nullptr);
        eqParams().setProperty(plvq::idAnalyzerPostEnabled, c.post, nullptr);
        EXPECT_EQ(pane->eqDisplay->getBounds(), c.display) << c.pre << c.post;
        EXPECT_EQ(pane->frequencyRangeSlider->getBounds(), c.frequency);
        EXPECT_EQ(pane->gainRangeSlider->isVisible(), c.gainSlider);
        // Resolution and decay are enabled only while some analyser is on; the pre button stays
        // enabled in all three cases.
        EXPECT_EQ(pane->analyzerPanel->resolutionButtons->isEnabled(), c.pre || c.post);
        EXPECT_EQ(pane->analyzerPanel->decayButtons->isEnabled(), c.pre || c.post);
        EXPECT_TRUE(pane->analyzerPanel->preButton->isEnabled());
    }
    // Checked after the loop, where both analysers are off.
    EXPECT_EQ(pane->analyzerPanel->getBounds(), R(0, 184, 220, 56));
    EXPECT_EQ(pane->resetButton->getBounds(), R(-2, 171, 14, 14));
    EXPECT_EQ(pane->listenButton->getBounds(), R(16, 2, 16, 16));

    const auto image = testing_support::paintToImage(*pane);
    EXPECT_EQ(image.getPixelAt(180, 190), juce::Colour(backgroundTop)); // right of "out"
}

TEST_F(EQPaneTest, ConstructionShowsTheLastSelectedBandAndOtherDeselectionsLeaveIt)
{
    // Two selected bands, as a stored state might hold them.
    pane.reset();
    auto first = addBand(3);
    auto second = addBand(1);
    first.setProperty(plvq::idSelected, true, nullptr);
    second.setProperty(plvq::idSelected, true, nullptr);
    // The new pane picks the later of the two selected bands.
    build();
    EXPECT_TRUE(detailsShown());
    EXPECT_EQ(pane->detailsPanel->band, second);
    EXPECT_EQ(pane->selectedBand, second);

    // Another band written as unselected leaves the details on the selected band.
    addBand(2).setProperty(plvq::idSelected, false, nullptr);
    EXPECT_TRUE(detailsShown());
}
} // namespace
