#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;
}

/** The preset bar in the main editor's header: the current preset's name ("params" "progname")
    on the bar's rounded background. Stepping, the menu and the description come with the
    presets. Message thread only; pixels. */
class PresetSection : public juce::Component, public plvq::PluginComponent
{
public:
    explicit PresetSection(plvq::PluginEditor* editor);
    ~PresetSection() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    static constexpr int defaultWidth = 280;
    static constexpr int defaultHeight = 20;

private:
    juce::ValueTree paramsTree;
    juce::Label nameLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetSection)
};
