#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace plvq
{
/** Holds JUCE's message-manager lock for its lifetime when it is made on a thread other than
    the message thread, and does nothing on the message thread or when no message manager
    exists.

    Linux plug-in wrappers run JUCE's message loop on a thread of their own and may call
    construction, prepareToPlay and state save and restore from a host thread; taking the lock
    there keeps those calls from running at the same time as a timer tick or a settings
    broadcast, which touch the same data tree. Nested use on one thread is allowed: an inner
    lock on a thread that already holds it returns at once and releases nothing.

    Threads: any except the audio thread (it blocks until the message thread is idle).
*/
class MessageThreadLock
{
public:
    MessageThreadLock();
    ~MessageThreadLock();

    /** The lock to keep beyond a scope, or none when the calling thread needs none. */
    static std::unique_ptr<juce::MessageManagerLock> acquireIfNeeded();

private:
    std::unique_ptr<juce::MessageManagerLock> lock;

    JUCE_DECLARE_NON_COPYABLE(MessageThreadLock)
};
} // namespace plvq
