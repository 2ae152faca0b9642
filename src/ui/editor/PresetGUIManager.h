#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** The editor's manager of one folder of preset files: the plug-in presets ("thd3preset" files
    in the data folder's "Presets") or the detector presets ("xml" files in "Detector"). It never
    reads or writes a preset itself: loading is a command node appended to the data root's
    "guievents", which the processor handles.

    A component only so that deferred results can hold a weak reference to it; never shown.
    Message thread only. */
class PresetGUIManager : public juce::Component
{
public:
    PresetGUIManager(const juce::ValueTree& dataRoot, const juce::String& menuTitle, const juce::String& fileExtension,
                     bool isDetectorManager, const juce::File& presetFolder, const juce::String& loadEventType,
                     const juce::String& saveEventType);
    ~PresetGUIManager() override;

    /** Posts the load command with the file's full path when path names an existing file with
        this manager's extension (letter case ignored); otherwise does nothing. */
    void loadPresetFile(const juce::String& path);

    const juce::String& getFileExtension() const noexcept { return fileExtension; }
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }
    bool isDetector() const noexcept { return isDetectorManager; }

protected:
    /** Appends a node of the command's type with "filepath" := file's full path to "guievents",
        without undo; nothing when there is no "guievents". */
    void postFileCommand(const juce::String& commandType, const juce::File& file);

    juce::String menuTitle;
    juce::String currentPresetName;
    juce::String fileExtension;
    juce::File presetFolder;
    bool isDetectorManager = false;
    juce::String loadEventType;
    juce::String saveEventType;
    juce::ValueTree dataRoot;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetGUIManager)
};
} // namespace plvq
