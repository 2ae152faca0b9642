#pragma once

#include "ui/detector/TriggerPane.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/bound/TextButtonVT.h"
#include "ui/toolkit/bound/vqKnobVT.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The layer editor's "Record Samples" page (428 x 216 px): the trigger pane in its recording mode
    with the listen switch over its top left corner, the base-label field below it, and on the
    right a panel with the hold-time and hysteresis knobs ("trig"/"params"), the recording knobs
    (preroll, postroll, maximum count in "params") and the record button.

    The record button switches "params" "recinput" without an undo step (an undo must never arm
    the recorder again) and reads "stop" while it is on; the processor clears it when its count of
    takes is done, and each take becomes a sample layer at the end of the layer list. The field
    shows "reclabel", or the preset name's last part while that is empty, and stores what the
    user types as one undo step (see recordinglabel::edit).

    Message thread only; pixels. */
class RecordingTab : public juce::Component, public plvq::PluginComponent, public juce::Label::Listener
{
public:
    explicit RecordingTab(plvq::PluginEditor* editor);
    ~RecordingTab() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** "recinput" to the record button's text, "reclabel" to the field; only for "params". */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    /** A typed base label: shown as a legal path text and stored through the undo manager. */
    void labelTextChanged(juce::Label* label) override;

    static constexpr int tabWidth = 428;
    static constexpr int tabHeight = 216;
    static constexpr int panelWidth = 100;
    static constexpr int captionWidth = 60;
    static constexpr int fieldHeight = 18;

    std::unique_ptr<plvq::vqKnobVT> countKnob;
    std::unique_ptr<plvq::vqKnobVT> prerollKnob;
    std::unique_ptr<plvq::vqKnobVT> postrollKnob;
    std::unique_ptr<plvq::TextButtonVT> recordButton;
    std::unique_ptr<juce::Label> labelCaption;
    std::unique_ptr<juce::Label> labelField;
    std::unique_ptr<TriggerPane> triggerPane;
    std::unique_ptr<plvq::vqKnobVT> holdTimeKnob;
    std::unique_ptr<plvq::vqKnobVT> hysteresisKnob;
    std::unique_ptr<plvq::IconButtonVT> listenButton;

private:
    /** The field from the stored "reclabel", without a change message. */
    void showStoredLabel();

    juce::ValueTree params;
    juce::Path panelOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RecordingTab)
};
