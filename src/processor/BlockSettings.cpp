#include "processor/BlockSettings.h"

#include "frame/ParameterHeader.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
double readDouble(const juce::ValueTree& node, const juce::Identifier& key)
{
    const double value = static_cast<double>(node.getProperty(key));
    return std::isfinite(value) ? value : 0.0;
}

/** Through a finite double, so that a stored 1e30 or NaN cannot reach an undefined conversion. */
int readInt(const juce::ValueTree& node, const juce::Identifier& key)
{
    const double value = readDouble(node, key);
    constexpr double low = static_cast<double>(std::numeric_limits<int>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(juce::jlimit(low, high, value));
}

/** A setting held to the range that the editor and the host parameter set: a state, a preset or
    any other writer of the tree may hold anything (a negative "hysteresis" ends every hit at once
    and lets the next one start, stacking voices). An infinity reads as the nearer end, NaN as the
    range's start ("off" for the retrigger level and the hysteresis). */
double readInRange(const juce::ValueTree& node, const juce::Identifier& key, const plvq::ParameterRange& range)
{
    return static_cast<double>(range.clampValue(static_cast<double>(node.getProperty(key))));
}

/** A double that is not finite reads as false; text as JUCE reads it ("1", "true"). */
bool readBool(const juce::ValueTree& node, const juce::Identifier& key)
{
    const auto& value = node.getProperty(key);
    if (value.isDouble())
        return readDouble(node, key) != 0.0;
    return static_cast<bool>(value);
}
} // namespace

BlockSettings BlockSettings::readFrom(const juce::ValueTree& root)
{
    using namespace plvq;

    BlockSettings s;

    const auto params = root.getChildWithName(idParams);
    s.editorsOpen = readInt(params, idEditorsOpen) > 0;
    s.recordInput = readBool(params, idRecInput);
    s.midiChannel = readInt(params, idMidiCh);
    s.midiNoteLow = readInt(params, idMidiNoteLow);
    s.midiNoteHigh = readInt(params, idMidiNoteHigh);
    s.recPrerollMs = readDouble(params, idRecPreroll);
    s.recPostrollMs = readDouble(params, idRecPostroll);
    s.dryWetMode = readInt(params, idDryWetMode);
    s.levelDryDb = readInRange(params, idLevelDry, rangeOutputLevel);
    s.levelWetDb = readInRange(params, idLevelWet, rangeOutputLevel);
    s.dryWetPercent = readInRange(params, idDryWet, rangePercent);

    const auto eqParams = root.getChildWithName(idEq).getChildWithName(idParams);
    s.listen = readBool(eqParams, idListen);
    s.eqVisible = readBool(eqParams, idVisible);
    s.analyzerPreEnabled = readBool(eqParams, idAnalyzerPreEnabled);
    s.analyzerPostEnabled = readBool(eqParams, idAnalyzerPostEnabled);
    s.analyzerDecayIndex = readInt(eqParams, idAnalyzerDecay);
    s.analyzerResolutionIndex = readInt(eqParams, idAnalyzerResolution);

    const auto trigParams = root.getChildWithName(idTrig).getChildWithName(idParams);
    s.triggerAlgorithm = readInt(trigParams, idTriggerAlgorithm);
    s.hysteresisDb = readInRange(trigParams, idHysteresis, rangeHysteresis);
    s.retrigLevelDb = readInRange(trigParams, idRetrigLev, rangeRetrigLevel);
    s.timeGridLinesPerBeat = readDouble(trigParams, idTimeGrid);

    const auto samplerParams = root.getChildWithName(idSampler).getChildWithName(idParams);
    s.poly = readInt(samplerParams, idPoly);
    s.generator = GeneratorBlockSettings::readFrom(root);

    const auto globalParams = root.getChildWithName(idGlobalParams);
    s.displayRateHz = displayRateFor(static_cast<float>(readDouble(globalParams, idGuiRate)));

    return s;
}

float BlockSettings::displayRateFor(float guiRate) noexcept
{
    return guiRate >= 1.0f ? std::min(guiRate, 250.0f) : 1.0f;
}

bool BlockSettings::isSettingsNode(const juce::ValueTree& node)
{
    using namespace plvq;

    if (node.hasType(idGlobalParams))
        return true;
    if (! node.hasType(idParams))
        return false;

    const auto parent = node.getParent();
    return parent.hasType(idPluginData) || parent.hasType(idEq) || parent.hasType(idTrig) || parent.hasType(idSampler);
}
