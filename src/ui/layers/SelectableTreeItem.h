#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plvq
{
class PluginEditor;

/** An item of the layer list's tree view standing for one node of "sampler" / "slist": the list
    itself, a group or a layer. It keeps the tree view and the data tree in step: its selection
    mirrors the node's "selected", its sub-items follow the node's children (items of nodes that
    stay are kept, so a change of one child does not rebuild its siblings), and it paints the
    playback highlight behind its row.

    Drops and file drops gather what they need into locals and hand it to the plain edits of
    LayerListEdits: the edit may delete this item (its node moved into another parent), so
    nothing of the item is touched after it.

    Every write passes the undo manager given. Message thread only; rows are 16 px high. */
class SelectableTreeItem : public juce::TreeViewItem, public juce::ValueTree::Listener
{
public:
    SelectableTreeItem(const juce::ValueTree& node, juce::UndoManager* undoManager);
    ~SelectableTreeItem() override;

    const juce::ValueTree& getNode() const noexcept { return node; }
    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override;
    void itemOpennessChanged(bool isNowOpen) override;
    int getItemHeight() const override { return rowHeight; }
    void itemClicked(const juce::MouseEvent& e) override;
    void itemSelectionChanged(bool isNowSelected) override;
    bool isInterestedInFileDrag(const juce::StringArray&) override { return false; }
    void filesDropped(const juce::StringArray& files, int insertIndex) override;
    void itemDropped(const juce::DragAndDropTarget::SourceDetails& source, int insertIndex) override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    /** Brings the sub-items in line with the node's children: layers and groups get items, in the
        children's order; a new item takes its node's "selected" and "collapsed" without writing
        anything back. */
    virtual void refreshSubItems();
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged(juce::ValueTree& parent, int, int) override;
    void valueTreeParentChanged(juce::ValueTree&) override {}

    /** The editor above the owner tree view; null while the item is not in a tree inside one. */
    PluginEditor* findEditor() const;

    /** Playback highlight, drawn as an opacity clamped to 0..1; written by the list view. */
    float highlightLevel = 0.0f;

    static constexpr int rowHeight = 16;

protected:
    /** Opens or closes the item to follow its node, writing nothing; nothing in the base. */
    virtual void followCollapsed() {}
    /** Whether a drag from the layer list may be dropped here. */
    static bool isLayerListDrag(const juce::DragAndDropTarget::SourceDetails& source);
    /** The highlight behind the row: a rounded bar in "triggerlisthighlight" at the level's alpha. */
    void paintHighlight(juce::Graphics& g, int width, int height);
    /** True while the item opens or closes itself to follow its node. */
    bool followingTree = false;

    juce::ValueTree node;
    juce::UndoManager* const undoManager;

private:
    /** A new sub-item for a layer or group node, taking its "selected" and "collapsed". */
    SelectableTreeItem* makeItem(const juce::ValueTree& child) const;
    void childrenChanged(const juce::ValueTree& parent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SelectableTreeItem)
};

/** The selected groups and layers under the tree view's root item, in tree order (a group before
    its layers), read from the nodes: a layer in a closed group counts whether or not its row was
    ever built. Empty without a root item. */
std::vector<juce::ValueTree> getSelectedItemTrees(const juce::TreeView& treeView);

/** Sets the tree view's scroll position, once its rows are laid out again after a change. */
void restoreScrollPosition(juce::TreeView& treeView, int scrollY);
} // namespace plvq
