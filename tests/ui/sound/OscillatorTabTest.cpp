/*
 * Tests the oscillator page over mixes of sample ("L") and synth ("Y") layers. It covers which
 * controls are enabled, the waveform box's codes and writes, which layers gain, pan and pitch
 * edits reach, that rebinding drops old layers, and the volume envelope's end pinning. makeEditor
 * gives every layer gain −6, centre pan and a volume envelope with values 0.2, 1.0 and 0.5. Synths
 * also get waveform code 1, pitch 48 and zero fine tuning, and then page 1 is shown.
 * beginNewTransaction marks each undoable step that later undo calls revert.
 */
#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/modulation/EnvelopeTrees.h"
#include "ui/sound/OscillatorTab.h"
#include "ui/sound/SoundEditorFixture.h"

using namespace plvq;

namespace
{
/** A sound editor over a list of sample ("L") and synth ("Y") layers, oscillator page shown. */
class OscillatorTabTest : public testing_support::SoundEditorFixture
{
protected:
    void makeEditor(const juce::String& listText)
    {
        testing_support::fillList(list(), listText);
        for (auto layer : list())
        {
            // The −6 baseline lets a test tell unselected layers, such as Y3, from the 12 written
            // to selected ones.
            layer.setProperty(idGain, -6.0, nullptr);
            layer.setProperty(idPan, 0.0, nullptr);
            // pointValues reads this envelope as 0.2, 1.0, 0.5. The pinning tests check the first
            // and last of these.
            layer.appendChild(testing_support::makeEnvelope(idEnvVol, 0.2, { { 1.0, 10.0 }, { 0.5, 100.0 } }), nullptr);
            // Only synth layers get oscillator properties, so tests can check that a sample never
            // gains idOscPitch.
            if (layer.hasType(idSynth1))
            {
                // Code 1 shows as "triangle" in the waveform box.
                layer.setProperty(idOscType, 1, nullptr);
                layer.setProperty(idOscPitch, 48.0, nullptr);
                layer.setProperty(idPitchFine, 0.0, nullptr);
            }
        }
        showSoundEditor(1);
    }

    // The static_cast is unchecked, so this is valid only while page 1 holds an OscillatorTab.
    OscillatorTab& tab() const { return *static_cast<OscillatorTab*>(soundEditor->getPage(1)); }

    /** Enabled states of pitch, fine, gain, pan, waveform box and caption as "1"/"0". */
    juce::String enabledControls() const
    {
        juce::String s;
        // The order is pitch, fine, gain, pan, box, caption, matching the case strings.
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &tab().getPitchKnob(), &tab().getFineKnob(), &tab().getGainKnob(), &tab().getPanKnob(),
                 &tab().getWaveformCombo(), &tab().getCaption() })
            s << (c->isEnabled() ? "1" : "0");
        return s;
    }
};

TEST_F(OscillatorTabTest, OscillatorControlsWorkOnlyWhenEverySelectedLayerIsASynth)
{
    struct Case
    {
        const char* list;
        int outputChannels;
        const char* tabText;
        const char* enabled; // pitch fine gain pan box caption
        const char* boxText;
    };
    // Any selected synth names the tab "Osc/Vol Env". Pitch and fine need every selected layer to
    // be a synth: "Y1*,L2*" gives "001100". One output channel turns pan off ("111011").
    // Unselected L3 does not count.
    const Case cases[] = {
        { "Y1*", 2, "Osc/Vol Env", "111111", "triangle" },
        { "L1*", 2, "Vol Env", "001100", "sample" },
        { "Y1*,L2*", 2, "Osc/Vol Env", "001100", "triangle" },
        { "Y1*,Y2*,L3", 2, "Osc/Vol Env", "111111", "triangle" },
        { "Y1*", 1, "Osc/Vol Env", "111011", "triangle" },
        { "L1*,G1{L2*}", 1, "Vol Env", "001000", "sample" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list + juce::String(" / ") + juce::String(c.outputChannels));
        // Set before the editor is built for each case, because the pan knob's state depends on
        // it.
        params().setProperty(idNumOutCh, c.outputChannels, nullptr);
        makeEditor(c.list);
        ASSERT_EQ(soundEditor->getCurrentPage(), 1);
        EXPECT_TRUE(tab().isVisible());
        EXPECT_EQ(soundEditor->getTab(1)->getButtonText(), c.tabText);
        EXPECT_EQ(enabledControls(), c.enabled);
        EXPECT_EQ(tab().getWaveformCombo().getText(), c.boxText);
        // Destroys the editor so the next case builds a fresh one over the new list.
        soundEditor.reset();
    }
}

TEST_F(OscillatorTabTest, WaveformBoxListsTheWaveformsAndWritesTheirStoredCodes)
{
    makeEditor("Y1*,Y2*,L3*");
    auto& box = tab().getWaveformCombo();
    // Box ids are 1000 plus the code, so setSelectedId(1004) below writes pink noise (code 4).
    EXPECT_EQ(itemCodes(box), "sine=0,triangle=1,square=3,saw=2,brown noise=6,pink noise=4,white noise=5");
    EXPECT_EQ(box.getTextWhenNothingSelected(), "osctype");
    EXPECT_FALSE(box.getWantsKeyboardFocus());

    // Two synths alone: their differing waveforms show "...", a choice writes both.
    node("L3").setProperty(idSelected, false, nullptr);
    soundEditor->updateFromSelection(list());
    // Set without undo, so this value survives the undo below and Y2 returns to 5.
    node("Y2").setProperty(idOscType, 5, nullptr);
    EXPECT_EQ(box.getText(), "...");
    undoManager().beginNewTransaction();
    // Writes code 4 to both synths; L3 stays without an oscillator type.
    box.setSelectedId(1004, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(node("Y1")[idOscType]), 4);
    EXPECT_EQ(static_cast<int>(node("Y2")[idOscType]), 4);
    EXPECT_FALSE(node("L3").hasProperty(idOscType));
    EXPECT_EQ(box.getText(), "pink noise");

    // Closing the choice's transaction first lets undo revert exactly that choice.
    undoManager().beginNewTransaction();
    undoManager().undo();
    EXPECT_EQ(static_cast<int>(node("Y1")[idOscType]), 1);
    EXPECT_EQ(static_cast<int>(node("Y2")[idOscType]), 5);
    EXPECT_EQ(box.getText(), "...");
}

TEST_F(OscillatorTabTest, GainAndPanWriteEverySelectedLayerPitchOnlyTheSynths)
{
    makeEditor("Y1*,L2*,Y3");
    auto& gain = tab().getGainKnob();
    auto& pitch = tab().getPitchKnob();

    undoManager().beginNewTransaction();
    // Knobs take normalized 0..1 values, so the target in dB is converted through the layer gain
    // range. The 0.01 tolerance covers the round trip.
    gain.setValue(rangeLayerGain.convertTo0to1(12.0f), juce::sendNotificationSync);
    EXPECT_NEAR(static_cast<double>(node("Y1")[idGain]), 12.0, 0.01);
    EXPECT_NEAR(static_cast<double>(node("L2")[idGain]), 12.0, 0.01);
    EXPECT_DOUBLE_EQ(static_cast<double>(node("Y3")[idGain]), -6.0);

    undoManager().beginNewTransaction();
    tab().getPanKnob().setValue(rangePan.convertTo0to1(-50.0f), juce::sendNotificationSync);
    EXPECT_NEAR(static_cast<double>(node("Y1")[idPan]), -50.0, 0.01);
    EXPECT_NEAR(static_cast<double>(node("L2")[idPan]), -50.0, 0.01);

    // Disabled while a sample is bound, and bound to the synth alone: a sample never gets an
    // oscillator pitch, and the synth's own value is what the knob shows.
    node("Y1").setProperty(idOscPitch, 60.0, nullptr);
    // The knob shows Y1's own pitch, normalized through the MIDI note range.
    EXPECT_NEAR(pitch.getValue(), rangeMidiNote.convertTo0to1(60.0f), 1.0e-4);
    pitch.setValue(rangeMidiNote.convertTo0to1(72.0f), juce::sendNotificationSync);
    EXPECT_FALSE(node("L2").hasProperty(idOscPitch));

    // The pitch edit had no transaction of its own, so it joined the pan step. Undo reverts that
    // step (pan back to 0), while gain from the earlier step stays at 12.
    undoManager().beginNewTransaction();
    undoManager().undo();
    EXPECT_DOUBLE_EQ(static_cast<double>(node("Y1")[idPan]), 0.0);
    EXPECT_NEAR(static_cast<double>(node("L2")[idGain]), 12.0, 0.01);
}

TEST_F(OscillatorTabTest, SampleSelectionIsNotRedrawnByALayerBoundBefore)
{
    // Starts with Y1 bound and L2 unselected.
    makeEditor("Y1*,L2");
    EXPECT_EQ(tab().getWaveformCombo().getText(), "triangle");

    node("Y1").setProperty(idSelected, false, nullptr);
    node("L2").setProperty(idSelected, true, nullptr);
    // Rebinding to the sample alone must drop the earlier binding to Y1.
    soundEditor->updateFromSelection(list());
    ASSERT_EQ(soundEditor->getCurrentPage(), 1);
    EXPECT_EQ(tab().getWaveformCombo().getText(), "sample");

    // Y1 is no longer bound, so its changes must not redraw the box or re-enable pitch.
    node("Y1").setProperty(idOscType, 2, nullptr);
    node("Y1").setProperty(idOscPitch, 30.0, nullptr);
    EXPECT_EQ(tab().getWaveformCombo().getText(), "sample");
    EXPECT_FALSE(tab().getPitchKnob().isEnabled());
}

TEST_F(OscillatorTabTest, VolumeEnvelopePinsItsEndsWhileASynthIsBound)
{
    struct Case
    {
        const char* list;
        bool pinned;
    };
    // Pinning follows whether a selected layer is a synth. "Y1*,L2" pins, but "L1*,Y2" does not,
    // because Y2 is unselected.
    const Case cases[] = { { "Y1*,L2", true }, { "L1*,Y2", false }, { "Y1*,L2*", true }, { "L1*,L2*", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.list);
        makeEditor(c.list);
        auto& section = tab().getVolumeEnvelope();
        // The volume section has no target box, unlike the filter envelope section.
        EXPECT_FALSE(section.hasTargetItems());
        EXPECT_EQ(section.getEnvelopeEditor().pinEnds, c.pinned);

        // Every edit ends with the constraints: the bound layers' envelopes, and only theirs, get
        // their ends pinned.
        section.getEnvelopeEditor().applyConstraints();
        for (auto layer : list())
        {
            const auto values = testing_support::pointValues(layer.getChildWithName(idEnvVol));
            // Only selected layers are pinned: their first and last values become 0 instead of 0.2
            // and 0.5.
            const bool pinnedHere = c.pinned && static_cast<bool>(layer[idSelected]);
            EXPECT_DOUBLE_EQ(values.front(), pinnedHere ? 0.0 : 0.2);
            EXPECT_DOUBLE_EQ(values.back(), pinnedHere ? 0.0 : 0.5);
        }
        soundEditor.reset();
    }
}

TEST_F(OscillatorTabTest, LayerWithoutAVolumeEnvelopeIsBoundAsAMissingEntry)
{
    makeEditor("Y1*,L2*");
    // Y1 loses its volume envelope and the page is rebound. Y1 is still a selected synth, so
    // pinEnds stays true.
    node("Y1").removeChild(node("Y1").getChildWithName(idEnvVol), nullptr);
    soundEditor->updateFromSelection(list());
    ASSERT_EQ(soundEditor->getCurrentPage(), 1);
    EXPECT_TRUE(tab().getVolumeEnvelope().getEnvelopeEditor().pinEnds);

    // Nothing is written into the other layer's envelope while the pair cannot be edited together,
    // and painting the page copes with the missing one.
    tab().getVolumeEnvelope().getEnvelopeEditor().applyConstraints();
    // L2's envelope keeps its original three values.
    EXPECT_EQ(testing_support::pointValues(node("L2").getChildWithName(idEnvVol)), (std::vector<double> { 0.2, 1.0, 0.5 }));
    EXPECT_FALSE(node("Y1").getChildWithName(idEnvVol).isValid());
    const auto image = tab().createComponentSnapshot(tab().getLocalBounds(), true, 2.0f);
    // The tab is 428 wide, painted at scale 2, giving 856.
    EXPECT_EQ(image.getWidth(), 856);
}

TEST_F(OscillatorTabTest, BandBehindTheKnobsIsPaintedAndTheEnvelopeTakesTheRest)
{
    makeEditor("Y1*");
    // The tab sits 24 px down in the editor. The envelope spans y 58 to 216 below the knob band.
    EXPECT_EQ(tab().getBounds(), juce::Rectangle<int>(0, 24, 428, 216));
    EXPECT_EQ(tab().getVolumeEnvelope().getBounds(), juce::Rectangle<int>(0, 58, 428, 158));
    EXPECT_EQ(tab().getCaption().getBounds(), juce::Rectangle<int>(13, 9, 80, 12));
    EXPECT_EQ(tab().getWaveformCombo().getBounds(), juce::Rectangle<int>(6, 23, 95, 18));
    EXPECT_EQ(tab().getPanKnob().getBounds(), juce::Rectangle<int>(250, 3, 50, 50));

    // The image starts cleared, so any pixel paint leaves alone stays fully transparent.
    juce::Image image(juce::Image::ARGB, 428, 216, true);
    juce::Graphics g(image);
    tab().paint(g);
    // Rows 2 and 55 lie inside the painted band and row 56 lies outside it, which fixes the band
    // at 56 px tall.
    EXPECT_EQ(image.getPixelAt(400, 2), tab().getSchemeColour(idBackgroundTop));
    EXPECT_EQ(image.getPixelAt(400, 55), tab().getSchemeColour(idBackgroundTop));
    EXPECT_EQ(image.getPixelAt(400, 56).getAlpha(), 0);
}
} // namespace
