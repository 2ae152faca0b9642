/*
 * Checks the host's paths with POSIX stat and lstat. statOf follows links, so a link counts as the
 * file it leads to; existsAsAnything uses lstat, so it also sees a link whose target is gone.
 * kindOf turns a mode that is not a regular file into the words the failure messages use.
 * checkReadable and checkWritable return a Result that names the file by its role, and
 * checkWritable fills target only when it succeeds. isSameFile compares device and inode, and
 * falls back to comparing paths.
 */
#include "HostFileChecks.h"

#include "frame/RegularFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace
{
bool statOf(const juce::File& file, struct stat& info)
{
    // The empty File is refused before stat is called, so a default path never counts as existing.
    return file != juce::File() && ::stat(file.getFullPathName().toRawUTF8(), &info) == 0;
}

bool existsAsAnything(const juce::File& file)
{
    struct stat info;
    // lstat does not follow the last link, so a dangling link still exists here even though statOf
    // fails for it.
    return file != juce::File() && ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0;
}

juce::String kindOf(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "a device";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    // Callers reach this only after S_ISREG has failed, so any other type gets this general
    // wording.
    return "not a regular file";
}
} // namespace

bool HostFileChecks::isRegularFile(const juce::File& file)
{
    return plvq::RegularFile::isRegular(file);
}

bool HostFileChecks::isSameFile(const juce::File& first, const juce::File& second)
{
    if (first == juce::File() || second == juce::File())
        return false;

    struct stat a, b;
    // Inodes are compared only when both stats succeed: a path and a link to it give the same
    // st_dev and st_ino. If either is missing, equal paths still match, so a new output name that
    // spells out the input is caught.
    if (statOf(first, a) && statOf(second, b))
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return first == second;
}

juce::Result HostFileChecks::checkReadable(const juce::File& file, const juce::String& what, juce::int64 maxBytes)
{
    const auto path = file.getFullPathName();
    struct stat info;
    if (!statOf(file, info))
        return juce::Result::fail("The " + what + " file " + path + " does not exist");
    if (!S_ISREG(info.st_mode))
        return juce::Result::fail("The " + what + " file " + path + " is " + kindOf(info) + "; only regular files are read");
    // The size test comes after the regular-file test. When maxBytes is the int64 maximum, as for
    // the input, no file is too large.
    if ((juce::int64) info.st_size > maxBytes)
        return juce::Result::fail("The " + what + " file " + path + " is larger than "
                                  + juce::File::descriptionOfSizeInBytes(maxBytes));
    return juce::Result::ok();
}

juce::Result HostFileChecks::checkWritable(const juce::File& file, const juce::String& what, const NamedFiles& others,
                                           juce::File& target)
{
    const auto path = file.getFullPathName();
    // isAbsolutePath is false for an empty path, so an empty path and a relative one fail with the
    // same message.
    if (!juce::File::isAbsolutePath(path))
        return juce::Result::fail("The " + what + " path is empty or not absolute");

    // The others are compared before stat, so even a name that does not exist yet is refused when
    // it equals one of them.
    for (const auto& [other, otherWhat] : others)
        if (isSameFile(file, other))
            return juce::Result::fail("The " + what + " file " + path + " is the " + otherWhat
                                      + " file; give it a name of its own");

    struct stat info;
    if (!statOf(file, info))
    {
        // A dangling link or a name in a missing folder.
        if (existsAsAnything(file))
            return juce::Result::fail("The " + what + " path " + path + " is a link to nothing");
        if (!file.getParentDirectory().isDirectory())
            return juce::Result::fail("The folder of the " + what + " file " + path + " does not exist");
        // A new name: target is the path as given, unresolved. Every failure above leaves target
        // untouched.
        target = file;
        return juce::Result::ok();
    }

    if (!S_ISREG(info.st_mode))
        return juce::Result::fail("The " + what + " path " + path + " is " + kindOf(info)
                                  + "; only a regular file or a new name is replaced");

    // The permission bits, not access(): a process run by root may write anything.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return juce::Result::fail("The " + what + " file " + path + " is read-only");

    // realpath resolves every link and relative segment into a buffer of PATH_MAX bytes, so target
    // is the file the link leads to, and the link itself is left in place.
    char resolved[PATH_MAX];
    if (::realpath(path.toRawUTF8(), resolved) == nullptr)
        return juce::Result::fail("The " + what + " path " + path + " cannot be resolved");
    target = juce::File(juce::CharPointer_UTF8(resolved));
    return juce::Result::ok();
}
