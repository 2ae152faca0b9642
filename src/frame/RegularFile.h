#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace plvq
{
/** Opens paths that come from outside (states, presets, settings, folder scans) only when they
    name regular files. juce::File::existsAsFile is true for anything but a folder, so a FIFO would
    block the opening thread until a writer appears (for ever, as a rule), and a device node such as
    /dev/zero would be read without end.

    A path is looked at (stat, links followed) before anything opens it, so a FIFO or a device is
    never opened. The file is then opened without blocking and looked at once more through the open
    descriptor: a path swapped for another file between the two looks is refused.

    Threads: any but the audio thread (blocking file I/O).
*/
class RegularFile
{
public:
    /** What tells one version of a file from another: a file replaced or rewritten under the same
        path differs in at least one field. */
    struct Identity
    {
        juce::int64 sizeBytes = -1;
        juce::int64 modifiedNs = 0; ///< modification time, ns since 1970
        juce::uint64 device = 0;
        juce::uint64 inode = 0;

        bool operator==(const Identity& other) const noexcept
        {
            return sizeBytes == other.sizeBytes && modifiedNs == other.modifiedNs && device == other.device
                   && inode == other.inode;
        }
        bool operator!=(const Identity& other) const noexcept { return ! operator==(other); }
    };

    enum class ReadStatus
    {
        read,       ///< bytes hold the whole file
        unreadable, ///< no path, missing, not a regular file, or a failed or short read
        tooLarge    ///< longer than maxBytes; nothing was read
    };

    /** True when file names a regular file (after following links). */
    static bool isRegular(const juce::File& file);

    /** The identity of the regular file at file; false (identity untouched) for anything else. */
    static bool getIdentity(const juce::File& file, Identity& identity);

    /** A stream over the regular file at file, or null. The stream's length is the file's length
        when it was opened. */
    static std::unique_ptr<juce::InputStream> openForReading(const juce::File& file);

    /** Reads the whole regular file at file into bytes (replacing their content); on any status
        but read, bytes are left empty. identity, when given, receives the identity of the file
        that was read. */
    static ReadStatus read(const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes,
                            Identity* identity = nullptr);
};
} // namespace plvq
