/*
 * Covers the editorpresets helpers. The make-portable question posts its command only after OK,
 * and the detector preset menu creates its manager once and ticks the stored preset in nested
 * folders. A stored detector preset name resolves to a full path, and the plug-in manager works on
 * the Presets data folder.
 */
#include "ui/editor/presets/EditorPresets.h"

#include "frame/ProductKeys.h"
#include "ui/editor/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::CommandRecorder;
using Commands = std::vector<CommandRecorder::Command>;

class EditorPresetsTest : public testing_support::EditorWithCommands
{
};

TEST_F(EditorPresetsTest, MakePortableAsksFirstAndPostsOnlyOnOk)
{
    for (const bool ok : { false, true })
    {
        // Commands are cleared on each pass so the cancel pass and the OK pass are judged
        // separately.
        recorder->commands.clear();
        editorpresets::askToMakePresetPortable(*editor);
        EXPECT_TRUE(commands().empty()); // nothing before the answer
        ASSERT_EQ(services().questions.size(), 1u);
        EXPECT_EQ(services().questions.front().request.title, "Make Preset Portable");
        EXPECT_EQ(services().questions.front().request.message, editorpresets::makePortableMessage);
        services().answerOkCancel(ok);
        EXPECT_EQ(commands(), ok ? (Commands { { "makepresetportable", "" } }) : Commands {}) << ok;
    }
}

// The first build creates the manager and the preset folder; a second build must reuse the same
// manager object.
TEST_F(EditorPresetsTest, DetectorMenuIsMadeOnceAndTicksTheStoredPreset)
{
    std::unique_ptr<plvq::PresetGUIManager> manager;

    auto menu = editorpresets::buildDetectorPresetMenu(manager, root(), anchor);
    ASSERT_NE(manager, nullptr);
    auto* made = manager.get();
    EXPECT_TRUE(manager->getPresetFolder().isDirectory()); // created on first use
    EXPECT_TRUE(manager->isDetector());

    // The ticked preset sits in a sub-folder, and the recursive iterator is used so the tick is
    // found inside the sub-menu.
    const auto tight = manager->getPresetFolder().getChildFile("Kits/Tight.xml");
    tight.getParentDirectory().createDirectory();
    tight.replaceWithText("x");
    manager->getPresetFolder().getChildFile("Loose.xml").replaceWithText("x");
    params().setProperty(idDetectorPreset, "Kits/Tight.xml", nullptr);

    menu = editorpresets::buildDetectorPresetMenu(manager, root(), anchor);
    EXPECT_EQ(manager.get(), made);
    int ticked = 0;
    for (juce::PopupMenu::MenuItemIterator items(menu, true); items.next();)
        if (items.getItem().isTicked)
        {
            ++ticked;
            EXPECT_EQ(manager->getItemFiles().at(items.getItem().itemID), tight);
        }
    EXPECT_EQ(ticked, 1);

    // Resolution rules: a void or empty name gives an empty path, a relative name is placed under
    // the preset folder, and an absolute name is returned unchanged.
    const struct
    {
        juce::var stored;
        juce::String expected;
    } names[] = { { juce::var(), "" },
                  { "", "" },
                  { "Loose.xml", manager->getPresetFolder().getChildFile("Loose.xml").getFullPathName() },
                  { "/elsewhere/Mine.xml", "/elsewhere/Mine.xml" } };
    for (const auto& n : names)
        EXPECT_EQ(editorpresets::currentDetectorPresetFile(manager->getPresetFolder(), n.stored), n.expected);
    // Without a folder even a relative name resolves to nothing.
    EXPECT_EQ(editorpresets::currentDetectorPresetFile({}, "Loose.xml"), "");
}

// Loading the init preset through the plug-in manager posts loadprogram with that file's full
// path.
TEST_F(EditorPresetsTest, PluginManagerServesThePresetsFolder)
{
    const auto manager = editorpresets::createPluginPresetManager(root());
    EXPECT_EQ(manager->getPresetFolder(), plvq::PluginProcessor::getDataSubfolder("Presets"));
    EXPECT_EQ(manager->getFileExtension(), "thd3preset");
    EXPECT_FALSE(manager->isDetector());
    const auto init = plvq::PluginProcessor::getInitPresetFile();
    manager->loadPresetFile(init.getFullPathName(), nullptr);
    EXPECT_EQ(commands(), (Commands { { "loadprogram", init.getFullPathName() } }));
}
} // namespace
