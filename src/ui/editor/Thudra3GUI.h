#pragma once

#include "ui/editor/DataTree.h"
#include "ui/editor/EditorPages.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/widgets/ThudraTabButton.h"

#include <memory>

class DetectorPane;
class GeneratorPane;
class GUIBlocker;
class PresetSection;
class Thudra3AudioProcessor;

namespace plvq
{
class PresetGUIManager;
class ThudraFilterFactory;
} // namespace plvq

/** The product's editor, 640 x 270 unscaled, inside the scaling wrapper: a 26-pixel header (the
    settings entry with the maker's and product's names and a gear, the preset bar, undo, redo,
    the power button), a left column with the DETECTOR and GENERATOR tabs, and the page area that
    shows the detector or the generator page as "eq" "params" "visible" says. The settings page
    shows centred over a translucent overlay.

    Keys: Ctrl-S writes a PDF snapshot into the Pictures folder, Ctrl-Z undoes, Shift-Ctrl-Z and
    Ctrl-Y redo; while the generator page shows, any other key goes to it first; plain A then
    fires a test hit at the upper threshold's level. Files dropped anywhere become sample layers at
    the end of the layer list (a single preset file is loaded).

    The detector page and the settings page are made when they are first shown: an editor opened on
    the generator page makes neither.

    A new colour scheme rebuilds the editor: the wrapper replaces it later, once, by a new one
    with the same pages, which shows the settings page again when this one had shown it.

    Every edit goes through the processor's undo manager. Message thread only. */
class Thudra3GUI : public plvq::PluginEditor,
                   public juce::FileDragAndDropTarget,
                   public juce::ChangeListener,
                   public juce::Button::Listener
{
public:
    explicit Thudra3GUI(Thudra3AudioProcessor& processor, EditorPages pages = {});
    ~Thudra3GUI() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    /** Takes the keyboard focus once on screen: keys reach the editor only through the focused
        component and its parents, and the wrapper around it is its parent. */
    void parentHierarchyChanged() override;

    plvq::FilterFactory* getFilterFactory() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    /** Asks whether to make the preset portable; OK posts "makepresetportable". */
    void makePresetPortable() override;
    /** Shows the plug-in preset menu at the anchor, offering "params" "progname" as the name to
        save under. */
    void showPresetMenu(juce::Component* anchor) override;
    /** The plug-in preset manager. */
    plvq::PresetGUIManager* getPresetManager() const noexcept { return presetManager.get(); }
    /** Removes the overlay (kept for the next showing); nothing when it was never made. */
    void hideModalOverlay() override;
    /** Asks the detector page to apply its mouse guides while it shows. */
    void updateDisplays() override;
    /** True while samples are recorded ("params" "recinput"). */
    bool isUndoGroupingSuspended() override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void buttonClicked(juce::Button* button) override;
    /** The files become layers at the end of the layer list; a single preset file also loads. */
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    /** Shows the settings page centred over the overlay, which covers the whole editor. */
    void showSettingsPage();

    /** The data root's child of type a, its child of type b and that one's child of type c (the
        first of each type); invalid as soon as one is missing. */
    juce::ValueTree getTreeAtPath(const juce::Identifier& a, const juce::Identifier& b, const juce::Identifier& c) const;

    /** Adds one "sample" layer per readable file into parent at index (-1: after the last child),
        in the files' order, as one undoable edit; unreadable files are skipped. With
        "selectsamplesonload" the new layers become the selection, the layer editor's "visrange"
        spans 0 .. max(10 ms, the longest) and it shows its "Waveform" page. */
    void addSampleFiles(const juce::StringArray& files, juce::ValueTree parent, int index) override;
    /** "Load Samples...": the chosen files become layers after the last selected layer. */
    void showLoadSamplesDialog() override;

    /** Posts a test hit at the upper threshold's level: "tdmousedown" with "gain", then
        "tdmouseup". */
    void postTestHit();

    /** Writes the PDF snapshot; the file written, or an empty file. */
    juce::File writeSnapshot();

    Thudra3AudioProcessor& getProductProcessor() const noexcept { return productProcessor; }
    /** The detector page, made now if it was not shown yet. */
    DetectorPane& getDetectorPane();
    GeneratorPane& getGeneratorPane() const noexcept { return *generatorPane; }
    /** The settings page; null until it is first shown. */
    juce::Component* getSettingsPage() const noexcept { return settingsPage.get(); }
    GUIBlocker* getModalOverlay() const noexcept { return modalOverlay.get(); }
    const EditorPages& getPages() const noexcept { return pages; }

    // The header's controls, for the tests and the render tool.
    juce::TextButton& getSettingsButton() noexcept { return *settingsButton; }
    ThudraTabButton& getGeneratorTab() noexcept { return *generatorTab; }
    ThudraTabButton& getDetectorTab() noexcept { return *detectorTab; }
    plvq::IconButtonVT& getListenButton() noexcept { return *listenButton; }
    plvq::IconButtonVT& getSettingsIcon() noexcept { return *settingsIcon; }
    PresetSection& getPresetSection() noexcept { return *presetSection; }
    plvq::IconButtonVT& getDetectionLockButton() noexcept { return *detectionLockButton; }
    plvq::IconButtonVT& getDetectorPresetButton() noexcept { return *detectorPresetButton; }
    plvq::IconButtonVT& getUndoButton() noexcept { return *undoButton; }
    plvq::IconButtonVT& getRedoButton() noexcept { return *redoButton; }
    plvq::IconButtonVT& getBypassButton() noexcept { return *bypassButton; }

    /** The gear of the settings icon, centred on the origin (radius 10), even-odd filled. */
    static juce::Path createGearPath();
    /** The padlock of the detection lock button, 40 x 50 units. */
    static juce::Path createPadlockPath();

private:
    static std::unique_ptr<juce::Drawable> createGearDrawable(juce::Colour colour);
    static std::unique_ptr<juce::Drawable> createPadlockDrawable(juce::Colour colour);
    void createHeader();
    void setIconImage(plvq::IconButtonVT& button, std::unique_ptr<juce::Drawable> image, float inset);
    /** Undo or redo with the processor's flag set, then the pool pass. */
    void undoOrRedo(bool redo);
    /** Every layer and group of the layer list deselected, with undo. */
    void deselectAllLayers();
    /** The scheme changed: the wrapper builds a new editor later, once. */
    void rebuildForNewScheme();
    /** The detector preset menu (the detector preset button). */
    void showDetectorPresetMenu();

    Thudra3AudioProcessor& productProcessor;
    EditorPages pages;
    /** The children below the pages: the header's widgets and the generator page. */
    int numHeaderChildren = 0;

    std::unique_ptr<plvq::ThudraFilterFactory> filterFactory;
    std::unique_ptr<DetectorPane> detectorPane;
    std::unique_ptr<plvq::PresetGUIManager> presetManager;
    std::unique_ptr<plvq::PresetGUIManager> detectorPresetManager;
    std::unique_ptr<juce::Component> settingsPage;
    std::unique_ptr<GUIBlocker> modalOverlay;
    juce::ValueTree eqParams;
    plvq::DataTree paramsWatcher;
    juce::ValueTree globalTree;
    std::unique_ptr<juce::TextButton> settingsButton;
    std::unique_ptr<ThudraTabButton> generatorTab;
    std::unique_ptr<ThudraTabButton> detectorTab;
    std::unique_ptr<plvq::IconButtonVT> listenButton;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<plvq::IconButtonVT> settingsIcon;
    std::unique_ptr<juce::Label> makerLabel;
    std::unique_ptr<PresetSection> presetSection;
    std::unique_ptr<plvq::IconButtonVT> detectionLockButton;
    std::unique_ptr<GeneratorPane> generatorPane;
    std::unique_ptr<plvq::IconButtonVT> detectorPresetButton;
    std::unique_ptr<plvq::IconButtonVT> undoButton;
    std::unique_ptr<plvq::IconButtonVT> redoButton;
    std::unique_ptr<plvq::IconButtonVT> bypassButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Thudra3GUI)
};
