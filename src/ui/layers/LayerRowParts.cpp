/*
 * Builds the pieces that the layer list's group and layer rows share. It splits a row into areas
 * from the right edge and sets up the name label and listen button with the editor's scheme
 * colours. It also posts an audition request into the data tree. Colours fall back to a default
 * juce::Colour when no editor is given.
 */
#include "ui/layers/LayerRowParts.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"
#include "ui/toolkit/TextFit.h"

#include <algorithm>

namespace plvq
{
namespace
{
    /** Takes up to amount px from the right of area (never below an empty area). */
    juce::Rectangle<int> takeRight(juce::Rectangle<int>& area, int amount)
    {
        // The clamp keeps a narrow row from giving out more width than it has.
        return area.removeFromRight(std::min(amount, area.getWidth()));
    }

    juce::Rectangle<int> inset(juce::Rectangle<int> r, int dx, int dy)
    {
        // Insets are capped at half of each side, so a tiny area shrinks toward zero instead of
        // inverting; e.g. a 1 px wide area with dx 1 gets x 0.
        const auto x = std::min(dx, r.getWidth() / 2);
        const auto y = std::min(dy, r.getHeight() / 2);
        return r.reduced(x, y);
    }

    juce::Colour colourOf(PluginEditor* editor, const juce::Identifier& key)
    {
        return editor != nullptr ? editor->getSchemeColour(key) : juce::Colour();
    }
} // namespace

LayerRowLayout layoutLayerRow(int width, int height, bool withModeButton)
{
    // Negative sizes count as zero.
    juce::Rectangle<int> area(0, 0, std::max(width, 0), std::max(height, 0));
    takeRight(area, 17);
    LayerRowLayout layout;
    layout.listen = inset(takeRight(area, 16), 1, 1);
    if (withModeButton)
        layout.mode = inset(takeRight(area, 22), 0, 1);
    layout.name = area;
    return layout;
}

void setUpNameLabel(juce::Label& label, const juce::ValueTree& node, juce::UndoManager* undo, PluginEditor* editor,
                    const juce::String& tooltip, std::optional<juce::Colour> textColour)
{
    label.setFont(juce::Font("NQBook", 15.0f, juce::Font::plain));
    label.setBorderSize({ 2, 2, 2, 2 });
    // The label is edited by double-click, and losing focus keeps the typed text.
    label.setEditable(false, true, false);
    // The label's text Value refers to the node's "label", so a rename goes through the undo
    // manager and changes made elsewhere show in the label. The ValueTree copy refers to the same
    // node and allows the non-const getPropertyAsValue call.
    label.getTextValue().referTo(juce::ValueTree(node).getPropertyAsValue(idLabel, undo));
    label.setColour(juce::Label::textColourId, textColour.value_or(colourOf(editor, idTextMain)));
    label.setColour(juce::TextEditor::highlightColourId, colourOf(editor, idSelectionMain));
    label.setColour(juce::TextEditor::focusedOutlineColourId, colourOf(editor, idSelectionMain));
    label.setColour(juce::TextEditor::textColourId, colourOf(editor, idTextMain));
    label.setColour(juce::TextEditor::highlightedTextColourId, colourOf(editor, idTextMain));
    label.setTooltip(tooltip);
    TextFit::markAsUserText(label); // the name the user gave the layer or group
}

void setUpListenButton(juce::DrawableButton& button, juce::Colour iconColour, PluginEditor* editor,
                       const juce::String& tooltip)
{
    // The audition starts on press rather than on release.
    button.setTriggeredOnMouseDown(true);
    button.setColour(juce::TextButton::buttonColourId, colourOf(editor, idBackgroundTop));
    const auto icon = createSpeakerIcon(iconColour, false);
    // DrawableButton keeps its own copies of the images, so the icon can go out of scope.
    button.setImages(icon.get());
    button.setTooltip(tooltip);
}

bool postAudition(const juce::ValueTree& anyNodeOfTheTree, int value)
{
    // A node outside any data root yields an invalid tree, whose child lookup is invalid too, so
    // nothing is posted.
    auto events = findAncestorOfType(anyNodeOfTheTree, idPluginData).getChildWithName(idGuiEvents);
    if (! events.isValid())
        return false;
    juce::ValueTree command(idSListPreview);
    command.setProperty(idStorage, value, nullptr);
    // The event is appended without undo, so auditions stay out of the undo history.
    events.appendChild(command, nullptr);
    return true;
}
} // namespace plvq
