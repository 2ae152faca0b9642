#include "processor/Thudra3AudioProcessor.h"

#include "frame/HostParam.h"
#include "frame/ParameterHeader.h"
#include "processor/AaxPluginIds.h"

Thudra3AudioProcessor::Thudra3AudioProcessor() : plvq::PluginProcessor(numHostParameters)
{
    createStateTree();
    loadInitialState();
}

Thudra3AudioProcessor::~Thudra3AudioProcessor()
{
    // No tick may reach the product's half-destroyed members.
    beginDestruction();
}

bool Thudra3AudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const int numIn = layouts.getMainInputChannels();
    const int numOut = layouts.getMainOutputChannels();
    return numIn >= 1 && numIn <= 2 && numOut >= 1 && numOut <= 2 && numIn <= numOut;
}

juce::int32 Thudra3AudioProcessor::getAAXPluginIDForMainBusConfig(const juce::AudioChannelSet& mainInputLayout,
                                                                  const juce::AudioChannelSet& mainOutputLayout,
                                                                  bool idForAudioSuite) const
{
    return aaxPluginIdForMainBusConfig(mainInputLayout, mainOutputLayout, idForAudioSuite);
}

juce::AudioProcessorParameter* Thudra3AudioProcessor::getBypassParameter() const
{
    if (hostParameters.size() <= static_cast<size_t>(bypassParameterIndex))
        return nullptr;
    return hostParameters[static_cast<size_t>(bypassParameterIndex)];
}

void Thudra3AudioProcessor::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Until the detector and the generator exist the output is the dry path: the input as it
    // is, silence on output channels that have no input.
    const int numIn = getTotalNumInputChannels();
    for (int channel = numIn; channel < buffer.getNumChannels(); ++channel)
        buffer.clear(channel, 0, buffer.getNumSamples());
}

void Thudra3AudioProcessor::handleGuiEvent(juce::ValueTree& command)
{
    if (command.hasType(plvq::idMidiPresetChange))
        loadPresetByIndex(static_cast<int>(command.getProperty(plvq::idVal)));
    else
        plvq::PluginProcessor::handleGuiEvent(command);
}
