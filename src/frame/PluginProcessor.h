#pragma once

#include "frame/ranges/ParameterRange.h"
#include "frame/ranges/ParameterRangeLog.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <set>
#include <vector>

namespace plvq
{
class GlobalSettings;
class HostParam;

/** The plug-in processor base: one data tree per instance, with the undo manager, the command
    nodes under "guievents", the host parameters, the block frame with its soft bypass, the state
    chunk and preset files, and a timer on the message thread.

    The product derives from it, overrides the hooks (prepare, process, the tree callbacks,
    handleGuiEvent, the state hooks, updateGuiData) and calls the base version first where the
    base has one.

    Threads:
    - message thread: construction, destruction, prepareToPlay, every tree edit and tree
      callback, command handling, state save and restore, timer ticks. Linux plug-in wrappers
      may construct, prepare, save or restore from a host thread that is not the message
      thread; those calls then hold JUCE's message-manager lock (MessageThreadLock), so they
      never overlap a tick or a settings broadcast. Construction holds it from the base's
      first step to the end of loadInitialState, destruction from its first step to its last.
    - audio thread: processBlock and processBlockBypassed and what they call. They never touch
      the tree, allocate or lock.
    - any thread: the host parameters' value calls (HostParam).

    Units: sample rates in Hz, block sizes and fade lengths in samples, times in seconds.
*/
class PluginProcessor : public juce::AudioProcessor,
                        public juce::ValueTree::Listener,
                        public juce::Timer
{
public:
    /** State of the soft-bypass crossfade. gain is the weight of the dry path: 0 fully
        processed, 1 fully bypassed. samplesLeft is a whole number held as a double. */
    struct BypassFade
    {
        double gain = 0.0;
        double target = 0.0;
        double step = 0.0;
        double samplesLeft = 0.0;
        double length = 2048.0;
        /** Without a bypass parameter the host's choice is known only with the first block after
            prepareToPlay, which starts settled in it. */
        bool settleOnNextChunk = false;
    };

    /** Longest chunk the product's process hook ever sees. */
    static constexpr int maxChunkSamples = 1024;

    /** numHostParameters host parameters are created, unbound; 0 or less creates none. */
    explicit PluginProcessor(const int& numHostParameters);
    ~PluginProcessor() override;

    //==============================================================================
    // JUCE overrides

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlock(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    /** With a bypass parameter the parameter decides, as in processBlock; without one (the LV2
        build, whose host switches with its enabled port) the block fades to the dry path. */
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    /** 0 under the Audio Unit wrapper, otherwise 1. */
    int getNumPrograms() override;
    int getCurrentProgram() override;
    /** Does nothing: presets are chosen by MIDI program change (loadPresetByIndex). */
    void setCurrentProgram(int index) override;
    /** "params" "progname" with every "/" shown as "|". */
    const juce::String getProgramName(int index) override;
    /** Stores the name in "params" "progname" with every "|" turned back into "/". */
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    /** Restores a state chunk or preset file's bytes; a refused one changes nothing. */
    void setStateInformation(const void* data, int sizeInBytes) override;

    //==============================================================================
    // Own hooks, in this order in the virtual table (the tree callbacks and timerCallback hold
    // their places among them)

    /** Called by prepareToPlay, always with a maximum block size of 1024. Empty in the base. */
    virtual void prepare(double sampleRate, int maximumBlockSize);
    /** One chunk of at most 1024 samples, processed in place; audio thread. Empty in the base. */
    virtual void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    virtual void process(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);

    /** Applies "globalparams" "tuning" and "guirate" and notes "params" "progname" changes. */
    void valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property) override;
    /** A child appended under "guievents" is a command: handled at once, then removed. */
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int formerIndex) override;
    void valueTreeChildOrderChanged(juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeParentChanged(juce::ValueTree& node) override;

    /** Serves "loadprogram" and "exportprogram"; ignores every other command. */
    virtual void handleGuiEvent(juce::ValueTree& command);
    /** Removes the run-time keys of the tree's "params" child. */
    virtual void prepareStateForSave(juce::ValueTree& state);
    /** Called with the loaded state laid over the default state, before it reaches the live tree. */
    virtual void beforeStateAssign(juce::ValueTree& mergedState);
    /** Called after the loaded state has been laid over the live tree. */
    virtual void afterStateAssign();
    /** A false result refuses the loaded state; the override may upgrade it in place. */
    virtual bool isStateAcceptable(juce::ValueTree& loadedState);
    /** Host values into the tree, gesture ends, host display refresh; once per timer tick. */
    virtual void updateGuiData();

    /** One tick: updateGuiData, then runningTime advances by the nominal interval. */
    void timerCallback() override;

    /** Called at the end of the chunk in which a bypass crossfade reaches its target. */
    virtual void bypassFadeFinished();

    //==============================================================================
    // Block frame (audio thread)

    /** Flushes denormals and cuts the block into chunks of at most 1024 samples. */
    void processInChunks(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processInChunks(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    /** One chunk: processed, dry, or crossfaded between the two. */
    void processWithBypassFade(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processWithBypassFade(juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi);
    /** Turns the buffer's input into the dry output in place: output channels beyond the input
        channels are cleared (latency is 0, so the dry path is the input itself). */
    void processDryPath(juce::AudioBuffer<float>& buffer);
    void processDryPath(juce::AudioBuffer<double>& buffer);

    //==============================================================================
    // Host parameters (message thread)

    /** Binds host parameter index to a tree property; an index outside the list is ignored.
        The range is not owned and must outlive the processor. */
    void bindHostParameter(juce::ValueTree tree,
                           const juce::Identifier& property,
                           const ParameterRange* range,
                           const juce::String& name,
                           const juce::String& shortName,
                           int index);
    /** Tells the host about a tree change, inside a change gesture. */
    void sendParameterChangeToHost(int index, float normalisedValue);
    /** Tells the host the value of every bound parameter it is shown, without a gesture. The LV2
        build calls it from prepareToPlay: its wrapper reports values only when told of them, and
        LV2 hosts cannot ask, so without it they would show the description's defaults. */
    void announceHostParameterValues();

    //==============================================================================
    // State and presets (message thread)

    /** setStateInformation with its answer: a failed result, with nothing changed, says why the
        bytes were refused (no data, unreadable, another product's or root, a version the product
        refuses), for a tool that restores states and reports to its user. */
    juce::Result restoreStateInformation(const void* data, size_t numBytes);
    /** Preset files longer than this are not read: 1 GiB, room for samples kept inside. */
    static constexpr juce::int64 maxPresetFileBytes = juce::int64(1) << 30;

    /** Loads a preset file as one undo step; a load started inside a load is ignored, and so is a
        path that names no regular file or a file longer than maxPresetFileBytes. True when the
        file was loaded. */
    bool loadPresetFile(const juce::File& file);
    /** True when the tree is valid and its "magic" is exactly the product name. */
    static bool hasMatchingMagic(const juce::ValueTree& tree);
    /** The data folder, created when missing; an empty file when it cannot be created. */
    static juce::File getDataFolder();
    /** A child folder of the data folder, created when missing; an empty file on failure. */
    static juce::File getDataSubfolder(const juce::String& name);
    /** Start-up: default state, the "Init" preset written once and loaded. The product's
        constructor calls it last. */
    void loadInitialState();
    /** The "Init" preset that start-up loads (Presets/Init.thd3preset in the data folder); an
        empty file when there is no data folder. The file may not exist. */
    static juce::File getInitPresetFile();
    /** Posts a "loadprogram" command for the n-th preset of the current preset's folder. */
    void loadPresetByIndex(int programNumber);

    //==============================================================================
    /** Reference pitch in Hz of all instances in the process: 440 at start, set from
        "globalparams" "tuning" clamped to 400..500; read by the generator on the audio thread. */
    static std::atomic<double> referencePitch;

protected:
    /** Ends the message-manager lock taken when construction ran on a host thread.
        loadInitialState calls it last; calling it again does nothing. */
    void endConstruction();
    /** Takes the message-manager lock (off the message thread only) and stops the timer, so
        that no tick or settings broadcast reaches a half-destroyed product. A product
        destructor may call it first; the base's destructor calls it in any case. */
    void beginDestruction();

    /** A command's "filepath" as a file, or an empty file when it is not an absolute path (the
        editor always sends one; anything else would be resolved against whatever the working
        folder is). */
    static juce::File commandFile(const juce::ValueTree& command);

private:
    /** Held while construction or destruction runs on a host thread; declared first so that
        it outlives every other member. */
    std::unique_ptr<juce::MessageManagerLock> hostThreadLock;

public:
    //==============================================================================
    // Members, in this order

    /** The frequencies the editor's frequency knobs set, in Hz: this wide until prepareToPlay
        ends the range below the Nyquist frequency. */
    ParameterRangeLog frequencyRange;
    static constexpr float lowestFrequencyHz = 10.0f;
    static constexpr float highestFrequencyHz = 30000.0f;
    ParameterRange timeRange;
    std::unique_ptr<GlobalSettings> globalSettings;
    std::unique_ptr<juce::UndoManager> undoManager;
    bool undoRedoRunning = false;
    juce::ValueTree stateTree;
    juce::ValueTree guiEventsTree;
    juce::ValueTree globalParamsTree;
    juce::ValueTree paramsTree;
    juce::ValueTree initialState;
    juce::MidiBuffer chunkMidi;
    int chunkOffset = 0;
    bool hostDisplayUpdatePending = false;
    /** Written on the message thread, read by the product's block routine. */
    std::atomic<bool> loadingPresetFile { false };
    juce::ValueTree defaultState;
    juce::CriticalSection gestureLock;
    std::set<int> openGestures;
    std::vector<HostParam*> hostParameters;
    BypassFade bypassFade;
    /** Without a bypass parameter: whether the host asked for the block to be bypassed
        (processBlockBypassed); audio thread. */
    bool hostBypassRequested = false;
    juce::AudioBuffer<float> dryBufferFloat;
    juce::AudioBuffer<double> dryBufferDouble;
    double runningTime = 0.0;
    double lastHostChangeTime = 0.0;

private:
    /** Step 15 of construction: numHostParameters unbound host parameters. */
    void createHostParameters(int numHostParameters);
    /** Ends every open change gesture under gestureLock. */
    void endAllGestures();

    template <typename Sample>
    void processInChunksImpl(juce::AudioBuffer<Sample>& buffer, juce::MidiBuffer& midi);
    template <typename Sample>
    void processWithBypassFadeImpl(juce::AudioBuffer<Sample>& buffer,
                                   juce::MidiBuffer& midi,
                                   juce::AudioBuffer<Sample>& dryBuffer);
    template <typename Sample>
    void processDryPathImpl(juce::AudioBuffer<Sample>& buffer);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};
} // namespace plvq
