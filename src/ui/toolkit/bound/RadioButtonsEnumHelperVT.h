#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** Drives radio buttons that a pane has made and placed itself, each registered with the int
    value it stands for: turns on the button whose value the bound property holds, writes the
    value of a clicked button with the undo manager, and shows the mixed state of a multi-selection
    by turning every button off and colouring the enabled ones halfway between their normal and on
    colours. Owns no buttons: the pane keeps them alive while they are registered.

    Bound by the pane with bind() (or the same steps inline). Message thread only. */
class RadioButtonsEnumHelperVT : public juce::ValueTree::Listener, public juce::Button::Listener
{
public:
    RadioButtonsEnumHelperVT() = default;
    ~RadioButtonsEnumHelperVT() override;

    /** Registers a button for the value; its colours become the driver's normal, on and mixed
        colours (the last registration decides them). */
    void addButton(juce::Button* button, int value);

    /** Binds the driver to the property of the node and updates the buttons. */
    void bind(const juce::ValueTree& tree, const juce::Identifier& property, juce::UndoManager* undoManager);

    /** Brings every button in line with the property and the flags, without notifications. */
    void updateButtons();

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void buttonClicked(juce::Button* button) override;

    bool mixed = false;          ///< set by the multi-tree adapter; applied at the next update
    bool buttonsVisible = true;  ///< applied to every button at each update
    bool buttonsEnabled = true;  ///< applied to every button at each update
    juce::UndoManager* undoManager = nullptr;
    juce::Colour normalColour { 0xffffffff };
    juce::Colour onColour { 0xffff0000 };
    juce::Colour mixedColour { 0xff808080 };
    juce::ValueTree boundTree;
    juce::Identifier property;

private:
    juce::Array<juce::Button*> buttons;
    juce::Array<int> values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RadioButtonsEnumHelperVT)
};
} // namespace plvq
