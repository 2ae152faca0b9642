/*
 * Turns the chooser's answer into sample layers. show builds a file request from the stored
 * folder, with a preview pane beside the list. Its callback stores the last file's folder, finds
 * where the selection ends and hands the paths to add. The two helpers are pure and only read the
 * trees they are given.
 */
#include "ui/samples/LoadSamplesDialog.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "ui/samples/OpenSamplePreview.h"
#include "ui/toolkit/PluginEditor.h"

#include <vector>

namespace LoadSamplesDialog
{
InsertionPoint insertionPointAfterSelection(const juce::ValueTree& layerList)
{
    std::vector<juce::ValueTree> selected;
    // With nothing selected, the index -1 makes add append to the layer list itself.
    if (plvq::collectLayers(layerList, selected, true) == 0)
        return { layerList, -1 };

    // The last collected layer decides the spot, in its own parent; for example, a last selected
    // layer at index 2 of a group gives that group and index 3.
    const auto& last = selected.back();
    auto parent = last.getParent();
    return { parent, parent.indexOf(last) + 1 };
}

juce::File startFolder(const juce::var& storedPath)
{
    const auto path = storedPath.toString();
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return {};
    const juce::File folder(path);
    return folder.isDirectory() ? folder : juce::File();
}

void show(plvq::PluginEditor& editor, AddSampleFiles add)
{
    plvq::UiServices::FileRequest request;
    request.title = "Load Samples...";
    request.initialLocation = startFolder(editor.getGlobalParams()[idSampleChooserPath]);
    request.preview = std::make_shared<OpenSamplePreview>(&editor);
    request.multipleFiles = true;

    juce::Component::SafePointer<plvq::PluginEditor> guard(&editor);
    editor.getUiServices().chooseFilesToOpen(request, [guard, add](const juce::Array<juce::File>& chosen)
    {
        // An empty answer changes nothing, not even the stored folder.
        if (guard == nullptr || chosen.isEmpty())
            return;

        juce::StringArray paths;
        for (const auto& file : chosen)
            paths.add(file.getFullPathName());

        auto globals = guard->getGlobalParams();
        globals.setProperty(idSampleChooserPath, chosen.getLast().getParentDirectory().getFullPathName(),
                            guard->getUndoManager());

        // The insertion point is worked out only when the answer arrives, so it follows the
        // selection at that moment.
        const auto point = insertionPointAfterSelection(guard->getSubTree(idSampler, idSList));
        if (add && point.parent.isValid())
            add(paths, point.parent, point.index);
    });
}
} // namespace LoadSamplesDialog
