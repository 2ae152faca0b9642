#pragma once

#include "ui/toolkit/widgets/vqKnob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plvq
{
/** The set-up the panes share for their knobs and captions, so that every pane's controls look and
    behave alike. Each adds the control to the pane, visible. Message thread only. */
struct PaneControls
{
    /** The tooltip, the normalised range turned by dragging, no text box of the slider's own (the
        knob shows its value in its own label) and a clear background. */
    static void setUpKnob(juce::Component& pane, vqKnob& knob, const juce::String& tooltip);

    /** A knob of the given kind (vqKnobVT or its multi-tree adapter), named and set up in the pane. */
    template <typename Knob>
    static std::unique_ptr<Knob> makeKnob(juce::Component& pane, const juce::String& name, const juce::String& tooltip)
    {
        auto knob = std::make_unique<Knob>(name);
        setUpKnob(pane, *knob, tooltip);
        return knob;
    }

    /** A caption: the regular face at 13 pixels, centred, not editable. */
    static void setUpCaption(juce::Component& pane, juce::Label& caption);

    /** A choice box: the tooltip, not editable, its text at the left, nothingSelected while no item
        is chosen and "(no choices)" while it has none. */
    static void setUpChoiceBox(juce::Component& pane, juce::ComboBox& box, const juce::String& tooltip,
                               const juce::String& nothingSelected);
};
} // namespace plvq
