/*
 * Builds four knobs, the waveform box, its caption and a volume envelope section. bindToLayers
 * splits the given layers into "sample" and "synth1" sets. It binds gain and pan to all layers and
 * pitch, fine and waveform to the synths only, enabling those three only when every layer is a
 * synth. It binds the envelope section to each layer's "envvol". The allSynths and allSamples
 * flags set during binding are also read by the property callback, which repaints the envelope
 * after gain edits on selections that are not all synths.
 */
#include "ui/sound/OscillatorTab.h"

#include "frame/ColourKeys.h"
#include "frame/EnvelopeViewSettings.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "frame/StandardRanges.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/widgets/PaneControls.h"

using namespace plvq;

namespace
{
/** The waveforms as the box lists them: not the order of the stored "osctype" codes. */
struct WaveformItem
{
    const char* text;
    int code;
};
// Rows appear in this order, while each row's item id is the stored "osctype" code; "square" is 3
// and "saw" is 2.
const WaveformItem waveformItems[] = { { "sine", 0 },        { "triangle", 1 },   { "square", 3 },     { "saw", 2 },
                                       { "brown noise", 6 }, { "pink noise", 4 }, { "white noise", 5 } };

// The knobs sit in one row at y 3, with 44 pixels between their left edges.
const juce::Rectangle<int> pitchBounds { 118, 3, 50, 50 };
const juce::Rectangle<int> fineBounds { 162, 3, 50, 50 };
const juce::Rectangle<int> gainBounds { 206, 3, 50, 50 };
const juce::Rectangle<int> panBounds { 250, 3, 50, 50 };
const juce::Rectangle<int> comboBounds { 6, 23, 95, 18 };
const juce::Rectangle<int> captionBounds { 13, 9, 80, 12 };
} // namespace

OscillatorTab::OscillatorTab(PluginEditor* editor) : PluginComponent(editor)
{
    // The lambda places each knob as it is made, so only the envelope and caption depend on
    // resized.
    const auto makeKnob = [this](const char* name, const char* tooltip, juce::Rectangle<int> bounds) {
        auto knob = PaneControls::makeKnob<Knob>(*this, name, tooltip);
        knob->setBounds(bounds);
        return knob;
    };
    pitchKnob = makeKnob("pitch",
                         "The base pitch of the oscillator. For the noise types this sets the cutoff frequency of a "
                         "highpass filter.",
                         pitchBounds);
    fineKnob = makeKnob("fine", "Oscillator pitch fine adjustment in cents. (100 cent = 1 half step.)", fineBounds);
    gainKnob = makeKnob("gain",
                        "The gain of the oscillator/sample in dB.\n\n**Note**: For sample layers, this mirrors the "
                        "gain setting on the waveform tab.",
                        gainBounds);
    panKnob = makeKnob("pan",
                       "Where to play back this layer in the stereo panorama. \n**Note**: Only available on stereo "
                       "instances.",
                       panBounds);

    waveformCombo = std::make_unique<ComboBox>("new combo box");
    PaneControls::setUpChoiceBox(*this, *waveformCombo, "The waveform to be used by the oscillator.", "osctype");
    waveformCombo->addListener(this);
    waveformCombo->setBounds(comboBounds);

    volumeEnvelope = std::make_unique<EnvEditorSection>(editor);
    addAndMakeVisible(*volumeEnvelope);

    caption = std::make_unique<juce::Label>("new label", "waveform");
    PaneControls::setUpCaption(*this, *caption);

    // setSize calls resized, which uses volumeEnvelope and caption, so both are created before it.
    setSize(428, 216);

    waveformCombo->clear(juce::dontSendNotification);
    for (const auto& item : waveformItems)
        waveformCombo->addItem(item.text, item.code, {});
    waveformCombo->setWantsKeyboardFocus(false);

    applySchemeColours(this);
}

OscillatorTab::~OscillatorTab()
{
    // Unregisters from the bound set and the box before they are destroyed.
    boundLayers.removeListener(this);
    waveformCombo->removeListener(this);
}

void OscillatorTab::bindToLayers(const MultiValueTree& layers)
{
    // The guard lets a caller pass boundLayers itself to bind the same selection again without
    // assigning it to itself.
    if (&layers != &boundLayers)
        boundLayers = layers;
    boundLayers.addListener(this);

    MultiValueTree samples;
    MultiValueTree synths;
    // A layer that is neither "sample" nor "synth1" goes into neither set, so then both flags are
    // false. For example, two synths and one sample give total 3 and synths 2, so allSynths and
    // allSamples are both false.
    for (const auto& layer : boundLayers.getTrees())
    {
        if (layer.hasType(idSample))
            samples.addTree(layer);
        else if (layer.hasType(idSynth1))
            synths.addTree(layer);
    }
    const auto total = boundLayers.getNumTrees();
    // With no layers, both counts and total are 0, so both flags come out true.
    allSynths = synths.getNumTrees() == total;
    allSamples = samples.getNumTrees() == total;

    auto* undoManager = getUndoManager();
    gainKnob->attach(boundLayers, idGain, &rangeLayerGain, undoManager);
    pitchKnob->attach(synths, idOscPitch, &rangeMidiNote, undoManager);
    pitchKnob->setEnabled(allSynths);
    fineKnob->attach(synths, idPitchFine, &rangeCents, undoManager);
    fineKnob->setEnabled(allSynths);
    panKnob->attach(boundLayers, idPan, &rangePan, undoManager);
    // A missing "numoutch" counts as 2, so pan stays enabled unless fewer than two output channels
    // are stored.
    panKnob->setEnabled(static_cast<int>(getPluginTree(idParams).getProperty(idNumOutCh, 2)) > 1);

    // The box always follows the synth layers of this selection (none when only samples are
    // bound), so that a layer bound earlier cannot change what it shows.
    waveformCombo->attach(synths, idOscType, nullptr, undoManager);
    // Set after attach so that "sample" replaces whatever the attach left in the box for an empty
    // synth set.
    if (allSamples)
        waveformCombo->setText("sample", juce::dontSendNotification);
    waveformCombo->setEnabled(allSynths);
    caption->setEnabled(allSynths);

    // A layer without a volume envelope leaves a missing entry, which the section shows as such.
    const MultiValueTree envelopes(boundLayers.getTrees(), idEnvVol);
    volumeEnvelope->bindToEnvelopes(envelopes, MultiValueTree());
    // The envelope ends are pinned whenever at least one synth is bound, even in a mixed
    // selection.
    volumeEnvelope->getEnvelopeEditor().pinEnds = synths.getNumTrees() > 0;

    // Lays out the envelope and caption again after binding.
    resized();
}

void OscillatorTab::multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier& property)
{
    // Only gain edits matter, and only when some bound layer is not a synth.
    if (property != idGain || allSynths)
        return;
    const auto samplerParams = getPluginSubTree(idSampler, idParams);
    // The repaint happens only when the sampler's view settings turn on the reference envelope.
    if (envelopeviewsettings::read(samplerParams, idShowRefEnv))
        volumeEnvelope->repaint();
}

juce::Rectangle<int> OscillatorTab::getEnvelopeArea() const
{
    // At height 216 this is y 58 with height 158.
    return { 0, getHeight() - envelopeHeight, getWidth(), envelopeHeight };
}

void OscillatorTab::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(idBackgroundTop));
    g.fillRect(0, 0, getWidth(), bandHeight);
}

void OscillatorTab::resized()
{
    volumeEnvelope->setBounds(getEnvelopeArea());
    caption->setBounds(captionBounds);
}
