#pragma once

#include "frame/MultiValueTree.h"
#include "ui/modulation/EnvEditorSection.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/MultiValueTreeWidgetAdapter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The oscillator page of the layer editor (tab "Osc/Vol Env", or "Vol Env" without synth layers).

    Its upper band edits the oscillator of the selected synth layers ("osctype", "oscpitch",
    "pitchfine") and the gain and pan of every selected layer, synth or sample; the oscillator
    controls work only while every bound layer is a synth, so nothing is ever written into a
    sample's oscillator properties. The lower part holds the volume envelope ("envvol") of every
    selected layer; while any synth layer is bound, every envelope edit keeps its first and last
    point at level 0, so that a synth voice starts and ends silent.

    The sound editor binds the page each time it shows it; the page never reads the layer list by
    itself. Message thread only; pixels, 428 x 216 at construction. */
class OscillatorTab : public juce::Component,
                      public plvq::PluginComponent,
                      public MultiValueTree::Listener,
                      public juce::ComboBox::Listener
{
public:
    explicit OscillatorTab(plvq::PluginEditor* editor);
    ~OscillatorTab() override;

    /** Binds the knobs, the waveform box and the volume envelope to the given layers ("sample"
        and "synth1" nodes, in list order). */
    void bindToLayers(const MultiValueTree& layers);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& tree,
                                       const juce::Identifier& property) override;
    void multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    /** The box writes the tree itself. */
    void comboBoxChanged(juce::ComboBox*) override {}

    using Knob = plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>;
    using ComboBox = plvq::MultiValueTreeWidgetAdapter<plvq::ComboBoxVT>;

    Knob& getPitchKnob() noexcept { return *pitchKnob; }
    Knob& getFineKnob() noexcept { return *fineKnob; }
    Knob& getGainKnob() noexcept { return *gainKnob; }
    Knob& getPanKnob() noexcept { return *panKnob; }
    ComboBox& getWaveformCombo() noexcept { return *waveformCombo; }
    juce::Label& getCaption() noexcept { return *caption; }
    EnvEditorSection& getVolumeEnvelope() noexcept { return *volumeEnvelope; }
    bool areAllSamples() const noexcept { return allSamples; }
    bool areAllSynths() const noexcept { return allSynths; }

    /** The area below the knob band that holds the volume envelope. */
    juce::Rectangle<int> getEnvelopeArea() const;

    /** The band behind the knobs, the box and its caption. */
    static constexpr int bandHeight = 56;
    static constexpr int envelopeHeight = 158;

private:

    MultiValueTree boundLayers;
    bool allSamples = false;
    bool allSynths = false;

    std::unique_ptr<Knob> pitchKnob;
    std::unique_ptr<Knob> fineKnob;
    std::unique_ptr<Knob> gainKnob;
    std::unique_ptr<Knob> panKnob;
    std::unique_ptr<ComboBox> waveformCombo;
    std::unique_ptr<EnvEditorSection> volumeEnvelope;
    std::unique_ptr<juce::Label> caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OscillatorTab)
};
