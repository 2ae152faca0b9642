#pragma once

#include "frame/PluginProcessor.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/services/UiServices.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace plvq
{
class ColourScheme;
class FilterFactory;
class LookNFeel;

/** Base of the product's editor: where an editor window meets the plug-in instance.

    Holds the instance's data root and its "globalparams" child, owns the colour scheme named by
    "globalparams" "guicolorscheme" (first writing the built-in one into a schemes folder that
    holds no scheme file) and the platform services, counts the open editors of its
    instance in "params" "editorsopen", and keeps the process-wide look-and-feel and tooltip
    window alive while any editor of any instance is open (the editor opened last decides the
    popup and tooltip colours). Runs the editor timer at 1000 / min("guirate", 250) ms, which
    closes undo transactions by time: every edit within one 500 ms window, and every edit of one
    mouse drag, is one undo step; edits do not restart the countdown.

    Every "globalparams" change arrives here twice (through the data root and through
    "globalparams" itself); both reactions are idempotent. Panes reach the editor through
    PluginComponent; the host receives the scaling wrapper, which owns this editor.

    Message thread only. Times in milliseconds. */
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Timer,
                     public juce::ValueTree::Listener,
                     public SchemeColourSource
{
public:
    explicit PluginEditor(PluginProcessor& processor);
    ~PluginEditor() override;

    //==============================================================================
    // Operations the product's editor overrides

    /** The editor's filter factory; none in the base. */
    virtual FilterFactory* getFilterFactory() { return nullptr; }
    /** Reacts to "globalparams" "tooltips" and "guirate"; overrides call this first. */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    /** Removes the settings page's overlay; nothing in the base. */
    virtual void hideModalOverlay() {}
    /** Asks and posts the command that makes the preset portable; nothing in the base. */
    virtual void makePresetPortable() {}
    /** Adds a "sample" layer for each readable audio file into parent at insertIndex (-1
        appends), in the order given, as one undo step; nothing in the base. */
    virtual void addSampleFiles(const juce::StringArray& /*filePaths*/, juce::ValueTree /*parent*/,
                                int /*insertIndex*/) {}
    /** Opens the sample file chooser whose files become layers after the selection; nothing in
        the base. */
    virtual void showLoadSamplesDialog() {}
    /** Called at every timer tick, after the undo grouping; nothing in the base. */
    virtual void updateDisplays() {}
    /** While true, the timer keeps the current undo transaction open (the main editor says so
        while samples are recorded). */
    virtual bool isUndoGroupingSuspended() { return false; }
    /** Undo grouping, then updateDisplays; while the editor is on screen, also the settings
        notice (showSettingsNotice). */
    void timerCallback() override;
    /** Shows what GlobalSettings has to tell about the settings file (it could not be read) in a
        message through the services; the notice is taken, so it is shown once per process. */
    void showSettingsNotice();

    //==============================================================================
    // Services for panes

    /** The child of the data root with the first type, then its child with the second type;
        invalid when either is missing. */
    juce::ValueTree getSubTree(const juce::Identifier& childType, const juce::Identifier& grandchildType) const;
    /** "params" "samplerate" in Hz; 0 when missing. */
    float getSampleRate() const;
    /** Appends the command node to "guievents" without undo; the processor handles it at once.
        Dropped when "guievents" is missing or the node already has a parent. */
    void postGuiEvent(juce::ValueTree event);

    PluginProcessor& getPluginProcessor() const noexcept { return pluginProcessor; }
    /** The processor's undo manager, which every undoable edit of the editor passes. */
    juce::UndoManager* getUndoManager() const noexcept { return pluginProcessor.undoManager.get(); }
    const juce::ValueTree& getDataRoot() const noexcept { return dataRoot; }
    const juce::ValueTree& getGlobalParams() const noexcept { return globalParams; }
    const ColourScheme& getColourScheme() const noexcept { return *colourScheme; }
    /** The scheme's colour for the key; transparent black when the scheme has none. */
    juce::Colour getSchemeColour(const juce::Identifier& key) const;
    /** The same, for plvq::getSchemeColour of the components inside the editor. */
    juce::Colour schemeColour(const juce::Identifier& key) override { return getSchemeColour(key); }

    /** Shows the plug-in preset menu at the anchor; nothing in the base (the product's editor
        owns the preset manager). */
    virtual void showPresetMenu(juce::Component* /*anchor*/) {}

    UiServices& getUiServices() const noexcept { return *uiServices; }
    /** Puts other services in place of the system's (tests use scripted ones). */
    void setUiServices(std::unique_ptr<UiServices> services);

    //==============================================================================
    /** Time left before the timer may close the current undo transaction. */
    int getUndoGroupCountdown() const noexcept { return undoGroupCountdown; }
    static constexpr int undoGroupMs = 500;

    /** The timer interval for a "guirate" value: 1000 below a rate of 1 (or not a number), else
        1000 / min(rate, 250) truncated (30 gives 33, 60 gives 16, 250 and above 4). */
    static int timerIntervalForRate(const juce::var& rate);

    /** Process-wide: the number of open editors, the shared look-and-feel (null while none is
        open) and the shared tooltip window (null while none is open or tooltips are off). */
    static int getOpenEditorCount() noexcept;
    static LookNFeel* getSharedLookAndFeel() noexcept;
    static juce::TooltipWindow* getSharedTooltipWindow() noexcept;

    /** Tooltips appear after this long. */
    static constexpr int tooltipDelayMs = 1000;
    /** Double clicks must come within this long (JUCE's default is 400). */
    static constexpr int doubleClickTimeoutMs = 300;

private:
    /** Adds delta to "params" "editorsopen" without undo, never below 0. */
    void countOpenEditor(int delta);
    /** Copies the scheme's popup and tooltip colours into the shared look-and-feel. */
    void applySchemeToLookAndFeel();

    PluginProcessor& pluginProcessor;
    std::unique_ptr<ColourScheme> colourScheme;
    juce::ValueTree dataRoot;
    juce::ValueTree globalParams;
    int undoGroupCountdown = undoGroupMs;
    std::unique_ptr<UiServices> uiServices;

    static std::atomic<int> openEditorCount;
    static std::unique_ptr<LookNFeel> sharedLookAndFeel;
    static std::unique_ptr<juce::TooltipWindow> sharedTooltipWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};
} // namespace plvq
