#include "generator/layers/LayerList.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <cmath>

namespace plvq
{
namespace
{
    bool isSelected (const juce::ValueTree& node)
    {
        return static_cast<bool> (node.getProperty (idSelected, false));
    }

    /** Writes "selected" only where it differs, so no undo action records a non-change, and only
        on layers and groups: a layer's envelopes and modulation list are no part of the selection. */
    void setSelected (juce::ValueTree node, bool value, juce::UndoManager* undoManager)
    {
        if ((isLayerNode (node) || node.hasType (idSGroup)) && isSelected (node) != value)
            node.setProperty (idSelected, value, undoManager);
    }
} // namespace

bool isLayerNode (const juce::ValueTree& node)
{
    return node.hasType (idSample) || node.hasType (idSynth1);
}

int collectLayers (const juce::ValueTree& list, std::vector<juce::ValueTree>& out, bool onlySelected)
{
    out.clear();

    const auto take = [&out, onlySelected] (const juce::ValueTree& node)
    {
        if (isLayerNode (node) && (! onlySelected || isSelected (node)))
            out.push_back (node);
    };

    for (const auto& child : list)
    {
        if (child.hasType (idSGroup))
        {
            for (const auto& member : child)
                take (member);
        }
        else
        {
            take (child);
        }
    }

    return static_cast<int> (out.size());
}

void setSelectedRecursive (const juce::ValueTree& list,
                           const bool& value,
                           juce::UndoManager* undoManager,
                           const juce::ValueTree& except)
{
    // By index rather than by iterator: a listener that hears a write may add or remove children.
    for (int i = 0; i < list.getNumChildren(); ++i)
    {
        auto child = list.getChild (i);
        if (except.isValid() && child == except)
            continue;

        setSelected (child, value, undoManager);

        for (int j = 0; j < child.getNumChildren(); ++j)
        {
            auto grandChild = child.getChild (j);
            if (except.isValid() && grandChild == except)
                continue;

            setSelected (grandChild, value, undoManager);
        }
    }
}

void createVisibleRange (juce::ValueTree& node, juce::UndoManager* undoManager, double maxMs)
{
    if (! node.isValid())
        return;

    auto range = node.getChildWithName (idVisRange);

    if (! range.isValid())
    {
        range = juce::ValueTree (idVisRange);
        range.setProperty (idMin, 0.0, nullptr);
        range.setProperty (idMax, std::isfinite (maxMs) ? maxMs : 0.0, nullptr);
        node.appendChild (range, undoManager);
    }

    range.sendPropertyChangeMessage (idMin);
}
} // namespace plvq
