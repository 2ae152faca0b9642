#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** Told of the clicks of a CustomTreeView that its items do not take. Message thread only. */
class CustomTreeViewListener
{
public:
    virtual ~CustomTreeViewListener() = default;

    /** A left click below the rows while nothing is selected. */
    virtual void treeViewEmptyAreaClicked(const juce::MouseEvent&) {}
    /** A right click anywhere in the tree (the items hand theirs on). */
    virtual void treeViewRightClicked(const juce::MouseEvent&) {}
};

/** The layer list's tree view: a right click anywhere goes to the listener; a left click below
    the rows without a modifier clears the selection, or, when nothing is selected, goes to the
    listener. Message thread only. */
class CustomTreeView : public juce::TreeView
{
public:
    CustomTreeView() = default;

    void mouseDown(const juce::MouseEvent& e) override;

    CustomTreeViewListener* listener = nullptr;
};
} // namespace plvq
