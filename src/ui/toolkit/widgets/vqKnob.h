#pragma once

#include "ui/toolkit/popups/BorderlessPopupListener.h"
#include "ui/toolkit/widgets/ValueGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The rotary control of every pane: a slider on the normalised range 0..1 that the user turns by
    dragging (ValueGestures: 0.004 per pixel of dx - dy, a tenth with Ctrl), by the wheel (0.15 of
    the range per unit, a twentieth with Ctrl) or by typing into the popup value editor after a
    double click. Shift snaps to the nearest scale mark of any level. Nothing moves while the knob
    or an ancestor is disabled.

    It draws a 240-degree rail of radius 13 with the major and medium marks, the value arc from the
    zero position, a value dot (8 px across while pressed, 7 otherwise), its title above and its
    unit in the middle, and shows the value text in a label at the bottom. It knows nothing about
    the data tree: the bound knob derives from it, fills the public state and overrides
    labelTextChanged, which receives the typed text.

    Message thread only. Angles are radians clockwise from 12 o'clock, sizes pixels. */
class vqKnob : public juce::Slider, public juce::Label::Listener, public BorderlessPopupListener
{
public:
    using Mark = plvq::ValueGestures::Mark;

    static constexpr float arcStartAngle = -2.0f * juce::MathConstants<float>::pi / 3.0f;
    static constexpr float arcEndAngle = 2.0f * juce::MathConstants<float>::pi / 3.0f;
    static constexpr float railRadius = 13.0f;
    static constexpr float valueRadius = 12.5f;
    static constexpr int valueLabelWidth = 38;
    static constexpr int valueLabelHeight = 14;

    explicit vqKnob(const juce::String& name);
    ~vqKnob() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    /** The nearest scale mark while Shift is held (the global modifier state), else the value. */
    double snapValue(double attemptedValue, juce::Slider::DragMode dragMode) override;
    /** The popup value editor's typed text arrives here; nothing in the unbound knob. */
    void labelTextChanged(juce::Label* label) override;
    void borderlessPopupClosed(BorderlessPopup* popup) override;

    /** Shows "..." instead of the value text and hides the value arc and dot while mixed. */
    void setMixedValues(bool shouldBeMixed);
    bool isMixed() const noexcept { return mixed; }

    /** The value angle for a position 0..1 of the range. */
    static float angleForPosition(float position) noexcept;
    /** The title laid out centred in (0, 0, width, height), in the knob's font. It keeps every
        character: a title wider than the knob is narrowed to fit (down to minimumTitleScale)
        instead of losing its last characters, such as the colon. */
    static juce::GlyphArrangement layOutTitle(const juce::String& title, float width, float height);
    static constexpr float minimumTitleScale = 0.75f;
    /** True while a mouse button pressed on the knob is held (the dot is drawn larger). */
    bool isPressed() const noexcept { return pressed; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }

    // State that the bound knob writes directly; repaint after changing it.
    float zeroPosition = 0.0f;  ///< position 0..1 from which the value arc is drawn
    juce::String unitText;      ///< shown in the middle and in the popup title
    juce::String titleText;     ///< drawn above the knob; the constructor's name at first
    juce::String valueText;     ///< the value as text, shown again when the mixed state ends
    std::vector<Mark> scaleMarks; ///< positions 0..1; levels 0 and 1 drawn, every level snaps

protected:
    bool mixed = false;
    juce::Label valueLabel;
    float dragValue = 0.0f; ///< accumulated during a drag, not clamped
    juce::Point<int> lastMousePosition;
    juce::Time lastWheelTime;
    bool pressed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(vqKnob)
};
