// The block routine of the product's processor: one chunk of at most 1024 samples on the audio
// thread. Settings come from the newest published record, except those a host parameter carries,
// which come from the parameters' cached values so that automation lands in its own block;
// nothing here reads the data tree, allocates, locks or waits.

#include "processor/Thudra3AudioProcessor.h"

#include "dsp/VectorOps.h"
#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/chain/FilterListAudioProcessor.h"
#include "processor/display/DetectorDisplayFeed.h"

#include <algorithm>
#include <array>

namespace
{
/** "analyzerdecay" 0 .. 3: 0 holds the spectrum, the others fall at that many dB per second. */
constexpr std::array<float, 4> analyzerDecayRates { 0.0f, 10.0f, 30.0f, 120.0f };
/** "analyzerresolution" 0 .. 2. */
constexpr std::array<int, 3> analyzerFftSizes { 4096, 8192, 16384 };

/** Stored indices outside the tables take the nearest entry. */
template <typename Table>
typename Table::value_type lookUp(const Table& table, int index) noexcept
{
    return table[static_cast<size_t>(juce::jlimit(0, static_cast<int>(table.size()) - 1, index))];
}
} // namespace

void Thudra3AudioProcessor::process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto& settings = settingsExchange.acquire();

    // The base never hands over more than 1024 samples; the buffers hold 2048.
    jassert(buffer.getNumSamples() <= bufferSamples);
    const int numSamples = std::min(buffer.getNumSamples(), bufferSamples);
    const int numChannels = std::min(buffer.getNumChannels(), OutputMix::maxChannels);
    const int numInputs = std::min(getTotalNumInputChannels(), numChannels);
    const int numOutputs = std::min(getTotalNumOutputChannels(), numChannels);
    const double blockStartSeconds = clockSeconds;

    // The whole block is in the recorder's ring before the decision places takes in it.
    const bool recording = settings.recordInput && recorder.isArmed();
    if (recording)
        recorder.capture(buffer, numInputs, numSamples, settings.recPrerollMs, settings.recPostrollMs, sampleRateHz);

    // Detector signal: mono mix (silence from a buffer marked as cleared), analysers and input
    // filter chain, the listen copy, then trigger algorithm, rectification and hold maximum.
    float* const detectorSamples = detectorBuffer.getWritePointer(0);
    DetectorSignal::mixToMono(detectorSamples, buffer.getArrayOfReadPointers(), buffer.hasBeenCleared() ? 0 : numInputs,
                              numSamples);
    runAnalyzersAndFilters(settings, detectorSamples, numSamples);

    if (settings.listen)
        for (int channel = 0; channel < numOutputs; ++channel)
            buffer.copyFrom(channel, 0, detectorSamples, numSamples);

    detector.condition({ settings.triggerAlgorithm, hostParameterValue(holdTimeParameterIndex) }, detectorSamples,
                       numSamples);

    // The test hit of the trigger display. An empty block keeps a pending one for the next.
    bool testHitPending = numSamples > 0 && manualTriggerPending.exchange(false);
    TriggerDecision::applyTestHit(detectorSamples, numSamples, manualTriggerHeld.load(), testHitPending,
                                  manualTriggerLevel.load());

    runBeatGrid(settings, numSamples);
    signalHistory.addBlock(detectorSamples, numSamples, blockStartSeconds);

    // The generator's settings, its newest group layout and the waiting auditions.
    auto generatorSettings = settings.generator;
    generatorSettings.thresholdMinDb = hostParameterValue(thresholdMinParameterIndex);
    generatorSettings.thresholdMaxDb = hostParameterValue(thresholdMaxParameterIndex);
    generatorSettings.xfadePercent = hostParameterValue(crossfadeParameterIndex);
    generatorSettings.dynamicsPercent = hostParameterValue(dynamicsParameterIndex);
    generatorSettings.pitchHalfSteps = hostParameterValue(tuningParameterIndex);
    generator->readBlockSettings(generatorSettings);
    generator->rebuildGroups();
    generator->processPreviewRequests(blockStartSeconds);

    // Per-sample decision with the MIDI input and the user knobs.
    TriggerDecision::Settings decisionSettings;
    decisionSettings.thresholdMinDb = hostParameterValue(thresholdMinParameterIndex);
    decisionSettings.thresholdMaxDb = hostParameterValue(thresholdMaxParameterIndex);
    decisionSettings.hysteresisDb = hostParameterValue(hysteresisParameterIndex);
    decisionSettings.retriggerLevelDb = hostParameterValue(retrigLevelParameterIndex);
    decisionSettings.poly = settings.poly;
    decisionSettings.midiChannel = settings.midiChannel;
    decisionSettings.midiNoteLow = settings.midiNoteLow;
    decisionSettings.midiNoteHigh = settings.midiNoteHigh;
    decisionSettings.knobValues = { { hostParameterValue(knob1ParameterIndex), hostParameterValue(knob2ParameterIndex) } };
    decisionSettings.recording = recording;
    decision.process(decisionSettings, detectorSamples, numSamples, midi, blockStartSeconds, triggerEvents,
                     decisionNotes);
    if (recording)
        recorder.applyTakeNotes(decisionNotes);
    DetectorDisplayFeed::apply(displayEvents, beatGridLines.data(), numBeatGridLines, decisionNotes);

    // The generator renders the wet signal between the event positions.
    float* const wet[OutputMix::maxChannels] = { wetBuffer.getWritePointer(0), wetBuffer.getWritePointer(1) };
    const int numEvents = std::min(triggerEvents.size(), static_cast<int>(generatorEvents.size()));
    for (int i = 0; i < numEvents; ++i)
    {
        const auto& event = triggerEvents[i];
        generatorEvents[static_cast<size_t>(i)] = { static_cast<std::int32_t>(event.type), event.offset, event.key,
                                                    event.value };
    }
    generator->renderBlock(generatorEvents.data(), numEvents, wet[0], numOutputs > 1 ? wet[1] : nullptr, numSamples,
                           blockStartSeconds);

    // The chooser's file preview joins the wet signal; while "listen" is on it neither sounds
    // nor advances.
    if (! settings.listen)
        previewPlayer->addToBuffer(wet, juce::jmax(1, juce::jmin(numOutputs, OutputMix::maxChannels)), numSamples);

    // Output mix; while "listen" is on the output keeps the filtered detector signal and the
    // gain ramps wait.
    OutputMix::Settings mixSettings;
    mixSettings.dryWetMode = settings.dryWetMode;
    mixSettings.levelDryDb = hostParameterValue(levelDryParameterIndex);
    mixSettings.levelWetDb = hostParameterValue(levelWetParameterIndex);
    mixSettings.dryWetPercent = hostParameterValue(dryWetParameterIndex);
    mixSettings.presetLoading = loadingPresetFile.load();
    outputMix.setTargets(mixSettings);

    if (! settings.listen && numInputs > 0)
        outputMix.process(buffer.getArrayOfWritePointers(), numInputs, numOutputs, wet, numSamples);

    if (sampleRateHz > 0.0)
        clockSeconds += static_cast<double>(numSamples) / sampleRateHz;
    displayEvents.advance(static_cast<double>(static_cast<float>(clockSeconds)));
    generator->getPlaybackCollector().advance(static_cast<double>(static_cast<float>(clockSeconds)));
}

void Thudra3AudioProcessor::runAnalyzersAndFilters(const BlockSettings& settings, float* detectorSamples,
                                                   int numSamples) noexcept
{
    // Spectra are only computed while someone can see them, by analysers made when first shown.
    const bool made = analyzersMade.load(std::memory_order_acquire);
    const bool active = made && settings.editorsOpen && settings.eqVisible;
    if (made)
    {
        // "guirate" changes reach the analysers here, on the thread that feeds them.
        if (analyzerBeforeFilters->getFrameRate() != static_cast<double>(settings.displayRateHz))
        {
            analyzerAfterFilters->setRates(sampleRateHz, settings.displayRateHz);
            analyzerBeforeFilters->setRates(sampleRateHz, settings.displayRateHz);
        }
    }
    const float decayRate = lookUp(analyzerDecayRates, settings.analyzerDecayIndex);
    const int fftSize = lookUp(analyzerFftSizes, settings.analyzerResolutionIndex);

    if (active && settings.analyzerPreEnabled)
    {
        auto& before = *analyzerBeforeFilters;
        auto& after = *analyzerAfterFilters;
        before.setDecay(decayRate);
        before.setFftSize(fftSize);
        if (settings.analyzerPostEnabled)
        {
            // Both analysers then compute their frames at the same samples.
            after.setFftSize(fftSize);
            after.takeFramePhaseFrom(before);
        }
        before.pushSamples(detectorSamples, numSamples);
    }

    // A view of the detector buffer: no copy, and no allocation for one channel.
    float* channels[1] = { detectorSamples };
    juce::AudioBuffer<float> view(channels, 1, numSamples);
    inputFilters->process(view, clockSeconds);

    if (active && settings.analyzerPostEnabled)
    {
        auto& after = *analyzerAfterFilters;
        after.setDecay(decayRate);
        after.setFftSize(fftSize);
        after.pushSamples(detectorSamples, numSamples);
    }
}

void Thudra3AudioProcessor::runBeatGrid(const BlockSettings& settings, int numSamples) noexcept
{
    bool hasPosition = false;
    double bpm = 120.0;
    double ppqPosition = 0.0;

    // The transport is asked only when a grid is shown.
    if (settings.timeGridLinesPerBeat > 0.0)
    {
        if (auto* transport = getPlayHead())
        {
            if (const auto position = transport->getPosition())
            {
                if (const auto ppq = position->getPpqPosition())
                {
                    hasPosition = true;
                    ppqPosition = *ppq;
                    if (const auto tempo = position->getBpm())
                        bpm = *tempo;
                }
            }
        }
    }

    beatGrid.beginBlock(settings.timeGridLinesPerBeat, hasPosition, bpm, ppqPosition, chunkOffset, sampleRateHz);
    numBeatGridLines = beatGrid.findLines(numSamples, clockSeconds, sampleRateHz, beatGridLines.data(),
                                          static_cast<int>(beatGridLines.size()));
}
