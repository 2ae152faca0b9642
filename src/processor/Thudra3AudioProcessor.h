#pragma once

#include "dsp/filters/FilterFactory.h"
#include "frame/PluginProcessor.h"
#include "frame/ranges/ParameterRange.h"
#include "generator/GeneratorEvent.h"
#include "generator/SamplePoolSoundView.h"
#include "generator/StateAssignmentGate.h"
#include "generator/ThudraGenerator.h"
#include "generator/pool/SamplePoolManager.h"
#include "generator/preview/SamplePreviewPlayer.h"
#include "processor/BeatGrid.h"
#include "processor/BlockSettings.h"
#include "processor/LatestRecordExchange.h"
#include "processor/detector/DetectorSignal.h"
#include "processor/detector/TriggerDecision.h"
#include "processor/display/DetectorDisplayEvent.h"
#include "processor/display/DisplayPublisher.h"
#include "processor/display/SignalHistory.h"
#include "processor/edits/UndoSoundResync.h"
#include "processor/mix/OutputMix.h"
#include "processor/recorder/SampleRecorder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class SpectrumAnalyzer;

namespace plvq
{
class FilterListAudioProcessor;
}

/** The product's processor: the processor base with the product's part of the data tree ("eq",
    "trig", "sampler"), the 19 host-parameter slots bound to their keys, the state hooks
    (cleaning, detection lock, upgrade of older states), the bus layouts and the AAX plug-in
    identifiers, and the block routine: the detector (mono mix, analysers, input filter chain,
    trigger algorithm, hold maximum), the trigger decision with the MIDI input and the user knobs,
    the beat grid, the generator and the output mix.

    The generator (plvq::ThudraGenerator) reads its settings, takes its newest group layout and
    starts auditions before the decision, then renders the wet signal from the block's trigger
    events.

    The audio thread never reads the data tree. Every change of a node that holds block settings
    ("params" of the root, of "eq", "trig" and "sampler", and "globalparams") is read on the
    message thread into a BlockSettings record and published lock-free; the block routine takes
    the newest record once per block. Every setting that a host parameter carries comes from the
    parameter's cached value (an atomic) instead: host automation reaches the audio in the block
    where the host sets it, in real time and faster than real time alike, while the tree follows
    on the timer.

    Threads: construction, destruction, the tree callbacks, the state hooks and command handling
    on the message thread (a Linux wrapper's host thread holds the message-manager lock instead);
    prepare and reset while no block is processed; process on the audio thread; the layout
    queries read only their arguments, any thread.
*/
class Thudra3AudioProcessor : public plvq::PluginProcessor
{
public:
    /** Host-parameter slots; slot 6 is the host's master bypass. */
    static constexpr int numHostParameters = 19;
    static constexpr int bypassParameterIndex = 6;
    /** Host-parameter slots the block routine reads (11 and 14 .. 17 are reserved). */
    static constexpr int levelDryParameterIndex = 0;
    static constexpr int levelWetParameterIndex = 1;
    static constexpr int thresholdMinParameterIndex = 2;
    static constexpr int thresholdMaxParameterIndex = 3;
    static constexpr int hysteresisParameterIndex = 4;
    static constexpr int retrigLevelParameterIndex = 5;
    static constexpr int holdTimeParameterIndex = 7;
    static constexpr int crossfadeParameterIndex = 8;
    static constexpr int dynamicsParameterIndex = 9;
    static constexpr int tuningParameterIndex = 10;
    static constexpr int knob1ParameterIndex = 12;
    static constexpr int knob2ParameterIndex = 13;
    static constexpr int dryWetParameterIndex = 18;
    /** Room of the detector and wet buffers per channel, made at construction. */
    static constexpr int bufferSamples = 2048;

    Thudra3AudioProcessor();
    ~Thudra3AudioProcessor() override;

    //==============================================================================
    /** One or two input channels, one or two output channels, never fewer outputs than inputs. */
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    juce::int32 getAAXPluginIDForMainBusConfig(const juce::AudioChannelSet& mainInputLayout,
                                               const juce::AudioChannelSet& mainOutputLayout,
                                               bool idForAudioSuite) const override;
    /** Host parameter 6, "bypass"; none in the LV2 build, whose host bypasses through its own
        enabled port (processBlockBypassed), or when the list has no slot 6. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool isMidiEffect() const override { return false; }
    /** Builds an editor for a processor. The processor library knows no editor (the editor
        library sits above it), so the plug-in installs its editor's maker at start; tools and
        tests that install none get a processor without an editor. */
    using EditorFactory = juce::AudioProcessorEditor* (*)(Thudra3AudioProcessor& processor);
    /** Message thread, before the host asks for an editor; one maker for the whole process. */
    static void setEditorFactory(EditorFactory factory) noexcept { editorFactory = factory; }
    juce::AudioProcessorEditor* createEditor() override
    {
        return editorFactory != nullptr ? editorFactory(*this) : nullptr;
    }
    bool hasEditor() const override { return editorFactory != nullptr; }

    //==============================================================================
    /** Brings every rate-dependent member to the sample rate and clears the detector's short-term
        memory; keeps the running time and a hit in progress. The output gains of the next block
        hold from its first sample, without a ramp. */
    void prepare(double sampleRate, int maximumBlockSize) override;
    /** Forgets the audio history: generator voices, filter and detector states, knob ramps; the
        output gains of the next block hold from its first sample. */
    void reset() override;

    using plvq::PluginProcessor::process;
    /** The block routine; n at most bufferSamples (the base cuts host blocks into 1024). */
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** The base's handling, then a new settings record when a settings node changed. */
    void valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property) override;

    /** The editor's commands: test hits, auditions, the file preview, sample export, crop and
        mixdown, portable presets, detector presets and MIDI program changes; every other
        command goes to the base. Run on the message thread inside the call that appended the
        node; no command reports a failure or opens an undo transaction. */
    void handleGuiEvent(juce::ValueTree& command) override;

    /** The base's cleaning, then the product's run-time parts: "sampler" "soverview", the sound
        ids, selections and missing-file flags of the layers, the selection of the input bands and
        "params" "recinput". */
    void prepareStateForSave(juce::ValueTree& state) override;
    /** Remembers the detection lock, the equaliser view and the wet gain, blocks the generator,
        empties the live layer list and trims the live input bands to the incoming count; with
        the detection lock on, keeps the live "eq" and "trig" instead. */
    void beforeStateAssign(juce::ValueTree& mergedState) override;
    /** After a preset file the detection lock and the equaliser view stay as they were, and with
        "presetswitchtails" the old sounds ring out at the remembered wet gain; then the layers
        get their sounds and the generator may rebuild. */
    void afterStateAssign() override;
    /** Refuses states of a newer program; brings older ones up to date in place. */
    bool isStateAcceptable(juce::ValueTree& loadedState) override;
    /** Detector presets in the data folder's "Detector" folder: the live "eq" and "trig" nodes
        alone. A save that fails and a file that is not a detector preset change nothing and
        return false; a load is one sequence of undoable edits in the open transaction. */
    bool saveDetectorPreset(const juce::File& target);
    bool loadDetectorPreset(const juce::File& file);
    static juce::File getDetectorPresetFolder() { return getDataSubfolder("Detector"); }

    /** The sample editor's commands on the layer whose sound id is soundId: export of the sound's
        decoded audio as a WAV file (an existing target is replaced only by a complete file), and
        crop to the active range and mixdown to one channel of a sample kept inside the state,
        with undo. Each returns false, with nothing changed, when it cannot be done. */
    bool exportSample(int soundId, const juce::File& target);
    bool cropInternalSample(int soundId);
    bool mixInternalSampleToMono(int soundId);
    /** Input filter, thresholds, display value range and waveform zoom from the "Init" preset
        (else from the state loaded at start-up), view ranges around the active ranges, nothing
        selected; with undo. */
    void makePresetPortable();

    /** The base's part, then "params" "timestamp", the display blobs while an editor is open,
        and a pending MIDI program change posted as a "midipresetchange" command. */
    void updateGuiData() override;

    //==============================================================================
    /** The settings record the latest block used; audio thread (or tests between blocks). */
    const BlockSettings& getBlockSettings() const noexcept { return settingsExchange.current(); }
    /** The processor's running time in seconds: 0 at construction, grown by every block, never
        reset. The time base of the display records. Audio thread (or tests between blocks). */
    double getRunningTime() const noexcept { return clockSeconds; }
    double getSampleRateHz() const noexcept { return sampleRateHz; }

    /** The latest block's trigger events (ending with the end-of-block entry) and the decision's
        notes for the display and the recorder; audio thread, or tests between blocks. */
    const TriggerEventList& getTriggerEvents() const noexcept { return triggerEvents; }
    const DecisionNoteList& getDecisionNotes() const noexcept { return decisionNotes; }
    /** The latest block's beat-grid lines. */
    int getNumBeatGridLines() const noexcept { return numBeatGridLines; }
    const BeatGrid::Line& getBeatGridLine(int index) const noexcept { return beatGridLines[static_cast<size_t>(index)]; }
    const BeatGrid& getBeatGrid() const noexcept { return beatGrid; }

    const TriggerDecision& getTriggerDecision() const noexcept { return decision; }
    const OutputMix& getOutputMix() const noexcept { return outputMix; }
    const plvq::FilterListAudioProcessor& getInputFilters() const noexcept { return *inputFilters; }
    /** The trigger display's ring (hits, retriggers, grid lines) and the detector signal's
        history: written by the block routine, read by the timer. */
    plvq::LocatedDataCollector<plvq::DetectorDisplayEvent>& getDisplayEvents() noexcept { return displayEvents; }
    SignalHistory& getSignalHistory() noexcept { return signalHistory; }
    /** The spectrum analysers before and after the input filters; null until the equaliser's
        display first shows a spectrum (see publishBlockSettings). */
    const SpectrumAnalyzer* getAnalyzerBeforeFilters() const noexcept { return analyzerBeforeFilters.get(); }
    const SpectrumAnalyzer* getAnalyzerAfterFilters() const noexcept { return analyzerAfterFilters.get(); }
    plvq::ThudraGenerator& getGenerator() noexcept { return *generator; }
    /** The sample chooser's file preview ("previewsample"). */
    const SamplePreviewPlayer& getPreviewPlayer() const noexcept { return *previewPlayer; }
    /** The generator's blocked and assign-done flags and tail gain, set by the state hooks. */
    plvq::StateAssignmentGate& getAssignmentGate() noexcept { return generator->getAssignmentGate(); }
    /** The playable sound of every layer; built with the layer list, before any state loads.
        Message thread (its getSound, any thread). */
    SamplePoolManager& getSamplePool() noexcept { return *samplePool; }
    /** Runs the pool pass that an undo or redo of layer edits needs. */
    UndoSoundResync& getUndoSoundResync() noexcept { return *undoSoundResync; }

    /** The input recorder behind "recinput": armed by the tree reaction, fed by the block
        routine, its takes turned into layers by the timer. */
    SampleRecorder& getSampleRecorder() noexcept { return recorder; }

    /** The pending MIDI program change (0 .. 127), or -1; sets it back to -1. Any thread. */
    int takePendingMidiProgram() noexcept { return decision.takePendingProgram(); }

    //==============================================================================
    /** The product's nodes, assigned before they are appended to the root. */
    juce::ValueTree eqTree;
    juce::ValueTree trigTree;
    /** The product's input filter types (gain, high pass, low pass, peak, band stop, band pass). */
    std::unique_ptr<plvq::FilterFactory> filterFactory;
    /** Bounds of the sample page's start, end and length fields: 0 .. the length in frames of the
        sample whose waveform overview the generator produced last (0 .. 1024 before any). */
    plvq::ParameterRange samplePositionRange { juce::String(), 0.0f, 1024.0f };

    /** The test hit of the trigger display: written by the command handler on the message
        thread, read once per block. A press and release between two blocks still gives one test
        hit through the pending flag. */
    std::atomic<bool> manualTriggerHeld { false };
    std::atomic<bool> manualTriggerPending { false };
    std::atomic<float> manualTriggerLevel { 0.0f };

private:
    static inline EditorFactory editorFactory = nullptr;

    /** The default tree of the product and the 14 host-parameter bindings; called once, by the
        constructor. */
    void createStateTree();
    /** Message thread: reads the settings nodes into a record and hands it to the audio thread. */
    void publishBlockSettings();
    /** Makes both analysers for the prepared rate and frameRateHz, once, and then lets the audio
        thread feed them. */
    void makeAnalyzers(float frameRateHz);
    /** A host parameter's cached value in its own units; 0 for a slot beyond the list. */
    float hostParameterValue(int index) const noexcept;

    // Stages of the block routine (audio thread).
    void runAnalyzersAndFilters(const BlockSettings& settings, float* detector, int numSamples) noexcept;
    void runBeatGrid(const BlockSettings& settings, int numSamples) noexcept;

    bool rememberedDetectionLock = false;
    bool rememberedEqVisible = false;
    /** The wet gain before the latest assignment; 1.0 until the first. */
    float rememberedTailGain = 1.0f;
    /** Outlives the generator, whose group records hold its sounds. */
    std::unique_ptr<SamplePoolManager> samplePool;
    std::unique_ptr<SamplePoolSoundView> samplePoolView;
    /** Built after the pool and before the first state loads (its gate blocks the load). */
    std::unique_ptr<plvq::ThudraGenerator> generator;
    /** The file preview of the sample chooser; reads through the pool's formats, so it is
        released before the pool. */
    std::unique_ptr<SamplePreviewPlayer> previewPlayer;
    /** Follows the pool and the layer list, so it goes before the pool. */
    std::unique_ptr<UndoSoundResync> undoSoundResync;

    //==============================================================================
    // Block-routine members, in the order they are built (released in reverse).
    LatestRecordExchange<BlockSettings> settingsExchange;
    double sampleRateHz = 44100.0;
    double clockSeconds = 0.0;
    /** Made on the message thread when first shown, then kept; the audio thread uses them once
        analyzersMade is set. */
    std::unique_ptr<SpectrumAnalyzer> analyzerBeforeFilters;
    std::unique_ptr<SpectrumAnalyzer> analyzerAfterFilters;
    std::atomic<bool> analyzersMade { false };
    std::unique_ptr<plvq::FilterListAudioProcessor> inputFilters;
    /** The block's trigger events as the generator reads them; room made with triggerEvents. */
    std::vector<plvq::GeneratorEvent> generatorEvents;
    juce::AudioBuffer<float> detectorBuffer;
    juce::AudioBuffer<float> wetBuffer;
    DetectorSignal detector;
    TriggerDecision decision;
    OutputMix outputMix;
    BeatGrid beatGrid;
    std::array<BeatGrid::Line, bufferSamples> beatGridLines {};
    int numBeatGridLines = 0;
    TriggerEventList triggerEvents;
    DecisionNoteList decisionNotes;
    /** Display data: 32768 records kept 11.1 s after they end (the display shows up to 10 s). */
    plvq::LocatedDataCollector<plvq::DetectorDisplayEvent> displayEvents;
    SignalHistory signalHistory;
    DisplayPublisher displayPublisher;
    SampleRecorder recorder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Thudra3AudioProcessor)
};
