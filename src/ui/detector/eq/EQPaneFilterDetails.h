#pragma once

#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/DragLabelVT.h"
#include "ui/toolkit/bound/IconButtonVT.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The strip of 220 x 56 px under the equaliser display that edits the selected band: the type's
    name, an on/off button, drag fields for frequency, gain, bandwidth and pole count (each shown
    only where the type has it), "delete" (not for the hidden master band) and a button that
    deselects the band. The equaliser pane shows it while a band is selected and binds it with
    showFilter; the fields write the band through the processor's undo manager. Until the first
    showFilter the fields are unbound and the buttons do nothing. Message thread only; pixels. */
class EQPaneFilterDetails : public juce::Component,
                            public plvq::PluginComponent,
                            public juce::Button::Listener,
                            public juce::Slider::Listener
{
public:
    explicit EQPaneFilterDetails(plvq::PluginEditor* editor);
    ~EQPaneFilterDetails() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider*) override {}

    /** Binds every field to the band node and shows what its type has. */
    void showFilter(const juce::ValueTree& node);

    static constexpr int captionWidth = 46;

    juce::ValueTree band;
    std::unique_ptr<juce::Label> typeLabel;
    std::unique_ptr<juce::TextButton> deleteButton;
    std::unique_ptr<plvq::IconButtonVT> enableButton;
    std::unique_ptr<plvq::DragLabelVT> freqLabel;
    std::unique_ptr<plvq::DragLabelVT> gainLabel;
    std::unique_ptr<plvq::DragLabelVT> widthLabel;
    std::unique_ptr<plvq::IconButtonVT> deselectButton;
    std::unique_ptr<plvq::DragLabelVT> polesLabel;

private:
    std::unique_ptr<plvq::DragLabelVT> makeField(const juce::String& name, const juce::String& tooltip);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EQPaneFilterDetails)
};
