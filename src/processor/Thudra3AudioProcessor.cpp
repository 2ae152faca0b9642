#include "processor/Thudra3AudioProcessor.h"

Thudra3AudioProcessor::Thudra3AudioProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

bool Thudra3AudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
}

void Thudra3AudioProcessor::prepareToPlay(double, int) {}

void Thudra3AudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Mono in, stereo out: the second output channel carries the input too.
    const auto numIn = getTotalNumInputChannels();
    for (auto ch = numIn; ch < getTotalNumOutputChannels(); ++ch)
        if (numIn > 0)
            buffer.copyFrom(ch, 0, buffer, 0, 0, buffer.getNumSamples());
        else
            buffer.clear(ch, 0, buffer.getNumSamples());
}
