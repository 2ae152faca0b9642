#pragma once

#include "ui/detector/eq/EQDisplay.h"
#include "ui/detector/eq/EQPaneFilterDetails.h"
#include "ui/detector/eq/eqDisplayPopupMenu.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/GrabRangeSliderVT.h"
#include "ui/toolkit/bound/IconButtonVT.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The input equaliser pane, the left column of the detector page: the equaliser display with
    range sliders for its frequency span (below) and analyser level span (left, shown only while an
    analyser is on), a reset button for both spans, the listen switch (the input filter chain's
    output through the plug-in's outputs) and, in a 56 px slot at the bottom, either the selected
    band's details or the analyser settings. Backspace or forward delete removes the selected band
    (not the master band). Everything lives in "eq" and is written through the processor's undo
    manager. Message thread only; pixels. */
class EQPane : public juce::Component,
               public plvq::PluginComponent,
               public juce::Slider::Listener,
               public juce::Button::Listener
{
public:
    explicit EQPane(plvq::PluginEditor* editor);
    ~EQPane() override;

    void paint(juce::Graphics& g) override;
    /** Backspace or forward delete without modifiers: removes the selected band (consumed even
        when nothing can be removed); any other key is not consumed. */
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void sliderValueChanged(juce::Slider*) override {}
    /** The reset button: both spans back to their defaults as one named undo step. */
    void buttonClicked(juce::Button* button) override;

    static constexpr int bottomSlotHeight = 56;
    static constexpr int sliderThickness = 10;

    juce::ValueTree eqTree;
    juce::ValueTree paramsTree;
    juce::ValueTree filtersTree;
    juce::ValueTree selectedBand;
    std::unique_ptr<EQPaneFilterDetails> detailsPanel;
    std::unique_ptr<eqDisplayPopupMenu> analyzerPanel;
    std::unique_ptr<EQDisplay> eqDisplay;
    std::unique_ptr<plvq::GrabRangeSliderVT> frequencyRangeSlider;
    std::unique_ptr<plvq::GrabRangeSliderVT> gainRangeSlider;
    std::unique_ptr<juce::TextButton> resetButton;
    std::unique_ptr<plvq::IconButtonVT> listenButton;

private:
    void showDetails(const juce::ValueTree& band);
    void showAnalyzerSettings();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EQPane)
};
