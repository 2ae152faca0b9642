#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/pool/SamplePoolManager.h"
#include "sound/sample/SampleWavEncoding.h"

#include <gtest/gtest.h>

#include <memory>

/** A data tree as the processor builds it (root "plugindata" with "globalparams" and "sampler" /
    "slist" and "params"), an undo manager, a sample pool over it, and a private folder for the
    audio files the tests write. */
class PoolTest : public ::testing::Test
{
protected:
    PoolTest()
    {
        globals = root.getOrCreateChildWithName (plvq::idGlobalParams, nullptr);
        auto sampler = root.getOrCreateChildWithName (idSampler, nullptr);
        list = sampler.getOrCreateChildWithName (idSList, nullptr);
        sampler.getOrCreateChildWithName (plvq::idParams, nullptr);
        pool = std::make_unique<SamplePoolManager> (sampler, &undo);

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getNonexistentChildFile ("pool-test", "", false);
        folder.createDirectory();
    }

    ~PoolTest() override
    {
        pool.reset();
        folder.deleteRecursively();
    }

    /** A ramp of numSamples samples per channel, channel c scaled by 1 / (c + 1), peak 0.5. */
    static juce::AudioBuffer<float> makeRamp (int numChannels, int numSamples)
    {
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.5f * (float) (i + 1) / (float) numSamples / (float) (c + 1));
        return buffer;
    }

    /** A WAV file in the private folder. */
    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double rate = 48000.0,
                         int bits = 24)
    {
        juce::MemoryBlock bytes;
        encodeWavToMemory (rate, audio, bits, bytes);
        auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.getData(), bytes.getSize());
        return file;
    }

    /** Appends a sample layer naming file to the list (or to parent), as the editor adds files. */
    juce::ValueTree addFileLayer (const juce::String& path, juce::ValueTree parent = {})
    {
        juce::ValueTree layer (idSample);
        layer.setProperty (plvq::idFilePath, path, nullptr);
        (parent.isValid() ? parent : list).appendChild (layer, &undo);
        return layer;
    }

    juce::ValueTree addSynthLayer()
    {
        juce::ValueTree layer (idSynth1);
        layer.setProperty (idLabel, "Synth", nullptr);
        list.appendChild (layer, &undo);
        return layer;
    }

    static int soundIdOf (const juce::ValueTree& layer) { return (int) layer.getProperty (idStorage, -1); }

    plvq::TriggerSample* sampleOf (const juce::ValueTree& layer) const { return pool->getSample (soundIdOf (layer)); }

    const plvq::TriggerSample::Settings& sampleSettingsOf (const juce::ValueTree& layer) const
    {
        return *sampleOf (layer)->getSettingsAs<plvq::TriggerSample::Settings>();
    }

    juce::ValueTree root { plvq::idPluginData };
    juce::ValueTree globals;
    juce::ValueTree list;
    juce::UndoManager undo;
    std::unique_ptr<SamplePoolManager> pool;
    juce::File folder;
};
