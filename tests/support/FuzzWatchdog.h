#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace testing_support
{
/** Ends the process with the seed and the iteration when a fuzz run hangs, before the test
    runner's own time limit would end it without them. */
class FuzzWatchdog
{
public:
    FuzzWatchdog(juce::int64 seed, const std::atomic<int>& iteration, std::chrono::seconds hangLimit)
        : thread([this, seed, &iteration, hangLimit]
                 {
                     std::unique_lock<std::mutex> lock(mutex);
                     if (! finished.wait_for(lock, hangLimit, [this] { return done; }))
                     {
                         std::fprintf(stderr, "fuzz run hangs: THUDRA3_FUZZ_SEED=%lld, iteration %d\n",
                                      static_cast<long long>(seed), iteration.load());
                         std::abort();
                     }
                 })
    {
    }

    ~FuzzWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};
} // namespace testing_support
