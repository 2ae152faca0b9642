#pragma once

#include "ui/layers/SelectableTreeItem.h"

/** The item of a group ("sgroup") in the layer list. Selecting it selects its layers; its
    openness mirrors the node's "collapsed" both ways (opening one of several selected groups opens
    them all, each writing its own "collapsed"), except that following the node, or an undo or redo
    from the editor's buttons, writes nothing. It takes dragged layers and files, and refuses a
    selection that would put a group inside it. Message thread only. */
class SampleListGroup : public plvq::SelectableTreeItem
{
public:
    using plvq::SelectableTreeItem::SelectableTreeItem;

    bool mightContainSubItems() override { return true; }
    void itemOpennessChanged(bool isNowOpen) override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem(juce::Graphics& g, int width, int height) override { paintHighlight(g, width, height); }
    void itemSelectionChanged(bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source) override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

protected:
    void followCollapsed() override;
};
