#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;
}

/** The detector page, as the main editor sees it: built with the editor, placed and shown or
    hidden by it, and asked at every timer tick (while shown) to apply its mouse guides' pending
    changes. This stand-in draws only its caption until the detector views take its place.
    Message thread only. */
class DetectorPane : public juce::Component, public plvq::PluginComponent
{
public:
    explicit DetectorPane(plvq::PluginEditor* editor);
    ~DetectorPane() override;

    /** Applies the pending changes of the input-filter display's mouse guides. */
    virtual void updateMouseGuides() {}

    void paint(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DetectorPane)
};
