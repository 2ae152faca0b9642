#pragma once

#include "ui/layers/SelectableTreeItem.h"

/** The hidden root item of the layer list, over "sampler" / "slist": it takes every drag of the
    layer list and all files, so layers and groups are dropped between top-level entries and files
    become top-level layers. Message thread only. */
class SampleListRoot : public plvq::SelectableTreeItem
{
public:
    using plvq::SelectableTreeItem::SelectableTreeItem;

    bool mightContainSubItems() override { return true; }
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& source) override
    {
        return isLayerListDrag(source);
    }
};
