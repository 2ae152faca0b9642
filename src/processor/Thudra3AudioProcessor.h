#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The product's processor.

    For now it passes audio through unchanged: a stereo input bus "Input" and a stereo
    output bus "Output" in the layouts mono to mono, mono to stereo and stereo to stereo,
    MIDI in, no MIDI out. Threads: construction, state and prepare on the message thread,
    processBlock on the audio thread.
*/
class Thudra3AudioProcessor : public juce::AudioProcessor
{
public:
    Thudra3AudioProcessor();
    ~Thudra3AudioProcessor() override = default;

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override { return "Thudra3"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Thudra3AudioProcessor)
};
