/*
 * Checks the block-wise TriggerDecision against ReferenceDecision, a per-sample loop of the same
 * rules. A hit fires on a falling edge above the minimum threshold. A retrigger fires after the
 * signal climbs a ratio above the latest valley. The level may rise for 50 ms after a hit, and the
 * hit is released below the hysteresis level. MIDI notes in a range force hits at a
 * velocity-mapped level, and knob changes ramp over 30 ms. Random signals, notes and settings run
 * for 40 rounds of 30 blocks. Events must match in type, offset, key and value, and display
 * records rebuilt from DecisionNote entries must equal the reference map.
 */
#include "processor/detector/TriggerDecision.h"

#include "sound/modulation/FastExp2.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace
{
// 0.1660964 is log2 (10) / 20, so 2 raised to dB times it is 10 raised to dB / 20, computed with
// fastExp2: -6 dB gives about 0.5.
float dbToGain (float db) { return plvq::fastExp2 (db * 0.1660964f); }

struct Note
{
    int position, note, velocity; // velocity 0: note-off
};

/** The decision written as one plain loop over the samples, every step as described, with the
    display records kept in a map and rewritten every sample: the reference for the block-wise
    decision with its idle and in-progress shortcuts. MIDI notes only (no controllers). */
class ReferenceDecision
{
public:
    // Knob ramps last 30 ms of samples, at least one: 1440 at 48 kHz, 1323 at 44.1 kHz.
    ReferenceDecision (double rate) : sampleRate (rate)
    {
        knobLength = (float) std::max (1, (int) (0.03 * rate));
    }

    // start is the time in seconds of the block's first sample; display records are keyed by hit
    // time in seconds.
    void process (const TriggerDecision::Settings& s, const std::vector<float>& detector, const std::vector<Note>& notes,
                  double start, std::vector<TriggerEvent>& events)
    {
        const float lmin = dbToGain (s.thresholdMinDb), lmax = dbToGain (s.thresholdMaxDb);
        const float span = s.thresholdMaxDb - s.thresholdMinDb;
        // lrel is the release level, the minimum threshold lowered by the hysteresis.
        const float lrel = lmin * dbToGain (-s.hysteresisDb);
        const float ratio = dbToGain (s.retriggerLevelDb);
        // A retrigger level of 40 dB or more turns retriggering off; ratio is how far above the
        // valley the signal must climb to arm it.
        const bool retriggerOn = s.retriggerLevelDb < 40.0f;
        // 50 ms rounded: 2400 samples at 48 kHz, 2205 at 44.1 kHz. Release events are sent only
        // when poly is 0 or below.
        const int w50 = (int) (sampleRate * 0.05 + 0.5);
        const bool gate = s.poly <= 0;

        // A new knob target starts a ramp from the current value: each sample current = target -
        // left * step, so after knobLength samples it equals the target exactly.
        for (int k = 0; k < 2; ++k)
            if (s.knobValues[(size_t) k] != knobTarget[k])
            {
                knobTarget[k] = s.knobValues[(size_t) k];
                knobStep[k] = (knobTarget[k] - knobCurrent[k]) / knobLength;
                knobLeft[k] = knobLength;
            }

        const int n = (int) detector.size();
        for (int i = 0; i < n; ++i)
        {
            const double ti = start + (double) i / sampleRate;
            bool midiHit = false;
            int offs = 0;
            // A note-on sends midiNoteOn whatever its pitch; in range it also counts as held and
            // sets a level from the velocity, min dB + velocity / 127 * span, so velocity 127
            // gives the maximum threshold. In-range note-offs are only counted here.
            for (const auto& note : notes)
            {
                if (note.position != i)
                    continue;
                const bool inRange = note.note >= s.midiNoteLow && note.note <= s.midiNoteHigh;
                if (note.velocity > 0)
                {
                    events.push_back ({ TriggerEventType::midiNoteOn, i, 0, (float) note.note });
                    if (inRange)
                    {
                        ++held;
                        midiLevel = dbToGain (((float) note.velocity / 127.0f * span + s.thresholdMinDb));
                        midiHit = true;
                    }
                }
                else if (inRange)
                {
                    ++offs;
                }
            }
            if (held == 0)
                midiLevel = 0.0f;
            const float m = midiLevel;
            // within stays true for up to 50 ms after the latest hit.
            bool within = since <= w50;
            // A held note raises the detector to its velocity level.
            const float x = std::max (detector[(size_t) i], m);

            // A MIDI note-on starts a first-kind hit at its own level, whatever state the decision
            // is in.
            if (midiHit)
            {
                valley = m;
                since = 0;
                kind = 0;
                level = m;
                hitTime = ti;
                display[ti] = { kind, level, 1.0f };
                events.push_back ({ TriggerEventType::hit, i, 0, x });
            }
            else if (level == 0.0f)
            {
                // Idle: a hit fires once the previous sample was above the minimum threshold and
                // the signal stops rising; it is reported at this sample with the peak value,
                // capped at the maximum threshold for the level.
                if (previous > lmin && x <= previous)
                {
                    valley = previous;
                    since = 0;
                    kind = 0;
                    level = std::min (previous, lmax);
                    hitTime = ti;
                    display[ti] = { kind, level, 1.0f };
                    events.push_back ({ TriggerEventType::hit, i, 0, previous });
                }
            }
            else
            {
                if (retriggerOn)
                {
                    // The retrigger arms when the previous sample tops the valley times ratio and
                    // fires at the first sample that does not rise, as a second-kind hit, preceded
                    // by a release in gate mode. Arming closes the level-update window until it
                    // fires.
                    if (previous > valley * ratio)
                    {
                        armed = true;
                        within = false;
                    }
                    if (armed && x <= previous)
                    {
                        armed = false;
                        if (gate)
                            events.push_back ({ TriggerEventType::release, i, 0, 0.0f });
                        valley = previous;
                        since = 0;
                        kind = 1;
                        level = std::min (x, lmax);
                        hitTime = ti;
                        display[ti] = { kind, level, 1.0f };
                        within = true;
                        events.push_back ({ TriggerEventType::hit, i, 0, x });
                    }
                }
                // Within 50 ms of a hit, a higher signal raises the level, capped at the maximum
                // threshold, and moves the valley up to it.
                if (x > level && within)
                {
                    valley = x;
                    level = std::min (x, lmax);
                    events.push_back ({ TriggerEventType::levelUpdate, i, 0, x });
                }
                // Falling below the release level ends the hit.
                if (x < lrel && level != 0.0f)
                {
                    if (gate)
                        events.push_back ({ TriggerEventType::release, i, 0, 0.0f });
                    level = 0.0f;
                }
            }

            // The valley follows the lowest signal since the last hit and is the base for the next
            // retrigger.
            valley = std::min (valley, x);
            since += 1;
            // While a hit lasts, its record is rewritten every sample with the seconds since the
            // hit: since / rate, in float.
            if (level > 0.0f)
                display[hitTime] = { kind, level, (float) since * (float) (1.0 / sampleRate) };
            // Note-offs take effect after this sample, so a note released here still counted as
            // held.
            if (offs > 0)
                held = std::max (0, held - offs);
            for (int k = 0; k < 2; ++k)
                if (knobLeft[k] > 0.0f)
                {
                    knobLeft[k] -= 1.0f;
                    knobCurrent[k] = knobTarget[k] - knobLeft[k] * knobStep[k];
                    events.push_back ({ TriggerEventType::userKnob, i, k, knobCurrent[k] });
                }
            previous = x;
        }
        // Every block ends with one endOfBlock event at offset n.
        events.push_back ({ TriggerEventType::endOfBlock, n, 0, 0.0f });
    }

    struct Record
    {
        int kind;
        float level, elapsed;
    };
    // Keyed by hit time; a rewrite replaces the record under the same key.
    std::map<double, Record> display;

private:
    double sampleRate;
    // kind 0 is a first hit and 1 a retrigger; held counts in-range notes; since counts samples
    // from the latest hit; a level of 0 means idle.
    int kind = 0, held = 0, since = 0;
    float level = 0, midiLevel = 0, valley = 0, previous = 0;
    double hitTime = 0;
    bool armed = false;
    // knobLength is replaced from the rate in the constructor.
    float knobCurrent[2] {}, knobTarget[2] {}, knobStep[2] {}, knobLeft[2] {}, knobLength = 100;
};

/** A held-looking detector signal: hits with decays, plateaus, dips and regrowth, noise. */
std::vector<float> randomDetector (std::mt19937& random, int length)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<float> out ((size_t) length);
    float value = 0.0f;
    for (auto& x : out)
    {
        const float r = unit (random);
        // Per sample: 0.2% jump to a new random value, 0.8% halve, 49% decay by 0.995, otherwise
        // keep; one sample in ten gets up to 2% extra.
        if (r < 0.002f)
            value = unit (random); // a new hit or a jump
        else if (r < 0.01f)
            value = value * 0.5f; // a dip
        else if (r < 0.5f)
            value = value * 0.995f; // decay
        // else a plateau sample
        x = value * (1.0f + 0.02f * (unit (random) < 0.1f ? unit (random) : 0.0f));
    }
    return out;
}
} // namespace

TEST (TriggerDecisionReference, BlockWiseDecisionMatchesThePlainLoop)
{
    const unsigned seed = 31337u;
    std::mt19937 random (seed);
    // Block lengths up to 1024, the size the event and note lists are prepared for.
    std::uniform_int_distribution<int> blockLength (1, 1024), coin (0, 1), poly (-1, 2);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::map<TriggerEventType, int> seen;

    for (int round = 0; round < 40; ++round)
    {
        const double rate = coin (random) ? 48000.0 : 44100.0;
        TriggerDecision decision;
        decision.prepare (rate);
        ReferenceDecision reference (rate);
        TriggerEventList events;
        DecisionNoteList notes;
        events.prepare (TriggerDecision::eventCapacityFor (1024));
        notes.prepare (TriggerDecision::noteCapacityFor (1024));
        std::map<double, ReferenceDecision::Record> display;

        TriggerDecision::Settings s;
        // Minimum threshold from -60 to -20 dB, maximum up to 40 dB above it, hysteresis up to 12
        // dB; a retrigger level of 40 turns retriggering off, and poly from -1 to 2 sets gate mode
        // half the time.
        s.thresholdMinDb = -60.0f + 40.0f * unit (random);
        s.thresholdMaxDb = s.thresholdMinDb + 40.0f * unit (random);
        s.hysteresisDb = 12.0f * unit (random);
        s.retriggerLevelDb = coin (random) ? 40.0f : 3.0f + 30.0f * unit (random);
        s.poly = poly (random);
        s.midiNoteLow = 30;
        s.midiNoteHigh = 50;

        double time = 0.0;
        for (int block = 0; block < 30; ++block)
        {
            const int n = blockLength (random);
            const auto detector = randomDetector (random, n);
            if (unit (random) < 0.1f)
                s.knobValues[(size_t) coin (random)] = unit (random);

            std::vector<Note> noteList;
            juce::MidiBuffer midi;
            if (unit (random) < 0.3f)
            {
                // Position below n - 1 and pitch 25 to 54, so some notes fall outside 30 to 50;
                // half are note-offs with velocity 0, the rest have velocity 1 to 126.
                const Note note { (int) (unit (random) * (float) (n - 1)), 25 + (int) (30 * unit (random)),
                                  coin (random) ? 0 : 1 + (int) (126 * unit (random)) };
                noteList.push_back (note);
                midi.addEvent (note.velocity > 0 ? juce::MidiMessage::noteOn (1, note.note, (juce::uint8) note.velocity)
                                                 : juce::MidiMessage::noteOff (1, note.note),
                               note.position);
            }

            std::vector<TriggerEvent> expected;
            reference.process (s, detector, noteList, time, expected);
            for (const auto& e : expected)
                ++seen[e.type];
            // Both see the same settings, signal, notes and block start time.
            decision.process (s, detector.data(), n, midi, time, events, notes);

            ASSERT_EQ (events.size(), (int) expected.size()) << "round " << round << ", block " << block << ", seed " << seed;
            for (int e = 0; e < events.size(); ++e)
            {
                ASSERT_EQ (events[e].type, expected[(size_t) e].type) << "round " << round << ", block " << block << ", event " << e;
                ASSERT_EQ (events[e].offset, expected[(size_t) e].offset) << "round " << round << ", block " << block;
                ASSERT_EQ (events[e].key, expected[(size_t) e].key);
                ASSERT_EQ (events[e].value, expected[(size_t) e].value) << "round " << round << ", block " << block;
            }

            // Display records are rebuilt from the decision's notes; a rewrite must find a record
            // already added at that time.
            for (const auto& note : notes)
            {
                if (note.kind == DecisionNote::Kind::addDisplayRecord)
                    display[note.time] = { note.hitKind, note.level, note.elapsedSeconds };
                else if (note.kind == DecisionNote::Kind::rewriteDisplayRecord)
                {
                    ASSERT_EQ (display.count (note.time), 1u);
                    display[note.time] = { note.hitKind, note.level, note.elapsedSeconds };
                }
            }
            // The next block starts n / rate seconds later, in double, as in the reference.
            time += n / rate;
        }

        // At the end of the round both display maps must hold the same times and records.
        ASSERT_EQ (display.size(), reference.display.size()) << "round " << round;
        for (const auto& [t, record] : reference.display)
        {
            ASSERT_EQ (display.count (t), 1u) << "round " << round;
            EXPECT_EQ (display[t].kind, record.kind) << "round " << round << ", record at " << t;
            EXPECT_EQ (display[t].level, record.level) << "round " << round << ", record at " << t;
            EXPECT_EQ (display[t].elapsed, record.elapsed) << "round " << round << ", record at " << t;
        }
    }

    // The random signals reach every kind of decision.
    for (const auto type : { TriggerEventType::hit, TriggerEventType::release, TriggerEventType::levelUpdate,
                             TriggerEventType::midiNoteOn, TriggerEventType::userKnob })
        EXPECT_GT (seen[type], 20) << "event type " << (int) type;
}
