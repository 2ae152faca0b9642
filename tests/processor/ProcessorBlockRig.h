#pragma once

#include "EventTapProcessor.h"
#include "ProcessorTestSupport.h"

#include <vector>

/** A processor prepared at 48 kHz with a stereo (or mono-to-stereo) layout, fed from a prepared
    input signal in host blocks of a chosen size, with MIDI events at chosen host positions; it
    taps what its generator is told (EventTapProcessor). The test thread is the message thread and
    the audio thread at once. */
class ProcessorBlockRig : public FreshDataFolder
{
protected:
    static constexpr double sampleRate = 48000.0;

    struct MidiAt
    {
        long sample;
        juce::MidiMessage message;
    };

    void makeProcessor(int numInputs = 2, int numOutputs = 2)
    {
        processor = std::make_unique<EventTapProcessor>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(numInputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add(numOutputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        ASSERT_TRUE(processor->setBusesLayout(layout));
        processor->prepareToPlay(sampleRate, 512);
    }

    void TearDown() override { processor.reset(); }

    /** Stereo input of length samples, silent but for one-sample clicks {position, level} on
        both channels. */
    static juce::AudioBuffer<float> clicks(long length, const std::vector<std::pair<long, float>>& at)
    {
        juce::AudioBuffer<float> input(2, static_cast<int>(length));
        input.clear();
        for (const auto& [position, level] : at)
            for (int channel = 0; channel < 2; ++channel)
                input.setSample(channel, static_cast<int>(position), level);
        return input;
    }

    /** Runs the input through processBlock in host blocks of hostBlock samples and returns the
        output (as many channels as the processor has outputs). */
    juce::AudioBuffer<float> run(const juce::AudioBuffer<float>& input, int hostBlock,
                                 const std::vector<MidiAt>& midiEvents = {})
    {
        const int numChannels = std::max(processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
        const int length = input.getNumSamples();
        juce::AudioBuffer<float> output(processor->getTotalNumOutputChannels(), length);
        juce::AudioBuffer<float> block(numChannels, hostBlock);
        juce::MidiBuffer midi;

        for (int start = 0; start < length; start += hostBlock)
        {
            const int n = std::min(hostBlock, length - start);
            block.setSize(numChannels, n, false, false, true);
            block.clear();
            for (int channel = 0; channel < processor->getTotalNumInputChannels(); ++channel)
                block.copyFrom(channel, 0, input, std::min(channel, input.getNumChannels() - 1), start, n);

            midi.clear();
            for (const auto& event : midiEvents)
                if (event.sample >= start && event.sample < start + n)
                    midi.addEvent(event.message, static_cast<int>(event.sample - start));

            processor->processBlock(block, midi);
            for (int channel = 0; channel < output.getNumChannels(); ++channel)
                output.copyFrom(channel, start, block, channel, 0, n);
        }
        return output;
    }

    /** The tap of a processor that makeProcessor made (a test that makes its own plain processor
        has none: a bad_cast then says so). */
    EventTapProcessor& tap() const { return dynamic_cast<EventTapProcessor&>(*processor); }

    /** The events of one type the generator was told, in order. */
    std::vector<EventTapProcessor::TappedEvent> recorded(TriggerEventType type) const
    {
        std::vector<EventTapProcessor::TappedEvent> events;
        const auto& told = tap();
        for (int i = 0; i < told.getNumTapped(); ++i)
            if (told.getTapped(i).event.type == type)
                events.push_back(told.getTapped(i));
        return events;
    }

    juce::ValueTree node(const juce::Identifier& parent) const
    {
        if (parent == plvq::idParams)
            return processor->paramsTree;
        if (parent == plvq::idGlobalParams)
            return processor->globalParamsTree;
        return processor->stateTree.getChildWithName(parent).getChildWithName(plvq::idParams);
    }

    std::unique_ptr<Thudra3AudioProcessor> processor;
};
