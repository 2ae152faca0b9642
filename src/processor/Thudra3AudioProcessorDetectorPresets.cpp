// Detector presets of the product's processor: the file work lies in DetectorPresetFile.

#include "processor/Thudra3AudioProcessor.h"

#include "processor/presets/DetectorPresetFile.h"

bool Thudra3AudioProcessor::saveDetectorPreset(const juce::File& target)
{
    return DetectorPresetFile::save(stateTree, target, getDetectorPresetFolder(), undoManager.get());
}

bool Thudra3AudioProcessor::loadDetectorPreset(const juce::File& file)
{
    return DetectorPresetFile::load(stateTree, file, getDetectorPresetFolder(), undoManager.get());
}
