/*
 * Drives one preset popup menu and the dialogs behind its items, and turns each load or save into
 * a command ValueTree appended to the data root's GUI events child. buildPresetMenu records the
 * current name and the enclosing PluginEditor, scans the preset folder, and numbers the file items
 * from firstFileItem while remembering each item's file in itemFiles. menuItemChosen later maps
 * the chosen id back through that map or to a fixed action. Callbacks from the async menus and
 * dialogs hold SafePointers to this manager and the editor, and do nothing once the one they need
 * is gone.
 */
#include "ui/editor/presets/PresetGUIManager.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/editor/presets/PresetFileNames.h"
#include "ui/toolkit/PluginEditor.h"

namespace plvq
{
const juce::String PresetGUIManager::saveTitle("Add preset to menu.");
const juce::String PresetGUIManager::savePrompt(
    "Edit the preset name here. Create preset subfolders by adding path seperators (\"Category/Presetname\").");

PresetGUIManager::PresetGUIManager(const juce::ValueTree& root, const juce::String& title,
                                   const juce::String& extension, bool detector, const juce::File& folder,
                                   const juce::String& loadEvent, const juce::String& saveEvent)
    : menuTitle(title),
      fileExtension(extension),
      presetFolder(folder),
      isDetectorManager(detector),
      loadEventType(loadEvent),
      saveEventType(saveEvent),
      dataRoot(root)
{
}

PresetGUIManager::~PresetGUIManager() = default;

//==============================================================================
void PresetGUIManager::showPresetMenu(juce::Component* anchor, const juce::String& currentName,
                                      const juce::String& currentFile)
{
    // Builds and shows in one call; callers that built the menu themselves call showBuiltMenu
    // directly.
    showBuiltMenu(buildPresetMenu(anchor, currentName, currentFile), anchor);
}

void PresetGUIManager::showBuiltMenu(juce::PopupMenu menu, juce::Component* anchor)
{
    // The menu answers asynchronously, and a choice that arrives after this manager was deleted is
    // dropped.
    juce::Component::SafePointer<PresetGUIManager> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(anchor), [self](int result)
    {
        if (self != nullptr)
            self->menuItemChosen(result);
    });
}

juce::PopupMenu PresetGUIManager::buildPresetMenu(juce::Component* anchor, const juce::String& currentName,
                                                  const juce::String& currentFile)
{
    currentPresetName = currentName;
    // The editor is kept for menuItemChosen. A null anchor, or no enclosing PluginEditor, leaves
    // it null, so the dialog items do nothing and failed loads are not reported.
    pluginEditor = anchor != nullptr ? anchor->findParentComponentOfClass<PluginEditor>() : nullptr;

    juce::PopupMenu menu;
    if (menuTitle.isNotEmpty())
        menu.addSectionHeader(menuTitle);

    addPresetFolderMenu(menu, currentFile);

    menu.addSeparator();
    menu.addItem(saveItem, "save current preset..");
    // Import, export and make-portable exist only in the plug-in menu; menuItemChosen checks the
    // same flag again.
    if (! isDetectorManager)
    {
        menu.addItem(importItem, "import preset..");
        menu.addItem(exportItem, "export current preset..");
        menu.addSeparator();
    }
    menu.addItem(manageItem, "manage presets in " + juce::String::charToString(0xfb01) + "nder..");
    if (! isDetectorManager)
        menu.addItem(makePortableItem, "make preset portable..");
    return menu;
}

void PresetGUIManager::addPresetFolderMenu(juce::PopupMenu& menu, const juce::String& currentFile,
                                           PresetFolderScan::Limits limits)
{
    // A new menu numbers its file items afresh: the last menu's ids name nothing any more.
    itemFiles.clear();
    // The folder is read synchronously on every menu build, bounded by limits.
    const PresetFolderScan scan(presetFolder, filePattern(), limits);
    addScannedFolder(menu, scan.getRoot(), currentFile);
}

void PresetGUIManager::addScannedFolder(juce::PopupMenu& menu, const PresetFolderScan::Folder& folder,
                                        const juce::String& currentFile)
{
    for (const auto& subFolder : folder.folders)
    {
        // Sub-folders with no preset file anywhere below them are left out, so no empty submenus
        // appear.
        if (! subFolder.holdsFiles())
            continue;
        juce::PopupMenu subMenu;
        addScannedFolder(subMenu, subFolder, currentFile);
        menu.addSubMenu(subFolder.folder.getFileNameWithoutExtension(), subMenu, true);
    }

    for (const auto& file : folder.files)
    {
        // Ids count up in the order items are added: sub-folder files first, depth first, then
        // this folder's files. One sub-folder with two files and three top-level files gives
        // firstFileItem to +1 for the sub-folder and +2 to +4 for the top.
        const int id = firstFileItem + static_cast<int>(itemFiles.size());
        // The tick compares full paths, so currentFile must be a full path for anything to be
        // ticked.
        menu.addItem(id, file.getFileNameWithoutExtension(), true, file.getFullPathName() == currentFile);
        itemFiles[id] = file;
    }
}

//==============================================================================
void PresetGUIManager::menuItemChosen(int result)
{
    if (result >= firstFileItem)
    {
        // An id missing from itemFiles loads nothing.
        const auto entry = itemFiles.find(result);
        if (entry != itemFiles.end())
            loadAndReport(dataRoot, loadEventType, entry->second, pluginEditor);
        return;
    }

    // Everything else needs the editor's dialogs; without an enclosing editor it does nothing.
    auto editor = pluginEditor;
    if (editor == nullptr)
        return;

    switch (result)
    {
        case saveItem:
            askForNameToSave(editor, currentPresetName, savePrompt);
            break;
        case importItem:
            if (! isDetectorManager)
                importPreset(editor);
            break;
        case exportItem:
            if (! isDetectorManager)
                exportPreset(editor);
            break;
        case manageItem:
            if (presetFolder != juce::File())
                editor->getUiServices().openWithDefaultApp(presetFolder.getFullPathName());
            break;
        case makePortableItem:
            if (! isDetectorManager)
                editor->makePresetPortable();
            break;
        default:
            break;
    }
}

void PresetGUIManager::askForNameToSave(juce::Component::SafePointer<PluginEditor> editor, const juce::String& name,
                                        const juce::String& prompt)
{
    UiServices::TextInputRequest request;
    request.title = saveTitle;
    request.prompt = prompt;
    request.text1 = name;

    juce::Component::SafePointer<PresetGUIManager> self(this);
    // The answer arrives later; it is acted on only if the manager and the editor both still exist
    // and the dialog was not cancelled.
    editor->getUiServices().showTextInput(request, [self, editor](const UiServices::TextInputResult& answer)
    {
        if (self != nullptr && editor != nullptr && ! answer.cancelled)
            self->saveUnderName(editor, answer.text1);
    });
}

void PresetGUIManager::saveUnderName(juce::Component::SafePointer<PluginEditor> editor, const juce::String& name)
{
    // A refused name changes nothing; the dialog comes back with the reason and the typed text.
    if (const auto reason = presetfiles::whyNameCannotBeSaved(name, fileExtension); reason.isNotEmpty())
    {
        // For example, "Drums/../Kick" brings the dialog back with the folder-name reason and the
        // typed text, ready to edit.
        askForNameToSave(editor, name, reason + " Please enter another name.");
        return;
    }

    const auto file = presetfiles::fileToSave(presetFolder, name, fileExtension);
    if (file == juce::File())
        return;

    // Only plug-in presets record the saved name in params, with the editor's undo manager, before
    // the file is written.
    if (! isDetectorManager)
        dataRoot.getChildWithName(idParams).setProperty(idProgName, name, editor->getUndoManager());

    juce::Component::SafePointer<PresetGUIManager> self(this);
    auto write = [self, file]
    {
        // Creates the missing parent folders first, so "Category/Name" can create Category; if
        // that fails, nothing is posted.
        if (self != nullptr && file.getParentDirectory().createDirectory().wasOk())
            self->postCommand(self->dataRoot, self->saveEventType, file);
    };

    // A new file is written at once; an existing one only after the overwrite question is answered
    // with OK.
    if (! file.exists())
    {
        write();
        return;
    }

    editor->getUiServices().showOkCancel(
        "Replace existing preset?",
        "\"" + name + "\" already exists in the presets folder. Do you want to overwrite the file?",
        [write](bool ok)
        {
            if (ok)
                write();
        });
}

void PresetGUIManager::importPreset(juce::Component::SafePointer<PluginEditor> editor)
{
    UiServices::FileRequest request;
    request.title = "Import a preset file (" + filePattern() + ")";
    request.patterns = filePattern();
    request.multipleFiles = false;

    juce::Component::SafePointer<PresetGUIManager> self(this);
    editor->getUiServices().chooseFilesToOpen(request, [self, editor](const juce::Array<juce::File>& chosen)
    {
        if (self != nullptr && ! chosen.isEmpty())
            self->loadPresetFile(chosen.getFirst().getFullPathName(), editor.getComponent());
    });
}

void PresetGUIManager::exportPreset(juce::Component::SafePointer<PluginEditor> editor)
{
    // Only the last part of the stored name is offered: "Drums/Kick 2" proposes "Kick 2", made
    // into a legal file name below.
    const auto defaultName = presetfiles::lastNamePart(dataRoot.getChildWithName(idParams)[idProgName].toString());

    // The stored folder comes from the settings file: only an absolute path of a folder that is
    // still there is used.
    const auto lastFolder = dataRoot.getChildWithName(idGlobalParams)[idLastExportFolder].toString();
    auto startFolder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // If no usable stored folder exists, the user's documents folder is the starting point.
    if (lastFolder.isNotEmpty() && juce::File::isAbsolutePath(lastFolder) && juce::File(lastFolder).isDirectory())
        startFolder = juce::File(lastFolder);

    UiServices::FileRequest request;
    request.title = "Export current preset to disk.";
    // The proposed name carries the extension, so that an export taken as offered can be
    // imported again (the import chooser and file drops want the extension).
    request.initialLocation = defaultName.trim().isEmpty()
                                  ? startFolder
                                  : presetfiles::fileForName(startFolder, juce::File::createLegalFileName(defaultName),
                                                             fileExtension);
    request.patterns = filePattern();

    juce::Component::SafePointer<PresetGUIManager> self(this);
    editor->getUiServices().chooseFileToSave(request, [self](const juce::File& chosen)
    {
        if (self == nullptr || chosen == juce::File())
            return;
        // The chosen folder is stored in the global params without undo, after the save command
        // has been posted.
        self->postCommand(self->dataRoot, self->saveEventType, chosen);
        self->dataRoot.getChildWithName(idGlobalParams)
            .setProperty(idLastExportFolder, chosen.getParentDirectory().getFullPathName(), nullptr);
    });
}

void PresetGUIManager::loadPresetFile(const juce::String& path, PluginEditor* reportTo)
{
    // Empty or relative paths are ignored, and only existing files with this manager's extension
    // are loaded, so a dropped file of another type does nothing here.
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return;
    const juce::File file(path);
    if (file.existsAsFile() && file.hasFileExtension(fileExtension))
        loadAndReport(dataRoot, loadEventType, file, reportTo);
}

void PresetGUIManager::loadAndReport(const juce::ValueTree& dataRoot, const juce::String& type,
                                     const juce::File& file, PluginEditor* reportTo)
{
    const auto command = postCommand(dataRoot, type, file);

    // The processor handles the command at once and notes the outcome on it.
    if (! command.isValid() || static_cast<bool>(command.getProperty(idSucceeded, true)) || reportTo == nullptr)
        return;
    // Reached only when a command was posted, the processor set idSucceeded to false, and an
    // editor was given; a command without the property counts as a success because the default is
    // true.
    reportTo->getUiServices().showFileCannotBeLoaded();
}

juce::ValueTree PresetGUIManager::postCommand(const juce::ValueTree& dataRoot, const juce::String& type,
                                              const juce::File& file)
{
    auto guiEvents = dataRoot.getChildWithName(idGuiEvents);
    // With no GUI events child or no event type, nothing is posted, and the invalid tree returned
    // stops loadAndReport.
    if (! guiEvents.isValid() || type.isEmpty())
        return {};
    juce::ValueTree command { juce::Identifier(type) };
    command.setProperty(idFilePath, file.getFullPathName(), nullptr);
    // Appended without an undo manager, so commands never enter the undo history.
    guiEvents.appendChild(command, nullptr);
    return command;
}
} // namespace plvq
