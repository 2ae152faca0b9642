#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/GeneratorBlockSettings.h"
#include "generator/ThudraGenerator.h"
#include "generator/ThudraGeneratorGroup.h"
#include "sound/TriggerSample.h"
#include "voice/ThudraGeneratorVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

/** A generator on a small data tree, with sounds made directly (no files), driven block by block
    as the processor drives it. */
namespace generatortest
{
/** The pool as a plain table of sounds; slot i holds sound id i. */
struct TestPool : plvq::SoundPoolView
{
    std::vector<plvq::TriggerSound::Ptr> sounds;

    int getNumSoundSlots() const override { return (int) sounds.size(); }
    plvq::TriggerSound::Ptr getSoundForId (int id) const override
    {
        return id >= 0 && id < (int) sounds.size() ? sounds[(size_t) id] : nullptr;
    }

    /** A sample of numSamples samples of value (right channel rightValue when stereo) at rate;
        returns its id. */
    int addSample (int numSamples, float value = 1.0f, bool stereo = false, float rightValue = 1.0f,
                   double rate = 44100.0)
    {
        const int id = (int) sounds.size();
        juce::AudioBuffer<float> audio (stereo ? 2 : 1, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            audio.setSample (0, i, value);
            if (stereo)
                audio.setSample (1, i, rightValue);
        }

        plvq::TriggerSample::Ptr sample (new plvq::TriggerSample (id));
        sample->edit<plvq::TriggerSample::Settings> ([&] (plvq::TriggerSample::Settings& s) {
            s.setAudio (new plvq::SampleData (audio, rate, 32));
            s.setActiveRange (0, numSamples);
        });
        sounds.push_back (sample);
        return id;
    }
};

/** Linear level of a dB value. */
inline float linearFromDecibels (double dB) { return (float) std::pow (10.0, dB / 20.0); }

class GeneratorFixture
{
public:
    static constexpr double sampleRate = 44100.0;
    static constexpr int blockSamples = 1024;

    GeneratorFixture()
    {
        root.appendChild (sampler, nullptr);
        sampler.appendChild (layerList, nullptr);
        settings.thresholdMinDb = -40.0f;
        settings.thresholdMaxDb = 0.0f;
        settings.poly = 8;
        settings.xfadePercent = 25.0f;
    }

    /** Builds and prepares the generator over the tree as it stands. */
    plvq::ThudraGenerator& build()
    {
        generator = std::make_unique<plvq::ThudraGenerator> (root, &pool);
        generator->prepare (sampleRate, blockSamples);
        return *generator;
    }

    /** A "sample" layer naming sound id under parent (the layer list when invalid). */
    juce::ValueTree addLayer (int soundId, juce::ValueTree parent = {}, float weight = 1.0f)
    {
        if (! parent.isValid())
            parent = layerList;
        juce::ValueTree layer (idSample);
        layer.setProperty (idStorage, soundId, nullptr);
        if (weight != 1.0f)
            layer.setProperty (idTriggerWeight, weight, nullptr);
        parent.appendChild (layer, nullptr);
        return layer;
    }

    juce::ValueTree addGroup (int mode)
    {
        juce::ValueTree group (idSGroup);
        group.setProperty (idSGroupMode, mode, nullptr);
        layerList.appendChild (group, nullptr);
        return group;
    }

    /** One block as the processor runs it: settings, rebuild, auditions, then the event walk with
        the end-of-block entry appended; the playback ring advances to the block's end. */
    void runBlock (int numSamples = blockSamples, std::vector<plvq::GeneratorEvent> events = {}, bool mono = false)
    {
        left.assign ((size_t) numSamples, 123.0f);
        right.assign ((size_t) numSamples, 123.0f);
        events.push_back ({ plvq::GeneratorEvent::endOfBlock, numSamples, 0, 0.0f });
        process (events, numSamples, mono);
    }

    /** The calls of one block alone, allocation-free: events must end with the end-of-block
        entry and left and right must hold numSamples samples. */
    void process (const std::vector<plvq::GeneratorEvent>& events, int numSamples, bool mono)
    {
        generator->readBlockSettings (settings);
        generator->rebuildGroups();
        generator->processPreviewRequests (time);
        generator->renderBlock (events.data(), (int) events.size(), left.data(), mono ? nullptr : right.data(),
                                numSamples, time);
        time += numSamples / sampleRate;
        generator->getPlaybackCollector().advance ((double) (float) time);
    }

    /** A block of the given length with a hit of linear level at offset. */
    void hitBlock (float level, int offset = 0, int numSamples = blockSamples)
    {
        runBlock (numSamples, { { plvq::GeneratorEvent::hit, offset, 0, level } });
    }

    /** Enough silent blocks for the latest hit's level window (50 ms) to end. */
    void closeWindow()
    {
        for (int i = 0; i < 3; ++i)
            runBlock();
    }

    std::vector<plvq::SoundPlaybackEvent> playbackEvents() const
    {
        std::vector<plvq::SoundPlaybackEvent> out;
        generator->getPlaybackCollector().collectRecent (out);
        return out;
    }

    /** Every voice that holds a sound: in the records, released, tail and preview lists. */
    std::vector<const plvq::ThudraGenerator::Voice*> soundingVoices() const
    {
        std::vector<const plvq::ThudraGenerator::Voice*> out;
        for (int k = 0; k < generator->getNumRecords(); ++k)
            for (auto* v : generator->getRecord (k).getVoices())
                out.push_back (v);
        for (auto* list : { &generator->getReleasedVoices(), &generator->getTailVoices(), &generator->getPreviewVoices() })
            for (auto* v : *list)
                out.push_back (v);
        return out;
    }

    /** The smallest level whose dB by the generator's own conversion is at least dB (atLeast), or
        the largest whose dB is at most dB: a hit "at" a dB value as the generator measures it. */
    float levelAt (float dB, bool atLeast) const
    {
        float level = linearFromDecibels (dB);
        if (atLeast)
        {
            while (generator->levelToDecibels (level) < dB)
                level = std::nextafter (level, 10.0f);
            while (generator->levelToDecibels (std::nextafter (level, 0.0f)) >= dB)
                level = std::nextafter (level, 0.0f);
        }
        else
        {
            while (generator->levelToDecibels (level) > dB)
                level = std::nextafter (level, 0.0f);
            while (generator->levelToDecibels (std::nextafter (level, 10.0f)) <= dB)
                level = std::nextafter (level, 10.0f);
        }
        return level;
    }

    juce::ValueTree root { plvq::idPluginData };
    juce::ValueTree sampler { idSampler };
    juce::ValueTree layerList { idSList };
    TestPool pool;
    plvq::GeneratorBlockSettings settings;
    std::unique_ptr<plvq::ThudraGenerator> generator;
    double time = 0.0;
    std::vector<float> left, right;
};

/** Gains of the playback events by sound id (summed when a sound appears twice). */
inline std::map<int, float> gainsById (const std::vector<plvq::SoundPlaybackEvent>& events)
{
    std::map<int, float> gains;
    for (const auto& e : events)
        gains[e.soundId] += e.gain;
    return gains;
}
} // namespace generatortest
