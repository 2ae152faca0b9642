#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A file written as a stream into a hidden temporary file beside its target and moved over the
    target in one step (rename) only when every byte arrived. Until commit succeeds the target is
    exactly as it was: a failed write, a full disk, an interrupted job or a killed process leave
    it untouched (a killed process leaves the hidden temporary file, nothing else). The streamed
    counterpart of plvq::replaceFileAtomically, for output too long to hold in memory.

    A new file takes the permission bits of the file it replaces. The destructor deletes the
    temporary file unless commit moved it.

    Message thread (blocking file I/O).
*/
class AtomicOutputFile
{
public:
    /** Creates the temporary file beside target; openedOk tells whether that worked. */
    explicit AtomicOutputFile(const juce::File& target);
    ~AtomicOutputFile();

    bool openedOk() const;

    /** Bytes gathered before each write to the file: the output of a long job goes out in a few
        large writes rather than thousands of small ones. */
    static constexpr size_t writeBufferBytes = 1 << 18;
    /** Why opening or committing failed. */
    const juce::String& getError() const noexcept { return error; }

    /** The temporary file's stream; owned here. */
    juce::OutputStream& getStream();

    /** A stream that writes into getStream(), for a user that deletes the stream it is given (such
        as JUCE's audio format writers); it must go before this object does. */
    std::unique_ptr<juce::OutputStream> createForwardingStream();

    /** Flushes and closes the temporary file, checks that it holds every byte written, and renames
        it over the target. False, with the target untouched and the temporary file gone,
        otherwise. Once only. */
    bool commit();

private:
    class ForwardingStream;

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;
    juce::int64 bytesWritten = 0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE(AtomicOutputFile)
};
