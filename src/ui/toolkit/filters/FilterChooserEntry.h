#pragma once

#include "ui/toolkit/graph/DisplayAxisLinear.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** One row of the filter chooser: a miniature magnitude response of a filter type at its default
    settings (+-12 dB over the row's height) and the type's name in lower case, highlighted while
    the mouse is over it. Message thread. */
class FilterChooserEntry : public juce::Component
{
public:
    FilterChooserEntry();
    ~FilterChooserEntry() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** The name as the row shows it. */
    juce::String getDisplayText() const { return name.toLowerCase(); }

    static constexpr int responsePoints = 100;

    bool highlighted = false;
    juce::String name;
    plvq::DisplayAxisLinear responseAxis { 0.0f, 1.0f, 0.0f, 100.0f };
    std::vector<float> response;
    int prototypeIndex = -1;
};
