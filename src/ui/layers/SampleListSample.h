#pragma once

#include "ui/layers/SelectableTreeItem.h"

namespace plvq
{
/** The item of a layer ("sample" or "synth1") in the layer list. Inside a selected group it stays
    selected. Layers dragged onto an unselected top-level layer form a new group with it.
    Message thread only. */
class SampleListSample : public SelectableTreeItem
{
public:
    using SelectableTreeItem::SelectableTreeItem;

    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem(juce::Graphics& g, int width, int height) override { paintHighlight(g, width, height); }
    void itemSelectionChanged(bool isNowSelected) override;
    juce::var getDragSourceDescription() override;
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source) override;
    void itemDropped(const juce::DragAndDropTarget::SourceDetails& source, int insertIndex) override;
};
} // namespace plvq
