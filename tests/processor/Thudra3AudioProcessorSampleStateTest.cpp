/*
 * Round-trip test of the sampler's layer list. The source processor gets an embedded stereo 24-bit
 * sample, a group of two mono samples and a synth layer, each completed with every schema key. Its
 * state is then restored both through setStateInformation and by loading it as a preset file.
 * Run-time keys (storage id, selection, missing-file flag) are set before saving and stripped
 * before comparing. The restored layers must keep the original WAV bytes and have distinct
 * playable sounds whose audio matches a fresh decode. They must also save to the same sampler tree
 * again.
 */
#include "ProcessorTestSupport.h"

#include "frame/TreeUtilities.h"
#include "generator/layers/LayerDefaults.h"
#include "generator/layers/LayerList.h"
#include "sound/sample/SampleDecoder.h"
#include "sound/sample/SampleWavEncoding.h"

#include <cstring>
#include <set>

using namespace plvq;

namespace
{
using SampleState = FreshDataFolder;

// With a fixed seed the noise, and so the WAV bytes, are the same on every run. The seed is put in
// the trace so a failure can be reproduced.
constexpr juce::int64 seed = 0x5eed0008;

// Fills each channel with uniform noise in -1..1 and encodes it as WAV at the given rate and bit
// depth.
juce::MemoryBlock wavBytes(int numChannels, int numFrames, double rateHz, int bits, juce::Random& random)
{
    juce::AudioBuffer<float> buffer(numChannels, numFrames);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample(channel, i, random.nextFloat() * 2.0f - 1.0f);
    juce::MemoryBlock bytes;
    encodeWavToMemory(rateHz, buffer, bits, bytes);
    return bytes;
}

/** A sample layer kept inside the state, completed with every key of the schema, a few of them
    changed, and the run-time keys a live layer carries. */
juce::ValueTree sampleLayer(const juce::String& label, const juce::MemoryBlock& wav, int numChannels, int numFrames,
                            double rateHz, double gainDb)
{
    juce::ValueTree layer(idSample);
    layer.setProperty(idLabel, label, nullptr);
    layer.setProperty(idData, wav, nullptr);
    layer.setProperty(idStorLoc, 0, nullptr);
    layer.setProperty(idLen, numFrames, nullptr);
    layer.setProperty(idSampleRate, rateHz, nullptr);
    layer.setProperty(idNumChannels, numChannels, nullptr);
    ensureLayerProperties(layer, nullptr, nullptr);
    // Set after ensureLayerProperties has added the remaining schema keys, so these values are the
    // ones that get saved.
    layer.setProperty(idGain, gainDb, nullptr);
    layer.setProperty(idPitch, 12.0, nullptr);
    layer.setProperty(idPan, -30.0, nullptr);
    return layer;
}

/** The editor's selection and a stale missing-file flag on every node of the list. */
void addRunTimeKeys(juce::ValueTree list)
{
    for (auto child : list)
    {
        // Marks only sample and synth children, as found inside a group; each direct child of the
        // list gets both keys below.
        for (auto layer : child)
            if (layer.hasType(idSample) || layer.hasType(idSynth1))
                layer.setProperty(idSelected, true, nullptr);
        child.setProperty(idSelected, true, nullptr);
        child.setProperty(idSampleNotFound, true, nullptr);
    }
}

// Also strips idStorage, because sound ids are assigned by each processor and are checked
// separately after loading.
juce::ValueTree withoutRunTimeKeys(const juce::ValueTree& list)
{
    auto copy = list.createCopy();
    for (const auto* key : { &idStorage, &idSelected, &idSampleNotFound })
        removePropertyRecursive(copy, *key, nullptr);
    return copy;
}

juce::ValueTree layerList(Thudra3AudioProcessor& processor)
{
    return processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
}

/** Every "data" block of the list in list order, groups expanded. */
std::vector<juce::MemoryBlock> dataBlocks(const juce::ValueTree& list)
{
    std::vector<juce::MemoryBlock> blocks;
    // Walks depth-first, visiting a node before its children, so the blocks come out in list order
    // with group members in place.
    std::function<void(const juce::ValueTree&)> walk = [&](const juce::ValueTree& node)
    {
        if (const auto* data = node.getProperty(idData).getBinaryData())
            blocks.push_back(*data);
        for (const auto& child : node)
            walk(child);
    };
    walk(list);
    return blocks;
}

TEST_F(SampleState, EmbeddedSamplesAndEveryLayerPropertySurviveARoundTrip)
{
    SCOPED_TRACE("seed " + juce::String(seed));
    juce::Random random(seed);
    const auto stereo24 = wavBytes(2, 4000, 48000.0, 24, random);
    const auto mono16 = wavBytes(1, 3000, 44100.0, 16, random);
    const auto float32 = wavBytes(1, 500, 96000.0, 32, random);
    // 4000 stereo frames at 3 bytes each already make 24000 bytes, so a larger size shows the
    // audio itself is in the block.
    ASSERT_GT(stereo24.getSize(), 24000u);

    Thudra3AudioProcessor source;
    auto list = layerList(source);
    list.appendChild(sampleLayer("Kick", stereo24, 2, 4000, 48000.0, -6.0), nullptr);
    juce::ValueTree group(idSGroup);
    group.setProperty(idLabel, "Snares", nullptr);
    group.setProperty(idSGroupMode, 1, nullptr);
    group.appendChild(sampleLayer("Snare 1", mono16, 1, 3000, 44100.0, -3.5), nullptr);
    group.appendChild(sampleLayer("Snare 2", float32, 1, 500, 96000.0, 2.0), nullptr);
    list.appendChild(group, nullptr);
    juce::ValueTree synth(idSynth1);
    synth.setProperty(idLabel, "Synth", nullptr);
    ensureLayerProperties(synth, nullptr, nullptr);
    list.appendChild(synth, nullptr);
    // As the editor does after adding layers: sound ids and the peak gains derived from the audio.
    source.getSamplePool().syncSounds(false);
    addRunTimeKeys(list);
    ASSERT_TRUE(list.getChild(0).hasProperty(idStorage));
    const auto expected = withoutRunTimeKeys(list);

    const auto chunk = chunkOf(source);
    const auto saved = treeOf(chunk).getChildWithName(idSampler).getChildWithName(idSList);
    // The saved list must equal the source list with only the run-time keys removed.
    EXPECT_TRUE(saved.isEquivalentTo(expected)) << "the run-time keys are stripped on save, nothing else";

    const auto preset = presetsFolder().getChildFile("Samples.thd3preset");
    // The same chunk serves as the preset file, so both load paths read identical bytes.
    ASSERT_TRUE(preset.replaceWithData(chunk.getData(), chunk.getSize()));

    for (const bool asPreset : { false, true })
    {
        SCOPED_TRACE(asPreset ? "preset file" : "host state");
        Thudra3AudioProcessor restored;
        if (asPreset)
            sendCommand(restored, idLoadProgram, idFilePath, preset.getFullPathName());
        else
            restored.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));

        const auto live = layerList(restored);
        EXPECT_TRUE(withoutRunTimeKeys(live).isEquivalentTo(expected));
        const auto blocks = dataBlocks(live);
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_TRUE(blocks[0] == stereo24);
        EXPECT_TRUE(blocks[1] == mono16);
        EXPECT_TRUE(blocks[2] == float32);

        // The sound ids are rebuilt: each layer its own, naming a sound made from its own data.
        std::vector<juce::ValueTree> layers;
        // collectLayers finds four layers here: the kick, both snares and the synth.
        ASSERT_EQ(collectLayers(live, layers, false), 4);
        std::set<int> soundIds;
        auto& pool = restored.getSamplePool();
        for (const auto& layer : layers)
        {
            SCOPED_TRACE(layer.getProperty(idLabel).toString());
            ASSERT_TRUE(layer.hasProperty(idStorage));
            const int soundId = static_cast<int>(layer.getProperty(idStorage));
            // insert returns false as its second value when an id repeats.
            EXPECT_TRUE(soundIds.insert(soundId).second) << "sound id " << soundId << " is shared";
            const auto sound = pool.getSound(soundId);
            ASSERT_NE(sound, nullptr);
            EXPECT_TRUE(sound->isPlayable());
            EXPECT_FALSE(layer.hasProperty(idSampleNotFound));
            // The synth has no stored data to decode, so only sample layers go on to the audio
            // check.
            if (! layer.hasType(idSample))
                continue;

            const auto* settings = sound->getSettingsAs<TriggerSample::Settings>();
            ASSERT_NE(settings, nullptr);
            juce::AudioBuffer<float> decoded;
            int bits = 0;
            double rateHz = 0.0;
            // The stored bytes are decoded separately and compared bit for bit with the sound's
            // audio, so any difference in conversion fails.
            ASSERT_EQ(SampleDecoder::decode(pool.getFormatManager(), *layer.getProperty(idData).getBinaryData(), decoded,
                                            bits, rateHz),
                      SampleDecoder::Status::decoded);
            const auto& audio = settings->sampleAudio->getAudio();
            ASSERT_EQ(audio.getNumChannels(), decoded.getNumChannels());
            ASSERT_EQ(audio.getNumSamples(), decoded.getNumSamples());
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                EXPECT_EQ(std::memcmp(audio.getReadPointer(channel), decoded.getReadPointer(channel),
                                      sizeof(float) * static_cast<size_t>(audio.getNumSamples())),
                          0);
        }

        // Saving again gives the same bytes: the state is a fixed point of save and load.
        EXPECT_TRUE(treeOf(chunkOf(restored)).getChildWithName(idSampler).isEquivalentTo(
            treeOf(chunk).getChildWithName(idSampler)));
    }
}
} // namespace
