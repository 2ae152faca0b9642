/*
 * Covers the editor's preset manager and its load-samples dialog through scripted UI services,
 * which record each question and chooser and let the test answer them. WAVs are written into a
 * folder under the home directory that the fixture removes afterwards. The load test checks where
 * new layers land and that the chooser's folder is remembered. The last test answers a chooser
 * after the editor is gone.
 */
#include "ui/editor/MainEditorFixture.h"
#include "ui/editor/presets/EditorPresets.h"
#include "ui/editor/presets/PresetGUIManager.h"
#include "ui/editor/presets/PresetSection.h"

namespace
{
/** Writes a silent mono WAV. */
juce::File writeWav(const juce::File& file)
{
    // The folder under the home directory may not exist yet, so it is created before the file is
    // written.
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), 48000.0, 1, 16, {}, 0));
    // 480 frames at 48000 Hz is 10 ms.
    juce::AudioBuffer<float> buffer(1, 480);
    buffer.clear();
    writer->writeFromAudioSampleBuffer(buffer, 0, 480);
    return file;
}

class MainEditorPresetsTest : public testing_support::MainEditorTest
{
protected:
    ~MainEditorPresetsTest() override { folder.deleteRecursively(); }

    juce::File folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("chosen");
};

TEST_F(MainEditorPresetsTest, TheEditorServesThePluginPresetsAndAsksBeforeMakingThemPortable)
{
    auto* manager = editor().getPresetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getPresetFolder(), plvq::PluginProcessor::getDataSubfolder("Presets"));
    EXPECT_FALSE(manager->isDetector());

    // The menu's make-portable entry reaches the editor, which asks first.
    manager->buildPresetMenu(&editor().getPresetSection().getMenuButton(), "Init", {});
    // The menu is built first so the make-portable item can be chosen; the editor must then ask
    // exactly one question before acting.
    manager->menuItemChosen(plvq::PresetGUIManager::makePortableItem);
    ASSERT_EQ(services->questions.size(), 1u);
    EXPECT_EQ(services->questions.front().request.title, editorpresets::makePortableTitle);
    // Answering cancel ends the question without making anything portable.
    services->answerOkCancel(false);
}

TEST_F(MainEditorPresetsTest, LoadSamplesAddsLayersAfterTheLastSelectedOne)
{
    globalParams().setProperty(idSelectSamplesOnLoad, false, nullptr);
    auto group = juce::ValueTree(idSGroup);
    layerList().appendChild(group, nullptr);
    // The selected layer is the group's first child, so the two files go to indices 1 and 2,
    // pushing the unselected layer to 3, while the top-level count stays the same.
    addLayer(group, true);
    addLayer(group, false);
    addLayer(layerList(), false);
    const int topLevel = layerList().getNumChildren();
    const auto a = writeWav(folder.getChildFile("a.wav"));
    const auto b = writeWav(folder.getChildFile("b.wav"));

    editor().showLoadSamplesDialog();
    ASSERT_EQ(services->openChoosers.size(), 1u);
    ASSERT_NE(services->openChoosers.front().request.preview, nullptr);
    services->answerFilesToOpen({ a, b });

    ASSERT_EQ(group.getNumChildren(), 4);
    EXPECT_EQ(group.getChild(1)[plvq::idFilePath].toString(), a.getFullPathName());
    EXPECT_EQ(group.getChild(2)[plvq::idFilePath].toString(), b.getFullPathName());
    EXPECT_EQ(layerList().getNumChildren(), topLevel);
    // The chooser path is remembered as the folder holding the chosen files.
    EXPECT_EQ(globalParams()[idSampleChooserPath].toString(), folder.getFullPathName());
}

TEST_F(MainEditorPresetsTest, ClosingTheEditorWithTheChooserOpenAddsNothing)
{
    const auto a = writeWav(folder.getChildFile("a.wav"));
    const int layersBefore = layerList().getNumChildren();
    editor().showLoadSamplesDialog();
    // The scripted services go with the editor, as the real ones do; the answer's target is gone.
    auto pending = std::move(services->openChoosers.front());
    // Clearing the recorded chooser leaves the moved-out copy as the only holder of its callback.
    services->openChoosers.clear();
    // Resetting the wrapper destroys the editor, so the later answer must find nothing to add to.
    wrapper.reset();
    pending.done({ a });
    EXPECT_EQ(layerList().getNumChildren(), layersBefore);
}
} // namespace
