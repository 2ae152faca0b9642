// The editor's commands to the product's processor ("guievents" nodes), and the sample and preset
// operations behind them. Message thread only.

#include "processor/Thudra3AudioProcessor.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"
#include "processor/edits/DestructiveSampleEdits.h"
#include "processor/presets/PortablePreset.h"

namespace
{
/** "storage" as a sound id; a value beyond the int range saturates (a plain conversion of such a
    double is undefined), one that is not a number names no sound. */
int commandSoundId(const juce::ValueTree& command)
{
    return plvq::layerconversion::readInt(command.getProperty(idStorage, -1), -1);
}
} // namespace

void Thudra3AudioProcessor::handleGuiEvent(juce::ValueTree& command)
{
    // A command that names a sound right after an undo must find the sound that the restored
    // layer names, before the undo manager's change message has brought the pool in step.
    if (undoSoundResync != nullptr
        && (command.hasType(idSListPreview) || command.hasType(idExportSample) || command.hasType(idCropIntSample)
            || command.hasType(idMixdownToMonoSample)))
        undoSoundResync->syncIfPending();

    if (command.hasType(idSListPreview))
    {
        generator->queuePreview(commandSoundId(command));
    }
    else if (command.hasType(idTdMouseDown))
    {
        // The level first: the audio thread reads it once it sees a flag.
        manualTriggerLevel.store(static_cast<float>(static_cast<double>(command.getProperty(plvq::idGain))));
        manualTriggerHeld.store(true);
        manualTriggerPending.store(true);
    }
    else if (command.hasType(idTdMouseUp))
    {
        manualTriggerHeld.store(false);
    }
    else if (command.hasType(idExportSample))
    {
        // The sender keeps its handle on the node, so the outcome travels back on it: a layer is
        // switched to the file only when the file was written.
        const bool written = exportSample(commandSoundId(command), commandFile(command));
        command.setProperty(idSucceeded, written, nullptr);
    }
    else if (command.hasType(idPreviewSample))
    {
        previewPlayer->playFile(command.getProperty(plvq::idFilePath).toString(), sampleRateHz);
    }
    else if (command.hasType(plvq::idMakePresetPortable))
    {
        makePresetPortable();
    }
    else if (command.hasType(idCropIntSample))
    {
        cropInternalSample(commandSoundId(command));
    }
    else if (command.hasType(idMixdownToMonoSample))
    {
        mixInternalSampleToMono(commandSoundId(command));
    }
    else if (command.hasType(plvq::idLoadProgram))
    {
        // The outcome travels back on the node, so that the editor can say when a file cannot be
        // loaded.
        const auto file = commandFile(command);
        command.setProperty(idSucceeded, file != juce::File() && loadPresetFile(file), nullptr);
    }
    else if (command.hasType(idLoadDetectorPreset))
    {
        command.setProperty(idSucceeded, loadDetectorPreset(commandFile(command)), nullptr);
    }
    else if (command.hasType(idSaveDetectorPreset))
    {
        saveDetectorPreset(commandFile(command));
    }
    else if (command.hasType(plvq::idMidiPresetChange))
    {
        loadPresetByIndex(static_cast<int>(command.getProperty(plvq::idVal)));
    }
    else
    {
        plvq::PluginProcessor::handleGuiEvent(command);
    }
}

//==============================================================================
bool Thudra3AudioProcessor::exportSample(int soundId, const juce::File& target)
{
    return DestructiveSampleEdits::exportSample(*samplePool, soundId, target);
}

bool Thudra3AudioProcessor::cropInternalSample(int soundId)
{
    return DestructiveSampleEdits::cropInternalSample(*samplePool, soundId, undoManager.get());
}

bool Thudra3AudioProcessor::mixInternalSampleToMono(int soundId)
{
    return DestructiveSampleEdits::mixInternalSampleToMono(*samplePool, soundId, undoManager.get());
}

void Thudra3AudioProcessor::makePresetPortable()
{
    const auto presets = getDataSubfolder("Presets");
    const auto initPreset = presets == juce::File() ? juce::File() : presets.getChildFile("Init.thd3preset");
    PortablePreset::apply(stateTree, PortablePreset::readSource(initPreset, initialState), undoManager.get());
}
