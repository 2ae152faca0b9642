/*
 * Tests that the processor's sample generator plays a loaded layer when a hit is detected or an
 * audition command arrives, and stops once a loaded state removes the layer. The fixture builds a
 * processor and encodes a constant mono buffer as WAV into a sample node. It appends that node to
 * the sampler's layer list, has the sample pool load it, and calls updateGuiData so the edit
 * reaches the audio side before the first block. Each test then runs audio through the rig's run
 * helper and reads output peaks, generator counters, or the playback-event blob the display reads.
 * The last test checks that out-of-range state values play exactly as the nearest end of each
 * editor range.
 */
#include "ProcessorBlockRig.h"

#include "frame/SoundPlaybackEvent.h"
#include "generator/ThudraGeneratorGroup.h"
#include "generator/layers/LayerDefaults.h"
#include "sound/sample/SampleWavEncoding.h"

using namespace plvq;

namespace
{
/** A processor whose layer list holds one embedded sample of constant value 0.5, two seconds
    long, with its sound loaded by the pool. */
class GeneratorInProcessor : public ProcessorBlockRig
{
protected:
    void SetUp() override
    {
        makeProcessor();

        // The buffer length is also written to the layer as idLen below, so the two must stay
        // equal.
        juce::AudioBuffer<float> audio(1, 96000);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(0, i, 0.5f);
        juce::MemoryBlock wav;
        // Encodes at 32 bits per sample at the rig's sample rate, the same rate written to
        // idSampleRate.
        encodeWavToMemory(sampleRate, audio, 32, wav);

        juce::ValueTree layer(idSample);
        layer.setProperty(idData, wav, nullptr);
        layer.setProperty(idStorLoc, 0, nullptr);
        layer.setProperty(idLen, audio.getNumSamples(), nullptr);
        layer.setProperty(idSampleRate, sampleRate, nullptr);
        layer.setProperty(idNumChannels, 1, nullptr);
        // Fills in the remaining layer properties with their defaults before the node joins the
        // tree.
        ensureLayerProperties(layer, nullptr, nullptr);
        layerList().appendChild(layer, nullptr);
        // Loading assigns the layer a storage id in idStorage; the audition command and the
        // playback-event check both use that id.
        processor->getSamplePool().syncSounds(false);
        // The -1 fallback makes a missing storage id fail here rather than in a later test.
        ASSERT_GE(static_cast<int>(layer.getProperty(idStorage, -1)), 0);
        // What the processor's timer does for edits the message loop has not handed over yet.
        processor->updateGuiData();
    }

    juce::ValueTree layerList() const
    {
        // Path from the state root: the sampler node, then its layer list.
        return processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    }

    static float peakOf(const juce::AudioBuffer<float>& buffer, int start, int end)
    {
        // Largest absolute value of channel 0 over the half-open range [start, end).
        return buffer.getMagnitude(0, start, end - start);
    }
};
} // namespace

TEST_F(GeneratorInProcessor, AHitPlaysTheLayerIntoTheOutputAndIsLoggedForTheDisplay)
{
    // A 24000-sample input with one click of 1.0 at sample 6000, processed in 512-sample blocks.
    const auto output = run(clicks(24000, { { 6000, 1.0f } }), 512);
    EXPECT_LT(peakOf(output, 0, 6000), 1.0e-6f);      // no layer sounds before the hit
    EXPECT_GT(peakOf(output, 6100, 24000), 1.0e-3f);  // the sample after it
    EXPECT_EQ(processor->getGenerator().getTriggerCount(), 2);

    // With an editor marked open, updateGuiData writes the logged playback events into trigTree
    // for the display.
    processor->paramsTree.setProperty(idEditorsOpen, 1, nullptr);
    processor->updateGuiData();
    const auto blob = processor->trigTree.getChildWithName(idPlaybackEvents).getProperty(idVd);
    const auto* bytes = blob.getBinaryData();
    ASSERT_NE(bytes, nullptr);
    // The blob must hold exactly one event, matching the single hit.
    ASSERT_EQ(bytes->getSize(), sizeof(SoundPlaybackEvent));
    SoundPlaybackEvent event;
    // Copying into a local object keeps the read independent of the blob's alignment.
    std::memcpy(&event, bytes->getData(), sizeof(event));
    EXPECT_EQ(event.soundId, static_cast<int>(layerList().getChild(0).getProperty(idStorage)));
    EXPECT_GT(event.gain, 0.0f);
    // At 48000 Hz the expected time is 6001 / 48000 + 0.05 ≈ 0.17502 s, with a tolerance of two
    // samples (about 42 µs).
    EXPECT_NEAR(event.time, 6001.0 / sampleRate + 0.05, 2.0 / sampleRate); // the end of the hit's 50 ms window
}

TEST_F(GeneratorInProcessor, AnAuditionCommandPlaysTheLayerWithoutAHit)
{
    // The command names the layer by its storage id, and the input holds no click, so any sound
    // comes from the audition.
    sendCommand(*processor, idSListPreview, idStorage, layerList().getChild(0).getProperty(idStorage));
    const auto output = run(clicks(2048, {}), 512);
    EXPECT_EQ(processor->getGenerator().getTriggerCount(), 1);
    EXPECT_EQ(processor->getGenerator().getPreviewVoices().size(), 1u);
    EXPECT_GT(peakOf(output, 0, 2048), 1.0e-3f);
}

TEST_F(GeneratorInProcessor, ALoadedStateReplacesTheLayersAtTheNextBlock)
{
    // The first blocks hand the layer list to the generator, which then holds one record.
    run(clicks(1024, {}), 512);
    ASSERT_EQ(processor->getGenerator().getNumRecordsInUse(), 1);

    // The default state has no layers: after the load the generator plays nothing.
    auto state = treeOf(chunkOf(*processor));
    // Empties the layer list in the copied state only; the running processor's tree is left as it
    // is.
    state.getChildWithName(idSampler).getChildWithName(idSList).removeAllChildren(nullptr);
    const auto bytes = streamOf(state);
    // Loading a state blocks the generator until the audio side takes the new layer list.
    processor->setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
    EXPECT_TRUE(processor->getGenerator().isBlocked());

    // The click at sample 3000 must not sound, because no layer remains after the block takes the
    // state.
    const auto output = run(clicks(12000, { { 3000, 1.0f } }), 512);
    EXPECT_FALSE(processor->getGenerator().isBlocked());
    EXPECT_EQ(processor->getGenerator().getNumRecordsInUse(), 0);
    // The window starts 100 samples after the click, as in the first test.
    EXPECT_LT(peakOf(output, 3100, 12000), 1.0e-6f);
}

TEST_F(GeneratorInProcessor, StateValuesBeyondTheEditorsRangesPlayAsTheRangesEnds)
{
    // Two drum-like hits peaking at 0.43, each a 100 Hz tone decaying over about 20 ms.
    juce::AudioBuffer<float> input(2, 36000);
    // A new AudioBuffer is not zeroed, so the silent stretches must be cleared.
    input.clear();
    // With a decay constant of 960 samples (20 ms at 48000 Hz), each hit falls to e^-5 ≈ 0.7% of
    // its peak by the end of its 4800 samples.
    for (const int start : { 4000, 20000 })
        for (int i = 0; i < 4800; ++i)
            for (int channel = 0; channel < 2; ++channel)
                input.setSample(channel, start + i,
                                0.43f * std::exp(-static_cast<float>(i) / 960.0f)
                                    * std::sin(juce::MathConstants<float>::twoPi * 100.0f * static_cast<float>(i)
                                               / static_cast<float>(sampleRate)));

    struct Case
    {
        const char* what;
        // Each step takes the first child of that type, so for idSample the value lands on the
        // first layer.
        std::vector<juce::Identifier> node; // from the root
        juce::Identifier key;
        double outside; // as a hand-made state holds it
        double end;     // the nearest end of the range the editor sets
    };
    const Case cases[] = {
        { "layer gain 600 dB (output peaks of 5.8e29)", { idSampler, idSList, idSample }, idGain, 600.0, 36.0 },
        { "negative hysteresis", { idTrig, idParams }, idHysteresis, -20.0, 0.0 },
        { "negative retrigger level", { idTrig, idParams }, idRetrigLev, -20.0, 1.0 },
        { "wet level 600 dB", { idParams }, idLevelWet, 600.0, 20.0 },
    };

    // Serialised state of the fixture's processor, layer included; every run copies it.
    const auto state = treeOf(chunkOf(*processor));
    // Builds a fresh processor from the edited copy so no voice or smoother state carries from one
    // run into the next.
    const auto outputWith = [&](const Case& c, double value) {
        auto tree = state.createCopy();
        auto node = tree;
        for (const auto& type : c.node)
            node = node.getChildWithName(type);
        node.setProperty(c.key, value, nullptr);

        makeProcessor();
        const auto bytes = streamOf(tree);
        processor->setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        // As in SetUp, hands the loaded edits to the audio side before the first block.
        processor->updateGuiData();
        return run(input, 512);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto outside = outputWith(c, c.outside);
        const auto end = outputWith(c, c.end);
        // A silent reference output would make the comparison prove nothing.
        ASSERT_GT(end.getMagnitude(0, end.getNumSamples()), 0.0f);
        ASSERT_EQ(outside.getNumChannels(), end.getNumChannels());
        for (int channel = 0; channel < end.getNumChannels(); ++channel)
        {
            const auto* a = outside.getReadPointer(channel);
            const auto* b = end.getReadPointer(channel);
            // std::mismatch yields the first unequal sample, so differs equals the length when
            // every sample matches.
            const auto differs = static_cast<int>(std::mismatch(a, a + end.getNumSamples(), b).first - a);
            // Clamps the index used in the failure message so it stays inside the buffer when
            // nothing differs.
            const int shown = std::min(differs, end.getNumSamples() - 1);
            EXPECT_EQ(differs, end.getNumSamples())
                << "channel " << channel << ": " << a[shown] << " against " << b[shown];
        }
    }
}
