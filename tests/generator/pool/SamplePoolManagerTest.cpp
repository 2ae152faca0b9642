/*
 * Tests for the sample pool, which turns the layers of the sampler's list into numbered sounds.
 * The usual pattern is to edit the list, run a sync pass, and check what the layer nodes and their
 * sounds now hold. Passes decode audio from a file or from embedded data, fill in the layer's
 * length, rate, channels, label and storage location, and give every layer a slot of its own.
 * Sounds that leave the pool stay readable through a voice's hold until releaseUnused drops them.
 * Decoded audio is shared between layers that name the same file and is kept within a byte budget.
 */
#include "generator/pool/SamplePoolManager.h"

#include "PoolTestSupport.h"
#include "generator/layers/LayerList.h"
#include "sound/sample/SampleDecoder.h"
#include "support/TestFifo.h"

#include <gtest/gtest.h>

#include <set>

using namespace plvq;

namespace
{
/** True when every sample of a decodes to the same value in b (same shape). */
::testing::AssertionResult sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // A shape mismatch is reported as channels x samples for both buffers, so a wrong channel
    // count shows up without a per-sample failure.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return ::testing::AssertionFailure() << a.getNumChannels() << "x" << a.getNumSamples() << " against "
                                             << b.getNumChannels() << "x" << b.getNumSamples();
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (std::abs (a.getSample (c, i) - b.getSample (c, i)) > 1.0e-6f)
                return ::testing::AssertionFailure() << "channel " << c << " sample " << i;
    return ::testing::AssertionSuccess();
}

// Decodes the layer's embedded "data" with the basic formats; the bit depth and rate that the
// decoder reports are dropped.
juce::AudioBuffer<float> decodeData (const juce::ValueTree& layer)
{
    juce::AudioBuffer<float> out;
    int bits = 0;
    double rate = 0.0;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Dereferences the binary data directly, so callers must check first that the layer has
    // "data".
    plvq::SampleDecoder::decodeOrSilence (formats, *layer.getProperty (idData).getBinaryData(), out, bits, rate);
    return out;
}
} // namespace

//==============================================================================
TEST_F (PoolTest, AddsFileLayersWithTheUsersDefaultStorage)
{
    struct Case
    {
        int defaultStorage;
        int storloc;
        bool keepsData;
    };
    // Default storage 1 leaves the audio in the file (location 1, no data); default storage 0
    // embeds it (location 0, with data).
    const Case cases[] = { { 1, 1, false }, { 0, 0, true } };

    const auto audio = makeRamp (2, 1000);
    const auto file = writeWav ("Kick 01.wav", audio, 48000.0, 24);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.defaultStorage);
        // Clearing the list and syncing empties the pool, so each case starts from slot 0 again.
        list.removeAllChildren (nullptr);
        pool->syncSounds (false);
        globals.setProperty (idDefaultStorage, c.defaultStorage, nullptr);

        auto layer = addFileLayer (file.getFullPathName());
        pool->syncSounds (false);

        EXPECT_EQ (soundIdOf (layer), 0); // the lowest free slot
        EXPECT_EQ ((int) layer[idLen], 1000);
        EXPECT_EQ ((double) layer[plvq::idSampleRate], 48000.0);
        EXPECT_EQ ((int) layer[idNumChannels], 2);
        // The label is the file name without its extension.
        EXPECT_EQ (layer[idLabel].toString(), "Kick 01");
        EXPECT_EQ ((int) layer[idStorLoc], c.storloc);
        EXPECT_FALSE (layer.hasProperty (idSampleNotFound));
        // ASSERT stops the case before decodeData would read a property that is not there.
        ASSERT_EQ (layer.hasProperty (idData), c.keepsData);
        if (c.keepsData)
        {
            EXPECT_TRUE (sameAudio (decodeData (layer), audio));
        }

        const auto& settings = sampleSettingsOf (layer);
        EXPECT_TRUE (sameAudio (settings.sampleAudio->getAudio(), audio));
        EXPECT_EQ (settings.sampleAudio->bitsPerSample, 24);
        EXPECT_EQ (settings.activeStart, 0);
        EXPECT_EQ (settings.activeEnd, 1000);
        EXPECT_TRUE (sampleOf (layer)->isPlayable());
        EXPECT_TRUE (sampleOf (layer)->isStereo());

        // Completed, with the peak of the whole sample: the ramp ends at 0.5, about -6.02 dB.
        EXPECT_TRUE (layer.getChildWithName (idActRange).isValid());
        EXPECT_NEAR ((double) layer[idMaxPeakGain], -6.0206, 1.0e-3);
    }
}

TEST_F (PoolTest, AFileThatCannotBeReadFlagsTheLayerAndPlaysSilence)
{
    // A FIFO would hold the load up for ever once opened; /dev/zero would be read without end.
    const TestFifo fifo (folder.getChildFile ("fifo.wav"));
    ASSERT_TRUE (fifo.isCreated());
    const auto folderPath = folder.getFullPathName();
    // The paths are a file that does not exist, a directory, an empty path, a relative path, a
    // FIFO and an endless device. None of them may yield audio or hang the pass.
    const juce::String paths[] = { folder.getChildFile ("missing.wav").getFullPathName(), folderPath, "",
                                   "relative/snare.wav", fifo.getFile().getFullPathName(), "/dev/zero" };

    // The silence standing in for the file is never taken into the state.
    globals.setProperty (idDefaultStorage, 0, nullptr);

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path);
        list.removeAllChildren (nullptr);
        pool->syncSounds (false);

        auto layer = addFileLayer (path);
        pool->syncSounds (false);

        EXPECT_FALSE (fifo.wasOpened());
        // Every unreadable path gives the same result: the flag is set, location 1, and an
        // 8-sample mono silence at 44100 Hz with a peak gain of -1000.
        EXPECT_TRUE ((bool) layer[idSampleNotFound]);
        EXPECT_FALSE (layer.hasProperty (idData));
        EXPECT_EQ ((int) layer[idStorLoc], 1);
        EXPECT_EQ ((int) layer[idLen], 8);
        EXPECT_EQ ((double) layer[plvq::idSampleRate], 44100.0);
        EXPECT_EQ ((int) layer[idNumChannels], 1);
        EXPECT_EQ ((double) layer[idMaxPeakGain], -1000.0);

        auto* sample = sampleOf (layer);
        ASSERT_NE (sample, nullptr);
        EXPECT_TRUE (sample->isPlayable());
        const auto& audio = sample->getSettingsAs<TriggerSample::Settings>()->sampleAudio->getAudio();
        EXPECT_EQ (audio.getNumSamples(), 8);
        EXPECT_EQ (audio.getMagnitude (0, 8), 0.0f);
    }
}

// This is the opposite of the unreadable-file case: embedded bytes that no format decodes still
// give the 8-sample silence, but without the not-found flag, and the label is left as set.
TEST_F (PoolTest, DataThatNoFormatDecodesGivesSilenceWithoutTheFlag)
{
    juce::ValueTree layer (idSample);
    // Nine plain bytes that are not a WAV header.
    layer.setProperty (idData, juce::MemoryBlock ("not audio", 9), nullptr);
    layer.setProperty (idLabel, "Take", nullptr);
    list.appendChild (layer, nullptr);
    pool->syncSounds (false);

    EXPECT_FALSE (layer.hasProperty (idSampleNotFound));
    EXPECT_EQ ((int) layer[idLen], 8);
    EXPECT_EQ ((int) layer[idStorLoc], 0);
    EXPECT_EQ (layer[idLabel].toString(), "Take");
}

TEST_F (PoolTest, AMissingFileKeepsItsFlagAfterALaterSuccessfulLoad)
{
    auto layer = addFileLayer (folder.getChildFile ("late.wav").getFullPathName());
    pool->syncSounds (false);
    ASSERT_TRUE ((bool) layer[idSampleNotFound]);

    writeWav ("late.wav", makeRamp (1, 500));
    // Resending the path change makes the pool reload the layer even though the path value itself
    // is unchanged.
    layer.sendPropertyChangeMessage (plvq::idFilePath); // as when the editor picks the file again
    pool->syncSounds (false);

    EXPECT_EQ ((int) layer[idLen], 500);
    EXPECT_TRUE ((bool) layer[idSampleNotFound]); // the sample editor clears it, not the pool
}

//==============================================================================
TEST_F (PoolTest, EveryLayerHasASoundIdOfItsOwn)
{
    const auto file = writeWav ("tom.wav", makeRamp (1, 300));
    // After the first pass these two layers hold slots. The copies and stale nodes below must not
    // end up sharing those slots.
    auto first = addFileLayer (file.getFullPathName());
    auto synth = addSynthLayer();
    pool->syncSounds (false);

    // Duplicates carry the original's "storage"; a stale id names a slot beyond the pool, and
    // another names a slot that this pass hands to a new synth.
    auto copyOfSample = first.createCopy();
    // createCopy carries over "storage", so without the pool stepping in, both copies would claim
    // the originals' ids.
    auto copyOfSynth = synth.createCopy();
    juce::ValueTree stale (idSample);
    stale.setProperty (plvq::idFilePath, file.getFullPathName(), nullptr);
    stale.setProperty (idStorage, 57, nullptr);
    auto staleSynth = addSynthLayer();
    staleSynth.setProperty (idStorage, pool->getNumSlots(), nullptr);
    // These three are appended without undo, after staleSynth, so the list holds first, synth,
    // staleSynth, then the copies and stale: six layers.
    for (auto node : { copyOfSample, copyOfSynth, stale })
        list.appendChild (node, nullptr);

    pool->syncSounds (false);

    std::vector<juce::ValueTree> layers;
    collectLayers (list, layers, false);
    ASSERT_EQ (layers.size(), 6u);
    std::set<int> ids;
    for (const auto& layer : layers)
    {
        const int id = soundIdOf (layer);
        // set::insert returns false in second when an id has been seen before, so any shared id
        // fails here.
        EXPECT_TRUE (ids.insert (id).second) << "sound id " << id << " shared";
        ASSERT_NE (pool->getSound (id), nullptr);
        EXPECT_EQ (pool->getSound (id)->soundId, id);
        EXPECT_EQ (pool->findLayerBySoundId (id), layer);
        // The sound is a synth exactly when the layer is a synth node.
        EXPECT_EQ (dynamic_cast<TriggerSynth*> (pool->getSound (id).get()) != nullptr, layer.hasType (idSynth1));
    }

    EXPECT_EQ ((int) copyOfSample[idLen], 300);
    // The copy decodes to the same length, but it gets a TriggerSample object of its own.
    EXPECT_NE (sampleOf (copyOfSample), sampleOf (first));
}

TEST_F (PoolTest, ALayerBroughtBackAfterItsSlotWasTakenGetsASoundOfItsOwn)
{
    auto a = addFileLayer (writeWav ("a.wav", makeRamp (1, 100)).getFullPathName());
    pool->syncSounds (false);
    const int id = soundIdOf (a);

    list.removeChild (a, &undo); // deleted ...
    pool->syncSounds (false);
    auto c = addFileLayer (writeWav ("c.wav", makeRamp (1, 300)).getFullPathName());
    pool->syncSounds (false);
    ASSERT_EQ (soundIdOf (c), id); // ... a newer layer takes its slot ...
    // Undo puts a back at index 0, ahead of c, still carrying the id that now belongs to c.
    list.addChild (a, 0, &undo);  // ... and the deletion is undone: a still says "storage" id

    a.setProperty (idGain, -12.0, &undo); // must not reach c's sound
    EXPECT_EQ (sampleSettingsOf (c).gain, 1.0f);
    // The lookup returns c even though a now comes first with the same "storage" value.
    EXPECT_EQ (pool->findLayerBySoundId (id), c);

    pool->syncSounds (false);
    // At the next pass a is moved to a fresh slot and reloads its own 100-sample file, while c
    // keeps the slot.
    EXPECT_NE (soundIdOf (a), id);
    EXPECT_EQ (soundIdOf (c), id);
    EXPECT_EQ (sampleSettingsOf (a).sampleAudio->getNumSamples(), 100);
    EXPECT_EQ (sampleSettingsOf (c).sampleAudio->getNumSamples(), 300);
    // The -12 dB set while a shared c's id is applied once a has its own sound: 10^(-12/20) is
    // about 0.2512.
    EXPECT_NEAR (sampleSettingsOf (a).gain, 0.2512f, 1.0e-4f);
    EXPECT_EQ (sampleSettingsOf (c).gain, 1.0f);
}

TEST_F (PoolTest, LookupsOfUnknownIdsFindNothing)
{
    juce::ValueTree withoutStorage (idSample); // a node without "storage" is not sound 0
    list.appendChild (withoutStorage, nullptr);
    juce::ValueTree group (idSGroup);
    list.appendChild (group, nullptr);
    auto stale = addFileLayer ("", group);
    stale.setProperty (idStorage, 3, nullptr); // names no sound

    // Before any pass, every id finds nothing, including 0, 3 (which stale claims), negative
    // values and a very large value.
    for (const int id : { -1, 0, 1, 2, 3, 4, 1 << 30 })
    {
        SCOPED_TRACE (id);
        EXPECT_FALSE (pool->findLayerBySoundId (id).isValid());
        EXPECT_EQ (pool->getSound (id), nullptr);
        EXPECT_EQ (pool->getSample (id), nullptr);
    }

    pool->syncSounds (false);
    // After the pass, a layer nested in a group is found by its id, and so is one that started
    // with no "storage".
    EXPECT_EQ (pool->findLayerBySoundId (soundIdOf (stale)), stale); // inside a group
    EXPECT_EQ (pool->findLayerBySoundId (soundIdOf (withoutStorage)), withoutStorage);
}

TEST_F (PoolTest, SoundsOfDeletedLayersLeaveTheirSlotsAndFadeOrRingOut)
{
    for (const bool ringOut : { false, true })
    {
        SCOPED_TRACE (ringOut);
        list.removeAllChildren (nullptr);
        pool->syncSounds (false);

        auto a = addFileLayer (writeWav ("a.wav", makeRamp (1, 100)).getFullPathName());
        auto b = addFileLayer (writeWav ("b.wav", makeRamp (1, 200)).getFullPathName());
        pool->syncSounds (false);
        const int idA = soundIdOf (a);

        // The hold keeps the sound of a alive, and its settings readable, after the pool lets go
        // of it.
        TriggerSound::SettingsHold voice (pool->getSound (idA)); // a voice still playing a
        list.removeChild (a, nullptr);
        // The argument chooses the removal style: false marks the retired sound to fade out, true
        // lets it ring out.
        pool->syncSounds (ringOut);

        EXPECT_EQ (pool->getSound (idA), nullptr);
        EXPECT_TRUE (voice.getSound()->removed.load());
        EXPECT_EQ (voice.getSound()->fadeOutOnRemoval.load(), ! ringOut);
        EXPECT_EQ (voice.getAs<TriggerSample::Settings>()->activeEnd, 100); // still readable
        // Until the hold is released, the removed sound is counted as retired rather than freed.
        EXPECT_EQ (pool->getNumRetiredSounds(), 1);

        // The next new layer takes the lowest free slot.
        auto c = addFileLayer (writeWav ("c.wav", makeRamp (1, 50)).getFullPathName());
        pool->syncSounds (false);
        EXPECT_EQ (soundIdOf (c), idA);
        EXPECT_NE (soundIdOf (b), idA);

        voice.reset();
        // With no voice holding it any more, releaseUnused frees the retired sound.
        pool->releaseUnused();
        EXPECT_EQ (pool->getNumRetiredSounds(), 0);
    }
}

TEST_F (PoolTest, EachPassGivesASynthLayerANewSynthAndDropsTheOldOneAtTheNext)
{
    auto synth = addSynthLayer();
    pool->syncSounds (false);
    // A pass gives the synth layer a new id every time, so first and second differ.
    const int first = soundIdOf (synth);
    pool->syncSounds (false);
    const int second = soundIdOf (synth);
    EXPECT_NE (second, first);
    // The replaced synth is still in the pool straight after the pass that replaced it, and is
    // only dropped at the pass after that.
    ASSERT_NE (pool->getSound (first), nullptr); // claimed during the pass that replaced it
    pool->syncSounds (false);
    EXPECT_EQ (pool->getSound (first), nullptr);
    EXPECT_NE (pool->getSound (soundIdOf (synth)), nullptr);
}

//==============================================================================
TEST_F (PoolTest, AReloadSwapsInNewDataWhileAVoiceKeepsTheOld)
{
    const auto stereo = makeRamp (2, 400);
    auto layer = addFileLayer (writeWav ("first.wav", stereo).getFullPathName());
    pool->syncSounds (false);
    auto* sample = sampleOf (layer);
    const int id = soundIdOf (layer);

    TriggerSound::SettingsHold voice (pool->getSound (id));
    // The settings pointer is taken from the hold, so it keeps pointing at the settings from
    // before the reload.
    const auto* held = voice.getAs<TriggerSample::Settings>();
    ASSERT_NE (held, nullptr);
    const plvq::SampleData* oldData = held->sampleAudio.get();

    const auto mono = makeRamp (1, 100);
    layer.setProperty (plvq::idFilePath, writeWav ("second.wav", mono).getFullPathName(), &undo);
    // Changing the path only marks the sample; the reload waits for the next pass.
    EXPECT_TRUE (sample->needsReload);
    pool->syncSounds (false);

    // Reloaded in place: same sound and id, new data.
    EXPECT_EQ (soundIdOf (layer), id);
    // The reload replaces the settings of the existing TriggerSample rather than creating a new
    // sound.
    EXPECT_EQ (sampleOf (layer), sample);
    EXPECT_FALSE (sample->needsReload);
    EXPECT_TRUE (sameAudio (sampleSettingsOf (layer).sampleAudio->getAudio(), mono));
    EXPECT_FALSE (sample->isStereo());

    // The voice still reads both channels of the data it started with.
    EXPECT_EQ (held->sampleAudio.get(), oldData);
    EXPECT_TRUE (sameAudio (held->sampleAudio->getAudio(), stereo));
    EXPECT_EQ (held->activeEnd, 400);
    pool->releaseUnused();
    // While the voice holds the old settings, releaseUnused keeps them as retired.
    EXPECT_GT (sample->getNumRetiredSettings(), 0);

    voice.reset();
    pool->releaseUnused();
    EXPECT_EQ (sample->getNumRetiredSettings(), 0);
}

//==============================================================================
TEST_F (PoolTest, StorageSwitches)
{
    const auto audio = makeRamp (1, 256);
    const auto file = writeWav ("clap.wav", audio, 44100.0, 24);
    const TestFifo fifo (folder.getChildFile ("fifo.wav"));
    ASSERT_TRUE (fifo.isCreated());

    struct Case
    {
        const char* name;
        juce::String path;
        bool startsInternal;
        int storage;
        int storloc;
        bool hasData;
    };
    // Storage 1 moves the audio out to the file only when that file decodes; otherwise the
    // embedded data and location 0 stay. Storage 0 encodes the loaded sample into "data". Any
    // other value changes nothing.
    const Case cases[] = {
        { "external with a readable file", file.getFullPathName(), true, 1, 1, false },
        { "external without a file keeps the data", "", true, 1, 0, true },
        { "external with a missing file keeps the data", folder.getChildFile ("gone.wav").getFullPathName(), true, 1,
          0, true },
        { "external with a file that is no audio keeps the data", folder.getFullPathName(), true, 1, 0, true },
        { "external with a FIFO keeps the data", fifo.getFile().getFullPathName(), true, 1, 0, true },
        { "internal encodes the loaded sample", file.getFullPathName(), false, 0, 0, true },
        { "other values do nothing", file.getFullPathName(), false, 2, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        list.removeAllChildren (nullptr);
        pool->syncSounds (false);

        juce::ValueTree layer (idSample);
        layer.setProperty (plvq::idFilePath, c.path, nullptr);
        // Internal cases start with the audio embedded as "data"; external cases start with
        // location 1 and no data.
        if (c.startsInternal)
        {
            juce::MemoryBlock wav;
            encodeWavToMemory (44100.0, audio, 24, wav);
            layer.setProperty (idData, wav, nullptr);
        }
        else
        {
            layer.setProperty (idStorLoc, 1, nullptr);
        }
        list.appendChild (layer, nullptr);
        pool->syncSounds (false);
        // Checks that the starting state is the one the case expects before the switch is tested.
        ASSERT_EQ ((int) layer[idStorLoc], c.startsInternal ? 0 : 1);

        pool->setSampleStorage (layer, c.storage, &undo);

        EXPECT_EQ ((int) layer[idStorLoc], c.storloc);
        ASSERT_EQ (layer.hasProperty (idData), c.hasData);
        if (c.hasData)
        {
            EXPECT_TRUE (sameAudio (decodeData (layer), audio));
        }
    }
    // No case, including the external switch with the FIFO path, may open the FIFO.
    EXPECT_FALSE (fifo.wasOpened());
}

TEST_F (PoolTest, StorageZeroWithoutALoadedSampleWritesOnlyTheLocation)
{
    juce::ValueTree layer (idSample);
    // This layer was never loaded, so no sample exists to encode, and only the location is
    // written.
    pool->setSampleStorage (layer, 0, &undo);
    EXPECT_EQ ((int) layer[idStorLoc], 0);
    EXPECT_FALSE (layer.hasProperty (idData));
}

TEST_F (PoolTest, ANewInternalLayerIsDecodedAgainFromItsDataAtTheNextPass)
{
    globals.setProperty (idDefaultStorage, 0, nullptr);
    auto layer = addFileLayer (writeWav ("rim.wav", makeRamp (1, 64)).getFullPathName());
    pool->syncSounds (false);
    ASSERT_TRUE (layer.hasProperty (idData));
    // A layer just given embedded data is marked for a reload, so its next decode comes from
    // "data".
    EXPECT_TRUE (sampleOf (layer)->needsReload);

    juce::File (layer[plvq::idFilePath].toString()).deleteFile();
    pool->syncSounds (false);
    // The file is deleted, yet the length is still 64 and no flag is set, so the audio came from
    // the embedded data.
    EXPECT_EQ ((int) layer[idLen], 64); // from "data", the file is gone
    EXPECT_FALSE (layer.hasProperty (idSampleNotFound));
}

TEST_F (PoolTest, ADetachedLayerIsLoadedAndCompleted)
{
    juce::ValueTree layer (idSample); // as the recorder loads a take before it joins the list
    juce::MemoryBlock wav;
    encodeWavToMemory (44100.0, makeRamp (1, 100), 32, wav);
    layer.setProperty (idData, wav, nullptr);
    layer.setProperty (idGain, -6.0, nullptr);

    // loadSample works on a node outside the list, as the recorder needs.
    pool->loadSample (layer);

    ASSERT_NE (sampleOf (layer), nullptr);
    // A gain of -6 dB becomes 10^(-6/20), about 0.50119.
    EXPECT_NEAR (sampleSettingsOf (layer).gain, 0.50119f, 1.0e-4f);
    EXPECT_TRUE (layer.getChildWithName (idModList).isValid());
}

//==============================================================================
TEST_F (PoolTest, LayersNamingOneUnchangedFileShareOneDecodedCopy)
{
    const auto file = writeWav ("big kick.wav", makeRamp (2, 3000));
    for (int i = 0; i < 16; ++i)
        addFileLayer (file.getFullPathName());
    pool->syncSounds (false);

    std::set<int> soundIds;
    std::set<const SampleData*> copies;
    for (const auto& layer : list)
    {
        soundIds.insert (soundIdOf (layer));
        copies.insert (sampleSettingsOf (layer).sampleAudio.get());
        EXPECT_FALSE (layer.hasProperty (idSampleNotFound));
    }
    // Sixteen layers give sixteen sounds but a single SampleData, and the pool counts that copy's
    // bytes once.
    EXPECT_EQ (soundIds.size(), 16u); // each layer keeps a sound of its own
    ASSERT_EQ (copies.size(), 1u);    // decoded once
    EXPECT_EQ (pool->getDecodedAudioBytes(), (*copies.begin())->getMemoryBytes());

    // Rewritten (same length), the file is decoded afresh for a new layer; the others keep theirs.
    writeWav ("big kick.wav", makeRamp (2, 3000), 44100.0);
    ASSERT_TRUE (file.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (10)));
    auto late = addFileLayer (file.getFullPathName());
    pool->syncSounds (false);
    EXPECT_NE (sampleSettingsOf (late).sampleAudio.get(), *copies.begin());
    EXPECT_EQ (sampleSettingsOf (late).sampleAudio->sampleRate, 44100.0);
    // Layers loaded before the rewrite keep the copy they already share.
    EXPECT_EQ (sampleSettingsOf (list.getChild (0)).sampleAudio.get(), *copies.begin());
}

TEST_F (PoolTest, ALayerBeyondTheBudgetIsFlaggedAndTheOthersLoad)
{
    const auto bytesOf = [] (int length) { return SampleData::memoryBytesFor (1, length); };

    struct Case
    {
        const char* what;
        juce::int64 budget;
        std::vector<std::pair<const char*, int>> files; // name, length
        std::vector<bool> flagged;
    };
    // In "one byte too many", a uses bytesOf(1000) and b would need the rest plus one byte, so b
    // is flagged. c, being smaller, still fits after b. In the shared case, three layers on one
    // file cost only one copy.
    const Case cases[] = {
        { "all fit", bytesOf (1000) * 2 + bytesOf (5000), { { "a", 1000 }, { "b", 5000 }, { "c", 1000 } },
          { false, false, false } },
        { "the second is one byte too many", bytesOf (1000) + bytesOf (5000) - 1,
          { { "a", 1000 }, { "b", 5000 }, { "c", 1000 } }, { false, true, false } },
        { "a shared copy costs nothing", bytesOf (4000), { { "d", 4000 }, { "d", 4000 }, { "d", 4000 } },
          { false, false, false } },
        { "no budget left", 0, { { "e", 100 } }, { true } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        list.removeAllChildren (nullptr);
        pool->syncSounds (false);
        pool->setDecodedAudioBudget (c.budget);

        for (const auto& [name, length] : c.files)
            addFileLayer (writeWav (juce::String (name) + ".wav", makeRamp (1, length)).getFullPathName());
        pool->syncSounds (false);

        for (size_t i = 0; i < c.files.size(); ++i)
        {
            const auto layer = list.getChild ((int) i);
            EXPECT_EQ (layer.hasProperty (idSampleNotFound), c.flagged[i]) << "layer " << i;
            // A flagged layer falls back to the 8-sample silence, so its length reads 8 instead of
            // its file's length.
            EXPECT_EQ ((int) layer[idLen], c.flagged[i] ? 8 : c.files[i].second) << "layer " << i;
            EXPECT_TRUE (sampleOf (layer)->isPlayable());
        }
        // The bound allows at least bytesOf(8), so the zero-budget case can pass while its flagged
        // layer holds the 8-sample silence.
        EXPECT_LE (pool->getDecodedAudioBytes(), std::max (c.budget, bytesOf (8)));
    }
}

TEST_F (PoolTest, TheAudioOfRemovedLayersLeavesRoomForTheirSuccessors)
{
    // A preset switch between two sets that each fill the budget: the old sounds leave in the
    // same pass that loads the new ones.
    const auto first = writeWav ("first.wav", makeRamp (1, 6000));
    const auto second = writeWav ("second.wav", makeRamp (1, 6000));
    // The budget holds exactly one 6000-sample mono copy, so the successor fits only if the
    // removed layer's audio is given back first.
    pool->setDecodedAudioBudget (SampleData::memoryBytesFor (1, 6000));

    addFileLayer (first.getFullPathName());
    pool->syncSounds (false);
    ASSERT_FALSE (list.getChild (0).hasProperty (idSampleNotFound));

    list.removeAllChildren (nullptr);
    auto successor = addFileLayer (second.getFullPathName());
    // The removal and the new layer are handled in the same pass.
    pool->syncSounds (true);
    EXPECT_FALSE (successor.hasProperty (idSampleNotFound));
    EXPECT_EQ ((int) successor[idLen], 6000);
}
