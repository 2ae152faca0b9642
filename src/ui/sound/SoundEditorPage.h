#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A page of the sound editor whose own pane is still to come: it holds the page's place (the
    sound editor constructs, places, shows and hides it like any page) and shows the page's name
    faintly. Message thread only. */
class SoundEditorPage : public juce::Component, public plvq::PluginComponent
{
public:
    SoundEditorPage(plvq::PluginEditor* editor, const juce::String& pageName);

    void paint(juce::Graphics& g) override;
};
