#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace plvq
{
/** The walk of a preset folder for the preset menu: its sub-folders and preset files, sorted as a
    person reads them, depth first, sub-folders before files.

    Whatever the folder holds, the walk stays short: every entry read (folder, file, or anything
    else) counts against maxVisitedEntries, and the walk ends where the count is reached; folders
    deeper than maxDepth are not read; once more than maxListedFiles files are listed, no further
    folder is read (a folder already begun still lists all its files). A link to a folder is
    followed only when the folder lies inside the walked folder and is not the folder the link
    lies in or one above it, so a link to "/" or back up adds nothing. Only regular files are
    listed: a FIFO named like a preset would block whatever opened it.

    Plain class; message thread or any other but the audio thread (it reads folders). */
class PresetFolderScan
{
public:
    struct Limits
    {
        int maxDepth = 6;
        int maxListedFiles = 1023;
        int maxVisitedEntries = 2048;
    };

    struct Folder
    {
        juce::File folder;
        std::vector<Folder> folders;
        juce::Array<juce::File> files;

        /** True when this folder or one below it lists a file. */
        bool holdsFiles() const;
    };

    /** Walks root for files matching the wildcard pattern. */
    PresetFolderScan(const juce::File& root, const juce::String& pattern, Limits limits);

    const Folder& getRoot() const noexcept { return top; }
    /** Entries read, everything counted. */
    int getNumVisited() const noexcept { return visited; }
    int getNumListed() const noexcept { return listed; }

private:
    /** Reads into.folder, whose path with every link resolved is realPath. */
    void walk(Folder& into, const juce::String& realPath, int depth);
    struct SubFolder
    {
        juce::File folder;
        bool isLink = false;
    };

    /** Lists folder's sub-folders and matching regular files, counting every entry read, up to
        the cap. */
    void readFolder(const juce::File& folder, std::vector<SubFolder>& subFolders, juce::Array<juce::File>& files);
    /** The real path of a link to a folder, found in the folder at realParent, or an empty text
        when the link must not be followed. */
    juce::String realPathOfLinkToFollow(const juce::File& link, const juce::String& realParent) const;

    const juce::String pattern;
    const Limits limits;
    juce::String realRoot;
    Folder top;
    int visited = 0;
    int listed = 0;
};
} // namespace plvq
