#pragma once

#include <juce_events/juce_events.h>

namespace plvq
{
/** Hands JUCE the X events its connection already holds but has not dispatched.

    JUCE reads its X connection when the connection's socket has data. A request that waits for a
    reply (the live pointer position its timers ask for, say) reads whatever events arrived before
    the reply into Xlib's queue, where no further data on the socket announces them: a click or the
    window manager's close request then waits until the next event arrives, the next move of the
    mouse. While an editor is open this looks at Xlib's queue a few times a second and, when events
    wait there, sends JUCE's hidden message window an empty message; its arrival wakes JUCE's
    reading, which dispatches every queued event (and ignores the empty message).

    Held through a juce::SharedResourcePointer by every editor window: one timer for all of them,
    on the message thread. Nothing when there is no display. */
class XEventWake : private juce::Timer
{
public:
    XEventWake();
    ~XEventWake() override;

    /** One look at the queue, as the timer makes it; true when a wake-up was sent. */
    bool wakeIfEventsWait();

    static constexpr int intervalMs = 40;

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE(XEventWake)
};
} // namespace plvq
