/*
 * Exercises dropping and adding sample files on the main editor through the shared main-editor
 * fixture. Each test writes WAV files into a fresh temporary folder, which the fixture subclass
 * deletes afterwards. The tests hand path lists to the editor and then read back what changed: the
 * layer list, the sampler's visible range, the sound-edit tab and the GUI event tree. Undoing the
 * drop afterwards checks that all of it formed one transaction. Paths are compared by file name
 * only, so the temporary folder's location never enters the expected strings.
 */
#include "ui/editor/MainEditorFixture.h"

namespace
{
/** Writes a silent mono WAV of the length and rate. */
juce::File writeWav(const juce::File& file, double seconds, double rate)
{
    // FileOutputStream appends to an existing file, so the old file is removed first; each call
    // then yields one header followed by exactly these frames.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), rate, 1, 16, {}, 0));
    // The frame count is seconds times rate, rounded: 0.05 s gives 2400 frames at 48000 and 2205
    // at 44100.
    const int frames = juce::roundToInt(seconds * rate);
    juce::AudioBuffer<float> buffer(1, frames);
    buffer.clear();
    // Each frame gets a sine of peak 0.1 that advances 0.05 radians per frame, so the written data
    // is not all zeros.
    for (int i = 0; i < frames; ++i)
        buffer.setSample(0, i, 0.1f * std::sin(0.05f * static_cast<float>(i)));
    // The writer owns the stream and is destroyed on return, which finishes the file before any
    // caller reads it.
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    return file;
}

class MainEditorDropTest : public testing_support::MainEditorTest
{
protected:
    MainEditorDropTest()
    {
        // A child name not yet used in the temp directory keeps each test apart from leftovers;
        // the destructor removes the whole folder.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("drops", "");
        folder.createDirectory();
    }
    ~MainEditorDropTest() override { folder.deleteRecursively(); }

    // Keeps only the file-name part of each top-level layer's path, so a layer with no path gives
    // an empty entry; the layer added before the drop is the leading empty item in
    // ",a.wav,b.wav,c.wav".
    juce::StringArray filePathsOfLayers() const
    {
        juce::StringArray paths;
        for (const auto& layer : layerList())
            paths.add(juce::File(layer[plvq::idFilePath].toString()).getFileName());
        return paths;
    }

    // Returns an invalid tree if any of the three steps is missing, which is why the second test
    // asserts validity before reading min and max.
    juce::ValueTree visRange() const
    {
        return root().getChildWithName(idSampler).getChildWithName(plvq::idParams).getChildWithName(plvq::idVisRange);
    }

    juce::File folder;
};

TEST_F(MainEditorDropTest, AudioFilesAppendLayersInOrderSkippingTheUnreadableAsOneUndoStep)
{
    // With selection on load off, the drop must leave both the existing layer's selection and the
    // tab value 5 as they were.
    globalParams().setProperty(idSelectSamplesOnLoad, false, nullptr);
    addLayer(layerList(), true);
    const auto a = writeWav(folder.getChildFile("a.wav"), 0.05, 48000);
    const auto b = writeWav(folder.getChildFile("b.wav"), 0.05, 48000);
    const auto c = writeWav(folder.getChildFile("c.wav"), 0.05, 44100);
    // A .wav name holding text shows that the extension alone does not admit a file; it must fail
    // to read and be skipped.
    const auto text = folder.getChildFile("notes.wav");
    text.replaceWithText("not audio");
    params().setProperty(idSoundEditTab, 5, nullptr);
    generatorPage().syncSounds();
    // The snapshot plus a fresh transaction let one undo after the drop be compared against the
    // state before it.
    const auto before = layerList().toXmlString();
    undoManager().beginNewTransaction();

    // Of these six paths, the text file, the nonexistent file and the relative name add no layer,
    // leaving a, b and c after the existing layer in the order given.
    editor().filesDropped({ a.getFullPathName(), text.getFullPathName(), b.getFullPathName(),
                            folder.getChildFile("missing.wav").getFullPathName(), "relative.wav",
                            c.getFullPathName() },
                          0, 0);

    EXPECT_EQ(filePathsOfLayers().joinIntoString(","), ",a.wav,b.wav,c.wav");
    EXPECT_EQ(layerList().getChild(1)[plvq::idFilePath].toString(), a.getFullPathName());
    EXPECT_GT(static_cast<int>(layerList().getChild(3)[idLen]), 0) << "loaded by the pool pass";
    EXPECT_TRUE(static_cast<bool>(layerList().getChild(0)[plvq::idSelected])) << "selection left alone";
    EXPECT_EQ(static_cast<int>(params()[idSoundEditTab]), 5);

    // Closing the transaction before undoing makes the single undo cover every change the drop
    // made.
    undoManager().beginNewTransaction();
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(layerList().getNumChildren(), 1);
    EXPECT_EQ(layerList().toXmlString(), before);
}

TEST_F(MainEditorDropTest, SelectSamplesOnLoadSelectsTheNewLayersAndFitsTheRange)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, double>> files; // seconds, rate
        double expectedMaxMs;
    };
    // Two files of 2 s and 0.5 s expect a maximum of 2000 ms, the longer one; a 5 ms file expects
    // 10 ms, so the fitted range is not simply the file's length.
    const Case cases[] = {
        { "two files", { { 2.0, 48000 }, { 0.5, 44100 } }, 2000.0 },
        { "a short file", { { 0.005, 48000 } }, 10.0 },
    };
    globalParams().setProperty(idSelectSamplesOnLoad, true, nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from one selected layer, so the test can see it deselected once the new
        // layers are selected.
        layerList().removeAllChildren(nullptr);
        const auto old = addLayer(layerList(), true);
        params().setProperty(idSoundEditTab, 5, nullptr);
        generatorPage().syncSounds();
        juce::StringArray paths;
        for (size_t i = 0; i < c.files.size(); ++i)
            paths.add(writeWav(folder.getChildFile("f" + juce::String(static_cast<int>(i)) + ".wav"), c.files[i].first,
                               c.files[i].second)
                          .getFullPathName());
        // The whole sampler tree is captured because selection and the visible range change along
        // with the layer list, and the undo must restore all of them.
        const auto before = root().getChildWithName(idSampler).toXmlString();
        undoManager().beginNewTransaction();

        editor().filesDropped(paths, 0, 0);

        EXPECT_FALSE(static_cast<bool>(old[plvq::idSelected]));
        ASSERT_EQ(layerList().getNumChildren(), 1 + paths.size());
        for (int i = 1; i < layerList().getNumChildren(); ++i)
            EXPECT_TRUE(static_cast<bool>(layerList().getChild(i)[plvq::idSelected]));
        ASSERT_TRUE(visRange().isValid());
        EXPECT_EQ(static_cast<double>(visRange()[plvq::idMin]), 0.0);
        EXPECT_NEAR(static_cast<double>(visRange()[plvq::idMax]), c.expectedMaxMs, 0.01);
        // With selection on load on, the tab set to 5 above is switched to 0.
        EXPECT_EQ(static_cast<int>(params()[idSoundEditTab]), 0);

        undoManager().beginNewTransaction();
        ASSERT_TRUE(undoManager().undo());
        EXPECT_EQ(root().getChildWithName(idSampler).toXmlString(), before);
    }
}

// A lone preset file raises one load-program GUI event; a preset mixed with a WAV, or a WAV alone,
// raises none.
TEST_F(MainEditorDropTest, ASinglePresetFileLoadsAndTwoFilesLoadNoPreset)
{
    const auto preset = folder.getChildFile("Kit.thd3preset");
    preset.replaceWithText("<plugindata/>");
    const auto wav = writeWav(folder.getChildFile("a.wav"), 0.05, 48000);

    // Records the file path of each load-program child added under the GUI events tree.
    struct Events : juce::ValueTree::Listener
    {
        juce::StringArray loads;
        void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
        {
            if (child.hasType(plvq::idLoadProgram))
                loads.add(child[plvq::idFilePath].toString());
        }
    } events;
    auto guiEvents = root().getChildWithName(plvq::idGuiEvents);
    guiEvents.addListener(&events);

    editor().filesDropped({ preset.getFullPathName() }, 0, 0);
    EXPECT_EQ(events.loads, juce::StringArray(preset.getFullPathName()));
    editor().filesDropped({ preset.getFullPathName(), wav.getFullPathName() }, 0, 0);
    EXPECT_EQ(events.loads.size(), 1);
    editor().filesDropped({ wav.getFullPathName() }, 0, 0);
    EXPECT_EQ(events.loads.size(), 1);
    guiEvents.removeListener(&events);
}

TEST_F(MainEditorDropTest, AddSampleFilesInsertsAtTheGivenPlaceOfAGroup)
{
    // The group holds two layers, so inserting at index 1 must put both new layers between them,
    // in order.
    auto group = juce::ValueTree(idSGroup);
    layerList().appendChild(group, nullptr);
    addLayer(group, false).setProperty(plvq::idFilePath, "/x/first.wav", nullptr);
    addLayer(group, false).setProperty(plvq::idFilePath, "/x/last.wav", nullptr);
    const auto a = writeWav(folder.getChildFile("a.wav"), 0.05, 48000);
    const auto b = writeWav(folder.getChildFile("b.wav"), 0.05, 48000);

    editor().addSampleFiles({ a.getFullPathName(), b.getFullPathName() }, group, 1);
    juce::StringArray names;
    for (const auto& layer : group)
        names.add(juce::File(layer[plvq::idFilePath].toString()).getFileName());
    EXPECT_EQ(names.joinIntoString(","), "first.wav,a.wav,b.wav,last.wav");

    const int count = layerList().getNumChildren();
    // An invalid parent with index -1 must add nothing to the top-level list.
    editor().addSampleFiles({ a.getFullPathName() }, juce::ValueTree(), -1);
    EXPECT_EQ(layerList().getNumChildren(), count) << "no parent, no layer";
}
} // namespace
