#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

/** A FIFO at a path for tests of code that must never open one, with a guard that keeps a fault
    from hanging the test: every few milliseconds it tries to open the writing end without
    blocking, which succeeds only while some reader has the FIFO open (or waits in open for a
    writer). It then notes the opening and closes at once, so the reader sees the end of the data
    and returns; the test checks wasOpened. The FIFO is removed with the object. */
class TestFifo
{
public:
    explicit TestFifo(const juce::File& path)
        : file(path), created(::mkfifo(path.getFullPathName().toRawUTF8(), 0600) == 0)
    {
        if (created)
            guard = std::thread([this] { watch(); });
    }

    ~TestFifo()
    {
        stop.store(true);
        if (guard.joinable())
            guard.join();
        ::unlink(file.getFullPathName().toRawUTF8());
    }

    /** False when mkfifo failed (the test cannot run). */
    bool isCreated() const noexcept { return created; }
    /** True once a reader had the FIFO open. */
    bool wasOpened() const noexcept { return opened.load(); }
    const juce::File& getFile() const noexcept { return file; }

private:
    void watch()
    {
        while (! stop.load())
        {
            const int fd = ::open(file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                opened.store(true);
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const juce::File file;
    const bool created;
    std::atomic<bool> stop { false };
    std::atomic<bool> opened { false };
    std::thread guard;

    JUCE_DECLARE_NON_COPYABLE(TestFifo)
};
