/*
 * Tests the destructive sample commands sent through guiEventsTree: crop to the active range,
 * mixdown to mono, and export to a WAV file. Each test builds layers with SampleLayerRig, sends a
 * command, then checks the layer's stored WAV data and ranges, the sound the pool plays, and the
 * undo manager. After an undo or redo, letUndoSettle runs the message loop until the pool's resync
 * is no longer pending, because what plays follows only after that pass. Invalid sound ids,
 * external or undecodable samples and bad export paths must leave state and files as they were.
 */
#include "processor/edits/SampleLayerRig.h"

#include "support/MessageLoop.h"

using namespace plvq;

namespace
{
using SampleEdits = SampleLayerRig;

/** Runs the pool pass that follows an undo or redo (posted as the undo manager's change message). */
void letUndoSettle(Thudra3AudioProcessor& processor)
{
    // The expectation fails if the resync is still pending when the limit of 5000 runs out.
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return ! processor.getUndoSoundResync().isPending(); },
                                                     5000));
}

TEST_F(SampleEdits, CropKeepsTheActiveRangeMovesTheViewAndOneUndoRestoresWhatPlays)
{
    // 48 kHz, active range 4800 .. 52800, view 0 .. 2000 ms: 48000 frames, 0 .. 48000, 0 .. 1000 ms.
    const auto original = ramp(2, 100000);
    auto layer = addInternalSample(original, 48000.0, 32);
    setRange(layer, idActRange, 4800, 52800);
    setRange(layer, plvq::idVisRange, 0.0, 2000.0);
    // Dereferencing into a const copy keeps the pre-crop bytes for the comparison after the undo.
    const auto originalData = *layer.getProperty(idData).getBinaryData();
    const int originalId = soundIdOf(layer);
    // Clearing the history and opening a transaction puts the crop in one undo step of its own.
    processor->undoManager->clearUndoHistory();
    processor->undoManager->beginNewTransaction();

    sendSampleCommand(idCropIntSample, originalId);

    // The command node is consumed, not left as a child of guiEventsTree.
    EXPECT_EQ(processor->guiEventsTree.getNumChildren(), 0);
    // 52800 - 4800 = 48000 frames survive, so the active range becomes 0 .. 48000 and the length
    // 48000.
    EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange).getProperty(plvq::idMin)), 0);
    EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange).getProperty(plvq::idMax)), 48000);
    EXPECT_DOUBLE_EQ(rangeValue(layer, plvq::idVisRange, plvq::idMin), 0.0);
    // The view becomes 0 .. 1000 ms, which is how long the 48000 cropped frames last at 48 kHz.
    EXPECT_DOUBLE_EQ(rangeValue(layer, plvq::idVisRange, plvq::idMax), 1000.0);
    EXPECT_EQ(static_cast<int>(layer.getProperty(idLen)), 48000);

    const auto cropped = stored(layer);
    ASSERT_EQ(cropped.getNumChannels(), 2);
    ASSERT_EQ(cropped.getNumSamples(), 48000);
    for (int channel = 0; channel < 2; ++channel)
        for (int i : { 0, 1, 23456, 47999 })
            ASSERT_EQ(cropped.getSample(channel, i), original.getSample(channel, i + 4800)) << channel << " " << i;

    // The sound is new and plays the cropped audio; the old one left the pool.
    EXPECT_NE(soundIdOf(layer), originalId);
    // The crop makes a new sound id, and the old id no longer resolves in the pool.
    EXPECT_EQ(processor->getSamplePool().getSample(originalId), nullptr);
    EXPECT_EQ(playing(layer).getNumSamples(), 48000);
    EXPECT_EQ(playing(layer).activeStart, 0);
    EXPECT_EQ(playing(layer).activeEnd, 48000);
    EXPECT_EQ(playing(layer).sampleAudio->getChannelData(1)[0], original.getSample(1, 4800));

    // One undo brings back the data, the ranges and, once the pool has followed, what plays.
    processor->undoManager->beginNewTransaction();
    ASSERT_TRUE(processor->undoManager->undo());
    EXPECT_EQ(*layer.getProperty(idData).getBinaryData(), originalData);
    EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange).getProperty(plvq::idMin)), 4800);
    EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange).getProperty(plvq::idMax)), 52800);
    EXPECT_DOUBLE_EQ(rangeValue(layer, plvq::idVisRange, plvq::idMax), 2000.0);
    letUndoSettle(*processor);
    // Only after the resync does the pool play the 100000-frame original with its 4800 .. 52800
    // range again.
    EXPECT_EQ(playing(layer).getNumSamples(), 100000);
    EXPECT_EQ(playing(layer).activeStart, 4800);
    EXPECT_EQ(playing(layer).activeEnd, 52800);
    EXPECT_EQ(playing(layer).sampleAudio->getChannelData(0)[4800], original.getSample(0, 4800));

    // The pass after the undo added no undo step: the crop can be redone, and plays again.
    ASSERT_TRUE(processor->undoManager->canRedo());
    ASSERT_TRUE(processor->undoManager->redo());
    letUndoSettle(*processor);
    EXPECT_EQ(playing(layer).getNumSamples(), 48000);
    EXPECT_EQ(playing(layer).activeEnd, 48000);
}

TEST_F(SampleEdits, CropClampsRangesToTheAudio)
{
    struct Case
    {
        const char* name;
        juce::var min, max;
        int frames, firstSource;
    };
    // min 300 above max 100 empties the sample; -100 .. 1000000 clamps to 0 .. 1000; 250 .. 5000
    // keeps frames 250 .. 999, 750 of them; "abc" reads as 0, giving 0 .. 400.
    const Case cases[] = {
        { "max below min gives an empty sample", 300, 100, 0, 0 },
        { "a range beyond both ends keeps everything", -100, 1000000, 1000, 0 },
        { "an end beyond the audio stops at its end", 250, 5000, 750, 250 },
        { "a non-numeric range counts as 0", "abc", 400, 400, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh one-channel, 1000-frame layer, so no case sees an earlier crop.
        const auto original = ramp(1, 1000);
        auto layer = addInternalSample(original, 44100.0, 32);
        setRange(layer, idActRange, c.min, c.max);

        sendSampleCommand(idCropIntSample, soundIdOf(layer));

        EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange).getProperty(plvq::idMin)), 0);
        EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange).getProperty(plvq::idMax)), c.frames);
        const auto* data = layer.getProperty(idData).getBinaryData();
        ASSERT_NE(data, nullptr);
        juce::AudioBuffer<float> audio;
        int bits = 0;
        double rate = 0.0;
        const auto status = plvq::SampleDecoder::decode(processor->getSamplePool().getFormatManager(), *data, audio,
                                                        bits, rate);
        // An empty result is still stored as data, too small to hold audio, and its decode status
        // is not checked.
        if (c.frames == 0)
        {
            EXPECT_LT(data->getSize(), 200u) << "a WAV header without audio";
            continue;
        }
        ASSERT_EQ(status, plvq::SampleDecoder::Status::decoded);
        ASSERT_EQ(audio.getNumSamples(), c.frames);
        // The first and last kept frames map to source frames firstSource and firstSource + frames
        // - 1.
        EXPECT_EQ(audio.getSample(0, 0), original.getSample(0, c.firstSource));
        EXPECT_EQ(audio.getSample(0, c.frames - 1), original.getSample(0, c.firstSource + c.frames - 1));
    }
}

TEST_F(SampleEdits, MixdownGivesTheMeanOfTheChannelsAndKeepsTheRanges)
{
    juce::AudioBuffer<float> stereo(2, 2000);
    stereo.clear();
    // The left channel is all 1 and the right all 0, so the mean of every frame is 0.5.
    for (int i = 0; i < 2000; ++i)
        stereo.setSample(0, i, 1.0f);
    auto layer = addInternalSample(stereo, 48000.0, 32);
    setRange(layer, idActRange, 100, 1900);
    processor->undoManager->clearUndoHistory();
    processor->undoManager->beginNewTransaction();

    sendSampleCommand(idMixdownToMonoSample, soundIdOf(layer));

    const auto mono = stored(layer);
    ASSERT_EQ(mono.getNumChannels(), 1);
    ASSERT_EQ(mono.getNumSamples(), 2000);
    EXPECT_EQ(mono.findMinMax(0, 0, 2000), juce::Range<float>(0.5f, 0.5f));
    EXPECT_EQ(static_cast<int>(layer.getProperty(idNumChannels)), 1);
    // Mixdown keeps the frame count, so the active range 100 .. 1900 stays as set.
    EXPECT_EQ(static_cast<int>(layer.getChildWithName(idActRange).getProperty(plvq::idMax)), 1900);
    EXPECT_EQ(playing(layer).sampleAudio->getNumChannels(), 1);
    EXPECT_EQ(playing(layer).activeStart, 100);

    processor->undoManager->beginNewTransaction();
    ASSERT_TRUE(processor->undoManager->undo());
    letUndoSettle(*processor);
    // Undo restores the stereo data, and after the resync the sound again plays the left channel's
    // 1.0.
    EXPECT_EQ(stored(layer).getNumChannels(), 2);
    EXPECT_EQ(playing(layer).sampleAudio->getNumChannels(), 2);
    EXPECT_EQ(playing(layer).sampleAudio->getChannelData(0)[7], 1.0f);

    // A mono sample keeps its samples and is stored again (a new sound).
    const auto ramped = ramp(1, 500);
    auto monoLayer = addInternalSample(ramped, 44100.0, 24);
    const int before = soundIdOf(monoLayer);
    // A sample that is already mono is stored again under a new sound id and keeps its 24-bit
    // depth.
    sendSampleCommand(idMixdownToMonoSample, before);
    int bits = 0;
    const auto kept = stored(monoLayer, &bits);
    EXPECT_NE(soundIdOf(monoLayer), before);
    EXPECT_EQ(bits, 24);
    ASSERT_EQ(kept.getNumSamples(), 500);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(kept.getSample(0, i), ramped.getSample(0, i)) << i;
}

TEST_F(SampleEdits, EditsOfExternalOrUnknownSamplesChangeNothing)
{
    auto external = addExternalSample(ramp(2, 800), 44100.0, 16);
    auto internal = addInternalSample(ramp(1, 800), 44100.0, 16);
    const auto listBefore = layerList().createCopy();
    processor->undoManager->clearUndoHistory();

    // The ids tried are the external layer's, a negative one, one beyond the pool, one past the
    // internal layer's, a double far outside int range, and a string.
    for (const auto& type : { idCropIntSample, idMixdownToMonoSample })
        for (const juce::var& id : { juce::var(soundIdOf(external)), juce::var(-1), juce::var(999),
                                     juce::var(soundIdOf(internal) + 1), juce::var(1.0e12), juce::var("x") })
        {
            SCOPED_TRACE(type.toString() + " " + id.toString());
            sendCommand(*processor, type, idStorage, id);
            // The whole layer list must be unchanged and no undo step recorded.
            EXPECT_TRUE(layerList().isEquivalentTo(listBefore));
            EXPECT_FALSE(processor->undoManager->canUndo());
        }

    // "data" that no format decodes stays as it is rather than become silence.
    juce::MemoryBlock junk("not audio at all", 16);
    internal.setProperty(idData, junk, nullptr);
    // The pool pass makes the junk bytes the layer's current data before the crop.
    processor->getSamplePool().syncSounds(false);
    sendSampleCommand(idCropIntSample, soundIdOf(internal));
    EXPECT_EQ(*internal.getProperty(idData).getBinaryData(), junk);
}

//==============================================================================
TEST_F(SampleEdits, ExportWritesTheWholeDecodedSampleAtItsRateAndDepth)
{
    // An external 24-bit sample: every frame of the file, not only the active range.
    const auto original = ramp(2, 3000);
    auto layer = addExternalSample(original, 96000.0, 24);
    // Export ignores the active range: all 3000 frames are expected in the file.
    setRange(layer, idActRange, 1000, 2000);
    const auto target = folder.getChildFile("export.wav");
    ASSERT_TRUE(target.replaceWithText("an older file of the same name"));

    // Without a file path the command writes nothing, and the older text survives.
    sendCommand(*processor, idExportSample, idStorage, soundIdOf(layer)); // no "filepath": nothing
    EXPECT_EQ(target.loadFileAsString(), "an older file of the same name");

    juce::ValueTree command(idExportSample);
    command.setProperty(idStorage, soundIdOf(layer), nullptr);
    command.setProperty(plvq::idFilePath, target.getFullPathName(), nullptr);
    processor->guiEventsTree.appendChild(command, nullptr);
    // The processor writes the outcome into the command node itself, so the sender reads
    // idSucceeded from it.
    EXPECT_TRUE(command.getProperty(idSucceeded, false));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(target), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    EXPECT_EQ(reader->sampleRate, 96000.0);
    EXPECT_EQ(reader->numChannels, 2u);
    ASSERT_EQ(reader->lengthInSamples, 3000);
    juce::AudioBuffer<float> written(2, 3000);
    reader->read(&written, 0, 3000, 0, true, true);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(written.getSample(channel, i), original.getSample(channel, i)) << channel << " " << i;
    // The reader is released so the file is closed before the folder's entries are counted.
    reader.reset();

    // Nothing else is left in the folder: the temporary file was renamed into place.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
              2);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, ".*"), 0);
}

TEST_F(SampleEdits, AFailedExportLeavesTheTargetAsItWas)
{
    auto layer = addInternalSample(ramp(1, 400), 44100.0, 16);
    juce::ValueTree synth(idSynth1);
    layerList().appendChild(synth, nullptr);
    // The pool pass gives the synth layer a sound, so the synth case uses a real sound id.
    processor->getSamplePool().syncSounds(false);
    ASSERT_NE(processor->getSamplePool().getSound(soundIdOf(synth)), nullptr);
    const auto existing = folder.getChildFile("keep.wav");
    ASSERT_TRUE(existing.replaceWithText("keep me"));
    const auto subfolder = folder.getChildFile("a folder");
    ASSERT_TRUE(subfolder.createDirectory());
    ASSERT_TRUE(subfolder.getChildFile("inside.txt").replaceWithText("x"));

    struct Case
    {
        const char* name;
        int soundId;
        juce::String path;
    };
    // Each case fails either on the sound (none, beyond the pool, not a sample) or on the path
    // (relative, a directory, inside a missing folder).
    const Case cases[] = {
        { "no sound", -1, existing.getFullPathName() },
        { "a sound id beyond the pool", 999, existing.getFullPathName() },
        { "a synth, not a sample", soundIdOf(synth), existing.getFullPathName() },
        { "a relative path", soundIdOf(layer), "keep.wav" },
        { "a folder as target", soundIdOf(layer), subfolder.getFullPathName() },
        { "a folder that does not exist", soundIdOf(layer), folder.getChildFile("missing/x.wav").getFullPathName() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A relative path reaches exportSample as an empty File, while the command gets the raw
        // string.
        EXPECT_FALSE(processor->exportSample(c.soundId, juce::File::isAbsolutePath(c.path) ? juce::File(c.path)
                                                                                            : juce::File()));
        juce::ValueTree command(idExportSample);
        command.setProperty(idStorage, c.soundId, nullptr);
        command.setProperty(plvq::idFilePath, c.path, nullptr);
        processor->guiEventsTree.appendChild(command, nullptr);
        // The default of true makes the assertion fail if idSucceeded was never set.
        EXPECT_FALSE(command.getProperty(idSucceeded, true)); // the sender learns of the failure

        EXPECT_EQ(existing.loadFileAsString(), "keep me");
        EXPECT_TRUE(subfolder.getChildFile("inside.txt").existsAsFile());
        EXPECT_FALSE(folder.getChildFile("missing").exists());
        // Only keep.wav and the subfolder remain: no temporary file and no missing folder were
        // created.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories, "*"), 2);
    }
    // The relative "keep.wav" must not have been written in the working directory.
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("keep.wav").exists());

    // A valid sample exported over the existing file succeeds and replaces its text.
    EXPECT_TRUE(processor->exportSample(soundIdOf(layer), existing));
    EXPECT_NE(existing.loadFileAsString(), "keep me");
}
} // namespace
