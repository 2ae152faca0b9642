#pragma once

#include <juce_core/juce_core.h>

namespace plvq
{
/** How preset names (the text of "params" "progname", a path relative to a preset folder
    without extension, "/" between folders) map to files, and which names may be saved.

    A name's file is the folder's child at that relative path with "." and the extension
    appended, never replaced: "Kick 2.1" is "Kick 2.1.thd3preset", not "Kick 2.thd3preset". A
    name that already ends with the extension (in any letter case) keeps it once.

    Plain functions; any thread. */
namespace presetfiles
{
/** The file a name stands for inside folder, for reading: folder parts and ".." are followed as
    written and an absolute name stays absolute (after an import the name is the imported file's
    own name and stepping reads its folder). An empty file when folder is. */
juce::File fileForName(const juce::File& folder, const juce::String& name, const juce::String& extension);

/** Why a typed name may not be saved, or an empty text when it may: it is blank, absolute
    ("/..." or "~..."), holds an empty, blank, "." or ".." folder part, a control character, a
    backslash, or a part too long for a file name (with the extension, maxNameBytes bytes). */
juce::String whyNameCannotBeSaved(const juce::String& name, const juce::String& extension);

/** The longest file name the file systems the program runs on take, in UTF-8 bytes. */
constexpr int maxNameBytes = 255;

/** The file to save a name into, always inside folder; an empty file when the name is refused
    (whyNameCannotBeSaved) or folder is empty. */
juce::File fileToSave(const juce::File& folder, const juce::String& name, const juce::String& extension);

/** The text after the last "/" or "\" of a name (all of it when it has neither). */
juce::String lastNamePart(const juce::String& name);

/** Files sorted as a person reads their names (NaturalFileComparator). */
void sortNaturally(juce::Array<juce::File>& files);

/** The preset file next to current in its folder, stepping forward (next) or backward with
    wrap-around and passing over files without the extension; an empty file when the folder is
    missing, holds fewer than two files, current is not among them or no other preset is there.
    Reads the folder only. */
juce::File steppedFile(const juce::File& current, bool next, const juce::String& extension);
} // namespace presetfiles
} // namespace plvq
