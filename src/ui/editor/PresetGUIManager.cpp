/*
 * Turns preset requests into command nodes for the processor. loadPresetFile checks a path and
 * hands an accepted file to postFileCommand. postFileCommand appends a node named by the command
 * type, holding the file's full path, under the data root's "guievents" child. The constructor
 * only stores its arguments, and nothing here reads or writes a preset on disk.
 */
#include "ui/editor/PresetGUIManager.h"

#include "frame/LibraryKeys.h"

namespace plvq
{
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

void PresetGUIManager::loadPresetFile(const juce::String& path)
{
    // Only absolute paths: a relative one would be resolved against whatever the working folder is.
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return;
    const juce::File file(path);
    // A missing file, a folder or another extension is ignored silently.
    if (file.existsAsFile() && file.hasFileExtension(fileExtension))
        postFileCommand(loadEventType, file);
}

void PresetGUIManager::postFileCommand(const juce::String& commandType, const juce::File& file)
{
    auto events = dataRoot.getChildWithName(idGuiEvents);
    // An empty command type is refused before it is used to build the node's Identifier.
    if (! events.isValid() || commandType.isEmpty())
        return;
    juce::ValueTree command { juce::Identifier(commandType) };
    command.setProperty(idFilePath, file.getFullPathName(), nullptr);
    // No undo manager is passed, so posting a command never enters the undo history.
    events.appendChild(command, nullptr);
}
} // namespace plvq
