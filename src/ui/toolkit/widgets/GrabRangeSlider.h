#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** Selects a sub-range of 0..1 (the visible part of a waveform or a trigger display) with two
    handles: the handles move the ends, a press on the selected middle drags the whole range, a
    press beside it pages by 0.8 of the span, and the wheel scrolls it. The span never becomes
    narrower than minimumWidth. With Ctrl, slow drags move finely (the speed factor).

    Either end's handle can be switched off: the other end then takes every press that does not
    hit its own handle (the trigger pane's time slider keeps its upper end fixed this way).

    The minimum and maximum values of the juce::Slider are the two ends; listeners hear drags and
    pages asynchronously, wheel moves synchronously. Message thread only; sizes in pixels, values
    normalised. */
class GrabRangeSlider : public juce::Slider
{
public:
    enum Part
    {
        none = 0,
        minHandle = 1,
        maxHandle = 2,
        middle = 3,
        belowRange = 4,
        aboveRange = 5,
    };

    explicit GrabRangeSlider(const juce::String& name);
    ~GrabRangeSlider() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    /** Lays the parts out, so that a press before the first paint finds them. */
    void resized() override;

    /** The drag speed factor: 1 without Ctrl or without elapsed time, else
        0.001 + 0.999 x min(speed in pixels per millisecond, 1). */
    static float speedFactor(int dx, int dy, double seconds, bool ctrl) noexcept;

    /** Recomputes the five part rectangles, the usable length and the value per pixel from the
        bounds, the values and the minimum width. */
    void layoutParts();
    /** The part's rectangle from the last layout (empty for none). */
    juce::Rectangle<float> getPartBounds(Part part) const;
    int getDragPart() const noexcept { return dragPart; }
    float getValuePerPixel() const noexcept { return valuePerPixel; }

    // Fields that owners write (then repaint).
    juce::Colour railColour { 0xffc8c8c8 };
    juce::Colour handleColour { 0xff3f3f3f };
    juce::Colour selectedColour { 0xffc86400 };
    bool horizontal = true;      ///< false: vertical, the minimum at the bottom
    float minimumWidth = 0.1f;   ///< smallest allowed max - min
    bool hasMinHandle = true;    ///< off: every press not on the max handle drags the max end
    bool hasMaxHandle = true;    ///< off: every press not on the min handle drags the min end

private:
    /** The handle's outline: round towards the slider's end, square towards the other handle. */
    juce::Path handlePath(const juce::Rectangle<float>& bounds, bool outerIsStart) const;
    juce::Rectangle<float> middleBar() const;
    void drawHandle(juce::Graphics& g, Part part, bool outerIsStart);

    /** below-range area, min handle, middle, max handle, above-range area */
    std::array<juce::Rectangle<float>, 5> parts;
    float usableLength = 0.0f;
    float valuePerPixel = 0.0f;
    float doubleThickness = 0.0f;
    float thickness = 0.0f;
    int dragPart = none;
    double lastEventTime = 0.0;
    juce::Point<int> lastMousePosition;
    juce::Time lastWheelTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GrabRangeSlider)
};
