#pragma once

#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/RadioButtonGroupVT.h"
#include "ui/toolkit/bound/TextButtonVT.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The analyser settings under the equaliser display (220 x 56 px), shown while no band is
    selected: the "in" and "out" analyser switches, the FFT size ("resolution") and the decay
    speed ("decay"), all in "eq"/"params" and written through the processor's undo manager. The
    two groups are enabled only while at least one analyser is on. Draws nothing itself.
    Message thread only; pixels. */
class eqDisplayPopupMenu : public juce::Component, public plvq::PluginComponent
{
public:
    explicit eqDisplayPopupMenu(plvq::PluginEditor* editor);
    ~eqDisplayPopupMenu() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    juce::ValueTree paramsTree;
    std::unique_ptr<plvq::RadioButtonGroupVT> decayButtons;
    std::unique_ptr<plvq::RadioButtonGroupVT> resolutionButtons;
    std::unique_ptr<plvq::TextButtonVT> preButton;
    std::unique_ptr<plvq::TextButtonVT> postButton;
    std::unique_ptr<juce::Label> titleLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(eqDisplayPopupMenu)
};
