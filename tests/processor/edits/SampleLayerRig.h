#pragma once

#include "processor/ProcessorTestSupport.h"

#include "frame/LibraryKeys.h"
#include "generator/layers/LayerDefaults.h"
#include "sound/sample/SampleDecoder.h"
#include "sound/sample/SampleWavEncoding.h"

#include <memory>

/** A processor with sample layers added the way the editor adds them (the layer appended, then a
    pool pass), a temporary folder for files, and views of what a layer stores and plays. */
class SampleLayerRig : public FreshDataFolder
{
protected:
    SampleLayerRig()
        : processor(std::make_unique<Thudra3AudioProcessor>()),
          folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getNonexistentChildFile("thudra3-sample-edits", {}, false))
    {
        folder.createDirectory();
    }

    ~SampleLayerRig() override
    {
        processor.reset();
        folder.deleteRecursively();
    }

    juce::ValueTree layerList() { return processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList); }

    /** Every channel c, frame i holds ((i % 997) - 498) / 512 * (c + 1) / 2: distinct values that
        32-bit float and 24-bit integer samples keep exactly. */
    static juce::AudioBuffer<float> ramp(int numChannels, int numFrames)
    {
        juce::AudioBuffer<float> audio(numChannels, numFrames);
        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numFrames; ++i)
                audio.setSample(channel, i,
                                static_cast<float>((i % 997) - 498) / 512.0f * static_cast<float>(channel + 1) * 0.5f);
        return audio;
    }

    /** A layer kept inside the state ("storloc" 0), given its sound by a pool pass. */
    juce::ValueTree addInternalSample(const juce::AudioBuffer<float>& audio, double rateHz, int bits)
    {
        juce::MemoryBlock wav;
        encodeWavToMemory(rateHz, audio, bits, wav);
        juce::ValueTree layer(idSample);
        layer.setProperty(idData, wav, nullptr);
        layer.setProperty(idStorLoc, 0, nullptr);
        layerList().appendChild(layer, nullptr);
        processor->getSamplePool().syncSounds(false);
        return layer;
    }

    /** A layer that reads a WAV file written into the folder ("storloc" 1). */
    juce::ValueTree addExternalSample(const juce::AudioBuffer<float>& audio, double rateHz, int bits)
    {
        const auto file = folder.getNonexistentChildFile("source", ".wav", false);
        EXPECT_TRUE(writeWavFile(file, rateHz, audio, bits));
        juce::ValueTree layer(idSample);
        layer.setProperty(plvq::idFilePath, file.getFullPathName(), nullptr);
        layer.setProperty(idStorLoc, 1, nullptr);
        layerList().appendChild(layer, nullptr);
        processor->getSamplePool().syncSounds(false);
        return layer;
    }

    static int soundIdOf(const juce::ValueTree& layer) { return static_cast<int>(layer.getProperty(idStorage, -1)); }

    /** The settings the layer's sound plays with: its audio and active range. */
    const plvq::TriggerSample::Settings& playing(const juce::ValueTree& layer)
    {
        const auto* sample = processor->getSamplePool().getSample(soundIdOf(layer));
        EXPECT_NE(sample, nullptr);
        static const plvq::TriggerSample::Settings none;
        return sample != nullptr ? *sample->getSettingsAs<plvq::TriggerSample::Settings>() : none;
    }

    /** The audio stored in the layer's "data". */
    juce::AudioBuffer<float> stored(const juce::ValueTree& layer, int* bits = nullptr, double* rateHz = nullptr)
    {
        juce::AudioBuffer<float> audio;
        int bitsPerSample = 0;
        double rate = 0.0;
        const auto* data = layer.getProperty(idData).getBinaryData();
        EXPECT_NE(data, nullptr);
        if (data != nullptr)
        {
            EXPECT_EQ(plvq::SampleDecoder::decode(processor->getSamplePool().getFormatManager(), *data, audio,
                                                  bitsPerSample, rate),
                      plvq::SampleDecoder::Status::decoded);
        }
        if (bits != nullptr)
            *bits = bitsPerSample;
        if (rateHz != nullptr)
            *rateHz = rate;
        return audio;
    }

    static void setRange(juce::ValueTree layer, const juce::Identifier& type, const juce::var& min, const juce::var& max)
    {
        auto range = layer.getChildWithName(type);
        range.setProperty(plvq::idMin, min, nullptr);
        range.setProperty(plvq::idMax, max, nullptr);
    }

    static double rangeValue(const juce::ValueTree& layer, const juce::Identifier& type, const juce::Identifier& end)
    {
        return static_cast<double>(layer.getChildWithName(type).getProperty(end));
    }

    void sendSampleCommand(const juce::Identifier& type, int soundId)
    {
        sendCommand(*processor, type, idStorage, soundId);
    }

    std::unique_ptr<Thudra3AudioProcessor> processor;
    juce::File folder;
};
