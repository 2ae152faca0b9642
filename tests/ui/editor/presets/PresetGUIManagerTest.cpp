#include "ui/editor/presets/PresetGUIManager.h"

#include "frame/ProductKeys.h"
#include "support/TestFifo.h"
#include "ui/editor/presets/PresetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using plvq::PresetGUIManager;
using testing_support::CommandRecorder;

/** One menu entry as a line: sub-menus as "[name]" with their entries indented below. */
void describe(const juce::PopupMenu& menu, juce::StringArray& lines, const juce::String& indent = {})
{
    // Flattens a menu to lines: section headers with "# ", separators as "---", sub-menus in
    // brackets with their entries indented, and items as id and text with " *" when ticked.
    juce::PopupMenu::MenuItemIterator items(menu);
    while (items.next())
    {
        const auto& item = items.getItem();
        if (item.isSectionHeader)
            lines.add(indent + "# " + item.text);
        else if (item.isSeparator)
            lines.add(indent + "---");
        else if (item.subMenu != nullptr)
        {
            lines.add(indent + "[" + item.text + "]");
            describe(*item.subMenu, lines, indent + "  ");
        }
        else
            lines.add(indent + juce::String(item.itemID) + " " + item.text + (item.isTicked ? " *" : ""));
    }
}

juce::StringArray lines(std::initializer_list<juce::String> texts)
{
    juce::StringArray result;
    for (const auto& text : texts)
        result.add(text);
    return result;
}

// The manage item's label, built from a character code and text so it matches the menu exactly.
const juce::String manageText = "manage presets in " + juce::String::charToString(0xfb01) + "nder..";

class PresetManagerTest : public testing_support::EditorWithCommands
{
protected:
    PresetManagerTest()
    {
        // The menu sub-folder is removed and recreated so each test starts with an empty preset
        // folder.
        presets.deleteRecursively();
        presets.createDirectory();
    }

    // Destroys every manager in the destructor body, before the rest of the fixture.
    ~PresetManagerTest() override { managers.clear(); }

    // Each call adds a new plug-in manager with no header, the preset extension and the load and
    // export commands. A test can therefore hold several managers at once.
    PresetGUIManager& pluginManager()
    {
        managers.push_back(std::make_unique<PresetGUIManager>(root(), "", "thd3preset", false, presets,
                                                              plvq::idLoadProgram.toString(),
                                                              plvq::idExportProgram.toString()));
        return *managers.back();
    }

    // A detector manager with a section header, the xml extension and the detector folder.
    PresetGUIManager& detectorManager()
    {
        managers.push_back(std::make_unique<PresetGUIManager>(root(), "Detector Presets", "xml", true, detectors,
                                                              idLoadDetectorPreset.toString(),
                                                              idSaveDetectorPreset.toString()));
        return *managers.back();
    }

    juce::File touch(const juce::File& folder, const juce::String& relativePath) const
    {
        const auto file = folder.getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText("x");
        return file;
    }

    juce::StringArray menuLines(PresetGUIManager& manager, const juce::String& currentFile = {})
    {
        juce::StringArray lines;
        describe(manager.buildPresetMenu(&anchor, params()[plvq::idProgName].toString(), currentFile), lines);
        return lines;
    }

    juce::String progName() const { return params()[plvq::idProgName].toString(); }

    juce::File presets = plvq::PluginProcessor::getDataSubfolder("Presets").getChildFile("menu");
    juce::File detectors = plvq::PluginProcessor::getDataSubfolder("Detector");
    std::vector<std::unique_ptr<PresetGUIManager>> managers;
};

// Folders come first, in case-insensitive natural order (Toms 2 before toms 10). A folder name
// loses its dotted part, e.g. drums.v2 shows as [drums], and folders with no presets are left out.
// File items are numbered from 1024 depth-first, with the fixed items 1, 2, 3, 9 and 10 after
// them.
TEST_F(PresetManagerTest, MenuListsSubFoldersFirstThenFilesWithIdsDepthFirst)
{
    touch(presets, "kick 10.thd3preset");
    touch(presets, "Kick 2.thd3preset");
    touch(presets, "Snares/Tight.thd3preset");
    touch(presets, "Snares/fat.thd3preset");
    touch(presets, "drums.v2/Room.thd3preset");
    touch(presets, "Empty/notes.txt");
    touch(presets, "Empty/Deeper/also.txt");
    touch(presets, "Toms 2/A.thd3preset");
    touch(presets, "toms 10/B.thd3preset");
    touch(presets, "readme.txt");

    auto& manager = pluginManager();
    EXPECT_EQ(menuLines(manager), lines({ "[drums]", "  1024 Room", //
                                                     "[Snares]", "  1025 fat", "  1026 Tight", //
                                                     "[Toms 2]", "  1027 A", "[toms 10]", "  1028 B", //
                                                     "1029 Kick 2", "1030 kick 10", //
                                                     "---", "1 save current preset..", "2 import preset..",
                                                     "3 export current preset..", "---", "9 " + manageText,
                                                     "10 make preset portable.." }));
    EXPECT_EQ(manager.getItemFiles().at(1025), presets.getChildFile("Snares/fat.thd3preset"));
    EXPECT_EQ(manager.getItemFiles().size(), 7u);

    // The file map is rebuilt by every menu.
    presets.getChildFile("drums.v2").deleteRecursively();
    menuLines(manager);
    EXPECT_EQ(manager.getItemFiles().at(1024), presets.getChildFile("Snares/fat.thd3preset"));
    EXPECT_EQ(manager.getItemFiles().size(), 6u);
}

// Folders down to the sixth level are listed; the seventh level is never reached, so the tree
// under a, whose only preset sits there, does not appear.
TEST_F(PresetManagerTest, FoldersBelowSixLevelsAreNeverVisited)
{
    touch(presets, "1/2/3/4/5/6/Six.thd3preset");
    touch(presets, "1/2/3/4/5/6/7/Seven.thd3preset");
    touch(presets, "a/2/3/4/5/6/7/Seven.thd3preset");

    EXPECT_EQ(menuLines(pluginManager()).joinIntoString("|").upToFirstOccurrenceOf("|---", false, false),
              "[1]|  [2]|    [3]|      [4]|        [5]|          [6]|            1024 Six");
}

// The 1024 files in A take ids 1024 to 2047 and reach the limit. B has not been begun, so it is
// skipped, but the top folder was already begun and still adds its own two files as 2048 and 2049,
// for 1026 entries in total.
TEST_F(PresetManagerTest, AfterTheListLimitOnlyFoldersAlreadyBegunAddTheirFiles)
{
    for (int i = 0; i < 1024; ++i)
        presets.getChildFile("A").getChildFile(juce::String(i) + ".thd3preset").create();
    touch(presets, "B/Skipped.thd3preset");
    touch(presets, "Own 1.thd3preset");
    touch(presets, "Own 2.thd3preset");

    auto& manager = pluginManager();
    const auto lines = menuLines(manager);
    EXPECT_FALSE(lines.contains("[B]"));
    EXPECT_TRUE(lines.contains("2048 Own 1"));
    EXPECT_TRUE(lines.contains("2049 Own 2"));
    EXPECT_EQ(manager.getItemFiles().size(), 1026u);

    // A new menu starts from an empty map, whatever the last one held.
    presets.getChildFile("A").deleteRecursively();
    EXPECT_TRUE(menuLines(manager).contains("  1024 Skipped"));
}

// Only regular files inside the folder are listed: the two links and the FIFO are absent. Choosing
// a readable preset loads it silently, while choosing the damaged one shows one message and leaves
// the program name unchanged.
TEST_F(PresetManagerTest, ListsRegularFilesInsideTheFolderOnlyAndSaysWhenOneCannotBeLoaded)
{
    // A preset the processor loads, and a damaged one.
    juce::MemoryBlock state;
    // The processor's own saved state gives a file it can load back.
    processor->getStateInformation(state);
    const auto good = presets.getChildFile("Good.thd3preset");
    ASSERT_TRUE(good.replaceWithData(state.getData(), state.getSize()));
    touch(presets, "Damaged.thd3preset");

    // A link out of the folder, one back to it, and a FIFO named like a preset.
    const auto outside = presets.getSiblingFile("outside");
    touch(outside, "Foreign.thd3preset");
    ASSERT_TRUE(outside.createSymbolicLink(presets.getChildFile("Out"), true));
    ASSERT_TRUE(presets.createSymbolicLink(presets.getChildFile("Loop"), true));
    // The FIFO's guard keeps a walk that opened it from hanging the test.
    const TestFifo fifo(presets.getChildFile("Pipe.thd3preset"));
    ASSERT_TRUE(fifo.isCreated());

    auto& manager = pluginManager();
    EXPECT_EQ(menuLines(manager).joinIntoString("|").upToFirstOccurrenceOf("|---", false, false),
              "1024 Damaged|1025 Good");

    manager.menuItemChosen(1025);
    EXPECT_TRUE(services().messages.empty());
    EXPECT_EQ(progName(), "menu/Good");

    manager.menuItemChosen(1024);
    ASSERT_EQ(services().messages.size(), 1u);
    EXPECT_EQ(services().messages.front().request.title, "File cannot be loaded.");
    EXPECT_EQ(services().messages.front().request.message, "Thudra3 cannot read this file.");
    EXPECT_EQ(progName(), "menu/Good") << "nothing else changed";
    // The outside folder is a sibling of the preset folder, which the fixture does not remove, so
    // it is deleted here.
    outside.deleteRecursively();
}

// The detector menu lists only xml files and keeps inner dots such as Loud.v1. It ticks the file
// passed as current and offers only save and manage as fixed items.
TEST_F(PresetManagerTest, DetectorMenuHasItsHeaderTwoFixedItemsAndTicksTheCurrentFile)
{
    const auto current = touch(detectors, "Loud.v1.xml");
    touch(detectors, "Quiet.xml");
    touch(detectors, "Soft.thd3preset");

    EXPECT_EQ(menuLines(detectorManager(), current.getFullPathName()),
              lines({ "# Detector Presets", "1024 Loud.v1 *", "1025 Quiet", "---", "1 save current preset..",
                                  "9 " + manageText }));
    // The plug-in menu ticks nothing: it is given no current file.
    touch(presets, "Init.thd3preset");
    EXPECT_TRUE(menuLines(pluginManager()).contains("1024 Init"));
}

// Item 1024 loads the file; 1099 and 0 are ignored; 9 opens the preset folder; 10 asks the editor
// for a portable preset once.
TEST_F(PresetManagerTest, ChoosingAFileItemLoadsItAndManageOpensTheFolder)
{
    const auto room = touch(presets, "Kits/Room.thd3preset");
    auto& manager = pluginManager();
    menuLines(manager);
    manager.menuItemChosen(1024);
    manager.menuItemChosen(1099); // no such item
    manager.menuItemChosen(0);    // dismissed
    manager.menuItemChosen(9);
    manager.menuItemChosen(10);

    EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> { { "loadprogram", room.getFullPathName() } }));
    EXPECT_EQ(services().opened, juce::StringArray(presets.getFullPathName()));
    EXPECT_EQ(editor->portableRequests, 1);
}

// With an anchor outside any editor, the save, import, export, manage and portable items do
// nothing, and only the file item loads.
TEST_F(PresetManagerTest, WithoutAnEnclosingEditorOnlyLoadingWorks)
{
    const auto kick = touch(presets, "Kick.thd3preset");
    auto& manager = pluginManager();
    juce::Component outside;
    manager.buildPresetMenu(&outside, "Kick", {});
    for (int item : { 1, 2, 3, 9, 10, 1024 })
        manager.menuItemChosen(item);
    EXPECT_TRUE(services().textInputs.empty());
    EXPECT_TRUE(services().opened.isEmpty());
    EXPECT_EQ(editor->portableRequests, 0);
    EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> { { "loadprogram", kick.getFullPathName() } }));
}

//==============================================================================
/** One save through the menu: the typed answer, the answer to an overwrite question if one is
    asked, and what must come of it. */
struct SaveCase
{
    const char* typed;
    const char* existing;     // a preset file there before, or null
    bool overwrite;           // the answer to the overwrite question
    const char* savedFile;    // relative to the preset folder, or null for nothing saved
    // The rename to the typed name applies even when the overwrite is declined.
    const char* progNameAfter;
};

// The overwrite question is asked only when the typed name plus the extension matches an existing
// file, so Kick 2.1 next to Kick 2 saves without a question. Declining posts no command but keeps
// the new program name, and a typed extension is not doubled.
TEST_F(PresetManagerTest, SaveFlows)
{
    const SaveCase cases[] = {
        { "New One", nullptr, false, "New One.thd3preset", "New One" },
        { "Kits/Rock/Big", nullptr, false, "Kits/Rock/Big.thd3preset", "Kits/Rock/Big" },
        { "Kick 2.1", "Kick 2.thd3preset", false, "Kick 2.1.thd3preset", "Kick 2.1" }, // no question
        { "Old", "Old.thd3preset", true, "Old.thd3preset", "Old" },
        { "Old", "Old.thd3preset", false, nullptr, "Old" }, // the rename stays
        { "Kick.thd3preset", nullptr, false, "Kick.thd3preset", "Kick.thd3preset" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        presets.deleteRecursively();
        presets.createDirectory();
        if (c.existing != nullptr)
            touch(presets, c.existing);
        params().setProperty(plvq::idProgName, "Before", nullptr);
        recorder->commands.clear();

        auto& manager = pluginManager();
        manager.buildPresetMenu(&anchor, "Before", {});
        manager.menuItemChosen(PresetGUIManager::saveItem);
        ASSERT_EQ(services().textInputs.size(), 1u);
        EXPECT_EQ(services().textInputs.front().request.title, "Add preset to menu.");
        EXPECT_EQ(services().textInputs.front().request.text1, "Before");
        services().answerTextInput(false, c.typed);

        // Asked exactly when the existing file is the typed name plus the extension, e.g. Old and
        // Old.thd3preset.
        const bool asked = c.existing != nullptr && juce::String(c.existing) == juce::String(c.typed) + ".thd3preset";
        ASSERT_EQ(services().questions.size(), asked ? 1u : 0u);
        if (asked)
        {
            EXPECT_EQ(services().questions.front().request.title, "Replace existing preset?");
            EXPECT_EQ(services().questions.front().request.message,
                      "\"" + juce::String(c.typed) + "\" already exists in the presets folder. Do you want to overwrite the file?");
            services().answerOkCancel(c.overwrite);
        }

        if (c.savedFile != nullptr)
        {
            EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> {
                                      { "exportprogram", presets.getChildFile(c.savedFile).getFullPathName() } }));
            EXPECT_TRUE(presets.getChildFile(c.savedFile).existsAsFile()); // the processor wrote it
        }
        else
        {
            EXPECT_TRUE(commands().empty());
        }
        EXPECT_EQ(progName(), c.progNameAfter);
        // A declined overwrite leaves the old file's contents as the touch wrote them.
        if (c.existing != nullptr && c.savedFile == nullptr)
        {
            EXPECT_EQ(presets.getChildFile(c.existing).loadFileAsString(), "x");
        }
    }
}

// Each refused name brings the dialog back with the typed text and a prompt other than the normal
// one, which carries the reason. Cancelling it then posts nothing, keeps the program name and
// records no undo step.
TEST_F(PresetManagerTest, RefusedNamesChangeNothingAndTheDialogComesBackWithTheReason)
{
    const auto outside = presets.getParentDirectory().getChildFile("Outside");
    for (const auto* typed : { "", "  ", "..", "../Outside", "../../x", "/tmp/evil", "~/evil", "a//b", "a/./b", "Kits/" })
    {
        SCOPED_TRACE(typed);
        params().setProperty(plvq::idProgName, "Before", nullptr);
        undoManager().clearUndoHistory();
        auto& manager = pluginManager();
        manager.buildPresetMenu(&anchor, "Before", {});
        manager.menuItemChosen(PresetGUIManager::saveItem);
        services().answerTextInput(false, typed);

        ASSERT_EQ(services().textInputs.size(), 1u);
        EXPECT_EQ(services().textInputs.front().request.text1, typed);
        EXPECT_NE(services().textInputs.front().request.prompt, PresetGUIManager::savePrompt);
        services().answerTextInput(true);

        EXPECT_TRUE(commands().empty());
        EXPECT_EQ(progName(), "Before");
        EXPECT_FALSE(undoManager().canUndo());
    }
    // No file may appear next to the preset folder, and the folder itself must stay empty.
    EXPECT_FALSE(outside.getSiblingFile("Presets.thd3preset").exists());
    EXPECT_FALSE(outside.withFileExtension("thd3preset").exists());
    EXPECT_EQ(presets.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
}

// The reopened dialog takes a corrected name, which saves and renames as usual.
TEST_F(PresetManagerTest, ARefusedNameCanBeCorrectedInTheSameDialog)
{
    auto& manager = pluginManager();
    manager.buildPresetMenu(&anchor, "Before", {});
    manager.menuItemChosen(PresetGUIManager::saveItem);
    services().answerTextInput(false, "../Escape");
    services().answerTextInput(false, "Stayed");
    EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> {
                              { "exportprogram", presets.getChildFile("Stayed.thd3preset").getFullPathName() } }));
    EXPECT_EQ(progName(), "Stayed");
}

// A cancelled dialog sends nothing. A dialog answered after its manager is destroyed also sends
// nothing and does not rename.
TEST_F(PresetManagerTest, CancelledNameDialogAndAGoneManagerDoNothing)
{
    auto& manager = pluginManager();
    manager.buildPresetMenu(&anchor, "Before", {});
    manager.menuItemChosen(PresetGUIManager::saveItem);
    services().answerTextInput(true);

    manager.menuItemChosen(PresetGUIManager::saveItem);
    managers.clear();
    services().answerTextInput(false, "Late");
    EXPECT_TRUE(commands().empty());
    EXPECT_NE(progName(), "Late");
}

// The name offered in the dialog is the one given when save was chosen, not the one from a menu
// opened later.
TEST_F(PresetManagerTest, TheSaveFlowKeepsTheNameOfTheMenuItWasChosenFrom)
{
    auto& manager = pluginManager();
    manager.buildPresetMenu(&anchor, "First", {});
    manager.menuItemChosen(PresetGUIManager::saveItem);
    manager.buildPresetMenu(&anchor, "Second", {}); // another menu opens meanwhile
    EXPECT_EQ(services().textInputs.front().request.text1, "First");
}

// A detector save writes an xml file in the detector folder, keeping sub-folders and inner dots,
// and leaves the program name alone.
TEST_F(PresetManagerTest, DetectorSaveWritesIntoItsFolderWithoutRenaming)
{
    params().setProperty(plvq::idProgName, "Kit", nullptr);
    auto& manager = detectorManager();
    manager.buildPresetMenu(&anchor, "", {});
    manager.menuItemChosen(PresetGUIManager::saveItem);
    services().answerTextInput(false, "Tight/Gate 1.5");

    EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> {
                              { "savedetectorpreset", detectors.getChildFile("Tight/Gate 1.5.xml").getFullPathName() } }));
    EXPECT_EQ(progName(), "Kit");
}

//==============================================================================
TEST_F(PresetManagerTest, ImportLoadsTheChosenFileWhenItIsAPreset)
{
    const auto elsewhere = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("elsewhere");
    const auto preset = touch(elsewhere, "Shared.thd3preset");
    const auto other = touch(elsewhere, "Shared.txt");
    auto& manager = pluginManager();
    manager.buildPresetMenu(&anchor, "", {});

    for (const auto& chosen : { juce::Array<juce::File> {}, juce::Array<juce::File> { other },
                                juce::Array<juce::File> { elsewhere.getChildFile("Gone.thd3preset") },
                                juce::Array<juce::File> { preset } })
    {
        manager.menuItemChosen(PresetGUIManager::importItem);
        ASSERT_EQ(services().openChoosers.size(), 1u);
        const auto& request = services().openChoosers.front().request;
        EXPECT_EQ(request.title, "Import a preset file (*.thd3preset)");
        EXPECT_EQ(request.patterns, "*.thd3preset");
        EXPECT_FALSE(request.multipleFiles);
        services().answerFilesToOpen(chosen);
    }
    EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> { { "loadprogram", preset.getFullPathName() } }));
    elsewhere.deleteRecursively();
}

// The save chooser starts at the last name part plus the extension, e.g. Kits/Rock 1.5 gives Rock
// 1.5.thd3preset. It starts in the documents folder until an export succeeds, then in that
// export's folder. Cancelling stores nothing, and storing the folder records no undo step.
TEST_F(PresetManagerTest, ExportStartsInDocumentsThenInTheLastExportFolder)
{
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    const auto exports = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("exports");
    exports.createDirectory();
    params().setProperty(plvq::idProgName, "Kits/Rock 1.5", nullptr);
    undoManager().clearUndoHistory();
    auto& manager = pluginManager();
    manager.buildPresetMenu(&anchor, "", {});

    manager.menuItemChosen(PresetGUIManager::exportItem);
    ASSERT_EQ(services().saveChoosers.size(), 1u);
    EXPECT_EQ(services().saveChoosers.front().request.title, "Export current preset to disk.");
    EXPECT_EQ(services().saveChoosers.front().request.initialLocation, documents.getChildFile("Rock 1.5.thd3preset"));
    EXPECT_EQ(services().saveChoosers.front().request.patterns, "*.thd3preset");
    services().answerFileToSave({}); // cancelled
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(globalParams()[plvq::idLastExportFolder].toString(), "");

    manager.menuItemChosen(PresetGUIManager::exportItem);
    const auto target = exports.getChildFile("Mine.thd3preset");
    services().answerFileToSave(target);
    EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> { { "exportprogram", target.getFullPathName() } }));
    EXPECT_TRUE(target.existsAsFile());
    EXPECT_EQ(globalParams()[plvq::idLastExportFolder].toString(), exports.getFullPathName());
    EXPECT_FALSE(undoManager().canUndo()); // the folder is not an undoable edit

    manager.menuItemChosen(PresetGUIManager::exportItem);
    EXPECT_EQ(services().saveChoosers.front().request.initialLocation, exports.getChildFile("Rock 1.5.thd3preset"));
    services().answerFileToSave({});

    // A stored folder that is no absolute path of a folder falls back to the documents.
    for (const auto* stored : { "relative/folder", "/no/such/folder" })
    {
        globalParams().setProperty(plvq::idLastExportFolder, stored, nullptr);
        manager.menuItemChosen(PresetGUIManager::exportItem);
        EXPECT_EQ(services().saveChoosers.front().request.initialLocation.getParentDirectory(), documents) << stored;
        services().answerFileToSave({});
    }
    exports.deleteRecursively();
}

// Only an existing absolute file with the extension, in any case, is loaded. An empty path,
// another extension, a relative name, a missing file and a folder are all ignored.
TEST_F(PresetManagerTest, LoadPresetFileTakesOnlyExistingFilesWithTheExtension)
{
    const auto preset = touch(presets, "Drop.THD3PRESET");
    const auto text = touch(presets, "Drop.txt");
    auto& manager = pluginManager();
    for (const auto& path : { juce::String(), text.getFullPathName(), juce::String("relative.thd3preset"),
                              presets.getChildFile("Gone.thd3preset").getFullPathName(), presets.getFullPathName(),
                              preset.getFullPathName() })
        manager.loadPresetFile(path, nullptr);
    EXPECT_EQ(commands(), (std::vector<CommandRecorder::Command> { { "loadprogram", preset.getFullPathName() } }));
}
} // namespace
