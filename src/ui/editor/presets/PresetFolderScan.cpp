/*
 * Walks a preset folder with POSIX directory calls into a tree of Folder nodes. The constructor
 * resolves the root's real path and starts walk. walk lists one folder through readFolder, sorts
 * its sub-folders naturally, recurses into each with that sub-folder's real path, then sorts and
 * counts its own files. visited and listed are shared by the whole recursion, so the caps limit
 * the walk as a whole rather than each folder. A link to a folder is followed only after
 * realPathOfLinkToFollow checks its resolved path against the real root and the parent's real
 * path.
 */
#include "ui/editor/presets/PresetFolderScan.h"

#include "frame/NaturalFileComparator.h"
#include "ui/editor/presets/PresetFileNames.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace plvq
{
namespace
{
/** The path with every link resolved; empty when it cannot be resolved. */
juce::String realPathOf(const juce::File& file)
{
    // With a null buffer, realpath allocates its result with malloc, so the unique_ptr frees it
    // with std::free. A null result (missing path, broken link) gives an empty text.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(file.getFullPathName().toRawUTF8(), nullptr),
                                                         &std::free);
    return resolved != nullptr ? juce::String::fromUTF8(resolved.get()) : juce::String();
}
} // namespace

bool PresetFolderScan::Folder::holdsFiles() const
{
    if (! files.isEmpty())
        return true;
    for (const auto& child : folders)
        if (child.holdsFiles())
            return true;
    return false;
}

PresetFolderScan::PresetFolderScan(const juce::File& root, const juce::String& patternToUse, Limits limitsToUse)
    : pattern(patternToUse), limits(limitsToUse)
{
    top.folder = root;
    realRoot = realPathOf(root);
    // A root that cannot be resolved or is not a folder leaves top holding only its folder and no
    // entries.
    if (root != juce::File() && realRoot.isNotEmpty() && root.isDirectory())
        walk(top, realRoot, 0);
}

juce::String PresetFolderScan::realPathOfLinkToFollow(const juce::File& link, const juce::String& realParent) const
{
    // Comparing at "/" boundaries keeps "/p/presets2" from counting as inside "/p/presets".
    const auto isWithin = [](const juce::String& path, const juce::String& folder)
    { return path == folder || path.startsWith(folder + "/"); };

    const auto real = realPathOf(link);
    // Refuses a link that resolves outside the real root, and one whose target is the parent
    // folder or above it. For example, a link in /r/a pointing to /r is refused because "/r/a"
    // lies within "/r".
    if (real.isEmpty() || ! isWithin(real, realRoot) || isWithin(realParent, real))
        return {};
    return real;
}

void PresetFolderScan::walk(Folder& into, const juce::String& realPath, int depth)
{
    // listed is checked only on entry, so a folder that is already being listed still lists all
    // its files.
    if (depth > limits.maxDepth || listed > limits.maxListedFiles)
        return;

    std::vector<SubFolder> subFolders;
    readFolder(into.folder, subFolders, into.files);
    // The stable sort keeps the listing's order for names the comparator finds equal.
    std::stable_sort(subFolders.begin(), subFolders.end(), [](const SubFolder& a, const SubFolder& b)
                     { return NaturalFileComparator::compareElements(a.folder, b.folder) < 0; });

    for (const auto& subFolder : subFolders)
    {
        if (visited >= limits.maxVisitedEntries)
            break;
        // A plain sub-folder extends the parent's real path by its name without a realpath call;
        // only links are resolved.
        const auto realSubPath = subFolder.isLink ? realPathOfLinkToFollow(subFolder.folder, realPath)
                                                  : realPath + "/" + subFolder.folder.getFileName();
        if (realSubPath.isEmpty())
            continue;
        Folder child;
        child.folder = subFolder.folder;
        walk(child, realSubPath, depth + 1);
        into.folders.push_back(std::move(child));
    }

    presetfiles::sortNaturally(into.files);
    // This folder's files are counted only after its sub-folders were walked, so they limit only
    // folders read later.
    listed += into.files.size();
}

void PresetFolderScan::readFolder(const juce::File& folder, std::vector<SubFolder>& subFolders,
                                  juce::Array<juce::File>& files)
{
    // The entry types come with the folder's listing, so most entries cost no look of their own;
    // only links (and file systems that give no type) are looked at, following the link.
    std::unique_ptr<DIR, decltype(&::closedir)> listing(::opendir(folder.getFullPathName().toRawUTF8()), &::closedir);
    if (listing == nullptr)
        return;

    // Reaching the visited cap stops the listing midway, and the remaining entries are never read.
    while (visited < limits.maxVisitedEntries)
    {
        const auto* entry = ::readdir(listing.get());
        if (entry == nullptr)
            break;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        // Counting starts after "." and ".." are skipped, so those two never use up the cap.
        ++visited;

        auto type = entry->d_type;
        const bool isLink = type == DT_LNK;
        if (isLink || type == DT_UNKNOWN)
        {
            struct stat info;
            // fstatat with flags 0 follows the link, so a link takes its target's type. A failed
            // stat, such as a broken link, skips the entry.
            if (::fstatat(::dirfd(listing.get()), entry->d_name, &info, 0) != 0)
                continue;
            // Anything that is neither a folder nor a regular file becomes DT_UNKNOWN and is
            // dropped below.
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        }

        const auto name = juce::String::fromUTF8(entry->d_name);
        if (type == DT_DIR)
        {
            subFolders.push_back({ folder.getChildFile(name), isLink });
        }
        else if (type == DT_REG && name.matchesWildcard(pattern, ! juce::File::areFileNamesCaseSensitive()))
        {
            // The pattern match ignores letter case wherever file names are not case-sensitive.
            files.add(folder.getChildFile(name));
        }
    }
}
} // namespace plvq
