// The sample page's actions menu: crop, mixdown, where the audio lives (inside the state or in a
// WAV file), removal, export and reveal of the selected sample layers.

#include "ui/sound/SamplePane.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/Thudra3AudioProcessor.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/sound/SampleExportNames.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/widgets/PopupMenuCallback.h"

#include <set>

using namespace plvq;

namespace
{
/** Dialogs wait this long, so that the menu has gone before they show. */
constexpr int dialogDelayMs = 10;

// The action lives in a PopupMenuCallback held by the item, so items need no ID to dispatch on.
void addMenuItemWithCallback (juce::PopupMenu& menu, const juce::String& text, std::function<void()> action,
                              bool enabled)
{
    juce::PopupMenu::Item item (text);
    item.itemID = -1;
    item.customCallback = new PopupMenuCallback (std::move (action));
    item.isEnabled = enabled;
    menu.addItem (std::move (item));
}

bool isMissing (const juce::ValueTree& layer)
{
    return (bool) layer.getProperty (idSampleNotFound, false);
}

// Storage 0 when absent; in this file 1 marks audio kept in a file on disk.
int storageOf (const juce::ValueTree& layer)
{
    return (int) layer.getProperty (idStorLoc, 0);
}

// -1 stands in when the layer has no storage id.
juce::ValueTree commandFor (const juce::Identifier& type, const juce::ValueTree& layer)
{
    juce::ValueTree command (type);
    command.setProperty (idStorage, layer.getProperty (idStorage, -1), nullptr);
    return command;
}
} // namespace

void SamplePane::actionsMenu()
{
    // A callback set in onActionsMenu replaces the menu entirely.
    if (onActionsMenu)
    {
        onActionsMenu();
        return;
    }
    createActionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (actionsButton.get()));
}

juce::PopupMenu SamplePane::createActionsMenu()
{
    // The flags are taken once, when the menu is built; crop and mixdown keep the anyExternal of
    // that moment. Example: with one stereo layer stored on disk, "mixdown to mono" is enabled but
    // only shows the impossible warning.
    bool anyMissing = false, anyMultichannel = false, anyExternal = false;
    for (const auto& layer : selectedLayers.getTrees())
    {
        anyMissing = anyMissing || isMissing (layer);
        anyMultichannel = anyMultichannel || (int) layer.getProperty (idNumChannels, 1) > 1;
        anyExternal = anyExternal || storageOf (layer) == 1;
    }
    const juce::String noun = selectedLayers.getNumTrees() > 1 ? "samples" : "sample";

    juce::Component::SafePointer<SamplePane> safe (this);
    // Wraps a member function so that the item does nothing once the page has gone.
    auto run = [safe] (auto member)
    {
        return [safe, member]
        {
            if (safe != nullptr)
                (safe.getComponent()->*member)();
        };
    };
    // The disk actions run storeSamplesOnDisk only after callAfter's delay, and the page is
    // checked both when the item fires and when the delay ends.
    auto later = [safe] (bool moveToDisk)
    {
        return [safe, moveToDisk]
        {
            if (safe == nullptr)
                return;
            if (auto* editor = safe->getPluginEditor())
                editor->getUiServices().callAfter (dialogDelayMs, *safe, [safe, moveToDisk]
                {
                    if (safe != nullptr)
                        safe->storeSamplesOnDisk (moveToDisk);
                });
        };
    };

    juce::PopupMenu menu;
    addMenuItemWithCallback (menu, "crop " + noun, [safe, anyExternal]
    {
        if (safe != nullptr)
            safe->cropSamples (anyExternal);
    }, true);
    addMenuItemWithCallback (menu, "mixdown to mono", [safe, anyExternal]
    {
        if (safe != nullptr)
            safe->mixdownSamples (anyExternal);
    }, anyMultichannel);
    menu.addSeparator();
    addMenuItemWithCallback (menu, "move " + noun + " to internal storage", run (&SamplePane::moveSamplesToInternal),
                             anyExternal && ! anyMissing);
    // Moving and exporting both need every selected layer's audio to be present.
    addMenuItemWithCallback (menu, "move " + noun + " to disk..", later (true), ! anyMissing);
    addMenuItemWithCallback (menu, "remove " + noun + " from plugin", run (&SamplePane::removeSamples), true);
    menu.addSeparator();
    addMenuItemWithCallback (menu, "export to disk..", later (false), ! anyMissing);
    addMenuItemWithCallback (menu, juce::String ("show in ") + juce::String::charToString (0xfb01) + "nder..",
                             run (&SamplePane::revealSamples), anyExternal && ! anyMissing);
    return menu;
}

// Warnings wait the same delay and are dropped when the page or its editor is gone by then.
void SamplePane::deferMessage (const juce::String& title, const juce::String& message)
{
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    juce::Component::SafePointer<SamplePane> safe (this);
    editor->getUiServices().callAfter (dialogDelayMs, *this, [safe, title, message]
    {
        if (safe != nullptr)
            if (auto* owner = safe->getPluginEditor())
                owner->getUiServices().showWarning (title, message);
    });
}

void SamplePane::cropSamples (bool anyExternal)
{
    // Any external layer blocks the crop of all of them, not only its own.
    if (anyExternal)
    {
        deferMessage ("Cropping impossible.", "Samples using external storage cannot be cropped. Move the samples "
                                              "to internal storage to apply destructive changes.");
        return;
    }
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    for (const auto& layer : selectedLayers.getTrees())
    {
        if (isMissing (layer))
            continue;
        const auto range = getSampleActiveRange (layer);
        // A layer whose active range starts at 0 and reaches its length is skipped; with a length
        // of 1000, a range of 0 to 1000 sends nothing, and 100 to 1000 sends a crop.
        if (range.getStart() <= 0 && (int) layer.getProperty (idLen, 0) <= range.getEnd())
            continue;
        editor->postGuiEvent (commandFor (idCropIntSample, layer));
    }
}

void SamplePane::mixdownSamples (bool anyExternal)
{
    if (anyExternal)
    {
        deferMessage ("Mixdown to Mono impossible.",
                      "Samples using external storage cannot be mixed down to mono. Move the samples to internal "
                      "storage to apply destructive changes.");
        return;
    }
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    for (const auto& layer : selectedLayers.getTrees())
        if (! isMissing (layer) && (int) layer.getProperty (idNumChannels, 1) > 1)
            editor->postGuiEvent (commandFor (idMixdownToMonoSample, layer));
}

void SamplePane::moveSamplesToInternal()
{
    auto* editor = getPluginEditor();
    auto* product = editor != nullptr ? dynamic_cast<Thudra3AudioProcessor*> (&editor->getPluginProcessor())
                                      : nullptr;
    // Nothing moves unless the editor's processor is the product processor that owns the sample
    // pool.
    if (product == nullptr)
        return;
    for (const auto& layer : selectedLayers.getTrees())
        if (storageOf (layer) != 0)
            product->getSamplePool().setSampleStorage (layer, 0, getUndoManager());
}

void SamplePane::removeSamples()
{
    // Local handles: each removal may rebind the page.
    const auto layers = selectedLayers.getTrees();
    // The list is copied first as well, so the group cleanup still reaches it after the removals.
    auto list = layerList;
    auto* undo = getUndoManager();
    // Layers are removed from the last to the first.
    for (int i = layers.size(); --i >= 0;)
    {
        auto layer = layers.getReference (i);
        auto parent = layer.getParent();
        if (parent.isValid())
            parent.removeChild (layer, undo);
    }
    // Groups are cleaned up once, after all the removals.
    if (list.isValid())
        dissolveSmallGroups (list, undo);
}

void SamplePane::revealSamples()
{
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    // The set also drops duplicate paths, so each file is revealed once.
    std::set<juce::String> paths; // ascending, code point by code point
    for (const auto& layer : selectedLayers.getTrees())
    {
        const auto path = layer.getProperty (idFilePath).toString();
        // Only layers in storage 1 with an absolute path are revealed; the browser is not asked
        // when none qualify.
        if (storageOf (layer) == 1 && juce::File::isAbsolutePath (path))
            paths.insert (path);
    }
    juce::Array<juce::File> files;
    for (const auto& path : paths)
        files.add (juce::File (path));
    if (! files.isEmpty())
        editor->getUiServices().revealInFileBrowser (files);
}
