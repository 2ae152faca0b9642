#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/*  What the group and layer rows of the layer list share: the name label bound to a node's
    "label", the listen button, the sending of an audition, and the row layout.
    Message thread only; pixels.
*/
namespace plvq
{
class PluginEditor;

/** Row areas, taken from the right: 17 px kept free, then the listen button's 16 px (inset 1),
    then on group rows the mode button's 22 px (inset 1 at top and bottom); the name takes the
    rest. No area gets a negative size. */
struct LayerRowLayout
{
    juce::Rectangle<int> name, listen, mode;
};
LayerRowLayout layoutLayerRow(int width, int height, bool withModeButton);

/** The name label: "NQBook" 15 px, a 2 px border, edited by double-click only, its text bound to
    the node's "label" through the undo manager; texts in "textmain" (or in textColour when given). */
void setUpNameLabel(juce::Label& label, const juce::ValueTree& node, juce::UndoManager* undo, PluginEditor* editor,
                    const juce::String& tooltip, std::optional<juce::Colour> textColour = std::nullopt);

/** The listen button: the speaker icon on the button background in iconColour, triggered on
    mouse-down, background "backgroundtop". */
void setUpListenButton(juce::DrawableButton& button, juce::Colour iconColour, PluginEditor* editor,
                       const juce::String& tooltip);

/** Appends "slistpreview" with "storage" = value to "guievents" of the data root above node,
    without undo. False when there is no such node. */
bool postAudition(const juce::ValueTree& anyNodeOfTheTree, int value);
} // namespace plvq
