#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** The checks the offline host makes on the paths it is given before it opens any of them.

    Only regular files are read: opening a FIFO blocks until something writes into it, and a
    device such as /dev/zero never ends. Only a new name in an existing folder or an existing,
    writable regular file is written, and never one of the files the job reads; the write itself
    goes through AtomicOutputFile, so a refused or failed job leaves every file as it was.

    The checks look at the paths with stat, which follows symbolic links: a link to a regular file
    counts as that file. Message thread; no state.
*/
class HostFileChecks
{
public:
    /** True when the path names an existing regular file. Never opens it. */
    static bool isRegularFile(const juce::File& file);

    /** True when both paths lead to one existing file (same device and inode, so also through a
        link or another spelling), or, when either does not exist, when the paths are equal. */
    static bool isSameFile(const juce::File& first, const juce::File& second);

    /** A file the job reads: exists, is a regular file, holds at most maxBytes. what names the
        file in the message ("input", "state"). */
    static juce::Result checkReadable(const juce::File& file, const juce::String& what, juce::int64 maxBytes);

    /** Files the job already uses, with what each is ("input", "state").  */
    using NamedFiles = std::vector<std::pair<juce::File, juce::String>>;

    /** A file the job writes: an absolute path, a new name in an existing folder or an existing
        regular file with write permission, and none of the files in others (the files the job
        reads, and earlier outputs). target receives the file to replace: the path itself, or the
        file a symbolic link leads to, so that the link stays. */
    static juce::Result checkWritable(const juce::File& file, const juce::String& what, const NamedFiles& others,
                                      juce::File& target);
};
