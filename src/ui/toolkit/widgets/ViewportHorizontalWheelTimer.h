#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace plvq
{
/** A viewport that scrolls its row sideways with the wheel and remembers when it last did, so
    that the knobs and drag labels sliding under the pointer during such a scroll can ignore the
    wheel for a moment (see ValueGestures::isWheelPausedBySidewaysScroll). Vertical wheel moves
    are swallowed: they never scroll the row and are not passed on.

    Message thread only. Times are milliseconds since 1 January 1970 by the system clock. */
class ViewportHorizontalWheelTimer : public juce::Viewport
{
public:
    explicit ViewportHorizontalWheelTimer(const juce::String& name = {});
    ~ViewportHorizontalWheelTimer() override;

    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** When the last wheel move taken as horizontal arrived; 0 before the first. */
    std::int64_t lastHorizontalWheelTime = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ViewportHorizontalWheelTimer)
};
} // namespace plvq
