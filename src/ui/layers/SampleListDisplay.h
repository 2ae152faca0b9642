#pragma once

#include "frame/SoundPlaybackEvent.h"
#include "ui/layers/CustomTreeView.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class SampleListRoot;

namespace plvq
{
/** The layer list at the left of the generator page: a tree view of "sampler" / "slist" (groups
    holding layers, one level deep) with the add button below it. It numbers the top-level entries,
    shows a hint while the list is empty, lights the rows of playing layers and groups from the
    published playback records, opens the layer menu from the add button and on a right click, and
    turns Delete, Backspace, Ctrl-A, Ctrl-D and A into list edits.

    The edits are plain functions over the tree (LayerListStructure, LayerListEdits); the menu is
    built by createLayerMenu, so it can be walked without showing it. Deferred calls and menu
    actions hold a SafePointer to the list. Message thread only; pixels of the 640 x 270 editor. */
class SampleListDisplay : public juce::Component,
                          public PluginComponent,
                          public juce::DragAndDropContainer,
                          public juce::Button::Listener,
                          public CustomTreeViewListener
{
public:
    explicit SampleListDisplay(PluginEditor* editor);
    ~SampleListDisplay() override;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void treeViewEmptyAreaClicked(const juce::MouseEvent& e) override;
    void treeViewRightClicked(const juce::MouseEvent& e) override;

    /** The layer menu with its enabled states and texts as they are now; every item runs its
        action through a custom callback. */
    juce::PopupMenu createLayerMenu();

    // Edits of the menu and the keys.
    void addSampleLayer();
    void addSynthLayer();
    void showRecordingTab();
    void duplicateSelection();
    void deleteSelection();
    void selectAll();
    void deselectAll();
    /** Posts an audition of a sound id (or of a group, by its one's complement index). */
    void auditionLayer(int value);

    /** Recomputes every row's playback level at "params" "timestamp". */
    void updatePlaybackHighlight();

    CustomTreeView& getTreeView() noexcept { return treeView; }
    IconButtonVT& getAddButton() noexcept { return *addButton; }
    const juce::ValueTree& getLayerListTree() const noexcept { return layerListTree; }

    /** The badge number of each row of the tree, 0 for none: non-empty groups and layers directly
        in the list are numbered from 1 in row order, also while a group is closed. */
    std::vector<int> getEntryNumbers() const;

    /** The hint shown while the list is empty. */
    static juce::String getHintText();

private:
    void syncSounds();
    void showLayerMenu(juce::Component* target, juce::Rectangle<int> screenArea);

    juce::ValueTree playbackEventsTree;
    std::vector<SoundPlaybackEvent> playbackEvents;
    juce::ValueTree layerListTree;
    juce::ValueTree paramsTree;
    CustomTreeView treeView;
    std::unique_ptr<IconButtonVT> addButton;
    std::unique_ptr<SampleListRoot> rootItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SampleListDisplay)
};
} // namespace plvq
