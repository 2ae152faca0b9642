#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace plvq
{
/** A viewport that scrolls its row sideways with the wheel and remembers when it last did, so
    that the knobs and drag labels sliding under the pointer during such a scroll hand the wheel
    on for a moment instead of taking it (see ValueGestures::isWheelPausedBySidewaysScroll).
    Having only its horizontal bar, it scrolls sideways by the ordinary vertical wheel too, as
    JUCE's viewport does (most mice on Linux send vertical moves only). A move reaches it by more
    than one path (passed up through the parents of the widget under the pointer and to the mouse
    listeners of the row); it scrolls once per move wherever the pointer is.

    Message thread only. Times are milliseconds since 1 January 1970 by the system clock. */
class ViewportHorizontalWheelTimer : public juce::Viewport
{
public:
    explicit ViewportHorizontalWheelTimer(const juce::String& name = {});
    ~ViewportHorizontalWheelTimer() override;

    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** When the last wheel move taken as a scroll of the row arrived; 0 before the first. */
    std::int64_t lastHorizontalWheelTime = 0;

private:
    /** The time stamp of the last wheel event seen, which a repeat of it carries too. */
    juce::Time lastWheelEventTime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ViewportHorizontalWheelTimer)
};
} // namespace plvq
