#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plvq
{
class PluginEditor;
}

/** "Load Samples...": the file chooser through which the user adds sample layers, with the
    preview pane beside its list. The chosen files become layers after the last selected layer
    (in that layer's parent, so into its group), or at the end of the layer list when nothing is
    selected; the chooser starts in "globalparams" "samplechooserpath" and writes the last chosen
    file's folder back with undo.

    Message thread only; the chooser's answer arrives later, and nothing happens when the editor
    has closed by then. */
namespace LoadSamplesDialog
{
/** Where new layers go: the parent node and the index in it (-1: append). */
struct InsertionPoint
{
    juce::ValueTree parent;
    int index = -1;
};

/** Makes one sample layer per readable file of paths in parent at index (-1 appends), in order;
    the main editor's file-adding operation. */
using AddSampleFiles = std::function<void(const juce::StringArray& paths, juce::ValueTree parent, int index)>;

/** After the last selected layer of the layer list (looking one level into groups), or the end
    of the list when none is selected. */
InsertionPoint insertionPointAfterSelection(const juce::ValueTree& layerList);

/** The folder the chooser starts in: the stored path when it names an existing folder by an
    absolute path, otherwise none (the system's default). */
juce::File startFolder(const juce::var& storedPath);

/** Opens the chooser through the editor's services; add receives the chosen files. */
void show(plvq::PluginEditor& editor, AddSampleFiles add);
} // namespace LoadSamplesDialog
