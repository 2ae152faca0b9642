#include "processor/detector/TriggerDecision.h"

#include "dsp/Sse2.h"
#include "sound/modulation/FastExp2.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
constexpr float dbToLog2 = 0.1660964f; // log2 (10) / 20: fastExp2 (dB x this) is the linear factor
constexpr float retriggerOffDb = 40.0f;

inline float dbToGain (float db) noexcept { return plvq::fastExp2 (db * dbToLog2); }

inline float finiteOr (float value, float fallback) noexcept { return std::isfinite (value) ? value : fallback; }
} // namespace

/** Everything the loop needs that stays fixed for one block. */
struct TriggerDecision::BlockConstants
{
    float lowerLevel = 0.0f;   // Lmin
    float upperLevel = 0.0f;   // Lmax
    float releaseLevel = 0.0f; // Lrel
    float retriggerRatio = 0.0f;
    std::int32_t window50 = 0;
    MidiInput::Settings midi;
    int numSamples = 0;
    double blockStartSeconds = 0.0;
};

/** Where the loop writes, and a copy of the running state of the decision. The loop works on a
    local copy of it, so that the compiler keeps it in registers while events are stored (a float
    store into the event list could otherwise alias every float field). */
struct TriggerDecision::Output : RunningState
{
    TriggerEventList& events;
    DecisionNoteList& notes;
};

void TriggerDecision::prepare (double newSampleRate) noexcept
{
    // A rate that is not a number or absurdly high would overflow the 50 ms window count.
    sampleRate = newSampleRate > 0.0 && newSampleRate <= 1.0e7 ? newSampleRate : 44100.0;
    inverseSampleRate = 1.0 / sampleRate;
    inverseSampleRateFloat = static_cast<float> (inverseSampleRate);

    running.valley = 0.0f;
    running.previousLevel = 0.0f;
    running.retriggerArmed = false;
    running.heldMidiNotes = 0;
    running.midiLevel = 0.0f;

    for (auto& ramp : knobRamps)
        ramp.prepare (sampleRate);
}

void TriggerDecision::reset() noexcept
{
    for (auto& ramp : knobRamps)
        ramp.snap();
}

void TriggerDecision::applyTestHit (float* detector, int numSamples, bool held, bool& pending, float level) noexcept
{
    if (! std::isfinite (level))
        level = 0.0f;

    if (held)
    {
        for (int i = 0; i < numSamples; ++i)
            detector[i] = level;
    }
    else if (pending && numSamples > 0)
    {
        detector[0] = level;
    }

    pending = false;
}

namespace
{
/** The display record of a hit in progress is rewritten before a new one is added, when the hit
    ends and at the end of the block. */
template <typename Out>
inline void flushDisplay (Out& out, int offset, float inverseRate) noexcept
{
    if (! out.displayPending)
        return;

    DecisionNote note;
    note.kind = DecisionNote::Kind::rewriteDisplayRecord;
    note.offset = offset;
    note.hitKind = out.hitKind;
    note.level = out.shownLevel;
    note.elapsedSeconds = static_cast<float> (out.shownSamples) * inverseRate;
    note.time = out.hitTime;
    out.notes.push (note);
    out.displayPending = false;
}

template <typename Out>
inline void addDisplayRecord (Out& out, int offset) noexcept
{
    DecisionNote note;
    note.kind = DecisionNote::Kind::addDisplayRecord;
    note.offset = offset;
    note.hitKind = out.hitKind;
    note.level = out.hitLevel;
    note.elapsedSeconds = 1.0f;
    note.time = out.hitTime;
    out.notes.push (note);
}

template <typename Out>
inline void addTakeNote (Out& out, DecisionNote::Kind kind, int offset) noexcept
{
    DecisionNote note;
    note.kind = kind;
    note.offset = offset;
    out.notes.push (note);
}

inline TriggerEvent makeEvent (TriggerEventType type, int offset, int key, float value) noexcept
{
    return TriggerEvent { type, static_cast<std::int32_t> (offset), static_cast<std::int32_t> (key), value };
}
} // namespace

namespace
{
#if PLVQ_SSE2
/** (first, v0, v1, v2): each lane gets the lane below it, lane 0 gets first's lane 0. */
inline __m128 withPrevious (__m128 v, __m128 first) noexcept
{
    return _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (v), 4)), first);
}

inline __m128 lastLane (__m128 v) noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3)); }

inline float laneOf (__m128 v, int lane) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    return lanes[lane];
}

inline int firstLane (int bits) noexcept
{
    int lane = 0;
    while ((bits & 1) == 0)
    {
        bits >>= 1;
        ++lane;
    }
    return lane;
}
#endif

/** scanIdle one sample at a time, up to end. */
int scanIdleBySample (const float* detector, int i, int end, float m, float lowerLevel, float& previous) noexcept
{
    for (; i < end; ++i)
    {
        const float d = detector[i];
        const float x = d > m ? d : m;
        if (previous > lowerLevel && x <= previous)
            break;
        previous = x;
    }

    return i;
}

/** The idle stretch: from sample i on, the first sample whose previous level lies above the
    lower threshold and that does not rise above it (end when none). previous follows the
    decision input x = max (detector, m) up to the sample before the one returned. */
int scanIdle (const float* detector, int i, int end, float m, float lowerLevel, float& previous) noexcept
{
#if PLVQ_SSE2
    // A stretch that ends at its first sample costs one scalar test, not the vector set-up.
    const int first = i < end ? i + 1 : end;
    i = scanIdleBySample (detector, i, first, m, lowerLevel, previous);
    if (i < first)
        return i;

    // Four samples per step, the same comparisons lane by lane; a noisy signal that hovers around
    // a threshold would mispredict the per-sample branch.
    if (i + 4 <= end)
    {
        const __m128 midi = _mm_set1_ps (m);
        const __m128 lower = _mm_set1_ps (lowerLevel);
        __m128 last = _mm_set1_ps (previous);

        for (; i + 4 <= end; i += 4)
        {
            const __m128 x = _mm_max_ps (_mm_loadu_ps (detector + i), midi); // d > m ? d : m
            const __m128 before = withPrevious (x, last);
            const int found = _mm_movemask_ps (_mm_and_ps (_mm_cmpgt_ps (before, lower), _mm_cmple_ps (x, before)));

            if (found != 0)
            {
                const int lane = firstLane (found);
                previous = laneOf (before, lane);
                return i + lane;
            }

            last = lastLane (x);
        }

        previous = _mm_cvtss_f32 (last);
    }
#endif

    return scanIdleBySample (detector, i, end, m, lowerLevel, previous);
}

/** A hit in progress, before anything happens: the limits of one stretch. */
struct HitStretch
{
    float m;                // MIDI level
    float level;            // hit level
    float releaseLevel;
    float retriggerRatio;
    bool retrigger;
    std::int64_t withinUntil; // last sample index still within the 50 ms window
};

/** scanHit one sample at a time, up to end. */
int scanHitBySample (const float* detector, int i, int end, const HitStretch& h, float& previous, float& low) noexcept
{
    for (; i < end; ++i)
    {
        const float d = detector[i];
        const float x = d > h.m ? d : h.m;
        const bool within = i <= h.withinUntil;
        if ((h.retrigger && previous > low * h.retriggerRatio) || (x > h.level && within) || x < h.releaseLevel)
            break;
        low = x < low ? x : low;
        previous = x;
    }

    return i;
}

#if PLVQ_SSE2
/** The vector loop of scanHit, with or without the retrigger test. The valley is a running
    minimum: within four samples it is formed by two shuffle-and-compare steps, the earlier
    sample winning ties as in the sample loop (_mm_min_ps (a, b) is a < b ? a : b); the group's
    own minimum is formed off the chain, so that one compare links the steps. The 50 ms window
    is a count of samples left in it, one integer compare per step. */
template <bool retrigger>
int scanHitGroups (const float* detector, int i, int end, const HitStretch& h, float& previous, float& low) noexcept
{
    const __m128 midi = _mm_set1_ps (h.m);
    const __m128 level = _mm_set1_ps (h.level);
    const __m128 release = _mm_set1_ps (h.releaseLevel);
    const __m128 ratio = _mm_set1_ps (h.retriggerRatio);
    const __m128i laneIndex = _mm_setr_epi32 (0, 1, 2, 3);
    const __m128i four = _mm_set1_epi32 (4);

    // Samples from i on still within the window, limited to 0 .. INT_MAX: lane j of a step is
    // within while more than j are left; the count only falls, by at most end - i.
    std::int64_t left = h.withinUntil - i + 1;
    left = left < 0 ? 0 : (left > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max() : left);
    __m128i withinLeft = _mm_set1_epi32 (static_cast<std::int32_t> (left));

    __m128 last = _mm_set1_ps (previous);
    __m128 valley = _mm_set1_ps (low);

    for (; i + 4 <= end; i += 4)
    {
        const __m128 x = _mm_max_ps (_mm_loadu_ps (detector + i), midi); // d > m ? d : m
        __m128 lows = _mm_min_ps (x, _mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 1, 0, 0))); // lane 0 meets itself
        lows = _mm_min_ps (lows, _mm_movelh_ps (lows, lows));

        const __m128 within = _mm_castsi128_ps (_mm_cmpgt_epi32 (withinLeft, laneIndex));
        __m128 stops = _mm_or_ps (_mm_and_ps (_mm_cmpgt_ps (x, level), within), _mm_cmplt_ps (x, release));

        if (retrigger)
        {
            const __m128 lowsBefore = withPrevious (_mm_min_ps (lows, valley), valley);
            stops = _mm_or_ps (stops, _mm_cmpgt_ps (withPrevious (x, last), _mm_mul_ps (lowsBefore, ratio)));
        }

        const int found = _mm_movemask_ps (stops);
        if (found != 0)
        {
            const int lane = firstLane (found);
            previous = laneOf (withPrevious (x, last), lane);
            low = laneOf (withPrevious (_mm_min_ps (lows, valley), valley), lane);
            return i + lane;
        }

        last = lastLane (x);
        valley = _mm_min_ps (lastLane (lows), valley);
        withinLeft = _mm_sub_epi32 (withinLeft, four);
    }

    previous = _mm_cvtss_f32 (last);
    low = _mm_cvtss_f32 (valley);
    return i;
}
#endif

/** From sample i on, the first sample at which a retrigger arms, the level rises within the
    50 ms window or the signal falls below the release level (end when none). previous and low
    (the valley) follow the samples before the one returned. */
int scanHit (const float* detector, int i, int end, const HitStretch& h, float& previous, float& low) noexcept
{
#if PLVQ_SSE2
    // A stretch that ends at its first sample (every sample of a rise within the window does)
    // costs one scalar test, not the vector set-up.
    const int first = i < end ? i + 1 : end;
    i = scanHitBySample (detector, i, first, h, previous, low);
    if (i < first)
        return i;

    // A MIDI level that is not a number would make the decision input NaN, which the merged
    // comparisons of the valley do not order as the sample loop does: the sample loop takes it.
    if (i + 4 <= end && h.m == h.m)
    {
        const int stop = h.retrigger ? scanHitGroups<true> (detector, i, end, h, previous, low)
                                     : scanHitGroups<false> (detector, i, end, h, previous, low);
        if (stop + 4 <= end)
            return stop;
        i = stop;
    }
#endif

    return scanHitBySample (detector, i, end, h, previous, low);
}
} // namespace

void TriggerDecision::process (const Settings& settings, const float* detector, int numSamples,
                               const juce::MidiBuffer& midi, double blockStartSeconds, TriggerEventList& events,
                               DecisionNoteList& notes) noexcept
{
    events.clear();
    notes.clear();

    if (numSamples < 0)
        numSamples = 0;

    // Settings come from the tree and the host; a value that is not a number takes the default.
    const Settings defaults;
    const float thresholdMinDb = finiteOr (settings.thresholdMinDb, defaults.thresholdMinDb);
    const float thresholdMaxDb = finiteOr (settings.thresholdMaxDb, defaults.thresholdMaxDb);
    const float hysteresisDb = finiteOr (settings.hysteresisDb, defaults.hysteresisDb);
    const float retriggerDb = finiteOr (settings.retriggerLevelDb, defaults.retriggerLevelDb);

    BlockConstants c;
    c.lowerLevel = dbToGain (thresholdMinDb);
    c.upperLevel = dbToGain (thresholdMaxDb);
    c.releaseLevel = c.lowerLevel * dbToGain (-hysteresisDb);
    c.retriggerRatio = dbToGain (retriggerDb);
    c.window50 = static_cast<std::int32_t> (sampleRate * 0.05 + 0.5);
    c.midi.channel = settings.midiChannel;
    c.midi.noteLow = settings.midiNoteLow;
    c.midi.noteHigh = settings.midiNoteHigh;
    c.midi.thresholdMinDb = thresholdMinDb;
    c.midi.spanDb = thresholdMaxDb - thresholdMinDb;
    c.numSamples = numSamples;
    c.blockStartSeconds = blockStartSeconds;

    // User-knob targets, once per block.
    for (size_t k = 0; k < knobRamps.size(); ++k)
        if (std::isfinite (settings.knobValues[k]))
            knobRamps[k].setTarget (settings.knobValues[k]);

    Output out { running, events, notes };

    const bool gateMode = settings.poly <= 0;
    const bool retrigger = retriggerDb < retriggerOffDb;
    const bool knobs = knobRamps[0].isRunning() || knobRamps[1].isRunning();

    // The code path is chosen once per block; inside, the flags are constants.
    using Runner = void (TriggerDecision::*) (const BlockConstants&, const float*, const juce::MidiBuffer&, Output&) noexcept;
    static constexpr Runner runners[16] = {
        &TriggerDecision::run<false, false, false, false>, &TriggerDecision::run<false, false, false, true>,
        &TriggerDecision::run<false, false, true, false>,  &TriggerDecision::run<false, false, true, true>,
        &TriggerDecision::run<false, true, false, false>,  &TriggerDecision::run<false, true, false, true>,
        &TriggerDecision::run<false, true, true, false>,   &TriggerDecision::run<false, true, true, true>,
        &TriggerDecision::run<true, false, false, false>,  &TriggerDecision::run<true, false, false, true>,
        &TriggerDecision::run<true, false, true, false>,   &TriggerDecision::run<true, false, true, true>,
        &TriggerDecision::run<true, true, false, false>,   &TriggerDecision::run<true, true, false, true>,
        &TriggerDecision::run<true, true, true, false>,    &TriggerDecision::run<true, true, true, true>,
    };
    const int choice = (gateMode ? 8 : 0) | (settings.recording ? 4 : 0) | (retrigger ? 2 : 0) | (knobs ? 1 : 0);
    (this->*runners[choice]) (c, detector, midi, out);

    // The record of a hit still in progress shows its state as of the block's last sample.
    flushDisplay (out, numSamples, inverseSampleRateFloat);

    running = out;
    if (running.hitLevel > 0.0f)
        hitElapsedSeconds = static_cast<float> (running.samplesSinceHit) * inverseSampleRateFloat;

    events.pushClosing (makeEvent (TriggerEventType::endOfBlock, numSamples, 0, 0.0f));
}

template <bool gateMode, bool recording, bool retrigger, bool knobs>
void TriggerDecision::run (const BlockConstants& c, const float* detector, const juce::MidiBuffer& midi,
                           Output& result) noexcept
{
    Output out = result;
    UserKnobRamp ramp0 = knobRamps[0], ramp1 = knobRamps[1];

    const int n = c.numSamples;
    const float lowerLevel = c.lowerLevel;
    const float upperLevel = c.upperLevel;
    const float releaseLevel = c.releaseLevel;
    const float retriggerRatio = c.retriggerRatio;
    const std::int32_t window50 = c.window50;
    const float inverseRate = inverseSampleRateFloat;

    const auto timeOf = [&c, this] (int i) noexcept { return c.blockStartSeconds + static_cast<double> (i) / sampleRate; };

    // Steps 3 to 6 of one sample: x is the decision input max (detector, MIDI level).
    const auto decide = [&] (int i, float x, bool midiHit, float m, int noteOffs) noexcept
    {
        bool within = out.samplesSinceHit <= window50;

        if (midiHit)
        {
            flushDisplay (out, i, inverseRate);
            out.valley = m;
            out.samplesSinceHit = 0;
            out.hitKind = 0;
            out.hitLevel = m;
            out.hitTime = timeOf (i);
            addDisplayRecord (out, i);
            if (! recording)
                out.events.push (makeEvent (TriggerEventType::hit, i, 0, x));
        }
        else if (out.hitLevel == 0.0f)
        {
            const float peak = out.previousLevel;
            if (peak > lowerLevel && x <= peak)
            {
                flushDisplay (out, i, inverseRate);
                out.valley = peak;
                out.samplesSinceHit = 0;
                out.hitKind = 0;
                out.hitLevel = peak < upperLevel ? peak : upperLevel;
                out.hitTime = timeOf (i);
                addDisplayRecord (out, i);
                if (recording)
                    addTakeNote (out, DecisionNote::Kind::startTake, i);
                else
                    out.events.push (makeEvent (TriggerEventType::hit, i, 0, peak));
            }
        }
        else
        {
            const float previous = out.previousLevel;

            if (retrigger)
            {
                if (previous > out.valley * retriggerRatio)
                {
                    out.retriggerArmed = true;
                    within = false;
                }

                if (out.retriggerArmed && x <= previous)
                {
                    out.retriggerArmed = false;
                    if (gateMode)
                        out.events.push (makeEvent (TriggerEventType::release, i, 0, 0.0f));
                    flushDisplay (out, i, inverseRate);
                    out.valley = previous;
                    out.samplesSinceHit = 0;
                    out.hitKind = 1;
                    out.hitLevel = x < upperLevel ? x : upperLevel;
                    out.hitTime = timeOf (i);
                    addDisplayRecord (out, i);
                    within = true;
                    if (! recording)
                        out.events.push (makeEvent (TriggerEventType::hit, i, 0, x));
                }
            }

            if (x > out.hitLevel && within)
            {
                out.valley = x;
                out.hitLevel = x < upperLevel ? x : upperLevel;
                out.events.push (makeEvent (TriggerEventType::levelUpdate, i, 0, x));
            }

            if (x < releaseLevel && out.hitLevel != 0.0f)
            {
                if (gateMode)
                    out.events.push (makeEvent (TriggerEventType::release, i, 0, 0.0f));
                if (recording)
                    addTakeNote (out, DecisionNote::Kind::endTake, i);
                flushDisplay (out, i, inverseRate);
                out.hitLevel = 0.0f;
            }
        }

        // Tail of the sample.
        if (x < out.valley)
            out.valley = x;
        if (out.samplesSinceHit < std::numeric_limits<std::int32_t>::max())
            ++out.samplesSinceHit;
        if (out.hitLevel > 0.0f)
        {
            out.displayPending = true;
            out.shownLevel = out.hitLevel;
            out.shownSamples = out.samplesSinceHit;
        }

        if (noteOffs > 0)
            out.heldMidiNotes = out.heldMidiNotes > noteOffs ? out.heldMidiNotes - noteOffs : 0;

        if (knobs)
        {
            if (ramp0.isRunning())
                out.events.push (makeEvent (TriggerEventType::userKnob, i, 0, ramp0.advance()));
            if (ramp1.isRunning())
                out.events.push (makeEvent (TriggerEventType::userKnob, i, 1, ramp1.advance()));
        }

        out.previousLevel = x;
    };

    auto midiIterator = midi.findNextSamplePosition (0);
    const auto midiEnd = midi.cend();

    int i = 0;
    while (i < n)
    {
        const int nextMidi = (midiIterator != midiEnd && (*midiIterator).samplePosition < n)
                                 ? (*midiIterator).samplePosition
                                 : n;

        // Samples without MIDI: the MIDI level stays as it is for the whole stretch.
        if (out.heldMidiNotes == 0)
            out.midiLevel = 0.0f;
        const float m = out.midiLevel;

        while (i < nextMidi)
        {
            if (! knobs && out.hitLevel == 0.0f)
            {
                // Idle: nothing changes but the previous level until a peak above the lower
                // threshold stops rising.
                float previous = out.previousLevel;
                i = scanIdle (detector, i, nextMidi, m, lowerLevel, previous);
                out.previousLevel = previous;
                if (i == nextMidi)
                    break;
            }
            else if (! knobs && ! out.retriggerArmed)
            {
                // A hit in progress: while no retrigger arms, no level rises within the window
                // and nothing falls below the release level, only the valley, the previous level
                // and the count change.
                const int start = i;
                const std::int32_t sinceAtStart = out.samplesSinceHit;
                const float level = out.hitLevel;
                float previous = out.previousLevel;
                float low = out.valley;
                // Sample i lies within the window while sinceAtStart + (i - start) <= window50.
                const HitStretch stretch { m, level, releaseLevel, retriggerRatio, retrigger,
                                           static_cast<std::int64_t> (start) + window50 - sinceAtStart };
                i = scanHit (detector, i, nextMidi, stretch, previous, low);

                if (i > start)
                {
                    const std::int64_t since = static_cast<std::int64_t> (sinceAtStart) + (i - start);
                    out.samplesSinceHit = since < std::numeric_limits<std::int32_t>::max()
                                              ? static_cast<std::int32_t> (since)
                                              : std::numeric_limits<std::int32_t>::max();
                    out.valley = low;
                    out.previousLevel = previous;
                    out.displayPending = true;
                    out.shownLevel = level;
                    out.shownSamples = out.samplesSinceHit;
                }
                if (i == nextMidi)
                    break;
            }

            const float d = detector[i];
            decide (i, d > m ? d : m, false, m, 0);
            ++i;
        }

        if (i >= n)
            break;

        // The MIDI sample: every message at this position, in buffer order, then the decision.
        bool midiHit = false;
        int noteOffs = 0;
        MidiInput::State midiState { out.heldMidiNotes, out.midiLevel };
        while (midiIterator != midiEnd && (*midiIterator).samplePosition == i)
        {
            const auto code = MidiInput::handle (c.midi, *midiIterator, i, out.events, midiState, pendingProgram);
            midiHit = midiHit || code > 0;
            if (code < 0)
                noteOffs += -code;
            ++midiIterator;
        }
        out.heldMidiNotes = midiState.heldNotes;
        out.midiLevel = midiState.level;

        if (out.heldMidiNotes == 0)
            out.midiLevel = 0.0f;
        const float mAtMidi = out.midiLevel;
        const float d = detector[i];
        decide (i, d > mAtMidi ? d : mAtMidi, midiHit, mAtMidi, noteOffs);
        ++i;
    }

    static_cast<RunningState&> (result) = out;
    knobRamps[0] = ramp0;
    knobRamps[1] = ramp1;
}
