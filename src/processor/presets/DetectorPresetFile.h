#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Detector presets: the detector's settings apart from the sounds, as XML files in the
    "Detector" folder of the data folder. A file's root is "plugindata" holding copies of the
    live "eq" node (input filter and analyser settings) and "trig" node (trigger settings and
    display ranges), and nothing else.

    A file being loaded is outside input: it is read and checked completely before anything of
    the live tree changes, and only its "eq" and "trig" nodes reach the live tree, stripped of
    run-time parts (display blobs, the editor's page flag, command nodes) and of numbers that are
    not finite ("nan", "inf", "1e999"; the live values stay), so a crafted file can neither run a
    command, touch the sounds nor put NaN into a setting. "params" "detectorpreset" only ever holds a path
    inside the folder.

    Threads: message thread only (the data tree).
*/
class DetectorPresetFile
{
public:
    /** The "plugindata" tree a save writes: deep copies of root's "eq" and "trig" without "vd",
        "eq"/"params" "visible" and "trig"/"params" "playbackmode". root is not changed. */
    static juce::ValueTree makePresetTree(const juce::ValueTree& root);

    /** The file text: XML declaration, CR LF line ends, lines wrapped at 60 characters. */
    static juce::String toXmlText(const juce::ValueTree& presetTree);

    /** Writes root's detector settings to target through a hidden temporary file beside it, so a
        failed write leaves an existing target as it was. On success, and when target lies inside
        folder, sets root's "params" "detectorpreset" to the relative path (with undo). Returns
        false, changing nothing, when the file could not be written. */
    static bool save(juce::ValueTree& root, const juce::File& target, const juce::File& folder,
                     juce::UndoManager* undoManager);

    /** Detector preset files longer than this are not read (a preset takes a few KB). */
    static constexpr juce::int64 maxFileBytes = juce::int64(1) << 24;

    /** The cleaned preset tree of a file, or an invalid tree when the file is not a detector
        preset: missing, not a regular file (a folder, a FIFO, a device), longer than maxFileBytes,
        not starting with "<?xml", not well-formed, a root other than "plugindata" or no "eq" or
        "trig" node in it. Its values are held to the editor's ranges (StateValueRanges). */
    static juce::ValueTree read(const juce::File& file);

    /** Lays the file's settings over root with undo: the live bands are replaced by the file's,
        every other setting of the file is taken over. A refused file changes nothing and returns
        false. "detectorpreset" is set only for a file inside folder. */
    static bool load(juce::ValueTree& root, const juce::File& file, const juce::File& folder,
                     juce::UndoManager* undoManager);

    /** file's path relative to folder with "/" separators, or an empty text when the file does
        not lie inside folder (at any depth). */
    static juce::String relativeName(const juce::File& file, const juce::File& folder);
};
