#pragma once

#include "ui/toolkit/graph/DisplayAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A ruler with ticks and numbers along a display's vertical axis, standing beside the display
    (the reference component, whose pixel space the axis describes). Labels show magnitudes. A
    value label in the bottom strip shows when the owner makes it visible. The three zones (top,
    middle, bottom strips, 20 px at each end) are kept for the mouse handling of subclasses.
    Without an axis only the background and the right edge line are drawn. Message thread. */
class AxisRulerSlider : public juce::Component, public juce::SettableTooltipClient
{
public:
    AxisRulerSlider();
    ~AxisRulerSlider() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** A tick of the length at the value's position, right-aligned; the label below it, or above
        it where below would run past the tick area. */
    void drawTick(juce::Graphics& g, const float& value, const juce::String& label, const float& length);

    const plvq::DisplayAxis* axis = nullptr;
    juce::Component* referenceComponent = nullptr;
    juce::Label valueLabel;
    juce::Rectangle<float> bottomZone, middleZone, topZone;

private:
    /** Where ticks go: the whole height, or above the value label while it shows. */
    float getTickAreaHeight() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AxisRulerSlider)
};
