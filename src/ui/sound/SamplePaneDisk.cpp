// The sample page's "move to disk" and "export to disk": where to write (a save dialog for one
// layer, a folder for several), the overwrite question, and the export of each layer.

#include "ui/sound/SamplePane.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/sound/SampleExportNames.h"
#include "ui/toolkit/PluginEditor.h"

using namespace plvq;

namespace
{
// One label per layer in the layers' order, so sampleExportTargets can pair each target with the
// layer at the same index, as exportToFolder relies on.
juce::StringArray labelsOf (const juce::Array<juce::ValueTree>& layers)
{
    juce::StringArray labels;
    for (const auto& layer : layers)
        labels.add (layer.getProperty (idLabel).toString());
    return labels;
}
} // namespace

// One layer goes through a save dialog, and any other count, zero included, goes through a folder
// dialog. Both answer later, so each callback holds a SafePointer and checks that the page and its
// editor still exist before acting.
void SamplePane::storeSamplesOnDisk (bool moveToDisk)
{
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    auto& services = editor->getUiServices();
    juce::Component::SafePointer<SamplePane> safe (this);

    if (selectedLayers.getNumTrees() == 1)
    {
        const auto layer = selectedLayers.getTree (0);
        const auto path = layer.getProperty (idFilePath).toString();
        // An absolute stored path proposes that file; otherwise the file is named from the layer's
        // label in the working directory. The extension then becomes wav either way.
        const auto initial = juce::File::isAbsolutePath (path)
                                 ? juce::File (path)
                                 : juce::File::getCurrentWorkingDirectory().getChildFile (
                                       legalSampleFileName (layer.getProperty (idLabel).toString()));
        UiServices::FileRequest request;
        request.title = moveToDisk ? "Choose where to store the sample on disk." : "Export sample to disk.";
        request.initialLocation = initial.withFileExtension ("wav");
        request.patterns = "*.wav";
        request.multipleFiles = false;
        services.chooseFileToSave (request, [safe, moveToDisk] (const juce::File& chosen)
        {
            auto* owner = safe != nullptr ? safe->getPluginEditor() : nullptr;
            // A default File is taken as no choice, and nothing happens.
            if (owner == nullptr || chosen == juce::File())
                return;
            // The extension is forced to wav whatever was typed, and the overwrite check is made
            // on that final name.
            const auto target = chosen.withFileExtension ("wav");
            if (! target.exists())
            {
                safe->exportToFile (target, moveToDisk);
                return;
            }
            owner->getUiServices().showOkCancel (
                "Replace existing file?",
                target.getFullPathName() + " already exists at the chosen location. Do you want to overwrite the file?",
                [safe, target, moveToDisk] (bool ok)
                {
                    if (ok && safe != nullptr)
                        safe->exportToFile (target, moveToDisk);
                });
        });
        return;
    }

    UiServices::FileRequest request;
    request.title = moveToDisk ? "Choose where to store the selected samples on disk."
                               : "Select a folder to export the selected samples to.";
    request.multipleFiles = false;
    services.chooseFolder (request, [safe, moveToDisk] (const juce::File& folder)
    {
        auto* owner = safe != nullptr ? safe->getPluginEditor() : nullptr;
        if (owner == nullptr || folder == juce::File())
            return;
        int existing = 0;
        // The targets are counted so that one question covers them all; example: three layers
        // whose targets include two existing files ask about "2 files".
        for (const auto& target : sampleExportTargets (folder, labelsOf (safe->selectedLayers.getTrees())))
            existing += target.exists() ? 1 : 0;
        if (existing == 0)
        {
            safe->exportToFolder (folder, moveToDisk);
            return;
        }
        owner->getUiServices().showOkCancel (
            "Replace existing Files ?",
            juce::String (existing) + " files already exist at the chosen location. Do you want to overwrite them?",
            [safe, folder, moveToDisk] (bool ok)
            {
                if (ok && safe != nullptr)
                    safe->exportToFolder (folder, moveToDisk);
            });
    });
}

void SamplePane::exportToFile (const juce::File& target, bool moveToDisk)
{
    // The selection as it is now: it may have changed while the dialog was open.
    if (selectedLayers.getNumTrees() != 1)
        return;
    // A failure is reported through deferMessage, so the warning shows after the dialog has gone.
    if (! exportOneSample (selectedLayers.getTree (0), target, moveToDisk))
        deferMessage ("File cannot be written.", target.getFullPathName());
}

void SamplePane::exportToFolder (const juce::File& folder, bool moveToDisk)
{
    // The targets are computed again from the selection as it is now, so labels and targets still
    // pair by index.
    const auto layers = selectedLayers.getTrees();
    const auto targets = sampleExportTargets (folder, labelsOf (layers));
    juce::StringArray failed;
    // Layers flagged as not found are skipped without a message; every failed path is gathered
    // into one warning, one path per line.
    for (int i = 0; i < layers.size(); ++i)
        if (! (bool) layers.getReference (i).getProperty (idSampleNotFound, false)
            && ! exportOneSample (layers.getReference (i), targets.getReference (i), moveToDisk))
            failed.add (targets.getReference (i).getFullPathName());
    if (! failed.isEmpty())
        deferMessage ("File cannot be written.", failed.joinIntoString ("\n"));
}

// Returns false without an editor or a valid layer, or when the command node does not come back
// with idSucceeded set.
bool SamplePane::exportOneSample (juce::ValueTree layer, const juce::File& target, bool moveToDisk)
{
    auto* editor = getPluginEditor();
    if (editor == nullptr || ! layer.isValid())
        return false;
    juce::ValueTree command (idExportSample);
    // -1 stands in when the layer has no storage id.
    command.setProperty (idStorage, layer.getProperty (idStorage, -1), nullptr);
    command.setProperty (idFilePath, target.getFullPathName(), nullptr);
    editor->postGuiEvent (command);
    // The processor answers on the node; without that answer the file is not trusted, and a layer
    // whose audio would be lost is never switched to it.
    if (! (bool) command.getProperty (idSucceeded, false))
        return false;
    // Moving switches the layer to storage 1 at the written path and drops its embedded data, all
    // through the undo manager so the switch can be undone.
    if (moveToDisk)
    {
        auto* undo = getUndoManager();
        layer.setProperty (idFilePath, target.getFullPathName(), undo);
        layer.setProperty (idStorLoc, 1, undo);
        layer.removeProperty (idData, undo);
    }
    return true;
}
