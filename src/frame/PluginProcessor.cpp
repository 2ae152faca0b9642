// Construction, destruction, the tree listener, the command nodes and the timer of
// plvq::PluginProcessor. The block frame is in PluginProcessorBlockFrame.cpp, the host-parameter
// traffic in PluginProcessorParameters.cpp, state and presets in PluginProcessorState.cpp.

#include "frame/PluginProcessor.h"

#include "frame/GlobalSettings.h"
#include "frame/LibraryKeys.h"
#include "frame/MessageThreadLock.h"
#include "frame/ProductIdentity.h"

#include <algorithm>

namespace plvq
{
std::atomic<double> PluginProcessor::referencePitch { 440.0 };

namespace
{
/** Tuning reference bounds in Hz: values below the lower bound, and texts that are not
    numbers, fall to the lower bound. */
constexpr float lowestReferencePitchHz = 400.0f;
constexpr float highestReferencePitchHz = 500.0f;

/** Timer rate bounds in ticks per second: 250 Hz is the fastest tick (4 ms); a rate below
    1 Hz, or one that is not a number, ticks once a second. */
constexpr float fastestTimerRateHz = 250.0f;
constexpr int slowestTimerIntervalMs = 1000;

/** A property value as single precision, through juce::var's own conversion: a text reads as
    its leading number ("432.0" as 432, "abc" as 0). */
float toFloat(const juce::var& value)
{
    return static_cast<float>(static_cast<double>(value));
}
} // namespace

//==============================================================================
PluginProcessor::PluginProcessor(const int& numHostParameters)
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      frequencyRange("Hz", { lowestFrequencyHz, highestFrequencyHz }),
      timeRange("ms", { 0.0f, 1000.0f })
{
    // A Linux wrapper may construct on a host thread while JUCE's own message thread runs
    // ticks and settings broadcasts; they stay out until loadInitialState ends construction.
    hostThreadLock = MessageThreadLock::acquireIfNeeded();

    // One stored unit and one kept transaction: a new transaction drops the one before it.
    undoManager = std::make_unique<juce::UndoManager>(1, 1);

    stateTree = juce::ValueTree(idPluginData);
    stateTree.addListener(this);

    guiEventsTree = juce::ValueTree(idGuiEvents);
    stateTree.appendChild(guiEventsTree, nullptr);

    paramsTree = juce::ValueTree(idParams);
    stateTree.appendChild(paramsTree, nullptr);
    paramsTree.setProperty(idWrapperType, static_cast<int>(wrapperType), nullptr);
    paramsTree.setProperty(idPresetDesc, juce::String(), nullptr);

    frequencyRange.setScaleMarks(false, { 100.0f, 1000.0f, 10000.0f }, { 50.0f, 500.0f, 5000.0f }, {});
    frequencyRange.defaultValue = 1000.0f;

    globalParamsTree = juce::ValueTree(idGlobalParams);
    stateTree.appendChild(globalParamsTree, nullptr);

    globalSettings = std::make_unique<GlobalSettings>(stateTree);

    // Defaults only where the settings file left a key missing, so that file values win.
    const auto setDefault = [this](const juce::Identifier& key, const juce::var& value)
    {
        if (! globalParamsTree.hasProperty(key))
            globalParamsTree.setProperty(key, value, nullptr);
    };
    setDefault(idTooltips, true);
    setDefault(idGuiScale, 100.0);
    setDefault(idTuning, 440.0);
    setDefault(idGuiColorScheme, "Bright");
    setDefault(idGuiRate, 30.0);

    valueTreePropertyChanged(globalParamsTree, idTuning);

    chunkMidi.ensureSize(1024);

    createHostParameters(numHostParameters);

    valueTreePropertyChanged(globalParamsTree, idGuiRate);

    dryBufferFloat.setSize(2, maxChunkSamples);
    dryBufferDouble.setSize(2, maxChunkSamples);

    bypassFade.gain = 0.0;
    bypassFade.target = 0.0;
    bypassFade.samplesLeft = 0.0;
}

PluginProcessor::~PluginProcessor()
{
    beginDestruction();
    endAllGestures();

    // The listener registration ends with the tree; later member destruction must not reach
    // this half-destroyed object through it.
    stateTree.removeListener(this);
}

void PluginProcessor::endConstruction()
{
    hostThreadLock.reset();
}

void PluginProcessor::beginDestruction()
{
    if (hostThreadLock == nullptr)
        hostThreadLock = MessageThreadLock::acquireIfNeeded();

    // Stopped here rather than with the timer base: off the message thread the lock above is
    // released before the bases go, and no tick may come in between.
    stopTimer();
}

//==============================================================================
const juce::String PluginProcessor::getName() const
{
    return product::name;
}

bool PluginProcessor::acceptsMidi() const
{
    return true;
}

bool PluginProcessor::producesMidi() const
{
    return false;
}

int PluginProcessor::getNumPrograms()
{
    return wrapperType == wrapperType_AudioUnit ? 0 : 1;
}

int PluginProcessor::getCurrentProgram()
{
    return 0;
}

void PluginProcessor::setCurrentProgram(int) {}

//==============================================================================
void PluginProcessor::prepare(double, int) {}

void PluginProcessor::process(juce::AudioBuffer<float>&, juce::MidiBuffer&) {}

void PluginProcessor::process(juce::AudioBuffer<double>&, juce::MidiBuffer&) {}

void PluginProcessor::bypassFadeFinished() {}

//==============================================================================
void PluginProcessor::valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property)
{
    if (node == globalParamsTree)
    {
        if (property == idTuning)
        {
            const auto pitch = toFloat(node.getProperty(property));
            // NaN fails the comparison and falls to the lower bound.
            referencePitch.store(pitch >= lowestReferencePitchHz ? std::min(pitch, highestReferencePitchHz)
                                                                 : lowestReferencePitchHz);
        }
        else if (property == idGuiRate)
        {
            const auto rate = toFloat(node.getProperty(property));
            const int intervalMs = rate >= 1.0f ? static_cast<int>(1000.0f / std::min(rate, fastestTimerRateHz))
                                                : slowestTimerIntervalMs;
            startTimer(intervalMs);
        }
    }
    else if (node == paramsTree && property == idProgName)
    {
        hostDisplayUpdatePending = true;
    }
}

void PluginProcessor::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    if (! parent.isValid() || parent.getType() != idGuiEvents)
        return;

    handleGuiEvent(child);

    // A handler that already removed its node leaves nothing to find.
    if (parent.isValid())
    {
        const int index = parent.indexOf(child);
        if (index >= 0)
            parent.removeChild(index, nullptr);
    }
}

void PluginProcessor::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) {}

void PluginProcessor::valueTreeChildOrderChanged(juce::ValueTree&, int, int) {}

void PluginProcessor::valueTreeParentChanged(juce::ValueTree&) {}

//==============================================================================
void PluginProcessor::timerCallback()
{
    updateGuiData();
    // The nominal interval, not the time that really passed.
    runningTime += getTimerInterval() * 0.001;
}
} // namespace plvq
