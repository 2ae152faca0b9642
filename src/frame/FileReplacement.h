#pragma once

#include <juce_core/juce_core.h>

namespace plvq
{
/** Writes bytes to a hidden temporary file beside target, checks that every byte arrived, and only
    then renames it over target in one step. A failed write, a full disk or a missing folder leaves
    an existing target exactly as it was and reports false; no temporary file is left behind.

    juce::File::replaceWithData deletes the target before it moves the new file in, so a move
    that fails there loses the old file; rename() on one file system never does.

    Refuses an empty block, a relative path, a folder as target and a missing parent folder.
    Any thread; blocking file I/O (never the audio thread).
*/
bool replaceFileAtomically(const juce::File& target, const void* data, size_t numBytes);

inline bool replaceFileAtomically(const juce::File& target, const juce::MemoryBlock& bytes)
{
    return replaceFileAtomically(target, bytes.getData(), bytes.getSize());
}
} // namespace plvq
