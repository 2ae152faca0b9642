/*
 * Splits each audio block at its event offsets: events due at or before a sample position are
 * applied first, then the stretch up to the next event is rendered, with a running time in seconds
 * carried along. A hit stores the level, moves the previous hit's voices to the released list,
 * fades out hits beyond the polyphony limit, opens the level window and triggers the record pair
 * chosen from the level. A release logs any pending playback and releases the current pair.
 * Rendering mixes the released (or tail-moved), tail and preview lists and the level window into
 * the outputs in pieces no longer than the work rows, and finished voices return to the free list.
 */
#include "generator/ThudraGenerator.h"

#include "dsp/VectorOps.h"
#include "frame/ProcessWideObjects.h"
#include "generator/ThudraGeneratorGroup.h"
#include "voice/ThudraGeneratorVoice.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The event walk of one block, the hit procedure and the rendering of the voice lists.

namespace plvq
{
namespace
{
    /** A level from the event list: NaN counts as silence and infinity as the largest float, so
        that the level ramps stay finite. */
    float usableLevel (float value) noexcept
    {
        if (std::isnan (value))
            return 0.0f;
        return std::min (value, std::numeric_limits<float>::max());
    }
} // namespace

void ThudraGenerator::renderBlock (const GeneratorEvent* events, int numEvents, float* left, float* right,
                                   int numSamples, double blockStartSeconds) noexcept
{
    // Returning here also skips the block's events, so none of them are applied.
    if (left == nullptr || numSamples <= 0)
        return;

    if (events == nullptr)
        numEvents = 0;

    double t = blockStartSeconds;
    int p = 0;
    int next = 0;

    while (p < numSamples)
    {
        // Any event whose offset is at or below p applies before sample p renders, so a negative
        // offset applies at once; an offset at or past numSamples is never reached in this block.
        while (next < numEvents && events[next].offset <= p)
            handleEvent (events[next++], t);

        // After the inner loop the next offset is above p, so each pass renders at least one
        // sample; offsets 0 and 64 in a 128-sample block give the segments 0..64 and 64..128.
        const int o = next < numEvents ? std::min (events[next].offset, numSamples) : numSamples;
        renderSegment (left + p, right != nullptr ? right + p : nullptr, o - p, t);
        // Each segment starts at its own time, which the level window compares with the hit time.
        t += (double) (o - p) / sampleRate;
        p = o;
    }
}

void ThudraGenerator::handleEvent (const GeneratorEvent& event, double time) noexcept
{
    switch (event.type)
    {
        // The level is stored even when the gate blocks the hit, so a later level update or hit
        // starts from it.
        case GeneratorEvent::hit:
            level = usableLevel (event.value);
            if (! assignmentGate.isBlocked())
                startHit (time);
            break;

        case GeneratorEvent::release:
            releaseCurrentHit (time);
            break;

        case GeneratorEvent::levelUpdate:
            level = usableLevel (event.value);
            break;

        case GeneratorEvent::midiController:
            if (event.key >= 0 && event.key < 128)
            {
                const int source = modulationsource::midiController (event.key);
                sourceValues[(size_t) source] = event.value;
                broadcastSourceValue (source, event.value);
            }
            break;

        case GeneratorEvent::midiNoteOn:
            // The value is only stored, not broadcast: voices read it from sourceValues when a
            // later hit triggers them. A value of 48 gives 0.5.
            sourceValues[(size_t) modulationsource::midiPitch] = event.value / 96.0f;
            break;

        case GeneratorEvent::pitchBend:
        {
            // Maps a bend of -1..1 to 0..1: -1 gives 0, 0 gives 0.5 and 1 gives 1.
            const float bend = event.value * 0.5f + 0.5f;
            sourceValues[(size_t) modulationsource::midiPitchBend] = bend;
            broadcastSourceValue (modulationsource::midiPitchBend, bend);
            break;
        }

        case GeneratorEvent::userKnob:
            if (event.key == 0 || event.key == 1)
            {
                const int source = event.key == 0 ? modulationsource::userKnobA : modulationsource::userKnobB;
                sourceValues[(size_t) source] = event.value;
                broadcastSourceValue (source, event.value);
            }
            break;

        default:
            break;
    }
}

void ThudraGenerator::startHit (double time) noexcept
{
    triggerTime = time;
    // Voices are started with this count, so the polyphony check below can tell how many hits ago
    // a voice began.
    ++triggerCount;

    // Logs the previous hit's playback if its level window had not closed yet.
    writePendingPlayback (time);

    moveCurrentPairTo (releasedVoices);
    if (voiceLimitSetting <= 0)
    {
        releaseAll (releasedVoices);
    }
    else
    {
        // "poly" counts the hits that may sound together, the new one included.
        const int limit = voiceLimitSetting < 17 ? voiceLimitSetting : maxPolyHits;
        // With a limit of 3 and triggerCount 10, voices from hits 7 and earlier fade out, leaving
        // hits 8 and 9 beside the new hit 10.
        for (auto* voice : releasedVoices)
            if (voice->getTriggerNumber() <= triggerCount - limit)
                voice->startFadeOut();
    }

    groupIndex = 0;
    // Marks this hit's playback as unlogged until its window ends or the next hit or release
    // arrives.
    logPending = true;
    startLevelWindow();

    // Drawn once per hit before triggering, so every voice of the hit starts with the same random
    // value.
    sourceValues[(size_t) modulationsource::randomEvent] = sharedRandom.nextFloat();
    timeSinceHit = 0.0;

    // groupIndex and groupWeight come from startLevelWindow; a position of 1.25 starts record 1 at
    // gain 0.75 and record 2 at 0.25.
    record (groupIndex).trigger (freeVoices, triggerCount, isGateMode(), sourceValues.data(), 0.0, sampleRate,
                                 pitchRatio, groupWeight);
    if (groupWeight < 1.0f)
        record (groupIndex + 1).trigger (freeVoices, triggerCount, isGateMode(), sourceValues.data(), 0.0, sampleRate,
                                         pitchRatio, 1.0f - groupWeight);
}

void ThudraGenerator::releaseCurrentHit (double time) noexcept
{
    writePendingPlayback (time);
    moveCurrentPairTo (releasedVoices);
    releaseAll (releasedVoices);
}

void ThudraGenerator::writePendingPlayback (double time) noexcept
{
    if (! logPending)
        return;

    // The record with the larger gain decides; if it lies past the records in use nothing is
    // logged and logPending stays set.
    const int dominant = groupWeight < 0.5f ? groupIndex + 1 : groupIndex;
    if (dominant >= recordsInUse)
        return;

    logPending = false;
    const float nextGain = 1.0f - groupWeight;
    // A record given a gain of 0 logs nothing and keeps its next layer.
    record (groupIndex).recordPlaybackAndAdvance (playbackCollector, time, groupWeight);
    record (groupIndex + 1).recordPlaybackAndAdvance (playbackCollector, time, nextGain);
}

void ThudraGenerator::moveCurrentPairTo (VoiceList& list) noexcept
{
    record (groupIndex).moveVoicesTo (list);
    record (groupIndex + 1).moveVoicesTo (list);
}

void ThudraGenerator::releaseAll (VoiceList& list) noexcept
{
    for (auto* voice : list)
        voice->release();
}

//==============================================================================
void ThudraGenerator::renderSegment (float* left, float* right, int numSamples, double time) noexcept
{
    // The rows were sized at prepare for the longest block; a longer one is rendered in pieces
    // rather than growing the rows on the audio thread.
    const int maxPiece = workRows.getMaxSamples();
    if (maxPiece <= 0)
    {
        vec::clear (left, numSamples);
        if (right != nullptr)
            vec::clear (right, numSamples);
        return;
    }

    while (numSamples > 0)
    {
        const int n = std::min (numSamples, maxPiece);
        // In mono both channels sum into left, halved further down.
        float* r = right != nullptr ? right : left;

        vec::clear (left, n);
        if (right != nullptr)
            vec::clear (right, n);

        // A nonzero tail gain moves every record's voices and the released ones into the tail
        // list, leaving nothing released to render in this piece.
        const float tailGain = assignmentGate.takeTailGain();
        if (tailGain != 0.0f)
            moveToTails (tailGain);
        else
            renderList (releasedVoices, freeVoices, workRows, left, r, n);

        renderList (tailVoices, freeVoices, workRows, left, r, n);
        renderList (previewVoices, freeVoices, workRows, left, r, n);
        renderLevelWindow (left, r, n, time);

        if (right == nullptr)
            vec::multiplyScalar (left, 0.5f, n);

        left += n;
        if (right != nullptr)
            right += n;
        time += (double) n / sampleRate;
        numSamples -= n;
    }
}

void ThudraGenerator::moveToTails (float gain) noexcept
{
    if (gain == 0.0f)
        return;

    // Covers every record, not only those in use.
    for (int k = 0; k < numRecords; ++k)
        record (k).moveVoicesTo (releasedVoices);

    for (auto* voice : releasedVoices)
    {
        voice->scaleLayerGain (gain);
        tailVoices.push_back (voice);
    }
    releasedVoices.clear();
}

void ThudraGenerator::renderList (VoiceList& list, VoiceList& freeVoices, RenderWorkRows& rows, float* left,
                                  float* right, int numSamples) noexcept
{
    // A finished voice is replaced by the last one and i stays put, so the moved voice still
    // renders in this call; [A, B, C] with A finished becomes [C, B].
    for (size_t i = 0; i < list.size();)
    {
        auto* voice = list[i];
        voice->renderInto (numSamples, rows, left, right);

        if (voice->hasSound())
        {
            ++i;
            continue;
        }

        list[i] = list.back();
        list.pop_back();
        freeVoices.push_back (voice);
    }
}
} // namespace plvq
