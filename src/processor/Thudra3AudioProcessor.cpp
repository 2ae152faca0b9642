// Construction, destruction, prepare, reset, the tree reaction and the small host-interface
// overrides of the product's processor. The block routine is in Thudra3AudioProcessorBlock.cpp,
// the state hooks in Thudra3AudioProcessorState.cpp, the default tree in
// Thudra3AudioProcessorStateTree.cpp, the editor's commands in Thudra3AudioProcessorCommands.cpp.

#include "processor/Thudra3AudioProcessor.h"

#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/chain/FilterListAudioProcessor.h"
#include "frame/HostParam.h"
#include "frame/ParameterHeader.h"
#include "processor/AaxPluginIds.h"
#include "voice/VoiceRoomKeeper.h"

#include <cmath>

namespace
{
/** Sample rate that stands in for the host's until prepare. */
constexpr double sampleRateBeforePrepare = 44100.0;
/** FFT size of both analysers until the block settings ask for another. */
constexpr int initialFftSize = 4096;

/** "reccountlim" as an integer: a number beyond the int range saturates, anything that is not a
    finite number counts as 0 (no takes). */
int readRecordingCount(const juce::var& value)
{
    const double count = static_cast<double>(value);
    if (! std::isfinite(count))
        return 0;
    return static_cast<int>(juce::jlimit(-2147483648.0, 2147483647.0, count));
}
} // namespace

Thudra3AudioProcessor::Thudra3AudioProcessor() : plvq::PluginProcessor(numHostParameters)
{
    // The undo history holds the 10 most recent transactions, whatever their size.
    undoManager->setMaxNumberOfStoredUnits(1, 10);

    // Room for every block the base can hand over, so that even a block before prepare
    // allocates nothing.
    detectorBuffer.setSize(1, bufferSamples);
    wetBuffer.setSize(2, bufferSamples);
    triggerEvents.prepare(TriggerDecision::eventCapacityFor(bufferSamples));
    generatorEvents.resize(static_cast<size_t>(triggerEvents.capacity()));
    decisionNotes.prepare(TriggerDecision::noteCapacityFor(bufferSamples));
    detector.prepare(sampleRateBeforePrepare);
    decision.prepare(sampleRateBeforePrepare);
    outputMix.prepare(sampleRateBeforePrepare, bufferSamples);
    displayEvents.setCapacity(32768);
    displayEvents.setTimeSpan(static_cast<double>(11.1f));
    signalHistory.configure(400, 10.1f, sampleRateBeforePrepare);

    createStateTree();
    // The LV2 host's enabled port takes the bypass slot's place; hosts never see the slot.
    if (wrapperType == wrapperType_LV2)
        hostParameters[static_cast<size_t>(bypassParameterIndex)]->setShownToHost(false);

    inputFilters = std::make_unique<plvq::FilterListAudioProcessor>(eqTree.getChildWithName(plvq::idFilters),
                                                                    *filterFactory);
    inputFilters->prepare(sampleRateBeforePrepare, bufferSamples);

    // The generator follows the layer list that createStateTree made, with the pool's sounds.
    samplePoolView = std::make_unique<SamplePoolSoundView>(*samplePool);
    generator = std::make_unique<plvq::ThudraGenerator>(stateTree, samplePoolView.get());
    generator->setSamplePositionRange(&samplePositionRange);
    samplePool->setSoundListener(&generator->getRoomKeeper());
    previewPlayer = std::make_unique<SamplePreviewPlayer>(samplePool->getFormatManager());
    undoSoundResync = std::make_unique<UndoSoundResync>(
        *undoManager, stateTree.getChildWithName(idSampler).getChildWithName(idSList), *samplePool);
    generator->prepare(sampleRateBeforePrepare, bufferSamples);

    publishBlockSettings();
    loadInitialState();
}

Thudra3AudioProcessor::~Thudra3AudioProcessor()
{
    // No tick may reach the product's half-destroyed members.
    beginDestruction();
    // The pool's sounds outlive the generator, whose room keeper listens to them.
    samplePool->setSoundListener(nullptr);
    // The chain listens to the "filters" node; it goes before the factory its filters came from.
    inputFilters.reset();
}

//==============================================================================
bool Thudra3AudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    if (layouts.inputBuses.isEmpty() || layouts.outputBuses.isEmpty())
        return false;

    const int numIn = layouts.getMainInputChannels();
    const int numOut = layouts.getMainOutputChannels();
    return numIn >= 1 && numIn <= 2 && numOut >= 1 && numOut <= 2 && numIn <= numOut;
}

juce::int32 Thudra3AudioProcessor::getAAXPluginIDForMainBusConfig(const juce::AudioChannelSet& mainInputLayout,
                                                                  const juce::AudioChannelSet& mainOutputLayout,
                                                                  bool idForAudioSuite) const
{
    return aaxPluginIdForMainBusConfig(mainInputLayout, mainOutputLayout, idForAudioSuite);
}

juce::AudioProcessorParameter* Thudra3AudioProcessor::getBypassParameter() const
{
    // An LV2 host bypasses through its own enabled port: the wrapper would otherwise write the
    // bypass parameter (and tell the host of it) on every block.
    if (wrapperType == wrapperType_LV2 || hostParameters.size() <= static_cast<size_t>(bypassParameterIndex))
        return nullptr;
    return hostParameters[static_cast<size_t>(bypassParameterIndex)];
}

//==============================================================================
void Thudra3AudioProcessor::prepare(double sampleRate, int maximumBlockSize)
{
    sampleRateHz = sampleRate;
    const int maxBlockSamples = juce::jlimit(1, bufferSamples, maximumBlockSize);

    // The analysers take the rate that the audio thread will compare against.
    if (analyzersMade.load())
    {
        const auto frameRate = BlockSettings::readFrom(stateTree).displayRateHz;
        analyzerBeforeFilters->setRates(sampleRate, frameRate);
        analyzerAfterFilters->setRates(sampleRate, frameRate);
    }

    generator->prepare(sampleRate, maxBlockSamples);
    inputFilters->prepare(sampleRate, maxBlockSamples); // 44100 when the rate is not above 0
    detector.prepare(sampleRate);                 // hold restart, energy state cleared
    outputMix.prepare(sampleRate, maxBlockSamples);     // the next gain targets hold from sample 0
    signalHistory.setSampleRate(sampleRate);            // rebuilt (empty) only for another rate

    // Test hit, held MIDI notes, MIDI level, previous level, valley and retrigger cleared, knob
    // ramps snapped with their new length; a hit in progress survives.
    manualTriggerPending.store(false);
    manualTriggerHeld.store(false);
    decision.prepare(sampleRate);
    beatGrid.reset();
    recorder.reset();

    // The frequency axis ends below Nyquist on a whole kHz, at most at 25 kHz: 21000 Hz at
    // 44.1 kHz, 23000 Hz at 48 kHz. A rate so low that the end would not lie above the start
    // leaves the range as it is (a logarithmic range cannot end at or below its start).
    const float rate = static_cast<float>(sampleRate);
    const float end = std::min(1000.0f * std::floor((0.5f * rate - 51.0f) * 0.001f), 25000.0f);
    if (end > frequencyRange.start)
        frequencyRange.setRange(frequencyRange.start, end);

    if (triggerEvents.capacity() < TriggerDecision::eventCapacityFor(maxBlockSamples))
        triggerEvents.prepare(TriggerDecision::eventCapacityFor(maxBlockSamples));
    if (generatorEvents.size() < static_cast<size_t>(triggerEvents.capacity()))
        generatorEvents.resize(static_cast<size_t>(triggerEvents.capacity()));
    if (decisionNotes.capacity() < TriggerDecision::noteCapacityFor(maxBlockSamples))
        decisionNotes.prepare(TriggerDecision::noteCapacityFor(maxBlockSamples));
}

void Thudra3AudioProcessor::reset()
{
    generator->reset();
    inputFilters->reset();
    detector.reset();
    decision.reset();
    outputMix.reset();
    recorder.reset();
}

//==============================================================================
void Thudra3AudioProcessor::valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property)
{
    plvq::PluginProcessor::valueTreePropertyChanged(node, property);

    // Switching recording on (again) arms the recorder with a fresh count; before the new
    // settings record, so that the first recording block finds the count and the ring.
    if (node == paramsTree && property == idRecInput && static_cast<bool>(node.getProperty(idRecInput, false)))
        recorder.arm(readRecordingCount(node.getProperty(idRecCountLim, 16)));

    // "guirate" reaches the analysers through the record too: they belong to the audio thread,
    // which compares its frame rate with the record's once per block.
    if (BlockSettings::isSettingsNode(node))
        publishBlockSettings();
    // A new display range needs the records of that range at the next tick.
    if (node.hasType(idDispTimeRange))
        displayEvents.markNewData();
}

void Thudra3AudioProcessor::publishBlockSettings()
{
    const auto settings = BlockSettings::readFrom(stateTree);
    // The analysers are made the first time the equaliser's display can show a spectrum (an
    // editor open with the equaliser shown and an analyser switched on), before the settings
    // that feed them reach the audio thread; a run without an editor never makes them.
    if (settings.editorsOpen && settings.eqVisible && (settings.analyzerPreEnabled || settings.analyzerPostEnabled))
        makeAnalyzers(settings.displayRateHz);
    settingsExchange.publish(settings);
}

void Thudra3AudioProcessor::makeAnalyzers(float frameRateHz)
{
    if (analyzersMade.load())
        return;

    for (auto* analyzer : { &analyzerBeforeFilters, &analyzerAfterFilters })
    {
        *analyzer = std::make_unique<SpectrumAnalyzer>();
        (*analyzer)->setFftSize(initialFftSize);
        (*analyzer)->setRates(sampleRateHz, frameRateHz);
    }
    analyzersMade.store(true);
}

float Thudra3AudioProcessor::hostParameterValue(int index) const noexcept
{
    if (index < 0 || static_cast<size_t>(index) >= hostParameters.size())
        return 0.0f;
    return hostParameters[static_cast<size_t>(index)]->getValueInOwnUnits();
}
