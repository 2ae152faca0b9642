#pragma once

#include "ui/editor/presets/PresetFolderScan.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace plvq
{
class PluginEditor;

/** The editor's manager of one folder of preset files: builds the preset menu (the folder tree
    as sub-menus and items, then save, import, export, open-folder and make-portable), shows it
    under a button and turns the user's choice into dialogs and commands. It never reads or
    writes a preset file itself: loading and saving are command nodes with a "filepath" appended
    to the data root's "guievents", which the processor handles at once.

    Two instances serve the editor: the plug-in presets ("thd3preset", "loadprogram",
    "exportprogram") and the detector presets ("xml", "loaddetectorpreset", "savedetectorpreset",
    a shorter menu, no renaming on save). Every dialog goes through the enclosing editor's
    UiServices and continues in its callback; each callback is guarded, so nothing happens when
    the manager or the editor has gone meanwhile. A chosen file that the processor cannot load is
    reported in a message.

    A component only so that asynchronous results can hold a SafePointer to it; never shown.
    Message thread only. */
class PresetGUIManager : public juce::Component
{
public:
    /** Ids of the fixed menu items; preset files get ids from firstFileItem on. */
    enum ItemId
    {
        saveItem = 1,
        importItem = 2,
        exportItem = 3,
        manageItem = 9,
        makePortableItem = 10,
        firstFileItem = 1024
    };

    /** The event types are the command nodes' types (an empty one posts nothing). */
    PresetGUIManager(const juce::ValueTree& dataRoot, const juce::String& menuTitle, const juce::String& fileExtension,
                     bool isDetectorManager, const juce::File& presetFolder, const juce::String& loadEventType,
                     const juce::String& saveEventType);
    ~PresetGUIManager() override;

    /** Builds the menu (buildPresetMenu) and shows it asynchronously at the anchor; the chosen
        item goes to menuItemChosen. */
    void showPresetMenu(juce::Component* anchor, const juce::String& currentPresetName,
                        const juce::String& currentFile);

    /** Shows a menu built by buildPresetMenu asynchronously at the anchor; the chosen item goes
        to menuItemChosen, unless the manager has gone by then. */
    void showBuiltMenu(juce::PopupMenu menu, juce::Component* anchor);

    /** The menu showPresetMenu shows: remembers the name (the save dialog's default text) and
        the editor enclosing the anchor, and rebuilds the item-to-file map; the item whose file's
        full path is currentFile is ticked. */
    juce::PopupMenu buildPresetMenu(juce::Component* anchor, const juce::String& currentPresetName,
                                    const juce::String& currentFile);

    /** Walks the preset folder (PresetFolderScan, with the limits given) and adds its sub-folders
        that hold presets (as sub-menus, first) and its preset files (as items), into a new
        item-to-file map. */
    void addPresetFolderMenu(juce::PopupMenu& menu, const juce::String& currentFile,
                             PresetFolderScan::Limits limits = {});

    /** The menu's result: 0 does nothing. */
    void menuItemChosen(int result);

    /** Posts the load command for path when it names an existing file with this manager's
        extension; anything else does nothing. A file the processor cannot load is reported in a
        message through reportTo, when given. */
    void loadPresetFile(const juce::String& path, PluginEditor* reportTo);

    /** Posts the load command of type for file to the data root's "guievents" (nothing without
        either); the processor handles it at once and notes the outcome on it, and a file it could
        not load is reported in a message through reportTo, when given. The preset bar's steps
        load through this too. */
    static void loadAndReport(const juce::ValueTree& dataRoot, const juce::String& type, const juce::File& file,
                              PluginEditor* reportTo);

    /** The file of each file item of the last menu, by item id. */
    const std::map<int, juce::File>& getItemFiles() const noexcept { return itemFiles; }
    const juce::String& getFileExtension() const noexcept { return fileExtension; }
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }
    bool isDetector() const noexcept { return isDetectorManager; }

    /** The save dialog's texts. */
    static const juce::String saveTitle;
    static const juce::String savePrompt;

private:
    /** The steps after the menu, each continuing in the previous one's callback. They receive
        what the menu knew when it was chosen (the name and the editor), never the members,
        which the next menu replaces. */
    void askForNameToSave(juce::Component::SafePointer<PluginEditor> editor, const juce::String& name,
                          const juce::String& prompt);
    void saveUnderName(juce::Component::SafePointer<PluginEditor> editor, const juce::String& name);
    void importPreset(juce::Component::SafePointer<PluginEditor> editor);
    void exportPreset(juce::Component::SafePointer<PluginEditor> editor);

    void addScannedFolder(juce::PopupMenu& menu, const PresetFolderScan::Folder& folder,
                          const juce::String& currentFile);
    /** The command node after it was handled; invalid when nothing was posted. */
    static juce::ValueTree postCommand(const juce::ValueTree& dataRoot, const juce::String& type,
                                       const juce::File& file);
    juce::String filePattern() const { return "*." + fileExtension; }

    juce::String menuTitle;
    juce::String currentPresetName;
    juce::String fileExtension;
    juce::File presetFolder;
    bool isDetectorManager = false;
    juce::String loadEventType;
    juce::String saveEventType;
    juce::Component::SafePointer<PluginEditor> pluginEditor;
    juce::ValueTree dataRoot;
    std::map<int, juce::File> itemFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetGUIManager)
};
} // namespace plvq
