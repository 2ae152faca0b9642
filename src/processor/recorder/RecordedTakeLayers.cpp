/*
 * Turns the recorder's finished takes into sample layers on each timer tick. process drains the
 * take queue through cutNextTake, and addLayer encodes each cut take to WAV before it touches the
 * tree. It then appends a labelled "sample" node in its own undo transaction and hands the node to
 * the pool. labelBase and nextFreeLabel build names from the record label or the preset name.
 */
#include "processor/recorder/RecordedTakeLayers.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "generator/pool/SamplePoolManager.h"
#include "sound/sample/SampleWavEncoding.h"

#include <set>
#include <vector>

int RecordedTakeLayers::process(Context& context)
{
    auto& recorder = context.recorder;
    if (! static_cast<bool>(context.params.getProperty(idRecInput, false)) || ! recorder.isArmed())
        return 0;

    // The count is used up and its last take is a layer: recording ends (not an undo step).
    if (recorder.getTakesLeft() == 0 && ! recorder.hasOpenTake() && recorder.getNumPendingTakes() == 0)
        context.params.setProperty(idRecInput, false, nullptr);

    // Computed once per tick; nextFreeLabel rescans the list for each take, so two takes in one
    // tick get consecutive numbers.
    const auto base = labelBase(context.params);
    int added = 0;
    SampleRecorder::CutTake take;

    for (;;)
    {
        const auto result = recorder.cutNextTake(take);
        // Waiting stops the loop because the takes behind the front take wait as well.
        if (result == SampleRecorder::CutResult::none || result == SampleRecorder::CutResult::waiting)
            break;
        // The recorder has already counted an overwritten take as lost, so it is not counted again
        // here.
        if (result == SampleRecorder::CutResult::overwritten)
            continue;

        if (addLayer(context, take, base))
            ++added;
        else
            recorder.countLostTake();
    }
    return added;
}

bool RecordedTakeLayers::addLayer(Context& context, const SampleRecorder::CutTake& take, const juce::String& base)
{
    // Encoded first: a take that cannot become WAV data leaves the tree as it was.
    juce::MemoryBlock wav;
    encodeWavToMemory(context.sampleRate, take.audio, 32, wav);
    if (wav.isEmpty() || ! context.layerList.isValid())
        return false;

    auto* const undo = context.undoManager;
    if (undo != nullptr)
        undo->beginNewTransaction();

    juce::ValueTree layer(idSample);
    layer.setProperty(idLabel, nextFreeLabel(base, context.layerList), nullptr);
    context.layerList.appendChild(layer, undo);

    juce::ValueTree range(idActRange);
    range.setProperty(plvq::idMin, take.activeStart, nullptr);
    range.setProperty(plvq::idMax, take.activeEnd, nullptr);
    layer.appendChild(range, undo);

    layer.setProperty(idFadeInTime, fadeInMs, nullptr);
    layer.setProperty(idFadeOutTime, fadeOutMs, nullptr);
    layer.setProperty(idData, wav, undo);

    // Starts from the embedded WAV bytes in "data", which must already be set.
    context.pool.loadSample(layer);
    return true;
}

juce::String RecordedTakeLayers::labelBase(const juce::ValueTree& params)
{
    auto base = params.getProperty(idRecLabel).toString();
    if (base.isEmpty())
    {
        const auto name = params.getProperty(plvq::idProgName).toString();
        // For "Drums\Kick" the index is 5 and the base is "Kick"; with no separator the index is
        // -1 and the whole name is kept.
        const int slash = juce::jmax(name.lastIndexOfChar('/'), name.lastIndexOfChar('\\'));
        base = name.substring(slash + 1);
    }
    return base.trim() + " ";
}

juce::String RecordedTakeLayers::nextFreeLabel(const juce::String& base, const juce::ValueTree& layerList)
{
    std::vector<juce::ValueTree> layers;
    plvq::collectLayers(layerList, layers, false);
    std::set<juce::String> taken;
    for (const auto& layer : layers)
        taken.insert(layer.getProperty(idLabel).toString());

    int number = 1;
    // The search stops at 1023 even when that label is taken, so duplicates are possible from then
    // on.
    while (number < maxLabelNumber && taken.count(base + juce::String(number)) > 0)
        ++number;
    return base + juce::String(number);
}
