#pragma once

#include "ui/toolkit/widgets/ValueGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plvq
{
/** The compact numeric field of the panes: a title and a value text side by side, a slider on the
    normalised range 0..1 that draws nothing itself. Dragging on either text, the wheel and Shift
    snapping behave as on the knob (ValueGestures); a double click opens the popup value editor
    on the value label, whose committed text reaches labelTextChanged. Hovering underlines the
    value. Nothing reacts while the field or an ancestor is disabled.

    The bound variant derives from it, fills the public state and overrides labelTextChanged.
    Message thread only; sizes in pixels. */
class DragLabel : public juce::Slider, public juce::Label::Listener
{
public:
    using Mark = ValueGestures::Mark;

    explicit DragLabel(const juce::String& name);
    ~DragLabel() override;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics&) override {}
    void resized() override;
    /** The nearest snap mark while Shift is held (the global modifier state), else the value. */
    double snapValue(double attemptedValue, juce::Slider::DragMode dragMode) override;
    /** The popup value editor's typed text arrives here; nothing in the unbound field. */
    void labelTextChanged(juce::Label* label) override;

    /** Stores the value text and shows it, unless the field is mixed ("..." then). */
    void setValueText(const juce::String& text);
    /** Shows "..." while mixed, the stored value text otherwise. */
    void setMixedValues(bool shouldBeMixed);
    bool isMixed() const noexcept { return mixed; }

    /** The text the popup value editor starts with: the value text without the unit at its end
        and the blank or thin space before it (only when it ends so: "off" stays "off"). */
    static juce::String textForEditing(const juce::String& shownText, const juce::String& unit);

    // State that the bound variant writes; call resized() after changing the title width.
    std::vector<Mark> snapMarks; ///< positions 0..1; every level snaps
    juce::String titleText;      ///< the name in the popup editor's title
    juce::String unitText;       ///< the unit the value text ends with
    juce::String valueText;      ///< the value as text, shown again when the mixed state ends
    juce::Label titleLabel;
    juce::Label valueLabel;      ///< the popup value editor's target
    int titleWidth = 0;

protected:
    bool mixed = false;
    float dragValue = 0.0f; ///< accumulated during a drag, not clamped
    juce::Point<int> lastMousePosition;
    juce::Time lastWheelTime;

private:
    void setValueUnderlined(bool underlined);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DragLabel)
};
} // namespace plvq
