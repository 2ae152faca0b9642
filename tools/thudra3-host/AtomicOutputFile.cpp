/*
 * Writes into a hidden temporary file beside the target and renames it over the target only after
 * commit compares the closed file's size with the furthest byte written. The forwarding stream
 * lets a caller that deletes its stream, such as a JUCE audio format writer, write through without
 * owning the real stream, while still raising bytesWritten. The constructor copies an existing
 * target's permission bits to the temporary file.
 */
#include "AtomicOutputFile.h"

#include <cstdio>
#include <sys/stat.h>

/** Forwards every call to the owner's file stream and notes the furthest byte written, which the
    commit compares with the size of the closed file (a writer may seek back to fill in a header). */
class AtomicOutputFile::ForwardingStream : public juce::OutputStream
{
public:
    explicit ForwardingStream(AtomicOutputFile& ownerIn) : owner(ownerIn) {}

    void flush() override { owner.stream->flush(); }
    bool setPosition(juce::int64 position) override { return owner.stream->setPosition(position); }
    juce::int64 getPosition() override { return owner.stream->getPosition(); }

    // Only a successful write raises the mark, and a seek back to rewrite a header leaves it at
    // the furthest position reached.
    bool write(const void* data, size_t numBytes) override
    {
        if (!owner.stream->write(data, numBytes))
            return false;
        owner.bytesWritten = juce::jmax(owner.bytesWritten, owner.stream->getPosition());
        return true;
    }

private:
    AtomicOutputFile& owner;
};

AtomicOutputFile::AtomicOutputFile(const juce::File& targetIn)
    : target(targetIn), temporary(targetIn, juce::TemporaryFile::useHiddenFile)
{
    stream = std::make_unique<juce::FileOutputStream>(temporary.getFile(), writeBufferBytes);
    if (!stream->openedOk())
    {
        error = "Cannot create a file beside " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
        stream.reset();
        return;
    }

    struct stat info;
    // Only when the target exists; a new target keeps the temporary file's default mode. The 07777
    // mask keeps permission, setuid, setgid and sticky bits, but not the file type.
    if (::stat(target.getFullPathName().toRawUTF8(), &info) == 0)
        ::chmod(temporary.getFile().getFullPathName().toRawUTF8(), info.st_mode & 07777);
}

// Closes the stream; juce::TemporaryFile's destructor then deletes the temporary file unless
// commit renamed it away.
AtomicOutputFile::~AtomicOutputFile()
{
    stream.reset();
}

bool AtomicOutputFile::openedOk() const
{
    return stream != nullptr;
}

juce::OutputStream& AtomicOutputFile::getStream()
{
    jassert(stream != nullptr);
    return *stream;
}

std::unique_ptr<juce::OutputStream> AtomicOutputFile::createForwardingStream()
{
    return std::make_unique<ForwardingStream>(*this);
}

bool AtomicOutputFile::commit()
{
    // A null stream means opening failed, with its error already set, or commit already ran; the
    // first message is kept.
    if (stream == nullptr)
    {
        if (error.isEmpty())
            error = "The file " + target.getFullPathName() + " was already written";
        return false;
    }

    // Also takes the current position, which covers bytes written straight into getStream() rather
    // than through the forwarding stream.
    bytesWritten = juce::jmax(bytesWritten, stream->getPosition());
    stream->flush();
    const auto status = stream->getStatus();
    stream.reset();

    const auto written = temporary.getFile();
    // An empty file counts as a failure, and a size below the furthest byte written means buffered
    // data never reached the disk.
    if (status.failed() || written.getSize() != bytesWritten || bytesWritten == 0)
    {
        error = "Writing " + target.getFullPathName() + " failed"
                + (status.failed() ? ": " + status.getErrorMessage() : juce::String());
        written.deleteFile();
        return false;
    }

    // The temporary file sits beside the target, so the rename stays on one file system and
    // replaces the target in a single step.
    if (std::rename(written.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "Cannot move the new file over " + target.getFullPathName();
        written.deleteFile();
        return false;
    }
    return true;
}
