#pragma once

#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/widgets/MouseListenerDetour.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SampleListGroup;

/** The row of a group in the layer list: its name (double-click to rename; renaming one of
    several selected groups renames them all), the mode button with the "Group Mode" menu (modes
    for all selected groups, ungroup) and the listen button that auditions the group.

    The tree view deletes the row whenever it rebuilds the group's item, also while its menu is
    open: the menu's result reaches the row only while it exists, and the row's edits keep nothing
    of the row once they have started. Presses and drags on the row and its name go to the tree
    view's content, so they select and drag the item. Message thread only; pixels. */
class SampleListGroupContent : public juce::Component,
                               public juce::Button::Listener,
                               public juce::Value::Listener,
                               public juce::Label::Listener
{
public:
    explicit SampleListGroupContent(SampleListGroup& owner);
    ~SampleListGroupContent() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    void valueChanged(juce::Value& value) override;

    /** The "Group Mode" menu: 1001, 1002, 1003, 1000 (the modes 1, 2, 3, 0), then 10 "ungroup". */
    static juce::PopupMenu createGroupMenu();
    /** Acts on a result of the menu for this row's group and the selected groups. */
    void applyGroupMenuResult(int result);

    juce::Label& getNameLabel() noexcept { return nameLabel; }
    plvq::IconButtonVT& getModeButton() noexcept { return *modeButton; }
    juce::DrawableButton& getListenButton() noexcept { return listenButton; }

private:
    juce::ValueTree groupNode;
    juce::UndoManager* const undoManager;
    plvq::MouseListenerDetour mouseForwarder;
    juce::Label nameLabel;
    std::unique_ptr<plvq::IconButtonVT> modeButton;
    juce::DrawableButton listenButton { "Listen Button", juce::DrawableButton::ImageOnButtonBackground };
    juce::Value modeValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SampleListGroupContent)
};
