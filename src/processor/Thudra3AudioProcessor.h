#pragma once

#include "dsp/filters/FilterFactory.h"
#include "frame/PluginProcessor.h"
#include "frame/ranges/ParameterRange.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The product's processor: the processor base with the product's part of the data tree ("eq",
    "trig", "sampler"), the 19 host-parameter slots bound to their keys, the state hooks
    (cleaning, detection lock, upgrade of older states), the bus layouts and the AAX plug-in
    identifiers.

    The detector and the generator are still to come: process passes the input through, the
    output channels beyond the input channels carry silence (as the bypass dry path does).

    Threads: construction, destruction, the tree callbacks, the state hooks and command handling
    on the message thread (a Linux wrapper's host thread holds the message-manager lock instead);
    process on the audio thread; the layout queries read only their arguments, any thread.
*/
class Thudra3AudioProcessor : public plvq::PluginProcessor
{
public:
    /** Host-parameter slots; slot 6 is the host's master bypass. */
    static constexpr int numHostParameters = 19;
    static constexpr int bypassParameterIndex = 6;

    Thudra3AudioProcessor();
    ~Thudra3AudioProcessor() override;

    //==============================================================================
    /** One or two input channels, one or two output channels, never fewer outputs than inputs. */
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    juce::int32 getAAXPluginIDForMainBusConfig(const juce::AudioChannelSet& mainInputLayout,
                                               const juce::AudioChannelSet& mainOutputLayout,
                                               bool idForAudioSuite) const override;
    /** Host parameter 6, "bypass", or none when the list has no slot 6. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    //==============================================================================
    using plvq::PluginProcessor::process;
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Serves "midipresetchange" (the n-th preset of the current preset's folder) and hands every
        other command to the base. */
    void handleGuiEvent(juce::ValueTree& command) override;

    /** The base's cleaning, then the product's run-time parts: "sampler" "soverview", the sound
        ids, selections and missing-file flags of the layers, the selection of the input bands and
        "params" "recinput". */
    void prepareStateForSave(juce::ValueTree& state) override;
    /** Empties the live layer list and trims the live input bands to the incoming count; with the
        detection lock on, keeps the live "eq" and "trig" instead. */
    void beforeStateAssign(juce::ValueTree& mergedState) override;
    /** After a preset file: the detection lock and the equaliser view stay as they were. */
    void afterStateAssign() override;
    /** Refuses states of a newer program; brings older ones up to date in place. */
    bool isStateAcceptable(juce::ValueTree& loadedState) override;

    //==============================================================================
    /** The product's nodes, assigned before they are appended to the root. */
    juce::ValueTree eqTree;
    juce::ValueTree trigTree;
    /** The product's input filter types (gain, high pass, low pass, peak, band stop, band pass). */
    std::unique_ptr<plvq::FilterFactory> filterFactory;
    /** Re-ranged by the waveform overview to the length of the sample it shows. */
    plvq::ParameterRange sampleOverviewRange { juce::String(), 0.0f, 1024.0f };

private:
    /** The default tree of the product and the 14 host-parameter bindings; called once, by the
        constructor. */
    void createStateTree();

    bool rememberedDetectionLock = false;
    bool rememberedEqVisible = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Thudra3AudioProcessor)
};
