/*
 * Tests for the envelope editor section, which shows the custom envelopes of every layer with
 * their volume envelopes as reference. The fixture puts a 428 x 216 section into the editor, can
 * fill its target box with the custom targets, and binds it with the undo history cleared, so
 * later undo checks count only the test's own actions. Tests cover layout and painting with and
 * without targets, conversion of amounts between target ranges, target and knob states, the view
 * range slider, the display toggles, polarity and time buttons, and keys. Combo, button and slider
 * changes arrive asynchronously, so tests run the message loop before checking.
 */
#include "frame/ColourKeys.h"
#include "frame/ModulationRanges.h"
#include "ui/modulation/EnvEditorSection.h"
#include "ui/modulation/EnvelopeAmountConversion.h"
#include "ui/modulation/EnvelopeLayersFixture.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/MouseInput.h"
#include "ui/support/UndoSnapshot.h"

#include <cmath>
#include <limits>

using namespace plvq;
using testing_support::EnvelopeLayersTest;

namespace
{
/** The custom envelope's target items. */
const std::pair<const char*, int> customTargets[] = { { "none", 0 },  { "gain", 1 },   { "pitch", 2 }, { "pan", 9 },
                                                      { "f frq", 3 }, { "f gain", 5 }, { "f bw", 4 } };

class EnvEditorSectionTest : public EnvelopeLayersTest
{
protected:
    // Destroys the section in the body, before any of the fixture's state it is bound to.
    ~EnvEditorSectionTest() override { section.reset(); }

    /** A 428 x 216 section in the editor, with the custom envelope's targets or none. */
    void makeSection(bool withTargets)
    {
        section = std::make_unique<EnvEditorSection>(editor.get());
        editor->addAndMakeVisible(*section);
        // The layout and pixel expectations below all assume exactly this size.
        section->setBounds(0, 0, 428, 216);
        if (withTargets)
        {
            // Clearing without notification empties whatever the box starts with and writes no
            // target change, so only customTargets remain.
            section->getTargetCombo().clear(juce::dontSendNotification);
            for (const auto& [name, code] : customTargets)
                section->addTargetItem(name, code);
        }
    }

    /** Binds the section to the custom envelopes of every layer, the volume envelopes as reference. */
    void bind()
    {
        // One custom envelope per layer, all edited together, with the volume envelopes shown as
        // the reference.
        const MultiValueTree envelopes(layers(), idEnvMod);
        const MultiValueTree references(layers(), idEnvVol);
        section->bindToEnvelopes(envelopes, references);
        // Clearing the history after binding keeps any writes made while binding out of the later
        // single-undo checks.
        undoManager().clearUndoHistory();
    }

    /** Chooses the target as the box's list would (the box reports asynchronously). */
    void chooseTarget(int code)
    {
        // For example code 5 gives the id of the "f gain" item. The 10 ms loop lets the box's
        // asynchronous report reach the section.
        section->getTargetCombo().setSelectedId(code + EnvEditorSection::targetIdOffset);
        testing_support::runMessageLoopFor(10);
    }

    std::unique_ptr<EnvEditorSection> section;
};

TEST_F(EnvEditorSectionTest, LayoutFollowsTargetsAndLayerTypes)
{
    struct Case
    {
        bool targets;
        std::vector<juce::Identifier> types;
        int editorWidth;
        int sliderWidth;
        bool timeVisible;
        bool timeEnabled;
        bool timeLabelVisible;   // the full label (with targets)
        bool compactLabelVisible; // the short one beside the buttons (without)
    };
    // With targets the graph is 368 wide and the slider 288. Without them the graph takes the full
    // 428, and the slider is 350, or 272 when time buttons show. Time buttons show when any layer
    // is a sample and are enabled only when all are.
    const Case cases[] = {
        { false, { idSynth1 }, 428, 350, false, true, false, false },
        { false, { idSample, idSample }, 428, 272, true, true, false, true },
        { false, { idSample, idSynth1 }, 428, 272, true, false, false, true },
        { true, { idSynth1, idSynth1 }, 368, 288, false, true, false, false },
        { true, { idSample }, 368, 288, true, true, true, false },
        { true, { idSynth1, idSample }, 368, 288, true, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.targets ? "targets " : "no targets ") + c.types.front().toString() + " x"
                     + juce::String((int) c.types.size()));
        // The list is emptied so each case holds only its own layers.
        list().removeAllChildren(nullptr);
        for (const auto& type : c.types)
            addLayer(type, 1, 30.0);
        makeSection(c.targets);
        bind();

        EXPECT_EQ(section->hasTargetItems(), c.targets);
        EXPECT_EQ(section->getEnvelopeEditor().getBounds(), juce::Rectangle<int>(0, 0, c.editorWidth, 196));
        EXPECT_EQ(section->getViewRangeSlider().getBounds(), juce::Rectangle<int>(76, 201, c.sliderWidth, 10));
        for (juce::Component* sideControl : { (juce::Component*) &section->getAmountKnob(),
                                              (juce::Component*) &section->getTargetCombo(),
                                              (juce::Component*) &section->getTargetLabel(),
                                              (juce::Component*) &section->getPolarityLabel(),
                                              (juce::Component*) &section->getPolarityButton(0),
                                              (juce::Component*) &section->getPolarityButton(1),
                                              (juce::Component*) &section->getPolarityButton(2) })
            EXPECT_EQ(sideControl->isVisible(), c.targets);
        for (auto* button : { &section->getAbsButton(), &section->getSmpButton() })
        {
            EXPECT_EQ(button->isVisible(), c.timeVisible);
            EXPECT_EQ(button->isEnabled(), c.timeEnabled);
        }
        EXPECT_EQ(section->getTimeLabel().isVisible(), c.timeLabelVisible);
        EXPECT_EQ(section->getTimeLabelCompact().isVisible(), c.compactLabelVisible);
        EXPECT_EQ(section->getAmountKnob().getBounds(), juce::Rectangle<int>(374, 38, 50, 50));
        EXPECT_EQ(section->getSmpButton().getBounds(), juce::Rectangle<int>(399, 198, 24, 16));
        testing_support::savePictureIfAsked(testing_support::paintToImage(*section, 2.0f),
                                            "env-section-" + juce::String(&c - cases));
        section.reset();
    }
}

TEST_F(EnvEditorSectionTest, BackgroundShowsTheSidePanelOnlyWithTargets)
{
    addLayer(idSynth1, 1, 30.0);
    for (const auto targets : { false, true })
    {
        SCOPED_TRACE(targets ? "targets" : "no targets");
        makeSection(targets);
        bind();
        const auto top = section->getSchemeColour(idBackgroundTop);
        const auto strip = section->getSchemeColour(idBackgroundBottommost);
        // The strip check below only means something while the two scheme colours differ.
        ASSERT_NE(top, strip);
        // The image starts cleared, so the rounded corner at the bottom right keeps alpha 0.
        juce::Image image(juce::Image::ARGB, 428, 216, true);
        {
            juce::Graphics g(image);
            section->paint(g);
        }
        // The parting strip between the graph and the side panel, and the rounded corner.
        EXPECT_EQ(image.getPixelAt(369, 100), targets ? strip : top);
        EXPECT_EQ(image.getPixelAt(10, 214), top);
        EXPECT_EQ(image.getPixelAt(427, 215).getAlpha(), 0);
        EXPECT_EQ(image.getPixelAt(420, 100), top);
        section.reset();
    }
}

TEST_F(EnvEditorSectionTest, FirstTargetItemShowsTheSidePanelAtOnce)
{
    addLayer(idSynth1, 1, 30.0);
    makeSection(false);
    bind();
    EXPECT_FALSE(section->getTargetCombo().isVisible());
    // An empty name and the code -1000 add no usable target; only "gain" turns the side panel on,
    // with item id 1001 for code 1.
    section->addTargetItem("", 7);
    section->addTargetItem("nothing", -1000);
    EXPECT_FALSE(section->hasTargetItems());
    section->addTargetItem("gain", 1);
    EXPECT_TRUE(section->hasTargetItems());
    EXPECT_TRUE(section->getTargetCombo().isVisible());
    EXPECT_EQ(section->getEnvelopeEditor().getWidth(), 368);
    EXPECT_EQ(section->getTargetCombo().getItemId(0), 1001);
}

TEST_F(EnvEditorSectionTest, AmountConversionKeepsTheNormalisedPosition)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        int from;
        double amount;
        int to;
        double expected; // NaN: left as it is
    };
    // The cases show that pan runs from 10 to 100, which is what the clamped values read.
    const Case cases[] = {
        { 0, 1.0, 1, 60.0 },  // none (0..1) to gain (1..60 dB): the top stays the top
        { 0, 0.0, 2, 0.1 },   // to pitch, 0.1..48 st
        { 1, 60.0, 3, 4.0 },  // gain to filter frequency, 0.1..4 oct
        { 1, 30.0, 5, nan },  // gain and filter gain share one range
        { 3, 2.0, 4, nan },   // so do filter frequency and bandwidth
        { 0, 5.0, 9, 100.0 }, // above the old end: the new end
        { 0, -3.0, 9, 10.0 }, // below the old start: the new start
        { 0, nan, 1, 1.0 },   // not a number counts as the start
        { 13, 0.5, 1, nan },  // no old range: left alone
        { 1, 30.0, 13, nan }, // no new range: left alone
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " -> " + juce::String(c.to) + " at " + juce::String(c.amount));
        // An empty result means the amount is left as it is: either code has no range, or both
        // targets share one range.
        const auto result = envelopeamounts::convert(c.from, c.amount, c.to);
        if (std::isnan(c.expected))
            EXPECT_FALSE(result.has_value());
        else
            EXPECT_NEAR(result.value_or(-1.0e9), c.expected, 1.0e-4);
    }
    // Through the middle both ways: the position is kept.
    const auto there = envelopeamounts::convert(1, 20.0, 2);
    ASSERT_TRUE(there.has_value());
    // 20 dB goes to pitch and back within 1e-3, so the conversion keeps the normalised position
    // both ways.
    EXPECT_NEAR(*envelopeamounts::convert(2, *there, 1), 20.0, 1.0e-3);
}

TEST_F(EnvEditorSectionTest, TargetChangeConvertsEachLayerFromItsOwnTarget)
{
    auto a = addLayer(idSynth1, 0, 1.0);   // none, at its top
    auto b = addLayer(idSynth1, 3, 4.0);   // filter frequency, at its top
    auto c = addLayer(idSynth1);           // no target, no amount: none at 1.0
    auto d = addLayer(idSynth1, 1, 45.0);  // gain: shares the new range, untouched
    auto e = addLayer(idSynth1, 13, 0.25); // no range: untouched
    makeSection(true);
    bind();
    // Layers with different targets show "..." in the box, with the knob disabled until they
    // agree.
    EXPECT_EQ(section->getTargetCombo().getText(), "...");
    EXPECT_FALSE(section->getAmountKnob().isEnabled());
    EXPECT_EQ(section->getTargetName(), "...");

    // The snapshot keeps the list as it is now, so one undo can later be checked to restore it.
    testing_support::UndoSnapshot snapshot(list(), undoManager());
    chooseTarget(5);
    for (const auto& layer : { a, b, c, d, e })
        EXPECT_EQ(static_cast<int>(custom(layer)[idTarget]), 5);
    // a (none at its top 1.0), b (filter frequency at its top 4.0) and c (no target and no amount,
    // treated as none at 1.0) each land on the f gain top of 60.
    EXPECT_NEAR(static_cast<double>(custom(a)[idModFactN]), 60.0, 1.0e-4);
    EXPECT_NEAR(static_cast<double>(custom(b)[idModFactN]), 60.0, 1.0e-4);
    EXPECT_NEAR(static_cast<double>(custom(c)[idModFactN]), 60.0, 1.0e-4);
    EXPECT_EQ(static_cast<double>(custom(d)[idModFactN]), 45.0);
    EXPECT_EQ(static_cast<double>(custom(e)[idModFactN]), 0.25);

    // Agreed now: the knob is enabled on the new range, and the change is one undo step.
    EXPECT_EQ(section->getTargetName(), "f gain");
    EXPECT_TRUE(section->getAmountKnob().isEnabled());
    EXPECT_EQ(section->getAmountRange(), envelopeamounts::rangeOfTarget(5));
    EXPECT_TRUE(snapshot.oneUndoRestores());
}

TEST_F(EnvEditorSectionTest, KnobKeepsItsPlaceAcrossATargetChange)
{
    auto layer = addLayer(idSynth1, 2, 12.0);
    makeSection(true);
    bind();
    auto& knob = section->getAmountKnob();
    const auto position = knob.getValue();
    // 12 half steps sit at this normalised position of the pitch range; after the change to pan,
    // the layer's amount is the plain range's value at the same position.
    EXPECT_NEAR(position, rangeModAmountHalfSteps.convertTo0to1(12.0f), 1.0e-5);
    chooseTarget(9);
    EXPECT_NEAR(knob.getValue(), position, 1.0e-5);
    EXPECT_NEAR(static_cast<double>(custom(layer)[idModFactN]), rangeModAmountPlain.convertFrom0to1((float) position),
                1.0e-3);
    EXPECT_EQ(section->getTargetName(), "pan");
}

TEST_F(EnvEditorSectionTest, TargetStatesOfTheKnob)
{
    struct Case
    {
        int target;
        const char* text;
        const char* name;
        bool enabled;
        bool bound;
    };
    const Case cases[] = {
        { 0, "none", "", false, true },            // none: disabled but bound
        { 1, "gain", "gain", true, true },         //
        { 13, "", "", false, false },              // no range: unbound, the box shows nothing chosen
        { 42, "", "", true, true },                // an unlisted target
    };
    auto layer = addLayer(idSynth1, 0, 0.5);
    makeSection(true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        // Target and amount are reset and the section rebound in every case, so each starts from
        // 0.5.
        custom(layer).setProperty(idTarget, c.target, nullptr);
        custom(layer).setProperty(idModFactN, 0.5, nullptr);
        bind();
        auto& knob = section->getAmountKnob();
        EXPECT_EQ(section->getTargetCombo().getText(), c.text);
        EXPECT_EQ(section->getTargetName(), c.name);
        EXPECT_EQ(knob.isEnabled(), c.enabled);
        EXPECT_EQ(section->getAmountRange() != nullptr, c.bound);

        // A turn of the knob reaches the envelope only while it is bound.
        knob.setValue(0.8, juce::sendNotificationSync);
        // A write shows as an amount other than 0.5. For target 0 the knob is disabled, yet being
        // bound it still writes.
        const auto written = static_cast<double>(custom(layer)[idModFactN]) != 0.5;
        EXPECT_EQ(written, c.bound);
    }
}

TEST_F(EnvEditorSectionTest, ViewSliderWritesThePartDragged)
{
    addLayer(idSynth1, 1, 30.0);
    makeSection(true);
    bind();
    auto& slider = section->getViewRangeSlider();
    const auto e = section->getEnvelopeEditor().maxViewTime;
    ASSERT_GT(e, 0.0);
    // Slider values are view times divided by maxViewTime: the top is 1000 / e, and the smallest
    // width is 4 / e.
    EXPECT_NEAR(slider.getMaxValue(), 1000.0 / e, 1.0e-9);
    EXPECT_NEAR(slider.minimumWidth, 4.0 / e, 1.0e-7);

    struct Case
    {
        GrabRangeSlider::Part part;
        bool minMoves;
        bool maxMoves;
    };
    const Case cases[] = { { GrabRangeSlider::minHandle, true, false },
                           { GrabRangeSlider::maxHandle, false, true },
                           { GrabRangeSlider::middle, true, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.part);
        // The view range is reset to 200..600 before each drag, and layoutParts refreshes the part
        // bounds to match.
        viewRange().setProperty(idMin, 200.0, nullptr).setProperty(idMax, 600.0, nullptr);
        ASSERT_NEAR(slider.getMinValue(), 200.0 / e, 1.0e-9);
        slider.layoutParts();
        auto p = slider.getPartBounds(c.part).getCentre();
        testing_support::MouseInput mouse(slider);
        mouse.press(p);
        // The max handle is dragged 20 px right and the others 20 px left. The middle moves both
        // ends, each handle only its own.
        const auto step = c.part == GrabRangeSlider::maxHandle ? 20.0f : -20.0f;
        mouse.drag(p.translated(step, 0.0f));
        testing_support::runMessageLoopFor(10);
        mouse.release(p.translated(step, 0.0f));
        EXPECT_EQ(static_cast<double>(viewRange()[idMin]) != 200.0, c.minMoves);
        EXPECT_EQ(static_cast<double>(viewRange()[idMax]) != 600.0, c.maxMoves);
        EXPECT_NEAR(static_cast<double>(viewRange()[idMin]), slider.getMinValue() * e, 1.0e-6);
        EXPECT_NEAR(static_cast<double>(viewRange()[idMax]), slider.getMaxValue() * e, 1.0e-6);
    }

    // A view range changed elsewhere moves the slider and writes nothing back.
    undoManager().clearUndoHistory();
    const auto dragged = static_cast<double>(viewRange()[idMin]);
    // The change goes through the undo manager. The new transaction opened after it must stay
    // empty, which shows the slider wrote nothing back.
    viewRange().setProperty(idMin, 100.0, &undoManager());
    undoManager().beginNewTransaction();
    testing_support::runMessageLoopFor(10);
    EXPECT_NEAR(slider.getMinValue(), 100.0 / e, 1.0e-9);
    EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), 0);
    // Undo restores the dragged minimum, and nothing further is left to undo.
    undoManager().undo();
    EXPECT_EQ(static_cast<double>(viewRange()[idMin]), dragged);
    EXPECT_FALSE(undoManager().canUndo());
    testing_support::runMessageLoopFor(10);

    // The wheel moves the slider with no part pressed: the view follows.
    testing_support::MouseInput(slider).wheel(slider.getLocalBounds().getCentre().toFloat(), 0.5f);
    testing_support::runMessageLoopFor(10);
    EXPECT_NEAR(static_cast<double>(viewRange()[idMin]), slider.getMinValue() * e, 1.0e-6);
    EXPECT_NE(static_cast<double>(viewRange()[idMin]), dragged);
}

TEST_F(EnvEditorSectionTest, DisplayTogglesFollowTheSettings)
{
    addLayer(idSynth1, 1, 30.0);
    // The reference setting is off before binding, and the numbers setting is not set, so the
    // graph starts with both hidden.
    samplerParams().setProperty(idShowRefEnv, false, nullptr);
    makeSection(true);
    bind();
    auto& graph = section->getEnvelopeEditor();
    EXPECT_FALSE(graph.showReference);
    EXPECT_FALSE(graph.showNumbers);

    section->getNumbersButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    EXPECT_TRUE(static_cast<bool>(samplerParams()[idShowEnvNumbers]));
    EXPECT_TRUE(graph.showNumbers);

    // A change to the setting from elsewhere reaches the graph and the button after the message
    // loop.
    samplerParams().setProperty(idShowRefEnv, true, nullptr);
    testing_support::runMessageLoopFor(20);
    EXPECT_TRUE(graph.showReference);
    EXPECT_TRUE(section->getReferenceButton().getToggleState());
}

TEST_F(EnvEditorSectionTest, DisplayTogglesShowWhatTheGraphDrawsAlsoWithoutTheSetting)
{
    addLayer(idSynth1, 1, 30.0);
    makeSection(true);
    struct Case
    {
        const char* name;
        juce::var reference, numbers; // void: the settings node lacks it
        bool referenceShown, numbersShown;
    };
    // Without the settings, the reference is shown and the numbers are hidden, and the buttons
    // show the same.
    const Case cases[] = {
        { "neither setting", {}, {}, true, false },
        { "both on", true, true, true, true },
        { "both off", false, false, false, false },
    };
    auto& graph = section->getEnvelopeEditor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : { std::pair { idShowRefEnv, c.reference }, { idShowEnvNumbers, c.numbers } })
            if (value.isVoid())
                samplerParams().removeProperty(key, nullptr);
            else
                samplerParams().setProperty(key, value, nullptr);
        bind();
        testing_support::runMessageLoopFor(10);
        EXPECT_EQ(graph.showReference, c.referenceShown);
        EXPECT_EQ(section->getReferenceButton().getToggleState(), c.referenceShown);
        EXPECT_EQ(graph.showNumbers, c.numbersShown);
        EXPECT_EQ(section->getNumbersButton().getToggleState(), c.numbersShown);

        // A click turns the shown state over, in the graph and in the setting, as one undo step.
        testing_support::UndoSnapshot undo(samplerParams(), undoManager());
        // The click writes the negation of the shown state even where the setting was absent. The
        // single undo restores the setting and the graph alike.
        section->getReferenceButton().triggerClick();
        testing_support::runMessageLoopFor(20);
        EXPECT_EQ(samplerParams()[idShowRefEnv], juce::var(! c.referenceShown));
        EXPECT_EQ(graph.showReference, ! c.referenceShown);
        EXPECT_EQ(section->getReferenceButton().getToggleState(), ! c.referenceShown);
        EXPECT_TRUE(undo.oneUndoRestores());
        EXPECT_EQ(graph.showReference, c.referenceShown);
    }
}

TEST_F(EnvEditorSectionTest, PolarityAndTimeButtonsWriteEveryLayer)
{
    auto a = addLayer(idSample, 1, 30.0);
    auto b = addLayer(idSample, 1, 30.0);
    makeSection(true);
    bind();
    // Polarity button 2 and the smp button write polarity 2 and pitch track 1 to every bound
    // layer. The polarity buttons act as a group, so button 0 goes off.
    section->getPolarityButton(2).triggerClick();
    section->getSmpButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    for (const auto& layer : { a, b })
    {
        EXPECT_EQ(static_cast<int>(custom(layer)[idPol]), 2);
        EXPECT_EQ(static_cast<int>(custom(layer)[idPitchTrack]), 1);
    }
    EXPECT_TRUE(section->getPolarityButton(2).getToggleState());
    EXPECT_FALSE(section->getPolarityButton(0).getToggleState());
}

TEST_F(EnvEditorSectionTest, KeysReachTheGraph)
{
    auto layer = addLayer(idSynth1, 1, 30.0);
    // Stage 1 of the custom envelope is selected, so Delete removes it and one stage remains.
    testing_support::stageOf(custom(layer), 1).setProperty(idSelected, true, nullptr);
    makeSection(true);
    bind();
    EXPECT_TRUE(section->getWantsKeyboardFocus());
    EXPECT_TRUE(section->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(custom(layer).getChildWithName(idStages).getNumChildren(), 1);
    // An unhandled key returns false, so it can reach other components.
    EXPECT_FALSE(section->keyPressed(juce::KeyPress('q')));
}
} // namespace
