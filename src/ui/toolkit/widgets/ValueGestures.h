#pragma once

#include "frame/ranges/ParameterRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plvq
{
/** The drag, wheel and snapping rules that the knob and the drag label share, so that both feel
    alike: 250 pixels of drag cover the whole 0..1 range (a tenth of that speed with Ctrl), a wheel
    unit moves 0.15 of the range (a twentieth of that with Ctrl), and Shift snaps to the nearest
    mark of any level. Plain functions; message thread for those that look at components. */
struct ValueGestures
{
    using Mark = ParameterRange::ScaleMark;

    static constexpr float dragPerPixel = 0.004f;
    static constexpr float fineDragFactor = 0.1f;
    static constexpr double wheelPerUnit = 0.15;
    static constexpr double fineWheelFactor = 0.05;
    /** How long after a sideways scroll of an enclosing row viewport the wheel goes on to the row. */
    static constexpr double wheelPauseSeconds = 0.3;

    /** The drag value's change for a move from one mouse position to the next: (dx - dy) pixels,
        so right and up raise the value. */
    static float dragDelta(juce::Point<int> from, juce::Point<int> to, bool fine) noexcept;

    /** The mark nearest to value (the first of equally near ones); value itself without marks. */
    static double nearestMark(double value, const std::vector<Mark>& marks) noexcept;

    /** nearestMark while Shift is held in JUCE's current modifier state, else value unchanged. */
    static double snapWhileShiftHeld(double value, const std::vector<Mark>& marks) noexcept;

    /** True for 0.3 s after the nearest enclosing ViewportHorizontalWheelTimer last scrolled
        sideways; false without one. */
    static bool isWheelPausedBySidewaysScroll(const juce::Component& component);

    /** The value change a vertical wheel move asks of the slider: the proportion moves by
        deltaY x 0.15 within 0..1, the change is negated for a reversed wheel (after that limit)
        and scaled by 0.05 with Ctrl. */
    static double wheelDelta(juce::Slider& slider, const juce::MouseWheelDetails& wheel, bool fine);

    /** What the knob or drag label does with a wheel event. */
    enum class WheelUse
    {
        apply,  ///< moves the value
        handOn, ///< goes to the parent, as JUCE's slider hands on what it does not use
        drop,   ///< a repeat of the event last seen, or a move while a mouse button is held
    };

    /** The use of a wheel event: dropped when its time stamp is the one last seen (otherwise
        stored) or a mouse button is held; handed on when the control is disabled, the move is
        mostly sideways or an enclosing row is in its sideways-scroll pause, so that the row's
        viewport scrolls over the control as over the rest of the row; applied otherwise. */
    static WheelUse useOfWheel(const juce::Component& component, const juce::MouseEvent& event,
                               const juce::MouseWheelDetails& wheel, juce::Time& lastWheelTime);

    /** The wheel handler of the knob and the drag label: applies the move through the slider's
        snapValue with a synchronous notification, hands it to the slider's parent or drops it, as
        useOfWheel says. */
    static void moveByWheel(juce::Slider& slider, const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel,
                            juce::Time& lastWheelTime);
};
} // namespace plvq
