/*
 * Maps preset names to files and checks names before they are saved. withExtension appends the
 * extension once, fileForName joins the result under a folder, and fileToSave also requires
 * whyNameCannotBeSaved to accept the name and the joined file to lie inside the folder.
 * steppedFile lists the current file's folder in natural order and walks from the current file to
 * the nearest other file with the extension.
 */
#include "ui/editor/presets/PresetFileNames.h"

#include "frame/NaturalFileComparator.h"

namespace plvq::presetfiles
{
namespace
{
juce::String withExtension(const juce::String& name, const juce::String& extension)
{
    const auto dotted = "." + extension;
    // The suffix test ignores case, but the extension is always re-added as given. For example,
    // "Snare.THD3PRESET" loses its last 11 characters and becomes "Snare.thd3preset".
    const auto stem = name.endsWithIgnoreCase(dotted) ? name.dropLastCharacters(dotted.length()) : name;
    return stem + dotted;
}

bool hasControlCharacter(const juce::String& text)
{
    // Code points below 0x20 and DEL (0x7f) count as control characters.
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;
    return false;
}
} // namespace

juce::File fileForName(const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    if (folder == juce::File())
        return {};
    return folder.getChildFile(withExtension(name, extension));
}

juce::String whyNameCannotBeSaved(const juce::String& name, const juce::String& extension)
{
    if (name.trim().isEmpty())
        return "The name is empty.";
    if (name.startsWithChar('/') || name.startsWithChar('~'))
        return "The name must not start with \"/\" or \"~\".";
    if (name.containsChar('\\'))
        return "The name must not contain \"\\\"; separate folders with \"/\".";
    if (hasControlCharacter(name))
        return "The name must not contain control characters.";

    // Splits on "/" only; empty tokens are kept, so "Drums//Kick" or a trailing "/" yields an
    // empty part, which is refused below.
    const auto parts = juce::StringArray::fromTokens(name, "/", "");
    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];
        if (part.trim().isEmpty() || part == "." || part == "..")
            return "Folder names must not be empty, \".\" or \"..\".";
        // Only the last part becomes a file name with the extension, so only it is measured with
        // one. A 245-byte last part plus ".thd3preset" is 256 bytes and is refused.
        const auto bytes = juce::String(i == parts.size() - 1 ? withExtension(part, extension) : part).getNumBytesAsUTF8();
        if (bytes > static_cast<size_t>(maxNameBytes))
            return "The name is too long.";
    }
    return {};
}

juce::File fileToSave(const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    if (folder == juce::File() || whyNameCannotBeSaved(name, extension).isNotEmpty())
        return {};
    const auto file = fileForName(folder, name, extension);
    // The joined file must still lie under folder, otherwise the result is an empty file.
    return file.isAChildOf(folder) ? file : juce::File();
}

juce::String lastNamePart(const juce::String& name)
{
    // Both separators are checked, so names written with backslashes also yield their last part.
    const int slash = juce::jmax(name.lastIndexOfChar('/'), name.lastIndexOfChar('\\'));
    return name.substring(slash + 1);
}

void sortNaturally(juce::Array<juce::File>& files)
{
    NaturalFileComparator comparator;
    files.sort(comparator, true);
}

juce::File steppedFile(const juce::File& current, bool next, const juce::String& extension)
{
    const auto folder = current.getParentDirectory();
    if (current == juce::File() || folder == juce::File() || ! folder.isDirectory())
        return {};

    auto files = folder.findChildFiles(juce::File::findFiles, false, "*");
    // With fewer than two files there is nothing to step to.
    if (files.size() < 2)
        return {};
    sortNaturally(files);

    const int start = files.indexOf(current);
    if (start < 0)
        return {};

    const int count = files.size();
    int index = start;
    for (;;)
    {
        // Adding count - 1 steps back by one without going negative: with 5 files at index 0, (0 +
        // 4) % 5 = 4.
        index = (index + (next ? 1 : count - 1)) % count;
        // Coming back to start after a full lap means no other file carries the extension.
        if (index == start)
            return {};
        if (files.getReference(index).hasFileExtension(extension))
            break;
    }

    const auto& candidate = files.getReference(index);
    return candidate.getFullPathName() == current.getFullPathName() ? juce::File() : candidate;
}
} // namespace plvq::presetfiles
