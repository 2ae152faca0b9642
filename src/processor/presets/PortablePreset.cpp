#include "processor/presets/PortablePreset.h"

#include "frame/LibraryKeys.h"
#include "frame/PluginProcessor.h"
#include "frame/ProductKeys.h"
#include "frame/RegularFile.h"
#include "frame/StateChunkReader.h"
#include "frame/TreeUtilities.h"
#include "generator/layers/LayerConversions.h"
#include "generator/layers/LayerList.h"
#include "processor/presets/FiniteSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace plvq;

namespace
{
/** A stored number, 0 when it is missing or not a finite number. */
double finiteOrZero(const juce::var& value)
{
    return layerconversion::finiteOr(layerconversion::readNumber(value), 0.0);
}

double layerRateHz(const juce::ValueTree& layer)
{
    return layerconversion::usableSampleRate(layerconversion::readNumber(layer.getProperty(idSampleRate)));
}

/** Command nodes would run when merged into the live tree (the command mechanism looks only at
    the parent's type), display blobs are run-time data, and a number that is not finite has no
    place in a setting. */
void removeUnsafeParts(juce::ValueTree tree)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild(i);
        if (child.hasType(idGuiEvents))
            tree.removeChild(i, nullptr);
        else
            removeUnsafeParts(child);
    }

    tree.removeProperty(idVd, nullptr);
    FiniteSettings::removeNonFiniteNumbers(tree);
}

/** Copies one property from source to target with undo, when source holds it as something
    other than a number that is not finite (or its text). */
void copyProperty(const juce::ValueTree& source, juce::ValueTree target, const juce::Identifier& name,
                  juce::UndoManager* undoManager)
{
    if (! target.isValid() || ! source.hasProperty(name))
        return;
    const auto& value = source.getProperty(name);
    if (FiniteSettings::isNonFiniteNumber(value))
        return;
    target.setProperty(name, value, undoManager);
}

juce::ValueTree childAt(const juce::ValueTree& root, const juce::Identifier& first, const juce::Identifier& second)
{
    return root.getChildWithName(first).getChildWithName(second);
}
} // namespace

//==============================================================================
juce::ValueTree PortablePreset::readSource(const juce::File& initPresetFile, const juce::ValueTree& fallback)
{
    juce::MemoryBlock bytes;
    if (RegularFile::read(initPresetFile, bytes, maxFileBytes) != RegularFile::ReadStatus::read)
        return fallback;

    // The stream form only: no XML variant and no upgrade of older versions.
    if (StateChunkReader::looksLikeXml(bytes.getData(), bytes.getSize())
        || ! StateChunkReader::isWellFormedStream(bytes.getData(), bytes.getSize()))
        return fallback;

    const auto tree = StateChunkReader::read(bytes.getData(), bytes.getSize());
    return PluginProcessor::hasMatchingMagic(tree) ? tree : fallback;
}

std::pair<double, double> PortablePreset::activeRangeMs(const juce::ValueTree& layer)
{
    const auto range = layer.getChildWithName(idActRange);
    const double rate = layerRateHz(layer);
    const double start = layerconversion::framesToMs(finiteOrZero(range.getProperty(idMin)), rate);
    const double end = std::max(layerconversion::framesToMs(finiteOrZero(range.getProperty(idMax)), rate), start);
    return { start, end };
}

std::pair<double, double> PortablePreset::portableViewRangeMs(const juce::ValueTree& layer)
{
    const auto [start, end] = activeRangeMs(layer);
    const double width = end - start;
    const double lengthMs = layerconversion::framesToMs(finiteOrZero(layer.getProperty(idLen)), layerRateHz(layer));
    const double viewMin = std::max(-start, -0.1 * width);
    const double viewMax = std::max(std::min(lengthMs - start, 1.1 * width), viewMin);
    return { viewMin, viewMax };
}

void PortablePreset::apply(juce::ValueTree& root, const juce::ValueTree& source, juce::UndoManager* undoManager)
{
    if (! root.isValid())
        return;

    // Input filter: the source's bands replace the live ones; "visible" (the editor's page) stays.
    auto liveEq = root.getChildWithName(idEq);
    auto sourceEq = source.getChildWithName(idEq).createCopy();
    if (liveEq.isValid() && sourceEq.isValid())
    {
        removeUnsafeParts(sourceEq);
        sourceEq.getChildWithName(idParams).removeProperty(idVisible, nullptr);

        auto liveBands = liveEq.getChildWithName(idFilters);
        for (int i = liveBands.getNumChildren(); --i >= 0;)
            liveBands.removeChild(i, undoManager);

        mergeValueTree(liveEq, sourceEq, undoManager);
    }

    // The thresholds, the display value range and the waveform zoom.
    const auto sourceTrigParams = childAt(source, idTrig, idParams);
    const auto sourceValueRange = childAt(source, idTrig, idDispValueRange);
    copyProperty(sourceTrigParams, childAt(root, idTrig, idParams), idThresholdMin, undoManager);
    copyProperty(sourceTrigParams, childAt(root, idTrig, idParams), idThresholdMax, undoManager);
    copyProperty(sourceValueRange, childAt(root, idTrig, idDispValueRange), idMin, undoManager);
    copyProperty(sourceValueRange, childAt(root, idTrig, idDispValueRange), idMax, undoManager);
    copyProperty(childAt(source, idSampler, idParams), childAt(root, idSampler, idParams), idWvZoom, undoManager);

    // View ranges around the active ranges, then no selection.
    const auto layerList = childAt(root, idSampler, idSList);
    std::vector<juce::ValueTree> layers;
    collectLayers(layerList, layers, false);
    for (auto& layer : layers)
    {
        auto viewRange = layer.getChildWithName(idVisRange);
        if (! viewRange.isValid())
            continue;
        const auto [viewMin, viewMax] = portableViewRangeMs(layer);
        viewRange.setProperty(idMin, viewMin, undoManager);
        viewRange.setProperty(idMax, viewMax, undoManager);
    }

    setSelectedRecursive(layerList, false, undoManager, {});
}
