/*
 * Writes the bytes to a hidden temporary file beside the target and checks the write by stream
 * status, stream position and size on disk. Only after those checks does it move the file over the
 * target.
 */
#include "frame/FileReplacement.h"

#include <cstdio>

namespace plvq
{
bool replaceFileAtomically(const juce::File& target, const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0 || ! juce::File::isAbsolutePath(target.getFullPathName())
        || target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return false;

    // Deletes the temporary file on every path that returns before the rename.
    juce::TemporaryFile temporary(target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream(temporary.getFile());
        if (! stream.openedOk() || ! stream.write(data, numBytes))
            return false;
        stream.flush();
        // The position check catches a write that stopped short without setting an error status.
        if (stream.getStatus().failed() || stream.getPosition() != static_cast<juce::int64>(numBytes))
            return false;
    }
    // The size is read after the block above has closed the stream, so it reflects what actually
    // reached the file.
    if (temporary.getFile().getSize() != static_cast<juce::int64>(numBytes))
        return false;

#if JUCE_WINDOWS
    return temporary.overwriteTargetFileWithTemporary();
#else
    return std::rename(temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif
}
} // namespace plvq
