// The product's state hooks: cleaning of saved and loaded trees, the detection lock around an
// assignment, and the upgrade of older states.

#include "processor/Thudra3AudioProcessor.h"

#include "frame/ParameterHeader.h"
#include "frame/TreeUtilities.h"
#include "processor/StateUpgrade.h"

using namespace plvq;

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

    // The merge adds and overwrites but never removes: the incoming layer list is rebuilt into
    // an empty one.
    auto liveLayers = stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    for (int i = liveLayers.getNumChildren(); --i >= 0;)
        liveLayers.removeChild(i, undoManager.get());

    if (! rememberedDetectionLock)
    {
        auto liveBands = eqTree.getChildWithName(idFilters);
        const int incomingBands = mergedState.getChildWithName(idEq).getChildWithName(idFilters).getNumChildren();
        while (liveBands.getNumChildren() > incomingBands)
            liveBands.removeChild(liveBands.getNumChildren() - 1, undoManager.get());
    }
    else
    {
        // The live detector settings stay as they are.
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
    // A preset file never switches the lock or the equaliser view; a host state restores both.
    if (loadingPresetFile.load())
    {
        paramsTree.setProperty(idDetectionLock, rememberedDetectionLock, nullptr);
        auto eqParams = eqTree.getChildWithName(idParams);
        if (eqParams.isValid())
            eqParams.setProperty(idVisible, rememberedEqVisible, nullptr);
    }
}

bool Thudra3AudioProcessor::isStateAcceptable(juce::ValueTree& loadedState)
{
    return StateUpgrade::upgrade(loadedState, *filterFactory);
}
