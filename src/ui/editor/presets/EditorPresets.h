#pragma once

#include "ui/editor/presets/PresetGUIManager.h"

#include <memory>

namespace plvq
{
class PluginEditor;
}

/** The main editor's preset operations that stand apart from its layout: the two preset
    managers, the detector preset menu and the question before a preset is made portable.

    Message thread only. */
namespace editorpresets
{
/** The plug-in presets: "thd3preset" files in the data folder's "Presets", loaded with
    "loadprogram" and saved with "exportprogram". */
std::unique_ptr<plvq::PresetGUIManager> createPluginPresetManager(const juce::ValueTree& dataRoot);

/** The detector presets: "xml" files in the data folder's "Detector" (created on demand),
    "loaddetectorpreset" and "savedetectorpreset", under the header "Detector Presets". */
std::unique_ptr<plvq::PresetGUIManager> createDetectorPresetManager(const juce::ValueTree& dataRoot);

/** The full path of the detector preset named by "params" "detectorpreset" (relative to folder,
    or absolute), or an empty text when none is named. */
juce::String currentDetectorPresetFile(const juce::File& folder, const juce::var& storedName);

/** The detector preset menu for the anchor, creating the manager at the first use; the menu
    ticks the current detector preset. */
juce::PopupMenu buildDetectorPresetMenu(std::unique_ptr<plvq::PresetGUIManager>& manager,
                                        const juce::ValueTree& dataRoot, juce::Component& anchor);

/** Shows that menu at the anchor. */
void showDetectorPresetMenu(std::unique_ptr<plvq::PresetGUIManager>& manager, const juce::ValueTree& dataRoot,
                            juce::Component& anchor);

/** Asks whether to make the current preset portable; OK posts "makepresetportable", Cancel
    nothing. The answer arrives later; nothing happens when the editor has closed by then. */
void askToMakePresetPortable(plvq::PluginEditor& editor);

/** The question's texts. */
extern const juce::String makePortableTitle;
extern const juce::String makePortableMessage;
} // namespace editorpresets
