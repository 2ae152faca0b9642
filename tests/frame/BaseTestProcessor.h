#pragma once

#include "frame/PluginProcessor.h"

#include <functional>
#include <vector>

/** A bare product on the processor base for tests: no nodes of its own, an optional bypass
    parameter of its own (not a host parameter), a process hook that records each chunk and
    writes a known signal, and a command handler that logs and can run a test's function. */
class BaseTestProcessor : public plvq::PluginProcessor
{
public:
    /** A stand-alone bypass switch; the base reads it once per chunk. */
    class BypassSwitch : public juce::AudioProcessorParameter
    {
    public:
        float getValue() const override { return value; }
        void setValue(float newValue) override { value = newValue; }
        float getDefaultValue() const override { return 0.0f; }
        juce::String getName(int) const override { return "bypass"; }
        juce::String getLabel() const override { return {}; }
        float getValueForText(const juce::String&) const override { return 0.0f; }

        float value = 0.0f;
    };

    struct Chunk
    {
        int numSamples = 0;
        int offset = 0;
        std::vector<std::pair<int, int>> midi; ///< (position, note number)
    };

    /** duringConstruction runs as the product's constructor would, before construction ends. */
    explicit BaseTestProcessor(int numHostParameters = 0,
                               bool withBypass = false,
                               const std::function<void()>& duringConstruction = {})
        : plvq::PluginProcessor(numHostParameters)
    {
        if (withBypass)
            bypassSwitch = std::make_unique<BypassSwitch>();
        if (duringConstruction)
            duringConstruction();
        endConstruction();
    }

    ~BaseTestProcessor() override { beginDestruction(); }

    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        const auto in = layouts.getMainInputChannelSet();
        const auto out = layouts.getMainOutputChannelSet();
        const auto mono = juce::AudioChannelSet::mono();
        const auto stereo = juce::AudioChannelSet::stereo();
        return (in == mono && out == mono) || (in == mono && out == stereo) || (in == stereo && out == stereo);
    }

    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassSwitch.get(); }

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    void prepare(double sampleRate, int maximumBlockSize) override
    {
        preparedSampleRate = sampleRate;
        preparedBlockSize = maximumBlockSize;
    }

    /** Records the chunk; then, when processedValue is set, fills every channel with it, or else
        writes each sample's position in the host block (chunkOffset + index). */
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        Chunk chunk { buffer.getNumSamples(), chunkOffset, {} };
        for (const auto metadata : midi)
            chunk.midi.emplace_back(metadata.samplePosition, metadata.getMessage().getNoteNumber());
        chunks.push_back(std::move(chunk));

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(channel, i, useProcessedValue ? processedValue : static_cast<float>(chunkOffset + i));
    }

    void process(juce::AudioBuffer<double>& buffer, juce::MidiBuffer&) override
    {
        chunks.push_back({ buffer.getNumSamples(), chunkOffset, {} });
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(channel, i, useProcessedValue ? processedValue : static_cast<double>(chunkOffset + i));
    }

    void bypassFadeFinished() override { ++fadesFinished; }

    void handleGuiEvent(juce::ValueTree& command) override
    {
        handled.push_back(command.getType().toString());
        if (onCommand)
            onCommand(command);
        plvq::PluginProcessor::handleGuiEvent(command);
    }

    void updateGuiData() override
    {
        ++ticks;
        plvq::PluginProcessor::updateGuiData();
    }

    std::unique_ptr<BypassSwitch> bypassSwitch;
    std::vector<Chunk> chunks;
    bool useProcessedValue = false;
    float processedValue = 0.0f;
    int fadesFinished = 0;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;
    std::vector<juce::String> handled;
    std::function<void(juce::ValueTree&)> onCommand;
    int ticks = 0;
};
