/*
 * Opens and reads files only when they are regular files. On POSIX systems lookAt stats the path,
 * following links, before anything is opened. Descriptor then opens it without blocking and
 * compares fstat's device and inode with that first look. The checked descriptor is either read
 * whole by read or handed to a DescriptorInputStream, which owns and closes it. On Windows the
 * same four functions rely on juce::File, and Identity leaves device and inode at 0.
 */
#include "frame/RegularFile.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <utility>

namespace plvq
{
#if ! JUCE_WINDOWS
namespace
{
RegularFile::Identity identityOf(const struct stat& info)
{
    RegularFile::Identity identity;
    identity.sizeBytes = static_cast<juce::int64>(info.st_size);
#if JUCE_MAC
    const auto& modified = info.st_mtimespec;
#else
    const auto& modified = info.st_mtim;
#endif
    // Seconds and nanoseconds join into one count: tv_sec 2 and tv_nsec 500 give 2000000500.
    identity.modifiedNs = static_cast<juce::int64>(modified.tv_sec) * 1000000000 + modified.tv_nsec;
    identity.device = static_cast<juce::uint64>(info.st_dev);
    identity.inode = static_cast<juce::uint64>(info.st_ino);
    return identity;
}

/** stat without opening; true for a regular file only. */
bool lookAt(const juce::File& file, struct stat& info)
{
    // The empty File is refused before stat, so no call is made on an empty path.
    return file != juce::File() && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

/** An open descriptor of a regular file, closed with the object. */
class Descriptor
{
public:
    /** Opens file when it is a regular file, and only then; isOpen tells. */
    explicit Descriptor(const juce::File& file)
    {
        struct stat before;
        // This first look refuses a FIFO or device before open could touch it.
        if (! lookAt(file, before))
            return;

        // Without O_NONBLOCK, a FIFO put in the file's place since the look would block here.
        fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;

        struct stat after;
        // The descriptor must still be a regular file with the same device and inode as the look;
        // otherwise the path was swapped between the two and the file is refused.
        if (::fstat(fd, &after) != 0 || ! S_ISREG(after.st_mode) || after.st_dev != before.st_dev
            || after.st_ino != before.st_ino)
        {
            close();
            return;
        }

        // Non-blocking mode was needed only for the open, so it is cleared now that the descriptor
        // is known to be a regular file.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1)
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        // Taken from the open descriptor, not the path, so it describes the very file that will be
        // read.
        identity = identityOf(after);
    }

    ~Descriptor() { close(); }

    bool isOpen() const noexcept { return fd >= 0; }

    /** Gives the descriptor away; this object no longer closes it. */
    int release() noexcept { return std::exchange(fd, -1); }

    int get() const noexcept { return fd; }

    RegularFile::Identity identity;

private:
    void close() noexcept
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    int fd = -1;

    JUCE_DECLARE_NON_COPYABLE(Descriptor)
};

/** Reads up to numBytes, retrying interrupted and partial reads; the count read. */
juce::int64 readFully(int fd, char* dest, juce::int64 numBytes) noexcept
{
    // Each read call asks for at most 2^30 bytes, so 3 GiB takes at least three calls.
    constexpr juce::int64 largestCall = juce::int64(1) << 30;
    juce::int64 total = 0;
    while (total < numBytes)
    {
        const auto wanted = static_cast<size_t>(std::min(numBytes - total, largestCall));
        const auto got = ::read(fd, dest + total, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means end of file and a negative count another error; either way the bytes read so
        // far are returned.
        if (got <= 0)
            break;
        total += static_cast<juce::int64>(got);
    }
    return total;
}

/** juce::FileInputStream opens the path itself; this stream reads a descriptor that was checked. */
class DescriptorInputStream final : public juce::InputStream
{
public:
    // Takes ownership of the descriptor, which the destructor closes.
    DescriptorInputStream(int descriptor, juce::int64 length) : fd(descriptor), totalLength(length) {}
    ~DescriptorInputStream() override { ::close(fd); }

    // Fixed when the file was opened; later growth or truncation is not reflected.
    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    juce::int64 getPosition() override { return position; }

    int read(void* destBuffer, int maxBytesToRead) override
    {
        if (destBuffer == nullptr || maxBytesToRead <= 0)
            return 0;
        const auto got = readFully(fd, static_cast<char*>(destBuffer), maxBytesToRead);
        position += got;
        return static_cast<int>(got);
    }

    bool setPosition(juce::int64 newPosition) override
    {
        // A failed lseek leaves the tracked position unchanged.
        if (newPosition < 0 || ::lseek(fd, static_cast<off_t>(newPosition), SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

private:
    const int fd;
    const juce::int64 totalLength;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE(DescriptorInputStream)
};
} // namespace

bool RegularFile::isRegular(const juce::File& file)
{
    struct stat info;
    return lookAt(file, info);
}

bool RegularFile::getIdentity(const juce::File& file, Identity& identity)
{
    struct stat info;
    if (! lookAt(file, info))
        return false;
    identity = identityOf(info);
    return true;
}

std::unique_ptr<juce::InputStream> RegularFile::openForReading(const juce::File& file)
{
    Descriptor descriptor(file);
    if (! descriptor.isOpen())
        return nullptr;
    const auto length = descriptor.identity.sizeBytes;
    // release passes ownership to the stream, so the Descriptor's destructor does not close it.
    return std::make_unique<DescriptorInputStream>(descriptor.release(), length);
}

RegularFile::ReadStatus RegularFile::read(const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes,
                                          Identity* identity)
{
    // Emptied first so every early return leaves bytes empty.
    bytes.reset();

    Descriptor descriptor(file);
    if (! descriptor.isOpen())
        return ReadStatus::unreadable;

    const auto length = descriptor.identity.sizeBytes;
    // Checked before allocating: with maxBytes 1048576 a 2000000-byte file returns tooLarge and
    // nothing is read.
    if (length > maxBytes)
        return ReadStatus::tooLarge;

    bytes.setSize(static_cast<size_t>(length), false);
    // A file shortened since fstat gives a short count and is reported unreadable; an empty file
    // reads 0 of 0 and succeeds with empty bytes.
    if (readFully(descriptor.get(), static_cast<char*>(bytes.getData()), length) != length)
    {
        bytes.reset();
        return ReadStatus::unreadable;
    }

    if (identity != nullptr)
        *identity = descriptor.identity;
    return ReadStatus::read;
}

#else // Windows has no FIFOs or device nodes among its file paths.

bool RegularFile::isRegular(const juce::File& file)
{
    return file != juce::File() && file.existsAsFile();
}

bool RegularFile::getIdentity(const juce::File& file, Identity& identity)
{
    if (! isRegular(file))
        return false;
    identity.sizeBytes = file.getSize();
    // Milliseconds become nanoseconds: 1500 ms gives 1500000000.
    identity.modifiedNs = file.getLastModificationTime().toMilliseconds() * 1000000;
    return true;
}

std::unique_ptr<juce::InputStream> RegularFile::openForReading(const juce::File& file)
{
    if (! isRegular(file))
        return nullptr;
    auto stream = std::make_unique<juce::FileInputStream>(file);
    return stream->openedOk() ? std::move(stream) : nullptr;
}

RegularFile::ReadStatus RegularFile::read(const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes,
                                          Identity* identity)
{
    bytes.reset();
    Identity found;
    if (! getIdentity(file, found))
        return ReadStatus::unreadable;
    if (found.sizeBytes > maxBytes)
        return ReadStatus::tooLarge;
    // A size differing from the one just looked at means the file changed between the look and the
    // load.
    if (! file.loadFileAsData(bytes) || static_cast<juce::int64>(bytes.getSize()) != found.sizeBytes)
    {
        bytes.reset();
        return ReadStatus::unreadable;
    }
    if (identity != nullptr)
        *identity = found;
    return ReadStatus::read;
}
#endif
} // namespace plvq
