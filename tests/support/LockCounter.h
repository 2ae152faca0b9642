#pragma once

/** Counts the lock and wait calls made by the calling thread while a ScopedLockCounter lives:
    mutex and read-write lock acquisitions (tries included), condition-variable waits and
    notifications, semaphore waits and posts, and raw futex system calls. The test binary
    interposes those pthread, semaphore and syscall entry points (juce::CriticalSection,
    juce::WaitableEvent, std::mutex, std::condition_variable and a contended static
    initialisation all end there) and forwards each to the next definition; atomics and
    juce::SpinLock make no such call and are not counted. Other threads are not counted.
    A test binary links it as the object library thudra3_test_locks (never into a
    ThreadSanitizer build, whose runtime intercepts the same functions).
*/
class ScopedLockCounter
{
public:
    ScopedLockCounter();
    ~ScopedLockCounter();

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;

    /** Lock, wait and wake calls seen so far in this scope. */
    long getCount() const noexcept;

private:
    long startCount;
    bool wasArmed;
};
