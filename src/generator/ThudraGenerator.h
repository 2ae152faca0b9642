#pragma once

#include "frame/LocatedDataCollector.h"
#include "frame/SoundPlaybackEvent.h"
#include "generator/GeneratorBlockSettings.h"
#include "generator/GeneratorEvent.h"
#include "generator/PreviewRequestQueue.h"
#include "generator/StateAssignmentGate.h"
#include "generator/SoundPoolView.h"
#include "sound/modulation/ModulationIds.h"
#include "sound/sample/WaveformPoint.h"
#include "voice/RenderWorkRows.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace plvq
{
class ParameterRange;
class ThudraGeneratorVoice;
class VoiceRoomKeeper;
struct GroupLayout;
class GroupLayoutExchange;

/** The sound generator: turns the trigger events of each block into sound.

    It keeps one group record per top-level entry of the layer list ("sampler" / "slist": a
    group, or a single layer), ordered from loudest to quietest, owns 128 voices and moves them
    between its lists as hits start, release, fade and finish, and renders every sounding voice
    into the processor's wet buffer between event positions. A hit's level picks one record, or
    two neighbouring records crossfaded, by the records' slices of the threshold range; each
    picked record starts its current layer (every layer in stack mode); for 50 ms after the hit
    a rising level glides the choice towards louder records, which start late with a matching
    start offset. Playback events for the layer list's display go into a lock-free ring.

    The group records are built from the tree on the message thread: a change of the layer list
    marks the records stale (tree listener), and the next message-loop turn (or an explicit
    publishGroups) builds an immutable GroupLayout and publishes it lock-free. The audio thread
    takes the newest layout in rebuildGroups at the start of a block, so a rebuild takes effect
    at the next block. While a state is being assigned the generator is blocked: hits play
    nothing and no layout is taken until the assignment is done.

    Nothing on the audio thread allocates, frees or locks: the voices, the voice lists (room for
    all 128 voices each, also in every group record, so a stack group of any size fits), the
    group records, the work rows and the audition queue are made before playback, sounds are
    only ever released there while the message thread still holds them, and blocks longer than
    the rows are rendered in pieces.

    Threads: construction, destruction, prepare, the publish and state-assign calls, queuePreview
    and the tree listener on the message thread; reset while audio is stopped; everything else on
    the audio thread. Units: seconds, samples, dB and linear gains as named.
*/
class ThudraGenerator : public juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    using Voice = ThudraGeneratorVoice; // voice/ThudraGeneratorVoice.h
    class Group; // generator/ThudraGeneratorGroup.h
    using VoiceList = std::vector<Voice*>;

    static constexpr int numVoices = 128;
    static constexpr int initialGroupCount = 64;
    static constexpr int defaultBlockSamples = 1024;
    /** Length of a hit's level-update window. */
    static constexpr double levelWindowSeconds = 0.05;
    /** Voices that may sound together at "poly" 17 and above. */
    static constexpr int maxPolyHits = 48;
    static constexpr int playbackCapacity = 8192;
    static constexpr double playbackTimeSpanSeconds = 1.0;

    /** Builds the voices, the records and the first layout from root's "sampler" / "slist"
        with the sounds of pool (may be null: every layer then plays nothing until a pool is
        set). */
    ThudraGenerator (const juce::ValueTree& root, const SoundPoolView* pool);
    ~ThudraGenerator() override;

    //==============================================================================
    // Message thread

    /** Stores the host rate, sizes the work rows for blocks of up to maxBlockSamples, closes any
        level-update window and resets. Audio must be stopped. */
    void prepare (double sampleRate, int maxBlockSamples);

    /** Changes the pool the layouts take their sounds from and rebuilds. */
    void setSoundPool (const SoundPoolView* pool);

    /** Builds the group layout from the tree and the pool now and publishes it. */
    void publishGroups();
    /** publishGroups when the layer list changed since the last publish. */
    void publishGroupsIfNeeded();
    /** True when the layer list changed since the last publish. */
    bool isLayoutStale() const noexcept { return layoutStale; }

    /** Frees layouts the audio thread no longer uses and sounds only they held, and voice rooms
        that no voice uses any more. Call it from a timer; publishing does it too. */
    void releaseUnused();

    /** The keeper of the voices' rooms: the pool's sounds tell it what they need before a
        settings block is published (TriggerSound::Listener); every published layout does too. */
    VoiceRoomKeeper& getRoomKeeper() noexcept { return *roomKeeper; }

    /** Before a state assignment: hits play nothing, auditions are dropped and no layout is
        taken until endStateAssign. */
    void beginStateAssign() noexcept { assignmentGate.block(); }
    /** After a state assignment: publishes the assigned layer list, then lets the next block take
        it, which ends the blocked state. */
    void endStateAssign();

    /** A preset switch with tails: at the next segment every sounding voice is scaled by gain
        and plays on to its end as a tail voice. 0 does nothing. */
    void setTailGain (float gain) noexcept { assignmentGate.setTailGain (gain); }

    /** The blocked and assign-done flags and the tail gain that the state hooks set. */
    StateAssignmentGate& getAssignmentGate() noexcept { return assignmentGate; }

    /** Queues an audition: a sound id (0 and above) or a negated group id. False when 512
        requests are waiting (the request is dropped). */
    bool queuePreview (int value) noexcept { return previewRequests.push (value); }

    //==============================================================================
    // Audio thread (reset also while audio is stopped)

    /** Returns every voice to the free list, clears the auditions and the blocked and
        assign-done flags. The records' layers, the trigger count and the layout stay. */
    void reset() noexcept;

    /** Takes this block's settings; a change of a threshold recomputes the records' dynamic
        levels at the next rebuild. */
    void readBlockSettings (const GeneratorBlockSettings& settings) noexcept;

    /** Takes a newly published layout, recomputes dynamic levels after a threshold change and
        ends a finished state assignment; nothing while an assignment is in progress. */
    void rebuildGroups() noexcept;

    /** Starts the waiting auditions, newest first, as preview voices. */
    void processPreviewRequests (double blockStartSeconds) noexcept;

    /** Walks the block's events (ordered by offset, ending with the end-of-block entry) and
        renders all voices into the wet buffer between event positions: left and right are
        overwritten for numSamples samples; with right null the left channel receives
        (left + right) * 0.5. blockStartSeconds is the running time of the block's first sample. */
    void renderBlock (const GeneratorEvent* events, int numEvents, float* left, float* right, int numSamples,
                      double blockStartSeconds) noexcept;

    /** Sets a modulation source on every sounding voice. */
    void broadcastSourceValue (int sourceId, float value) noexcept;

    /** A linear level in dB by the single-precision log2 approximation, capped at the upper
        threshold; 0, below 0 or not a number gives -1000. */
    float levelToDecibels (float level) const noexcept;

    /** A level in dB as a position among the records in use: the integer part names the louder
        record of the sounding pair, 1 - the fraction its gain. */
    float computeDynamicPosition (float decibels) const noexcept;

    /** Min/max overview of the sample of a pool slot over the frames of range, about numPoints
        points per channel (see PeakPyramid::getWaveformOverview): the first channel into first,
        the second into second. Returns the channel count, 1 with both lists empty for a slot
        without a sample, a sample without frames or with more than two channels. The sample's
        peak pyramid is built by the first call that draws it (see SampleData). Moves the end
        of the sample position range (setSamplePositionRange) to the sample's length, so that
        the sample page's position fields follow the sample drawn last. Message thread. */
    int getSampleOverview (int soundId, std::vector<WaveformPoint>& first, std::vector<WaveformPoint>& second,
                           juce::Range<int> range, int numPoints);

    /** The range whose end getSampleOverview moves; null for none. It must outlive the
        generator or be unset first. Message thread. */
    void setSamplePositionRange (ParameterRange* range) noexcept { samplePositionRange = range; }

    //==============================================================================
    // Display data and inspection

    /** The playback events of hits and auditions; the processor advances it at the end of each
        block and its timer reads it. */
    LocatedDataCollector<SoundPlaybackEvent>& getPlaybackCollector() noexcept { return playbackCollector; }

    /** Inspection between blocks (tests, the processor's display): audio thread or audio
        stopped. */
    int getNumRecordsInUse() const noexcept { return recordsInUse; }
    int getNumRecords() const noexcept { return numRecords; }
    const Group& getRecord (int index) const noexcept { return *records[index]; }
    int getGroupIndex() const noexcept { return groupIndex; }
    float getGroupWeight() const noexcept { return groupWeight; }
    float getCurrentPosition() const noexcept { return currentPosition; }
    int getTriggerCount() const noexcept { return triggerCount; }
    double getTriggerTime() const noexcept { return triggerTime; }
    float getLevel() const noexcept { return level; }
    float getSmoothedLevel() const noexcept { return smoothedLevel; }
    float getSourceValue (int sourceId) const noexcept { return sourceValues[(size_t) sourceId]; }
    float getCrossfade() const noexcept { return crossfade; }
    double getTimeSinceHit() const noexcept { return timeSinceHit; }
    bool isBlocked() const noexcept { return assignmentGate.isBlocked(); }
    const VoiceList& getFreeVoices() const noexcept { return freeVoices; }
    const VoiceList& getReleasedVoices() const noexcept { return releasedVoices; }
    const VoiceList& getPreviewVoices() const noexcept { return previewVoices; }
    const VoiceList& getTailVoices() const noexcept { return tailVoices; }
    int getNumWaitingPreviews() const noexcept { return previewRequests.getNumWaiting(); }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Layouts not yet freed (for tests of the hand-over). */
    int getNumOwnedLayouts() const noexcept;

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}

private:
    void handleAsyncUpdate() override;
    void markLayoutStale();
    void ensureGroupCount (int count);

    // Rebuild
    void installLayout (const GroupLayout& layout) noexcept;
    void computeDynamicLevels() noexcept;

    // Event walk
    void handleEvent (const GeneratorEvent& event, double time) noexcept;
    void startHit (double time) noexcept;
    void releaseCurrentHit (double time) noexcept;
    void writePendingPlayback (double time) noexcept;
    void moveCurrentPairTo (VoiceList& list) noexcept;
    void releaseAll (VoiceList& list) noexcept;
    void renderSegment (float* left, float* right, int numSamples, double time) noexcept;
    /** Renders each voice of list into rows and adds rows 0 and 1 to left and right; finished
        voices leave list for freeVoices. The records render their voices through it too. */
    static void renderList (VoiceList& list, VoiceList& freeVoices, RenderWorkRows& rows, float* left, float* right,
                            int numSamples) noexcept;
    void moveToTails (float gain) noexcept;

    // Level-update window
    void setLevelSources (float decibels) noexcept;
    void startLevelWindow() noexcept;
    void renderLevelWindow (float* left, float* right, int numSamples, double time) noexcept;
    void renderCurrentPair (float* left, float* right, int numSamples) noexcept;
    void stepLevelWindowSample (float* left, float* right) noexcept;
    int levelWindowRunLength (int maxSamples) const noexcept;
    void startPairLate (int previousIndex) noexcept;
    void stopRecordVoices (Group& record) noexcept;

    Group& record (int index) const noexcept { return *records[index]; }
    bool isGateMode() const noexcept { return voiceLimitSetting == 0; }

    //==============================================================================
    LocatedDataCollector<SoundPlaybackEvent> playbackCollector;

    // Message thread
    juce::ValueTree samplerTree, layerList;
    const SoundPoolView* soundPool = nullptr;
    ParameterRange* samplePositionRange = nullptr;
    std::vector<std::unique_ptr<Group>> ownedRecords;
    std::unique_ptr<GroupLayoutExchange> layouts;
    bool layoutStale = true;

    // Written by the message thread, read at block and segment starts.
    StateAssignmentGate assignmentGate;
    PreviewRequestQueue previewRequests;

    // Audio thread (the keeper before the voices that take rooms from it)
    std::unique_ptr<VoiceRoomKeeper> roomKeeper;
    std::vector<std::unique_ptr<Voice>> voices;
    VoiceList freeVoices, releasedVoices, previewVoices, tailVoices, windowEndVoices;
    RenderWorkRows workRows;

    const GroupLayout* activeLayout = nullptr;
    Group* const* records = nullptr;
    int numRecords = 0;
    int recordsInUse = 0;
    bool levelsStale = true;

    double sampleRate = 44100.0;
    double samplePeriod = 1.0 / 44100.0;
    int triggerCount = 1;
    double triggerTime = -1.0;
    float level = 0.0f;

    float lastProcessedSmoothedLevel = -1.0f;
    float smoothedLevel = 0.0f;
    float peakLevel = 0.0f;
    float rampSlope = 0.0f;
    float rampSamplesRemaining = 0.0f;
    float rampLength = 44.0f;
    float currentPosition = 0.0f;
    float targetPosition = 0.0f;
    float positionStep = 2205.0f / 44100.0f;
    double timeSinceHit = 0.0;

    float crossfade = 0.05f;
    float lowerThreshold = -1.0f;
    float upperThreshold = -1.0f;
    float thresholdRange = 0.0f;
    int groupIndex = 0;
    float groupWeight = 1.0f;
    float dynamics = 1.0f;
    float pitchRatio = 1.0f;
    bool logPending = false;
    int voiceLimitSetting = 0;

    std::array<float, (size_t) modulationsource::numIds> sourceValues {};

    JUCE_DECLARE_NON_COPYABLE (ThudraGenerator)
};
} // namespace plvq
