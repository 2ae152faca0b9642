// The product's default data tree and the bindings of its host-parameter slots.

#include "processor/Thudra3AudioProcessor.h"

#include "dsp/filters/ThudraFilterFactory.h"
#include "frame/EnvelopeViewSettings.h"
#include "frame/FilterTree.h"
#include "frame/ParameterHeader.h"
#include "frame/SharedTimeView.h"

using namespace plvq;

namespace
{
/** Several defaults are single-precision constants stored widened to double
    (0.1 becomes 0.10000000149011612). */
double widened(float value)
{
    // The stored double is the float's exact value, not the nearest double to the decimal, so a
    // literal such as 0.1f lands in the tree as 0.10000000149011612.
    return static_cast<double>(value);
}

/** A new node appended to parent before its keys are written, so that the processor's tree
    listener hears every key. */
juce::ValueTree appendNode(juce::ValueTree& parent, const juce::Identifier& type)
{
    // A juce::ValueTree is a shared handle, so the node returned below is the very node now inside
    // parent, and writes through it reach the tree and its listeners.
    juce::ValueTree node(type);
    parent.appendChild(node, nullptr);
    return node;
}

/** "min", "max" and "minwidth" of a view range. */
void writeViewRange(juce::ValueTree& node, double min, double max, float minWidth)
{
    node.setProperty(idMin, min, nullptr);
    node.setProperty(idMax, max, nullptr);
    // Only the minimum width goes through the float widening; min and max are stored as the
    // doubles given.
    node.setProperty(idMinWidth, widened(minWidth), nullptr);
}
} // namespace

// Order matters here: eqTree and trigTree are appended to stateTree before their children are
// added, and the sample pool is built last, once the sampler node and its layer list exist.
void Thudra3AudioProcessor::createStateTree()
{
    // Writes a key, then binds a host slot to it, so that the slot's default is the key's default.
    const auto writeAndBind = [this](juce::ValueTree& node, const juce::Identifier& key, const juce::var& value,
                                     int slot, const ParameterRange& range, const char* name,
                                     const char* shortName)
    {
        node.setProperty(key, value, nullptr);
        bindHostParameter(node, key, &range, name, shortName, slot);
    };

    // 1. User-wide defaults, only where the settings file left the key missing.
    if (globalParamsTree.isValid())
    {
        // Each key is tested on its own, so a settings file that holds some of them keeps those
        // values and gains only the missing ones.
        if (! globalParamsTree.hasProperty(idSelectSamplesOnLoad))
            globalParamsTree.setProperty(idSelectSamplesOnLoad, false, nullptr);
        if (! globalParamsTree.hasProperty(idDefaultStorage))
            globalParamsTree.setProperty(idDefaultStorage, 1, nullptr);
        if (! globalParamsTree.hasProperty(idPresetSwitchTails))
            globalParamsTree.setProperty(idPresetSwitchTails, false, nullptr);
    }

    // 2. The waveform overview's range.
    samplePositionRange = ParameterRange(juce::String(), 0.0f, 1024.0f);

    // 3. "params".
    auto& params = paramsTree;
    // Stays 0 until updateGuiData writes the signal history's latest time here on each tick.
    params.setProperty(idTimestamp, 0.0, nullptr);
    writeAndBind(params, idLevelDry, -80.0, levelDryParameterIndex, rangeOutputLevel, "Dry Level", "DryLev");
    writeAndBind(params, idLevelWet, 0.0, levelWetParameterIndex, rangeOutputLevel, "Volume", "Volume");
    writeAndBind(params, idDryWet, 100.0, dryWetParameterIndex, rangePercent, "Output Mix", "OutMix");
    params.setProperty(idDryWetMode, 0, nullptr);
    // prepareStateForSave strips this key, so a saved state never carries it and every load starts
    // from this default.
    params.setProperty(idRecInput, false, nullptr);
    params.setProperty(idRecPreroll, 250.0, nullptr);
    params.setProperty(idRecPostroll, 500.0, nullptr);
    params.setProperty(idRecCountLim, 10, nullptr);
    writeAndBind(params, idBypass, false, bypassParameterIndex, rangeOnOff, "Bypass", "Bypass");
    params.setProperty(idProgName, "Init", nullptr);
    params.setProperty(idPresetDesc, "Click here to edit this preset description.", nullptr);
    params.setProperty(idMidiCh, 0, nullptr);
    params.setProperty(idMidiNoteLow, 0, nullptr);
    params.setProperty(idMidiNoteHigh, 127, nullptr);
    // beforeStateAssign reads this flag: while it is set, the incoming state's eq and trig nodes
    // are dropped and the live ones stay.
    params.setProperty(idDetectionLock, false, nullptr);

    // 4. "eq": input equaliser and analysers.
    eqTree = juce::ValueTree(idEq);
    // The member handle refers to the same node as the one appended, so later writes through
    // eqTree change stateTree.
    stateTree.appendChild(eqTree, nullptr);

    auto eqParams = appendNode(eqTree, idParams);
    eqParams.setProperty(idListen, false, nullptr);
    // updateGuiData feeds the analysers only while this is true, so both stay idle by default.
    eqParams.setProperty(idVisible, false, nullptr);
    eqParams.setProperty(idAnalyzerPreEnabled, false, nullptr);
    // The post-filter analyser is fed only when the pre-filter one is enabled as well, so this
    // true has no effect while idAnalyzerPreEnabled is false.
    eqParams.setProperty(idAnalyzerPostEnabled, true, nullptr);
    eqParams.setProperty(idAnalyzerResolution, 0, nullptr);
    eqParams.setProperty(idAnalyzerDecay, 2, nullptr);
    eqParams.setProperty(idFilterGainRange, 1, nullptr);

    auto freqRangeNode = appendNode(eqTree, idFreqRange);
    writeViewRange(freqRangeNode, 50.0, 15000.0, 0.1f);
    auto gainRangeNode = appendNode(eqTree, idGainRange);
    writeViewRange(gainRangeNode, -80.0, 0.0, 0.2f);

    // isStateAcceptable passes this factory to StateUpgrade, so it must exist before any loaded
    // state is checked.
    filterFactory = std::make_unique<ThudraFilterFactory>();

    auto filters = appendNode(eqTree, idFilters);
    // One default band; beforeStateAssign removes live bands beyond the incoming count, so a state
    // with one band leaves exactly this one to be overwritten.
    filters.appendChild(createFilterTree(0, nullptr, 1000.0f, 0.0f, 1.0f, 0.71f, 2.0f, 1.0f), nullptr);

    appendNode(eqTree, idAnlzDataPre);
    appendNode(eqTree, idAnlzDataPost);

    // 5. "trig": detector settings and display data.
    trigTree = juce::ValueTree(idTrig);
    stateTree.appendChild(trigTree, nullptr);

    auto valueRange = appendNode(trigTree, idDispValueRange);
    writeViewRange(valueRange, -55.0, 5.0, 0.1f);
    auto timeRangeNode = appendNode(trigTree, idDispTimeRange);
    writeViewRange(timeRangeNode, -5.0, 0.0, 0.1f);

    auto trigParams = appendNode(trigTree, idParams);
    // Trigger range -40 to 0 dB; the decision limits a hit's recorded level to the upper
    // threshold.
    writeAndBind(trigParams, idThresholdMin, -40.0, thresholdMinParameterIndex, rangeTriggerLevel, "Threshold",
                 "Thrshd");
    writeAndBind(trigParams, idThresholdMax, 0.0, thresholdMaxParameterIndex, rangeTriggerLevel, "Trig Max Level",
                 "TrgMax");
    writeAndBind(trigParams, idHoldTime, 20.0, holdTimeParameterIndex, rangeHoldTime, "Holdtime", "HldTme");
    writeAndBind(trigParams, idRetrigLev, 40.0, retrigLevelParameterIndex, rangeRetrigLevel, "Retrig Level", "RTgLev");
    writeAndBind(trigParams, idHysteresis, 3.0, hysteresisParameterIndex, rangeHysteresis, "Hysteresis", "Hyst");
    trigParams.setProperty(idTimeGrid, 0, nullptr);
    trigParams.setProperty(idTriggerAlgorithm, 0, nullptr);

    // Display data filled by displayPublisher on each timer tick; prepareStateForSave keeps these
    // nodes.
    appendNode(trigTree, idEvents);
    appendNode(trigTree, idPreTrigSignal);
    appendNode(trigTree, idPlaybackEvents);

    // 6. "sampler": layer list and generator settings.
    auto sampler = appendNode(stateTree, idSampler);
    // The layer list: beforeStateAssign empties it with undo, and prepareStateForSave strips
    // storage, selection and not-found flags from its layers.
    appendNode(sampler, idSList);

    // Built off the tree with its two channel nodes and appended whole; prepareStateForSave
    // removes it, so saved states never hold an overview.
    juce::ValueTree overview(idSOverview);
    overview.appendChild(juce::ValueTree(idCh0), nullptr);
    overview.appendChild(juce::ValueTree(idCh1), nullptr);
    sampler.appendChild(overview, nullptr);

    auto samplerParams = appendNode(sampler, idParams);
    samplerParams.setProperty(idPoly, 8, nullptr);
    samplerParams.setProperty(idWvZoom, 1.0, nullptr);
    writeAndBind(samplerParams, idXFade, 25.0, crossfadeParameterIndex, rangePercent, "Crossfade", "XFade");
    writeAndBind(samplerParams, idDynamics, 100.0, dynamicsParameterIndex, rangePercent200, "Dynamics", "Dyna");
    writeAndBind(samplerParams, idMod1, 0.0, knob1ParameterIndex, rangeZeroToOne, "Mod a", "Moda");
    writeAndBind(samplerParams, idMod2, 0.0, knob2ParameterIndex, rangeZeroToOne, "Mod b", "Modb");
    samplerParams.setProperty(idMod1Name, "a", nullptr);
    samplerParams.setProperty(idMod2Name, "b", nullptr);
    writeAndBind(samplerParams, idPitch, 0.0, tuningParameterIndex, rangeTuning, "Tuning", "Tuning");

    // The range node gets its keys before it is appended, so the tree's listeners hear only the
    // append, not each key.
    juce::ValueTree visRange(idVisRange);
    visRange.setProperty(idMin, sharedtimeview::defaultMinMs, nullptr);
    visRange.setProperty(idMax, sharedtimeview::defaultMaxMs, nullptr);
    samplerParams.appendChild(visRange, nullptr);
    samplerParams.setProperty(idShowRefEnv, envelopeviewsettings::showReferenceByDefault, nullptr);
    samplerParams.setProperty(idShowEnvNumbers, envelopeviewsettings::showNumbersByDefault, nullptr);

    // 7. The sample pool follows the layer list from here on, so that every state loaded later,
    // the initial one included, gives its layers their sounds.
    samplePool = std::make_unique<SamplePoolManager>(sampler, undoManager.get());
}
