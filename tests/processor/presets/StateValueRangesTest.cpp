// A state whose numbers lie far beyond what the editor can set (±1e308, as a damaged or hostile
// file holds them): at load every value a page shows is held to the nearer end of its range, and
// values within their ranges are kept exactly.

#include "processor/ProcessorTestSupport.h"

#include "frame/ProductKeys.h"
#include "processor/presets/StateValueRanges.h"
#include "support/RichState.h"

#include <functional>
#include <vector>

using namespace plvq;

namespace
{
using StateValueRangesTest = FreshDataFolder;

juce::ValueTree child(const juce::ValueTree& node, const std::vector<const juce::Identifier*>& path)
{
    auto found = node;
    for (const auto* type : path)
        found = found.getChildWithName(*type);
    return found;
}

juce::ValueTree layerList(const juce::ValueTree& root)
{
    return child(root, { &idSampler, &idSList });
}

/** The first sample layer, the first layer of the group, the synth layer. */
juce::ValueTree sampleLayer(const juce::ValueTree& root)
{
    return layerList(root).getChildWithName(idSample);
}

juce::ValueTree synthLayer(const juce::ValueTree& root)
{
    return layerList(root).getChildWithName(idSynth1);
}

void loadText(Thudra3AudioProcessor& processor, const juce::String& text)
{
    processor.setStateInformation(text.toRawUTF8(), static_cast<int>(text.getNumBytesAsUTF8()));
}

TEST_F(StateValueRangesTest, NumbersBeyondTheEditorsRangesAreHeldToTheNearerEndAtLoad)
{
    Thudra3AudioProcessor processor;
    juce::Random random(7);
    const auto rich = testing_support::richState(processor, random);

    using NodeOf = std::function<juce::ValueTree(const juce::ValueTree&)>;
    const auto at = [](std::initializer_list<const juce::Identifier*> list) -> NodeOf
    {
        // A copy: the list's own array lives only as long as the expression that made it.
        std::vector<const juce::Identifier*> path(list);
        return [path](const juce::ValueTree& root) { return child(root, path); };
    };
    const NodeOf sample = sampleLayer;
    const NodeOf synth = synthLayer;
    const NodeOf band = [](const juce::ValueTree& root) { return child(root, { &idEq, &idFilters }).getChild(0); };
    const NodeOf group = [](const juce::ValueTree& root) { return layerList(root).getChildWithName(idSGroup); };
    const NodeOf stage = [](const juce::ValueTree& root)
    { return child(sampleLayer(root), { &idEnvVol, &idStages }).getChild(0); };
    const NodeOf rule = [](const juce::ValueTree& root) { return child(synthLayer(root), { &idModList, &idModRule }); };

    const struct
    {
        const char* what;
        NodeOf node;
        const juce::Identifier& key;
        double highEnd; // what +1e308 becomes
        double lowEnd;  // what -1e308 becomes
    } cases[] = {
        // The pages the issue showed: "inf dB", "infR", "-inf ms" and a blank trigger display.
        { "layer gain", sample, idGain, 36.0, -60.0 },
        { "layer pan", sample, idPan, 100.0, -100.0 },
        { "layer transposition", sample, idPitch, 12.0, -12.0 },
        { "fade-in", sample, idFadeInTime, 500.0, 0.0 },
        { "fade-out", sample, idFadeOutTime, 500.0, 0.0 },
        { "lower threshold", at({ &idTrig, &idParams }), idThresholdMin, 20.0, -100.0 },
        { "upper threshold", at({ &idTrig, &idParams }), idThresholdMax, 20.0, -100.0 },
        { "hold time", at({ &idTrig, &idParams }), idHoldTime, 500.0, 1.0 },
        { "retrigger level", at({ &idTrig, &idParams }), idRetrigLev, 40.0, 1.0 },
        { "hysteresis", at({ &idTrig, &idParams }), idHysteresis, 24.0, 0.0 },
        { "beat grid", at({ &idTrig, &idParams }), idTimeGrid, 8.0, 0.0 },
        { "display level axis", at({ &idTrig, &idDispValueRange }), idMin, 20.0, -100.0 },
        { "display time axis", at({ &idTrig, &idDispTimeRange }), idMax, 0.0, -10.0 },
        { "display axis slider width", at({ &idTrig, &idDispTimeRange }), idMinWidth, 1.0, 0.0 },
        // The other pages.
        { "dry level", at({ &idParams }), idLevelDry, 20.0, -80.0 },
        { "output mix", at({ &idParams }), idDryWet, 100.0, 0.0 },
        { "recorded hits", at({ &idParams }), idRecCountLim, 64.0, 1.0 },
        { "MIDI channel", at({ &idParams }), idMidiCh, 16.0, 0.0 },
        { "bypass switch", at({ &idParams }), idBypass, 1.0, 1.0 },
        { "equaliser view, frequency", at({ &idEq, &idFreqRange }), idMax, 30000.0, 10.0 },
        { "equaliser view, level", at({ &idEq, &idGainRange }), idMin, 30.0, -120.0 },
        { "analyser size", at({ &idEq, &idParams }), idAnalyzerResolution, 2.0, 0.0 },
        { "band type", band, idType, 5.0, 0.0 },
        { "band frequency", band, idFreq, 30000.0, 10.0 },
        { "band gain", band, idGain, 40.0, -40.0 },
        { "band width", band, idBw, 8.0, 0.01f },
        { "band slope", band, idSlope, rangeFilterSlope.end, rangeFilterSlope.start },
        { "voice limit", at({ &idSampler, &idParams }), idPoly, 17.0, 0.0 },
        { "crossfade", at({ &idSampler, &idParams }), idXFade, 100.0, 0.0 },
        { "dynamics", at({ &idSampler, &idParams }), idDynamics, 200.0, 0.0 },
        { "waveform zoom", at({ &idSampler, &idParams }), idWvZoom, 8.0, 1.0 },
        { "tuning", at({ &idSampler, &idParams }), idPitch, 12.0, -12.0 },
        { "group mode", group, idSGroupMode, 3.0, 0.0 },
        { "group weight", group, idTriggerWeight, StateValueRanges::maxTriggerWeight, 0.0 },
        { "synth note", synth, idOscPitch, 127.0, 0.0 },
        { "synth fine tuning", synth, idPitchFine, 50.0, -50.0 },
        { "synth waveform", synth, idOscType, 6.0, 0.0 },
        { "layer filter type", at({ &idSampler, &idSList, &idSample, &idFilter }), idType, 8.0, 0.0 },
        { "layer filter frequency", at({ &idSampler, &idSList, &idSample, &idFilter }), idFreq, 30000.0, 10.0 },
        { "level modulation", at({ &idSampler, &idSList, &idSample, &idModList }), idLevelMod, 200.0, 0.0 },
        { "pitch modulation", at({ &idSampler, &idSList, &idSample, &idModList }), idPitchModMax, 48.0, -48.0 },
        // The mode becomes 1 (octaves, -4..4) or 0 (Hz, 10..30000).
        { "filter modulation bound", at({ &idSampler, &idSList, &idSample, &idModList }), idFiltModMin, 4.0, 10.0 },
        { "modulation rule target", rule, idTarget, 699.0, 0.0 },
        // Target 699 (a level point, percent) or 0 (no unit, -1..1).
        { "modulation rule bound", rule, idMax, 100.0, -1.0 },
        // Target 699 (percent, 0..100) or 0 (no unit, 0..1), held either way as the engine plays it.
        { "envelope amount", at({ &idSampler, &idSList, &idSample, &idEnvMod }), idModFactN, 100.0, -1.0 },
        { "envelope polarity", at({ &idSampler, &idSList, &idSample, &idEnvMod }), idPol, 2.0, 0.0 },
        { "envelope point level", stage, idTarget, 1.0, 0.0 },
        { "envelope point length", stage, idDuration, 100000.0, 0.0 },
        { "envelope curve", stage, idC1y, 1.0, 0.0 },
    };

    for (const auto* number : { "1e308", "-1e308" })
    {
        // A fresh instance each time: the first state switches the detection lock on, which keeps
        // the detector's settings through the next state.
        const bool high = number[0] == '1';
        Thudra3AudioProcessor loading;
        loadText(loading, testing_support::withEveryNumberAs(rich, number));
        for (const auto& c : cases)
        {
            const auto node = c.node(loading.stateTree);
            ASSERT_TRUE(node.hasProperty(c.key)) << c.what;
            EXPECT_EQ(static_cast<double>(node.getProperty(c.key)), high ? c.highEnd : c.lowEnd)
                << c.what << " from " << number;
        }
    }

    // Values within their ranges come through exactly as they were.
    loadText(processor, rich.createXml()->toString());
    EXPECT_EQ(static_cast<double>(band(processor.stateTree).getProperty(idFreq)), 200.0);
    EXPECT_EQ(static_cast<double>(band(processor.stateTree).getProperty(idBw)), 1.0);
    EXPECT_EQ(static_cast<double>(stage(processor.stateTree).getProperty(idC1x)),
              static_cast<double>(stage(rich).getProperty(idC1x)));
}
} // namespace
