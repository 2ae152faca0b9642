// The sample page's file buttons: previous and next file of the folder, and a replacement file
// chosen in a dialog; both put the file in with applyNewSampleFile.

#include "ui/sound/SamplePane.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/Thudra3AudioProcessor.h"
#include "sound/sample/SampleAudioFormats.h"
#include "ui/samples/OpenSamplePreview.h"
#include "ui/sound/SampleFileNavigation.h"
#include "ui/toolkit/PluginEditor.h"

using namespace plvq;

void SamplePane::loadNeighbourFile (bool next)
{
    // A callback in onLoadNeighbourFile takes over entirely; otherwise the page steps only for one
    // layer whose stored path is absolute.
    if (onLoadNeighbourFile)
    {
        onLoadNeighbourFile (next);
        return;
    }
    if (selectedLayers.getNumTrees() != 1)
        return;
    const auto path = selectedLayers.getTree (0).getProperty (idFilePath).toString();
    if (! juce::File::isAbsolutePath (path))
        return;
    const auto neighbour = findNeighbourSampleFile (audioFormats, juce::File (path), next);
    // A default File means there is no neighbour, and the layer stays as it is.
    if (neighbour != juce::File())
        applyNewSampleFile (neighbour);
}

void SamplePane::replaceSampleFile (const juce::String& missingPath)
{
    if (onReplaceSampleFile)
    {
        onReplaceSampleFile (missingPath);
        return;
    }
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;

    UiServices::FileRequest request;
    request.title = "Replace with new sample file retaining current storage settings.";
    // The last folder used by this chooser is the starting place, when it is an absolute path.
    const auto chooserPath = globalParams.getProperty (idSampleChooserPath).toString();
    if (juce::File::isAbsolutePath (chooserPath))
        request.initialLocation = juce::File (chooserPath);
    // A missing path overrides the title and the start: the missing file's folder, or no start at
    // all when that path is relative.
    if (missingPath.isNotEmpty())
    {
        request.title = "Replace sample: " + missingPath;
        request.initialLocation = juce::File::isAbsolutePath (missingPath)
                                      ? juce::File (missingPath).getParentDirectory() : juce::File();
    }
    request.preview = std::make_shared<OpenSamplePreview> (editor);
    request.multipleFiles = false;

    juce::Component::SafePointer<SamplePane> safe (this);
    editor->getUiServices().chooseFilesToOpen (request, [safe] (const juce::Array<juce::File>& chosen)
    {
        if (safe == nullptr || chosen.isEmpty())
            return;
        auto* owner = safe->getPluginEditor();
        const auto file = chosen.getFirst();
        // Only a regular file is opened to test it: a FIFO would block the editor.
        if (! createReaderForSampleFile (safe->audioFormats, file))
        {
            if (owner != nullptr)
                owner->getUiServices().showFileCannotBeLoaded();
            return;
        }
        safe->applyNewSampleFile (file);
        // On success the chosen file's folder becomes the chooser's start for the next dialog.
        if (safe != nullptr && safe->globalParams.isValid())
            safe->globalParams.setProperty (idSampleChooserPath, file.getParentDirectory().getFullPathName(),
                                            safe->getUndoManager());
    });
}

void SamplePane::applyNewSampleFile (const juce::File& file)
{
    if (selectedLayers.getNumTrees() != 1)
        return;
    // Local handles: the insert and the removal rebind the page, which replaces selectedLayers.
    auto old = selectedLayers.getTree (0);
    // The old tree and its parent are both needed, since the replacement goes in at the old tree's
    // index.
    auto parent = old.getParent();
    if (! old.isValid() || ! parent.isValid())
        return;
    auto* undo = getUndoManager();
    auto* editor = getPluginEditor();
    const int index = parent.indexOf (old);
    const bool hadSelected = old.hasProperty (idSelected);
    const auto wasSelected = old.getProperty (idSelected);

    auto copy = makeReplacementLayer (old, file);
    // The copy is inserted before the old layer is removed, so it takes the same place in the
    // parent.
    parent.addChild (copy, index, undo);
    parent.removeChild (old, undo);

    // The sample pool is synced once the tree holds the new layer.
    if (editor != nullptr)
        if (auto* product = dynamic_cast<Thudra3AudioProcessor*> (&editor->getPluginProcessor()))
            product->getSamplePool().syncSounds (false);

    // The selection flag ends up as the old layer had it, present with its value or absent.
    if (hadSelected)
        copy.setProperty (idSelected, wasSelected, undo);
    else
        copy.removeProperty (idSelected, undo);
    // The label follows the new file; for example "kick.wav" gives "kick".
    copy.setProperty (idLabel, file.getFileNameWithoutExtension(), undo);
}
