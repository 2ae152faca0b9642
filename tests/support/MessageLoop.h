#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// JUCE's Linux message queue step (juce_linux_Messaging.cpp). runDispatchLoopUntil is compiled
// only with modal loops, which this build turns off, so the tests drive the queue themselves.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace testing_support
{
/** Dispatches messages (timers, asynchronous broadcasts, locks asked for by other threads) on
    the calling thread, which must be the message thread, until done returns true or timeoutMs
    have passed. Returns done's last answer. */
inline bool runMessageLoopUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (! done())
    {
        if (static_cast<int>(juce::Time::getMillisecondCounter() - start) >= timeoutMs)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
    }
    return true;
}

/** Dispatches the messages already waiting and those they post in turn (up to a bound), without
    waiting for more: what a gesture's asynchronous notifications would get between two events. */
inline void dispatchPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

/** Dispatches messages for milliseconds. */
inline void runMessageLoopFor(int milliseconds)
{
    runMessageLoopUntil([] { return false; }, milliseconds);
}
} // namespace testing_support
