#include "processor/StateUpgrade.h"

#include "frame/ParameterHeader.h"
#include "frame/TreeUtilities.h"
#include "generator/layers/LayerConversions.h"
#include "generator/layers/LayerList.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace plvq;

const juce::String StateUpgrade::programVersion("3.5.4");

namespace
{
/** Layouts up to this version kept the voice mode in "trig" "params" "playbackmode". */
const juce::String lastVersionWithPlaybackMode("3.2.0");
/** Layouts before this version kept modulation, filter and visible range once for all layers. */
const juce::String firstVersionWithLayerSettings("3.4.0");

/** "poly" of the old voice modes: 2 gate, 1 one voice, anything else the highest setting
    (17, which the generator treats as its limit). */
int polyForPlaybackMode(int playbackMode)
{
    if (playbackMode == 2)
        return 0;
    if (playbackMode == 1)
        return 1;
    return 17;
}

juce::ValueTree getOrAppendChild(juce::ValueTree& parent, const juce::Identifier& type)
{
    auto child = parent.getChildWithName(type);
    if (! child.isValid())
    {
        child = juce::ValueTree(type);
        parent.appendChild(child, nullptr);
    }
    return child;
}

/** A value of the shared settings as stored, or the fallback when it is missing. */
juce::var sharedOr(const juce::ValueTree& shared, const juce::Identifier& key, const juce::var& fallback)
{
    return shared.hasProperty(key) ? shared.getProperty(key) : fallback;
}

void scaleRange(juce::ValueTree& range, double factor)
{
    range.setProperty(idMin, static_cast<double>(range.getProperty(idMin)) * factor, nullptr);
    range.setProperty(idMax, static_cast<double>(range.getProperty(idMax)) * factor, nullptr);
}

/** Moves the shared modulation and filter settings into each layer and converts visible ranges
    from samples to milliseconds. */
void upgradeLayerSettings(juce::ValueTree& state)
{
    auto sampler = state.getChildWithName(idSampler);
    auto shared = sampler.getChildWithName(idParams);
    std::vector<juce::ValueTree> layers;
    collectLayers(sampler.getChildWithName(idSList), layers, false);

    // Samples to milliseconds at the layer's rate; 44.1 kHz when the rate is missing or unusable
    // (a rate of 0 or less from a damaged state would turn the range into infinities).
    constexpr double fallbackRateHz = 44100.0;
    double samplesToMs = 1000.0 / fallbackRateHz;

    const int sharedFilterType = layerconversion::readInt(shared.getProperty(idOutFiltType));

    for (auto layer : layers)
    {
        auto mod = getOrAppendChild(layer, idModList);
        mod.setProperty(idLevelMod, sharedOr(shared, idLevelMod, 100.0), nullptr);
        mod.setProperty(idPitchModMin, sharedOr(shared, idPitchModMin, 0.0), nullptr);
        mod.setProperty(idPitchModMax, sharedOr(shared, idPitchModMax, 0.0), nullptr);
        mod.setProperty(idPitchModSource, 4, nullptr); // the relative hit level
        mod.setProperty(idPitchModRand, sharedOr(shared, idPitchModRand, 0.0), nullptr);

        if (sharedFilterType != 0)
        {
            mod.setProperty(idFiltModMin, sharedOr(shared, idFiltModMin, 0.0), nullptr);
            mod.setProperty(idFiltModMax, sharedOr(shared, idFiltModMax, 0.0), nullptr);
            mod.setProperty(idFilterModRand, 0.0, nullptr);
            mod.setProperty(idFilterModMode, 0, nullptr); // bounds in Hz
            mod.setProperty(idFilterModSource, 4, nullptr);

            auto filter = getOrAppendChild(layer, idFilter);
            filter.setProperty(idType, sharedFilterType, nullptr);
            filter.setProperty(idGain, shared.getProperty(idOutFilReso), nullptr);
            filter.setProperty(idBw, shared.getProperty(idOutFilBw), nullptr);
        }

        const double rateHz = static_cast<double>(layer.getProperty(idSampleRate, fallbackRateHz));
        samplesToMs = 1000.0 / (std::isfinite(rateHz) && rateHz >= 1.0 ? rateHz : fallbackRateHz);

        auto layerRange = layer.getChildWithName(idVisRange);
        if (layerRange.isValid())
            scaleRange(layerRange, samplesToMs);
    }

    auto sharedRange = shared.getChildWithName(idVisRange);
    if (! sharedRange.isValid())
        return;

    scaleRange(sharedRange, samplesToMs);

    const bool rangeLocked = static_cast<bool>(shared.getProperty(idVRangeLock, true));
    if (! rangeLocked && ! layers.empty())
    {
        const auto firstRange = layers.front().getChildWithName(idVisRange);
        if (firstRange.isValid())
        {
            sharedRange.setProperty(idMin, firstRange.getProperty(idMin), nullptr);
            sharedRange.setProperty(idMax, firstRange.getProperty(idMax), nullptr);
        }
    }
}
} // namespace

bool StateUpgrade::upgrade(juce::ValueTree& state, const plvq::FilterFactory& filterFactory)
{
    const int version = versionStringToNumber(state.getProperty(idVersion).toString());
    if (version > versionStringToNumber(programVersion))
        return false;

    if (version <= versionStringToNumber(lastVersionWithPlaybackMode))
    {
        const auto trigParams = state.getChildWithName(idTrig).getChildWithName(idParams);
        auto samplerParams = state.getChildWithName(idSampler).getChildWithName(idParams);
        if (samplerParams.isValid())
            samplerParams.setProperty(
                idPoly, polyForPlaybackMode(layerconversion::readInt(trigParams.getProperty(idPlaybackMode))), nullptr);
    }

    if (version < versionStringToNumber(firstVersionWithLayerSettings))
        upgradeLayerSettings(state);

    for (auto band : state.getChildWithName(idEq).getChildWithName(idFilters))
    {
        if (! band.hasType(idFilter) || band.hasProperty(idPoles))
            continue;
        // getPrototype clamps the type to the factory's list.
        if (const auto* prototype = filterFactory.getPrototype(layerconversion::readInt(band.getProperty(idType))))
            band.setProperty(idPoles, static_cast<double>(prototype->getDefaultPoles()), nullptr);
    }

    return true;
}
