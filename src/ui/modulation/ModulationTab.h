#pragma once

#include "frame/MultiValueTree.h"
#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Modulation" page of the layer editor, and the one place where the modulation source and
    target codes meet their display texts.

    Every menu and combo box of the modulation editors uses item id = code + 1000 (code 0 is id
    1000), so a chosen item's code is its id - 1000; the menus write nothing into the data tree.

    Message thread only. */
class ModulationTab : public juce::Component,
                      public plvq::PluginComponent,
                      public MultiValueTree::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener
{
public:
    /** Item ids are the code plus this. */
    static constexpr int itemIdOffset = 1000;

    /** Empties the combo (as juce::ComboBox::clear does, with its asynchronous notification) and
        adds the sources: "none", "const", "level abs", "level rel", the two user values named by
        "mod1name" and "mod2name" of settings (the "sampler" "params" node), the three random
        sources, "midi pitch", "midi pitchbend" and the submenu "midi cc". Nothing is ticked or
        selected; callers select the stored code afterwards. */
    static void fillSourceCombo(juce::ComboBox& combo, const juce::ValueTree& settings);

    /** Appends the targets after menu's existing items, ticking the one whose code is
        currentTarget (-1 for none; the custom envelope's two targets are never ticked). The custom
        envelope's name comes from the layer editor above context ("mod env" without one). */
    static void fillTargetMenu(juce::PopupMenu& menu, juce::Component* context, int currentTarget);

    /** The controller numbers the "midi cc" submenu offers, in its order; controller n is source
        code 100 + n. */
    static constexpr int offeredControllers[] = { 1, 2, 4, 7, 8, 10, 11, 70, 71, 72, 73, 75 };

    // The page itself (its widgets, binding and layout) follows here.
};
