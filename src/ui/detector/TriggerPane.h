#pragma once

#include "ui/detector/TriggerDisplay.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/GrabRangeSliderVT.h"

/** The frame around the trigger display: the display, a vertical range slider for the visible dB
    range ("trig" "dispvaluerange"), a horizontal one for the visible time range ("trig"
    "disptimerange", its right end fixed), a button that fits the dB range to the thresholds and a
    pause toggle. Each host page builds one with the editor, places it with setBounds and sets the
    display mode for its page (detector page 0, levels tab 1, the initial mode, recording tab 2).

    The pause toggle sits in the top right corner of the display's right margin (above the now
    line's column), where it can be reached on every page.

    Message thread only. Sizes in pixels. */
class TriggerPane : public juce::Component, public plvq::PluginComponent
{
public:
    explicit TriggerPane(plvq::PluginEditor* editor);
    ~TriggerPane() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    /** 0 detector page, 1 levels tab, 2 recording tab (which hides the match button). */
    void setDisplayMode(int mode);
    /** The pause toggle's click: the display holds still while it is on. */
    void pauseClicked();
    /** The match button's click: the dB range to the thresholds less the hysteresis, widened by
        9 % of the span on each side and limited to -100..20 dB, as one undo step. */
    void matchViewToThresholds();

    TriggerDisplay& getDisplay() noexcept { return display; }
    plvq::GrabRangeSliderVT& getValueSlider() noexcept { return valueSlider; }
    plvq::GrabRangeSliderVT& getTimeSlider() noexcept { return timeSlider; }
    juce::TextButton& getPauseButton() noexcept { return pauseButton; }
    juce::TextButton& getMatchButton() noexcept { return matchButton; }

    static constexpr int initialWidth = 276;
    static constexpr int initialHeight = 220;
    static constexpr int sliderThickness = 10;
    static constexpr int matchButtonSize = 14;
    static constexpr int pauseWidth = 19;
    static constexpr int pauseHeight = 12;

private:
    TriggerDisplay display;
    plvq::GrabRangeSliderVT valueSlider { "sampleFileRangeSlider" };
    juce::TextButton pauseButton;
    plvq::GrabRangeSliderVT timeSlider { juce::String() };
    juce::TextButton matchButton;
    juce::Path outlinePath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TriggerPane)
};
