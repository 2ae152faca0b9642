#pragma once

#include "ui/detector/TriggerPane.h"
#include "ui/detector/eq/EQPane.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/vqKnobVT.h"
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The editor's detector page (610 x 240 px): from left to right the input equaliser pane, the
    trigger pane in its detector mode and a narrow strip with the trigger-algorithm box, the hold
    time, hysteresis and retrigger knobs and the beat-grid box, all editing "trig"/"params" through
    the processor's undo manager. The pause toggle is the trigger pane's own.

    The boxes show the stored code (the item index) as text; the box's asynchronous change that
    follows writes the index back, which the tree drops as equal, so a change from elsewhere adds
    no undo step, and a code that matches no item leaves the placeholder and writes nothing.
    On every editor tick while the page shows, updateMouseGuides applies what the equaliser
    display's mouse guides recorded. Message thread only; pixels. */
class DetectorPane : public juce::Component, public plvq::PluginComponent, public juce::ComboBox::Listener
{
public:
    explicit DetectorPane(plvq::PluginEditor* editor);
    ~DetectorPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void comboBoxChanged(juce::ComboBox* box) override;

    /** The equaliser display's EQDisplay::updateMouseGuides; the main editor calls it on every
        timer tick while the page shows. */
    virtual void updateMouseGuides();

    EQPane& getEqPane() noexcept { return *eqPane; }
    TriggerPane& getTriggerPane() noexcept { return *triggerPane; }

    static constexpr int pageWidth = 610;
    static constexpr int pageHeight = 240;
    static constexpr int stripWidth = 54;

    std::unique_ptr<EQPane> eqPane;
    std::unique_ptr<TriggerPane> triggerPane;
    std::unique_ptr<plvq::vqKnobVT> holdTimeKnob;
    std::unique_ptr<plvq::vqKnobVT> hysteresisKnob;
    std::unique_ptr<plvq::vqKnobVT> retriggerKnob;
    std::unique_ptr<juce::Label> gridCaption;
    std::unique_ptr<plvq::ComboBoxLargeItems> gridBox;
    std::unique_ptr<juce::Label> modeCaption;
    std::unique_ptr<plvq::ComboBoxLargeItems> algorithmBox;

private:
    std::unique_ptr<juce::Label> makeCaption(const juce::String& text);
    std::unique_ptr<plvq::ComboBoxLargeItems> makeBox(const juce::String& tooltip, const juce::String& nothingSelected,
                                                      const juce::StringArray& items);
    /** Shows the stored code of the property as its item's text (the empty text for no item). */
    void showStoredCode(juce::ComboBox& box, const juce::Identifier& property);

    juce::ValueTree trigParams;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DetectorPane)
};
