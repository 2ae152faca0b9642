// The product's state hooks: cleaning of saved and loaded trees, the detection lock and the
// blocking of the generator around an assignment, the preset-switch tails, and the upgrade of
// older states.

#include "processor/Thudra3AudioProcessor.h"

#include "frame/ParameterHeader.h"
#include "frame/TreeUtilities.h"
#include "processor/StateUpgrade.h"
#include "processor/presets/StateValueRanges.h"

#include <cmath>

using namespace plvq;

namespace
{
/** The wet gain that the output mix aims at with the live settings. The smoother's current gain
    belongs to the audio thread, which writes it every block; the target is read from the tree
    here instead, and differs from the current gain only during a 2 ms ramp. */
float liveWetGain(const juce::ValueTree& root)
{
    const auto settings = BlockSettings::readFrom(root);
    OutputMix::Settings mix;
    mix.dryWetMode = settings.dryWetMode;
    mix.levelDryDb = static_cast<float>(settings.levelDryDb);
    mix.levelWetDb = static_cast<float>(settings.levelWetDb);
    mix.dryWetPercent = static_cast<float>(settings.dryWetPercent);

    float dryGain = 0.0f;
    float wetGain = 0.0f;
    OutputMix::targetGains(mix, dryGain, wetGain);
    // A level beyond fastExp2's range would turn every tail into infinities.
    return std::isfinite(wetGain) ? wetGain : 0.0f;
}
} // namespace

void Thudra3AudioProcessor::prepareStateForSave(juce::ValueTree& state)
{
    plvq::PluginProcessor::prepareStateForSave(state);

    auto sampler = state.getChildWithName(idSampler);
    auto overview = sampler.getChildWithName(idSOverview);
    if (overview.isValid())
        sampler.removeChild(overview, nullptr);

    auto layers = sampler.getChildWithName(idSList);
    removePropertyRecursive(layers, idStorage, nullptr);
    removePropertyRecursive(layers, idSelected, nullptr);
    removePropertyRecursive(layers, idSampleNotFound, nullptr);

    auto bands = state.getChildWithName(idEq).getChildWithName(idFilters);
    removePropertyRecursive(bands, idSelected, nullptr);

    auto params = state.getChildWithName(idParams);
    if (params.isValid())
        params.removeProperty(idRecInput, nullptr);
}

void Thudra3AudioProcessor::beforeStateAssign(juce::ValueTree& mergedState)
{
    rememberedDetectionLock = static_cast<bool>(paramsTree.getProperty(idDetectionLock));
    rememberedEqVisible = static_cast<bool>(eqTree.getChildWithName(idParams).getProperty(idVisible));
    rememberedTailGain = liveWetGain(stateTree);

    // No hit of the old layer list plays against the half-merged tree.
    generator->beginStateAssign();

    // The merge adds and overwrites but never removes: the incoming layer list is rebuilt into
    // an empty one, exactly as the merged tree holds it.
    auto liveLayers = stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    for (int i = liveLayers.getNumChildren(); --i >= 0;)
        liveLayers.removeChild(i, undoManager.get());

    if (! rememberedDetectionLock)
    {
        // Surplus live bands go; the remaining ones are overwritten band by band by the merge.
        const auto incomingBands = mergedState.getChildWithName(idEq).getChildWithName(idFilters);
        auto liveBands = eqTree.getChildWithName(idFilters);
        if (incomingBands.isValid())
            while (liveBands.getNumChildren() > incomingBands.getNumChildren())
                liveBands.removeChild(liveBands.getNumChildren() - 1, undoManager.get());
    }
    else
    {
        // The live input filter, analyser and detector settings stay as they are.
        for (const auto& type : { idEq, idTrig })
        {
            auto child = mergedState.getChildWithName(type);
            if (child.isValid())
                mergedState.removeChild(child, nullptr);
        }
    }
}

void Thudra3AudioProcessor::afterStateAssign()
{
    const bool presetFile = loadingPresetFile.load();

    // A preset file never switches the lock or the equaliser view; a host state restores both.
    if (presetFile)
    {
        paramsTree.setProperty(idDetectionLock, rememberedDetectionLock, nullptr);
        auto eqParams = eqTree.getChildWithName(idParams);
        if (eqParams.isValid())
            eqParams.setProperty(idVisible, rememberedEqVisible, nullptr);
    }

    const bool ringOut = presetFile && static_cast<bool>(globalParamsTree.getProperty(idPresetSwitchTails));
    // Every layer gets its sound; the sounds no layer names any more fade, or ring out.
    samplePool->syncSounds(ringOut);

    // The old preset's voices play on as tails at the wet gain they had before the switch.
    if (ringOut)
        generator->setTailGain(rememberedTailGain);

    // The generator takes the assigned layer list at the next block, which unblocks it.
    generator->endStateAssign();
}

bool Thudra3AudioProcessor::isStateAcceptable(juce::ValueTree& loadedState)
{
    if (! StateUpgrade::upgrade(loadedState, *filterFactory))
        return false;
    StateValueRanges::apply(loadedState);
    return true;
}
