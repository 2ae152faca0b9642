/*
 * Creates the editor's two preset managers and runs the detector preset menu and the portability
 * question. The two managers differ only in menu header, file extension, folder, event names and
 * the detector flag. The menu functions take the caller's manager slot, fill it on first use, and
 * tick the file named by the data root's stored detector preset. The portability question posts
 * its GUI event only after an OK, and only while the editor still exists.
 */
#include "ui/editor/presets/EditorPresets.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/toolkit/PluginEditor.h"

namespace editorpresets
{
const juce::String makePortableTitle("Make Preset Portable");
const juce::String makePortableMessage(
    "Do you want change the current preset to make it as portable as possible?\nInput filter and threshold settings "
    "will be copied from the init preset.\nAll sample view ranges will be reset.");

std::unique_ptr<plvq::PresetGUIManager> createPluginPresetManager(const juce::ValueTree& dataRoot)
{
    // An empty title gives this menu no section header, and the false detector flag keeps the
    // import, export and make-portable items in it.
    return std::make_unique<plvq::PresetGUIManager>(dataRoot, juce::String(), "thd3preset", false,
                                                    plvq::PluginProcessor::getDataSubfolder("Presets"),
                                                    plvq::idLoadProgram.toString(), plvq::idExportProgram.toString());
}

std::unique_ptr<plvq::PresetGUIManager> createDetectorPresetManager(const juce::ValueTree& dataRoot)
{
    // The true detector flag drops import, export and make-portable from this manager's menu and
    // from its choice handling.
    return std::make_unique<plvq::PresetGUIManager>(dataRoot, "Detector Presets", "xml", true,
                                                    plvq::PluginProcessor::getDataSubfolder("Detector"),
                                                    idLoadDetectorPreset.toString(), idSaveDetectorPreset.toString());
}

juce::String currentDetectorPresetFile(const juce::File& folder, const juce::var& storedName)
{
    const auto name = storedName.toString();
    // An empty text matches no menu item's full path, so nothing gets ticked.
    if (name.isEmpty() || folder == juce::File())
        return {};
    // getChildFile returns an absolute name unchanged; for example, "Kits/Rock.xml" becomes that
    // path under folder.
    return folder.getChildFile(name).getFullPathName();
}

juce::PopupMenu buildDetectorPresetMenu(std::unique_ptr<plvq::PresetGUIManager>& manager,
                                        const juce::ValueTree& dataRoot, juce::Component& anchor)
{
    if (manager == nullptr)
        manager = createDetectorPresetManager(dataRoot);
    // A missing params child or property yields a void var, whose text is empty, so no item is
    // ticked.
    const auto stored = dataRoot.getChildWithName(plvq::idParams)[idDetectorPreset];
    return manager->buildPresetMenu(&anchor, {}, currentDetectorPresetFile(manager->getPresetFolder(), stored));
}

void showDetectorPresetMenu(std::unique_ptr<plvq::PresetGUIManager>& manager, const juce::ValueTree& dataRoot,
                            juce::Component& anchor)
{
    auto menu = buildDetectorPresetMenu(manager, dataRoot, anchor);
    manager->showBuiltMenu(std::move(menu), &anchor);
}

void askToMakePresetPortable(plvq::PluginEditor& editor)
{
    // The SafePointer turns null if the editor is deleted before the answer arrives, and the
    // callback then posts nothing.
    juce::Component::SafePointer<plvq::PluginEditor> guard(&editor);
    editor.getUiServices().showOkCancel(makePortableTitle, makePortableMessage, [guard](bool ok)
    {
        if (ok && guard != nullptr)
            guard->postGuiEvent(juce::ValueTree(plvq::idMakePresetPortable));
    });
}
} // namespace editorpresets
