/*
 * Builds and hands over the generator's group layouts and prepares each block's settings and
 * auditions. On the message thread, tree changes under the layer list set a stale flag and trigger
 * one async update, which builds a GroupLayout from the tree and the pool, makes the room keeper
 * hold its sounds and publishes it through the exchange. On the audio thread, rebuildGroups takes
 * the newest layout when the assignment gate allows it, and installLayout points the records at it
 * and releases the voices of records that fell out of use. Dynamic levels are recomputed from the
 * layout's cumulative weights after a new layout or a threshold change. Auditions drain newest
 * first into preview voices.
 */
#include "generator/ThudraGenerator.h"

#include "frame/ProcessWideObjects.h"
#include "frame/ProductKeys.h"
#include "generator/GroupLayoutExchange.h"
#include "generator/ThudraGeneratorGroup.h"
#include "generator/layers/LayerConversions.h"
#include "voice/ThudraGeneratorVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plvq
{
ThudraGenerator::ThudraGenerator (const juce::ValueTree& root, const SoundPoolView* pool)
    : soundPool (pool), layouts (std::make_unique<GroupLayoutExchange>())
{
    playbackCollector.setCapacity (playbackCapacity);
    playbackCollector.setTimeSpan (playbackTimeSpanSeconds);

    // Listening on the layer list makes changes below it reach the listener methods.
    samplerTree = root.getChildWithName (idSampler);
    layerList = samplerTree.getChildWithName (idSList);
    layerList.addListener (this);

    // Each list gets room for every voice, so moving voices between lists on the audio thread
    // never allocates.
    for (auto* list : { &freeVoices, &releasedVoices, &previewVoices, &tailVoices, &windowEndVoices })
        list->reserve ((size_t) numVoices);

    // The keeper is made before the voices because each voice is constructed with a reference to
    // it.
    roomKeeper = std::make_unique<VoiceRoomKeeper> (numVoices);
    voices.reserve ((size_t) numVoices);
    for (int i = 0; i < numVoices; ++i)
    {
        voices.push_back (std::make_unique<Voice> (*roomKeeper, i));
        freeVoices.push_back (voices.back().get());
    }

    ensureGroupCount (initialGroupCount);
    workRows.ensure (defaultBlockSamples);

    sourceValues[(size_t) modulationsource::midiPitch] = 0.5f;
    sourceValues[(size_t) modulationsource::midiPitchBend] = 0.5f;

    // No audio thread runs yet: the first layout is installed directly.
    publishGroups();
    // Passing nullptr as current returns the layout just published; the result is null only if
    // nothing was published.
    if (auto* first = layouts->acquireLatest (nullptr))
        installLayout (*first);

    reset();
}

ThudraGenerator::~ThudraGenerator()
{
    // A pending async update is cancelled and the listener removed before members go, so no
    // rebuild runs on a half-destroyed generator.
    cancelPendingUpdate();
    layerList.removeListener (this);

    for (auto& voice : voices)
        voice->stop();
}

//==============================================================================
void ThudraGenerator::prepare (double newSampleRate, int maxBlockSamples)
{
    // Only a positive, finite, changed rate is taken. At 48000 Hz: samplePeriod 1/48000,
    // rampLength floor(48) = 48 samples, positionStep 2205/48000 ≈ 0.046; at 44100 Hz this gives
    // the defaults 44 and 0.05.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate) && newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;
        samplePeriod = 1.0 / sampleRate;
        rampLength = (float) std::max (1.0, std::floor (sampleRate * 0.001));
        positionStep = (float) (2205.0 / sampleRate);
    }

    triggerTime = -1.0;
    // At least one sample of work rows, even for a zero or negative block size.
    workRows.ensure (std::max (1, maxBlockSamples));
    reset();
}

void ThudraGenerator::setSoundPool (const SoundPoolView* pool)
{
    soundPool = pool;
    publishGroups();
}

void ThudraGenerator::ensureGroupCount (int count)
{
    // Records only grow, so Group pointers held by older layouts stay valid.
    while ((int) ownedRecords.size() < count)
        ownedRecords.push_back (std::make_unique<Group>());
}

void ThudraGenerator::publishGroups()
{
    // One record more than the entries: the current pair reaches groupIndex + 1 even when
    // groupIndex is the last record in use.
    ensureGroupCount (GroupLayout::countEntries (layerList) + 1);

    // The layout gets every owned record, not just those its entries use.
    std::vector<Group*> allRecords;
    allRecords.reserve (ownedRecords.size());
    for (auto& r : ownedRecords)
        allRecords.push_back (r.get());

    layoutStale = false;
    auto layout = GroupLayout::build (layerList, soundPool, std::move (allRecords));
    // The voices' rooms hold every sound of the layout before the audio thread can take it.
    for (const auto& sound : layout->poolSounds)
        if (sound != nullptr)
            roomKeeper->ensure (sound->getSettings());
    for (const auto& sound : layout->layers)
        if (sound != nullptr)
            roomKeeper->ensure (sound->getSettings());
    // Publishing also frees the layouts that are neither the latest nor in use.
    layouts->publish (std::move (layout));
}

void ThudraGenerator::publishGroupsIfNeeded()
{
    if (layoutStale)
        publishGroups();
}

void ThudraGenerator::releaseUnused()
{
    layouts->freeUnused();
    roomKeeper->freeUnused();
}

int ThudraGenerator::getNumOwnedLayouts() const noexcept { return layouts->getNumOwnedLayouts(); }

void ThudraGenerator::endStateAssign()
{
    // Publish whether or not the assignment changed anything, so that the next block always
    // finds a layout to take and ends the blocked state (loading an identical preset changes
    // no property and would otherwise leave hits blocked).
    publishGroups();
    assignmentGate.markAssignDone();
}

// Many tree changes in one message-loop turn lead to a single build here.
void ThudraGenerator::handleAsyncUpdate() { publishGroupsIfNeeded(); }

void ThudraGenerator::markLayoutStale()
{
    layoutStale = true;
    triggerAsyncUpdate();
}

void ThudraGenerator::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier&)
{
    // Property changes on other node types leave the layout as it is.
    if (node.hasType (idSample) || node.hasType (idSynth1) || node.hasType (idSGroup))
        markLayoutStale();
}

void ThudraGenerator::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    if (parent.hasType (idSList) || parent.hasType (idSGroup))
        markLayoutStale();
}

void ThudraGenerator::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    if (parent.hasType (idSList) || parent.hasType (idSGroup))
        markLayoutStale();
}

//==============================================================================
void ThudraGenerator::reset() noexcept
{
    previewRequests.clear();

    // All records, not only those in use, give up their voices.
    for (int k = 0; k < numRecords; ++k)
        record (k).moveVoicesTo (freeVoices);

    for (auto* list : { &previewVoices, &releasedVoices, &tailVoices, &windowEndVoices })
    {
        // Pushed in reverse, so each list's first voice ends nearest the back, where voices are
        // taken from.
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            freeVoices.push_back (*it);
        list->clear();
    }

    // Every voice is stopped, including those that were already free.
    for (auto* voice : freeVoices)
        voice->stop();

    assignmentGate.clear();
}

void ThudraGenerator::readBlockSettings (const GeneratorBlockSettings& settings) noexcept
{
    // A non-finite threshold keeps the previous value.
    const float lower = std::isfinite (settings.thresholdMinDb) ? settings.thresholdMinDb : lowerThreshold;
    const float upper = std::isfinite (settings.thresholdMaxDb) ? settings.thresholdMaxDb : upperThreshold;
    if (lower != lowerThreshold || upper != upperThreshold)
    {
        lowerThreshold = lower;
        upperThreshold = upper;
        levelsStale = true;
    }
    thresholdRange = upperThreshold - lowerThreshold;

    // A negative poly becomes 0, which is gate mode.
    voiceLimitSetting = std::max (0, settings.poly);

    const float x = settings.xfadePercent * 0.01f;
    // Percent to fraction: 2% clamps to 0.05, 150% to 1; NaN gives 0.05.
    crossfade = std::isfinite (x) ? std::clamp (x, 0.05f, 1.0f) : 0.05f;

    const float d = settings.dynamicsPercent * 0.01f;
    // Clamped to 0..2; NaN gives 1.
    dynamics = std::isfinite (d) ? std::clamp (d, 0.0f, 2.0f) : 1.0f;

    float halfSteps = settings.pitchHalfSteps;
    if (! std::isfinite (halfSteps))
        halfSteps = 0.0f;
    const auto limit = (float) layerconversion::maxTransposeHalfSteps;
    halfSteps = std::clamp (halfSteps, -limit, limit);
    // 12 half steps give a ratio of 2, -12 give 0.5, after clamping to the conversion's transpose
    // limit.
    pitchRatio = std::exp2 (halfSteps * (1.0f / 12.0f));
}

void ThudraGenerator::rebuildGroups() noexcept
{
    // While blocked, neither layout nor levels change and rebuildDone is skipped, so the gate
    // stays blocked.
    if (! assignmentGate.mayRebuild())
        return;

    // An unchanged layout returns nullptr; a new one is now marked in use, so the previous one may
    // be freed on the message thread.
    if (auto* next = layouts->acquireLatest (activeLayout))
        installLayout (*next);

    if (levelsStale)
        computeDynamicLevels();

    assignmentGate.rebuildDone();
}

void ThudraGenerator::installLayout (const GroupLayout& layout) noexcept
{
    // Layouts carry every owned record, and ownedRecords only grows, so the record count never
    // shrinks.
    jassert ((int) layout.records.size() >= numRecords);

    const int previouslyInUse = recordsInUse;
    records = layout.records.data();
    numRecords = (int) layout.records.size();

    const int inUse = (int) layout.entries.size();
    for (int k = 0; k < inUse; ++k)
    {
        const auto& entry = layout.entries[(size_t) k];
        auto& r = record (k);
        r.id = entry.id;
        r.mode = entry.mode;
        // Each entry names a run of the layout's flat layer array, starting at firstLayer.
        r.setLayers (layout.layers.data() + entry.firstLayer, entry.numLayers);
    }

    // Records that were in use but are not now lose their voices and layers: with 5 entries before
    // and 3 now, records 3 and 4 are emptied.
    for (int k = inUse; k < previouslyInUse; ++k)
    {
        record (k).moveVoicesTo (releasedVoices);
        record (k).setLayers (nullptr, 0);
    }

    recordsInUse = inUse;
    activeLayout = &layout;
    // Dynamic levels depend on the new layout's weights.
    levelsStale = true;
}

void ThudraGenerator::computeDynamicLevels() noexcept
{
    levelsStale = false;
    if (activeLayout == nullptr || recordsInUse == 0)
        return;

    const float total = activeLayout->totalWeight;
    for (int k = 0; k < recordsInUse; ++k)
    {
        const float cumulative = activeLayout->entries[(size_t) k].cumulativeWeight;
        // With upper -10, lower -40, total 4 and cumulative 1: -10 + 1 · (-30) / 4 = -17.5 dB; a
        // cumulative of 0 gives the upper threshold and one of total gives the lower.
        record (k).dynamicLevel = upperThreshold + cumulative * (lowerThreshold - upperThreshold) / total;
    }
}

//==============================================================================
void ThudraGenerator::processPreviewRequests (double blockStartSeconds) noexcept
{
    previewRequests.takeNewestFirst ([this, blockStartSeconds] (int value) {
        // The request has already left the queue, so here it is dropped, not deferred.
        if (freeVoices.empty() || assignmentGate.isBlocked())
            return;

        sourceValues[(size_t) modulationsource::randomEvent] = sharedRandom.nextFloat();
        sourceValues[(size_t) modulationsource::levelAbsolute] = 1.0f;
        sourceValues[(size_t) modulationsource::levelRelative] = 1.0f;

        if (value < 0)
        {
            // INT_MIN cannot be negated without overflow, so it is dropped.
            if (value == std::numeric_limits<int>::min())
                return;

            for (int k = 0; k < recordsInUse; ++k)
            {
                auto& r = record (k);
                // Group ids arrive negated: -3 selects the record with id 3.
                if (r.id != -value)
                    continue;

                // Only the audition's voices become preview voices: a hit still sounding on the
                // record keeps its voices, with their gate release, level window and voice limit.
                const size_t firstNew = r.getNumVoices();
                r.trigger (freeVoices, -1, false, sourceValues.data(), 0.0, sampleRate, pitchRatio, 1.0f);
                r.recordPlaybackAndAdvance (playbackCollector, blockStartSeconds, 1.0f);
                r.moveVoicesFrom (firstNew, previewVoices);
                return;
            }
            // No record with that id: the request is dropped.
            return;
        }

        // Sound ids index the layout's pool sounds directly; negatives were handled above.
        if (activeLayout == nullptr || value >= (int) activeLayout->poolSounds.size())
            return;

        auto* sound = activeLayout->poolSounds[(size_t) value].get();
        if (sound == nullptr || ! sound->isPlayable())
            return;

        playbackCollector.add ({ blockStartSeconds, value, 1.0f });
        // The free list is used as a stack, taking from the back.
        auto* voice = freeVoices.back();
        freeVoices.pop_back();
        voice->start (sound, -1, false, sourceValues.data(), 0.0, sampleRate, pitchRatio, 1.0f);
        previewVoices.push_back (voice);
    });
}

void ThudraGenerator::broadcastSourceValue (int sourceId, float value) noexcept
{
    // The current pair is groupIndex and groupIndex + 1; the second exists thanks to the spare
    // record publishGroups keeps.
    if (groupIndex < recordsInUse)
        for (int k = groupIndex; k <= groupIndex + 1; ++k)
            for (auto* voice : record (k).voices)
                voice->getModulationEngine().setSourceValue (sourceId, value);

    // Voices outside the records get the value too; free and window-end voices are skipped.
    for (auto* list : { &releasedVoices, &tailVoices, &previewVoices })
        for (auto* voice : *list)
            voice->getModulationEngine().setSourceValue (sourceId, value);
}
} // namespace plvq
