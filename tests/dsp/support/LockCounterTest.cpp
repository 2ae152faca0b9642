/*
 * Checks ScopedLockCounter against a table of operations, each run inside its own counter scope.
 * The mutex, critical-section, event, read-write lock and condition-variable notify cases must
 * count at least once. The spin lock and atomic exchange must count zero. A final check expects a
 * lock taken on another thread to leave the calling thread's count unchanged.
 */
#include "support/LockCounter.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The no-lock checks are only as good as the counter: it must see the locks that real-time code
// could reach through JUCE and the standard library, and nothing that never blocks.
TEST (LockCounter, SeesMutexesAndWaitsButNotAtomicsOrSpinLocks)
{
    struct Case
    {
        const char* name;
        std::function<void()> run;
        // Selects between expecting at least one count and expecting exactly zero.
        bool counted;
    };

    std::mutex mutex;
    std::condition_variable condition;
    juce::CriticalSection criticalSection;
    juce::WaitableEvent event;
    juce::ReadWriteLock readWriteLock;
    juce::SpinLock spinLock;
    std::atomic<int> atomic { 0 };

    // The try-lock cases are expected to count although they return at once; they succeed here,
    // since nothing else holds the lock.
    const Case cases[] = {
        { "std::mutex", [&] { const std::lock_guard<std::mutex> l (mutex); }, true },
        { "std::mutex try_lock", [&] { if (mutex.try_lock()) mutex.unlock(); }, true },
        { "juce::CriticalSection", [&] { const juce::ScopedLock l (criticalSection); }, true },
        { "juce::ScopedTryLock", [&] { const juce::ScopedTryLock l (criticalSection); }, true },
        { "juce::WaitableEvent::signal", [&] { event.signal(); }, true },
        { "juce::WaitableEvent::wait", [&] { event.wait (0); }, true },
        { "juce::ReadWriteLock", [&] { const juce::ScopedReadLock l (readWriteLock); }, true },
        { "notify_one", [&] { condition.notify_one(); }, true },
        { "juce::SpinLock", [&] { const juce::SpinLock::ScopedLockType l (spinLock); }, false },
        { "atomic exchange", [&] { atomic.exchange (1); }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh counter per case, so counts never carry over from earlier cases.
        ScopedLockCounter counter;
        c.run();
        if (c.counted)
            EXPECT_GE (counter.getCount(), 1);
        else
            EXPECT_EQ (counter.getCount(), 0);
    }

    // Only the calling thread is counted.
    ScopedLockCounter counter;
    std::thread other ([&] { const std::lock_guard<std::mutex> l (mutex); });
    // Read after the thread starts, because starting it may itself be counted. The comparison is
    // therefore against this value, not zero.
    const long afterStart = counter.getCount();
    other.join();
    EXPECT_EQ (counter.getCount(), afterStart) << "the other thread's lock is not ours";
}
