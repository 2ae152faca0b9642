#include "EventTapProcessor.h"
#include "ProcessorTestSupport.h"

#include "frame/HostParam.h"
#include "generator/layers/LayerDefaults.h"
#include "sound/sample/SampleWavEncoding.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace plvq;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int hostBlock = 1024;
/** The block in which the host sets the parameter: samples [changeBlock x 1024, + 1024). */
constexpr int changeBlock = 3;
constexpr int changeSample = changeBlock * hostBlock;

/** An exponentially decaying 2 kHz burst. */
struct Burst
{
    int start; ///< samples relative to the change
    float peak;
    float decaySamples;
};

/** A hit decaying through the thresholds early in the block (released there), and a new hit
    late in the block that starts a voice. */
const std::vector<Burst> releaseThenHit { { -1200, 0.5f, 96.0f }, { 600, 0.25f, 96.0f } };
/** A hit still held, past its 50 ms of level updates, when a louder rise comes early in the
    block. */
const std::vector<Burst> riseWithinAHit { { -3000, 0.5f, 600.0f }, { 100, 0.5f, 96.0f } };

/** One host-parameter write and the input that lets it show within its block. */
struct Automation
{
    int slot;
    double value; ///< in the parameter's own units
    const std::vector<Burst>& bursts; ///< over a quiet tone
    bool blend = false; ///< "dryWetMode" blend, where "Output Mix" is heard
    bool gate = false;  ///< gate mode ("poly" 0), where the end of a hit is an event
};

/** The block's observable result: its output samples, the events the generator received and
    the generator's crossfade. */
struct BlockResult
{
    std::vector<float> output;
    std::vector<float> events; ///< type, sample, key and value of each
    float crossfade = 0.0f;

    bool operator==(const BlockResult& other) const
    {
        return output == other.output && events == other.events && crossfade == other.crossfade;
    }
};

/** Builds three processors on the same input: one the host automates at the start of the
    change block, one whose tree takes the same value there (the tree path, which reaches the
    next block's settings record), and one left alone. */
class HostAutomation : public FreshDataFolder
{
protected:
    static std::unique_ptr<EventTapProcessor> makeProcessor(const Automation& automation)
    {
        auto processor = std::make_unique<EventTapProcessor>();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        EXPECT_TRUE(processor->setBusesLayout(layout));
        processor->prepareToPlay(sampleRate, hostBlock);

        // One sample layer: a 440 Hz tone, so that pitch, level and timing all show in the output.
        juce::AudioBuffer<float> audio(1, 96000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(0, i, 0.5f * std::sin(juce::MathConstants<float>::twoPi * 440.0f
                                                  * static_cast<float>(i) / static_cast<float>(sampleRate)));
        juce::MemoryBlock wav;
        encodeWavToMemory(sampleRate, audio, 32, wav);

        juce::ValueTree layer(idSample);
        layer.setProperty(idData, wav, nullptr);
        layer.setProperty(idStorLoc, 0, nullptr);
        layer.setProperty(idLen, audio.getNumSamples(), nullptr);
        layer.setProperty(idSampleRate, sampleRate, nullptr);
        layer.setProperty(idNumChannels, 1, nullptr);
        ensureLayerProperties(layer, nullptr, nullptr);
        processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList).appendChild(layer, nullptr);
        processor->getSamplePool().syncSounds(false);
        EXPECT_GE(static_cast<int>(layer.getProperty(idStorage, -1)), 0);

        // Dry at -20 dB so the dry path shows too.
        processor->paramsTree.setProperty(idLevelDry, -20.0, nullptr);
        processor->paramsTree.setProperty(idDryWetMode, automation.blend ? 1 : 0, nullptr);
        if (automation.gate)
            processor->stateTree.getChildWithName(idSampler).getChildWithName(idParams).setProperty(idPoly, 0, nullptr);
        processor->paramsTree.setProperty(idDryWet, 60.0, nullptr);
        // What the timer does with edits the message loop has not handed over; no timer runs after this.
        processor->updateGuiData();
        return processor;
    }

    /** A -50 dBFS tone (below the thresholds) with the bursts. */
    static juce::AudioBuffer<float> input(const std::vector<Burst>& bursts)
    {
        juce::AudioBuffer<float> buffer(2, (changeBlock + 1) * hostBlock);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float t = static_cast<float>(i) / static_cast<float>(sampleRate);
            float x = 0.00316f * std::sin(juce::MathConstants<float>::twoPi * 1000.0f * t);
            for (const auto& burst : bursts)
            {
                const int age = i - (changeSample + burst.start);
                if (age >= 0)
                    x += burst.peak * std::exp(-static_cast<float>(age) / burst.decaySamples)
                         * std::cos(juce::MathConstants<float>::twoPi * 2000.0f * static_cast<float>(age)
                                    / static_cast<float>(sampleRate));
            }
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        return buffer;
    }

    /** Runs one host block of the input, starting at sample start. */
    static void runBlock(Thudra3AudioProcessor& processor, const juce::AudioBuffer<float>& in, int start,
                         juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom(channel, 0, in, channel, start, hostBlock);
        juce::MidiBuffer midi;
        processor.processBlock(block, midi);
    }

    static BlockResult changeBlockResult(EventTapProcessor& processor, const juce::AudioBuffer<float>& in)
    {
        juce::AudioBuffer<float> block(2, hostBlock);
        processor.clearTapped();
        runBlock(processor, in, changeSample, block);

        BlockResult result;
        for (int channel = 0; channel < 2; ++channel)
            result.output.insert(result.output.end(), block.getReadPointer(channel),
                                 block.getReadPointer(channel) + hostBlock);
        for (int i = 0; i < processor.getNumTapped(); ++i)
        {
            const auto& told = processor.getTapped(i);
            result.events.insert(result.events.end(),
                                 { static_cast<float>(told.event.type), static_cast<float>(told.sample),
                                   static_cast<float>(told.event.key), told.event.value });
        }
        result.crossfade = processor.getGenerator().getCrossfade();
        return result;
    }
};

TEST_F(HostAutomation, EveryHostParameterReachesTheAudioInTheBlockWhereTheHostSetsIt)
{
    using P = Thudra3AudioProcessor;
    const Automation cases[] = {
        { P::levelDryParameterIndex, 0.0, releaseThenHit },
        { P::levelWetParameterIndex, -20.0, releaseThenHit },
        { P::thresholdMinParameterIndex, -20.0, releaseThenHit, false, true },
        { P::thresholdMaxParameterIndex, -20.0, releaseThenHit },
        { P::hysteresisParameterIndex, 12.0, releaseThenHit },
        { P::retrigLevelParameterIndex, 6.0, riseWithinAHit },
        { P::bypassParameterIndex, 1.0, releaseThenHit },
        { P::holdTimeParameterIndex, 5.0, releaseThenHit, false, true },
        { P::crossfadeParameterIndex, 80.0, releaseThenHit },
        { P::dynamicsParameterIndex, 200.0, releaseThenHit },
        { P::tuningParameterIndex, 7.0, releaseThenHit },
        { P::knob1ParameterIndex, 1.0, releaseThenHit },
        { P::knob2ParameterIndex, 1.0, releaseThenHit },
        { P::dryWetParameterIndex, 20.0, releaseThenHit, true },
    };

    for (const auto& c : cases)
    {
        auto host = makeProcessor(c);
        auto tree = makeProcessor(c);
        auto untouched = makeProcessor(c);
        auto* parameter = host->hostParameters[static_cast<size_t>(c.slot)];
        SCOPED_TRACE(parameter->getName(64).toStdString());

        const auto in = input(c.bursts);
        juce::AudioBuffer<float> block(2, hostBlock);
        for (auto* processor : { host.get(), tree.get(), untouched.get() })
            for (int start = 0; start < changeSample; start += hostBlock)
                runBlock(*processor, in, start, block);

        // The host writes the value as automation does; no timer runs, so the tree still holds
        // the old one during the block. The twin gets the same value through its tree.
        const auto key = parameter->getBoundProperty();
        const auto before = parameter->getBoundNode().getProperty(key);
        parameter->setValueNotifyingHost(parameter->getRange().convertTo0to1(static_cast<float>(c.value)));
        auto* treeParameter = tree->hostParameters[static_cast<size_t>(c.slot)];
        treeParameter->getBoundNode().setProperty(key, static_cast<double>(parameter->getValueInOwnUnits()), nullptr);
        ASSERT_EQ(treeParameter->getValueInOwnUnits(), parameter->getValueInOwnUnits());

        const auto automated = changeBlockResult(*host, in);
        const auto edited = changeBlockResult(*tree, in);
        const auto unchanged = changeBlockResult(*untouched, in);

        EXPECT_EQ(parameter->getBoundNode().getProperty(key), before) << "the tree follows only on the timer";
        EXPECT_TRUE(automated == edited) << "the host's value acts in its block exactly as a tree edit does";
        EXPECT_FALSE(automated == unchanged) << "the case shows no effect of the value within the block";

        host.reset();
        tree.reset();
        untouched.reset();
    }
}
} // namespace
