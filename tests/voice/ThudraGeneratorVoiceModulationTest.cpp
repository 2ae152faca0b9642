// The voice's modulation and filter envelopes, its layer filter with the control ticks, pitch
// tracking, and every word of the render-variant table.

#include "dsp/filters/FilterFactory.h"
#include "sound/TriggerSample.h"
#include "sound/TriggerSynth.h"
#include "sound/modulation/FastExp2.h"
#include "sound/modulation/ModulationIds.h"
#include "support/AllocationCounter.h"
#include "voice/ThudraGeneratorVoice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using Voice = plvq::ThudraGeneratorVoice;
namespace rf = plvq::renderflags;
namespace source = plvq::modulationsource;
namespace target = plvq::modulationtarget;
using Settings = plvq::TriggerSound::Settings;

namespace
{
// Deterministic channel signals. wobble2 differs from wobble, so a swapped or mixed channel in
// stereo output would show.
float wobble (int i) { return std::sin ((float) i * 0.05f) * 0.8f + 0.1f * std::sin ((float) i * 0.9f); }
float wobble2 (int i) { return std::cos ((float) i * 0.031f) * 0.6f; }

/** Sets envelope to the points (durationMs, level), the first being the start point. */
void setPoints (plvq::Envelope& envelope, std::vector<std::pair<double, double>> points, bool pitchTrack = false)
{
    // Every segment is built at 44100 Hz with the same four shape values, so tests vary only the
    // durations in ms and the levels. Only the first point gets the start flag.
    envelope.setNumSegments ((int) points.size());
    for (size_t k = 0; k < points.size(); ++k)
        envelope.segments[k] = plvq::Envelope::Segment::build (k == 0, points[k].first, points[k].second, 1.0 / 3,
                                                               1.0 / 3, 2.0 / 3, 2.0 / 3, 44100.0);
    envelope.pitchTrack = pitchTrack;
}

/** Envelopes of a plain sound: a held volume level, modulation and filter envelopes at 0 (inactive). */
void setPlainEnvelopes (Settings& s)
{
    // The volume holds 1 for 100000 ms, so plain sounds stay at full level through every render
    // here.
    setPoints (s.volumeEnvelope, { { 0, 1 }, { 100000, 1 } });
    setPoints (s.modEnvelope, { { 0, 0 } });
    setPoints (s.filterEnvelope, { { 0, 0 } });
}

plvq::TriggerSample::Ptr makeSample (int length, bool stereo, double rate = 44100.0)
{
    // Mono or stereo by the flag. Channel 1 is written only when it exists.
    juce::AudioBuffer<float> audio (stereo ? 2 : 1, length);
    for (int i = 0; i < length; ++i)
    {
        audio.setSample (0, i, wobble (i));
        if (stereo)
            audio.setSample (1, i, wobble2 (i));
    }
    plvq::TriggerSample::Ptr sample (new plvq::TriggerSample (0));
    sample->edit<plvq::TriggerSample::Settings> ([&] (plvq::TriggerSample::Settings& s) {
        s.setAudio (new plvq::SampleData (audio, rate, 32));
        // The active range covers all the audio, and the plain envelopes leave modulation and
        // filter at 0.
        s.setActiveRange (0, length);
        setPlainEnvelopes (s);
    });
    return sample;
}

plvq::TriggerSynth::Ptr makeSynth (int oscType)
{
    plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth (3));
    synth->edit<plvq::TriggerSynth::Settings> ([&] (plvq::TriggerSynth::Settings& s) {
        // Only the oscillator type differs between synths; the envelopes are the plain ones.
        s.oscType = oscType;
        setPlainEnvelopes (s);
    });
    return synth;
}

plvq::ModulationEngine::Rule rule (int from, int to, float min, float max)
{
    // Builds a rule from source to target over min..max; its other fields keep their defaults.
    plvq::ModulationEngine::Rule r;
    r.source = from;
    r.target = to;
    r.min = min;
    r.max = max;
    return r;
}

std::array<float, source::numIds> hitSources()
{
    // A full-level hit: absolute and relative level at 1, every other source at 0.
    std::array<float, source::numIds> values {};
    values[source::levelAbsolute] = 1.0f;
    values[source::levelRelative] = 1.0f;
    return values;
}

struct VoiceFixture
{
    // The rows are sized once, in the constructor, for blocks of up to 1024 samples. Every render
    // here stays within that, and the allocation-count test starts counting only after this.
    VoiceFixture() { rows.ensure (1024); }

    void start (plvq::TriggerSound* sound, float pitch = 1.0f, double rate = 44100.0)
    {
        // Only the sound, pitch and rate vary; the other start arguments stay fixed.
        voice.start (sound, 1, false, sources.data(), 0.0, rate, pitch, 1.0f);
    }

    /** Renders total samples in blocks of blockSize (through the word's kernel when word is not 0). */
    void renderAll (int total, int blockSize, std::vector<float>& left, std::vector<float>& right, int word = 0)
    {
        left.clear();
        right.clear();
        // The last block takes the remainder. For example, 3000 in blocks of 1024 renders 1024,
        // 1024 and 952.
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min (blockSize, total - done);
            // A nonzero word forces that word's kernel instead of the one the voice chose at
            // start.
            if (word != 0)
                voice.renderKernel (word, n, rows);
            else
                voice.render (n, rows);
            // Rows 0 and 1 hold the left and right output of the block.
            left.insert (left.end(), rows[0], rows[0] + n);
            right.insert (right.end(), rows[1], rows[1] + n);
        }
    }

    plvq::RenderWorkRows rows;
    Voice voice;
    std::array<float, source::numIds> sources = hitSources();
};

int oscTypeOf (int word)
{
    // Keeps only the source bits of the word and returns their index in rf::synthSources. A word
    // with no match, such as a sample word, gives -1.
    const int sourceBits = word & (rf::synth | rf::noise | rf::pinkNoise | rf::whiteNoise | rf::brownNoise
                                   | rf::sineOscillator | rf::triangleOscillator | rf::squareOscillator
                                   | rf::sawOscillator);
    for (int type = 0; type < (int) rf::synthSources.size(); ++type)
        if (rf::synthSources[(size_t) type] == sourceBits)
            return type;
    return -1;
}

/** A sound whose voice start gives word (a producible word); filterType picks the layer filter. */
plvq::TriggerSound::Ptr soundForWord (int word, int filterType = 1)
{
    const bool isSample = (word & rf::sample) != 0;
    // Sample words get a 30000-sample sample at 48000 Hz, stereo by the word's stereo bit. Other
    // words get a synth of the matching oscillator type.
    plvq::TriggerSound::Ptr sound = isSample ? plvq::TriggerSound::Ptr (makeSample (30000, (word & rf::stereo) != 0, 48000.0).get())
                                             : plvq::TriggerSound::Ptr (makeSynth (oscTypeOf (word)).get());
    sound->edit ([&] (Settings& s) {
        // Each envelope's shape and pitch tracking follow the word's bits, so starting the sound
        // should reproduce the word, which the first word test asserts.
        if ((word & rf::noVolumeEnvelope) != 0)
            setPoints (s.volumeEnvelope, { { 0, 0.8 } });
        else
            setPoints (s.volumeEnvelope, { { 0, 0 }, { 2, 1 }, { 400, 0.4 } }, (word & rf::volumeFollowsPitch) != 0);

        if ((word & rf::modulationEnvelope) != 0)
            setPoints (s.modEnvelope, { { 0, 0 }, { 3, 1 }, { 20, 0.2 } }, (word & rf::modulationEnvelopeFollowsPitch) != 0);
        else
            setPoints (s.modEnvelope, { { 0, 0 } }, true);
        // Both fixed rules are always present. The modulation envelope feeds pitch over 0..3, the
        // filter envelope the filter frequency over -1..2.
        s.fixedRules[plvq::TriggerSound::modEnvRule] = rule (source::modulationEnvelope, target::pitch, 0.0f, 3.0f);

        if ((word & rf::filterEnvelope) != 0)
            setPoints (s.filterEnvelope, { { 0, 1 }, { 5, 0 }, { 30, 0.5 } }, (word & rf::filterEnvelopeFollowsPitch) != 0);
        else
            setPoints (s.filterEnvelope, { { 0, 0 } }, true);
        s.fixedRules[plvq::TriggerSound::filterEnvRule] = rule (source::filterEnvelope, target::filterFrequency, -1.0f, 2.0f);

        // A filter type is set only when the word has the layer-filter bit; otherwise 0.
        s.filterType = (word & rf::layerFilter) != 0 ? filterType : 0;
        s.filterFrequency = 1500.0;
        s.filterGain = 6.0;
        s.filterBandwidth = 1.5;
        s.filterPoles = 2.0;
        s.pan = 0.2f;
    });
    return sound;
}

/** The producible words, and the sound and filter type each is tested with. */
struct WordCase
{
    int word;
    int filterType;
    plvq::TriggerSound::Ptr sound;
};

std::vector<WordCase> producibleWordCases()
{
    std::vector<WordCase> cases;
    int n = 0;
    for (int word : rf::words)
        if (rf::isProducible (word))
        {
            // Filter types cycle over the producible words. The n-th word gets 1 + n mod
            // numLayerFilterTypes, so each type is tested with several words.
            const int filterType = 1 + (n++ % Voice::numLayerFilterTypes);
            cases.push_back ({ word, filterType, soundForWord (word, filterType) });
        }
    return cases;
}

bool allFinite (const std::vector<float>& values)
{
    for (float v : values)
        if (! std::isfinite (v))
            return false;
    return true;
}

float peak (const std::vector<float>& values)
{
    float m = 0.0f;
    for (float v : values)
        m = std::max (m, std::abs (v));
    return m;
}
} // namespace

TEST (GeneratorVoiceWords, EveryProducibleWordIsStartedAndRendered)
{
    const auto cases = producibleWordCases();
    // The number of words rf::isProducible accepts.
    EXPECT_EQ (cases.size(), 114u);
    for (const auto& c : cases)
    {
        VoiceFixture f;
        f.start (c.sound.get(), 1.2f, 48000.0);
        // std::hex prints the word in hex in any failure message.
        ASSERT_EQ (f.voice.getFlags(), c.word) << std::hex << c.word;
        EXPECT_EQ (f.voice.getLayerFilter() != nullptr, (c.word & rf::layerFilter) != 0) << std::hex << c.word;

        std::vector<float> left, right;
        f.renderAll (2048, 256, left, right);
        EXPECT_TRUE (allFinite (left) && allFinite (right)) << std::hex << c.word;
        // The summed peak above 1e-3 shows the word actually produced sound, not just finite
        // silence.
        EXPECT_GT (peak (left) + peak (right), 1.0e-3f) << std::hex << c.word;
    }
}

TEST (GeneratorVoiceWords, TheWordsVoiceStartNeverGivesRenderTheirTemplate)
{
    // A filter envelope without the layer filter: started as the twin with the filter, rendered
    // through the word's own loop, which steps the envelope and runs no filter stage.
    int reached = 0;
    for (int word : rf::words)
    {
        if (rf::isProducible (word))
            continue;
        ++reached;
        // Non-producible words are started as their layer-filter twin, then rendered below through
        // their own kernel.
        auto sound = soundForWord (word | rf::layerFilter);
        VoiceFixture f;
        f.start (sound.get());
        ASSERT_EQ (f.voice.getFlags(), word | rf::layerFilter) << std::hex << word;
        const auto* filter = f.voice.getLayerFilter();
        const double frequencyAtStart = filter->frequencyHz;

        std::vector<float> left, right;
        f.renderAll (600, 100, left, right, word);
        EXPECT_TRUE (allFinite (left) && allFinite (right)) << std::hex << word;
        // Through render's kernel the filter envelope would be stepped too. Here 600 samples at
        // 44.1 kHz are about 13.6 ms, past the 5 ms first segment, so the envelope must have
        // stepped.
        EXPECT_GT (f.voice.getFilterEnvelope().levelSegment, 1) << std::hex << word; // stepped past 5 ms
        // The filter's frequency staying at its start value shows the word's kernel never
        // redesigned the filter.
        EXPECT_EQ (filter->frequencyHz, frequencyAtStart) << std::hex << word;      // never redesigned
    }
    EXPECT_EQ (reached, 50);
}

TEST (GeneratorVoiceWords, BlockSizesGiveBitIdenticalOutputWithoutFilterOrNoise)
{
    // Blocks of 1 read every sample through the scalar read; longer blocks read four at a time.
    // A sample's fade-in and the end of its active range (without a fade-out, so the last reads
    // are not faded to 0) fall within the run. Compared bit for bit, so a -0 for a +0 shows.
    const auto sameBits = [] (const std::vector<float>& a, const std::vector<float>& b)
    { return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0; };
    for (const auto& c : producibleWordCases())
    {
        // Filter and noise words are skipped.
        if ((c.word & (rf::layerFilter | rf::noise)) != 0)
            continue;
        if ((c.word & rf::sample) != 0)
            c.sound->edit<plvq::TriggerSample::Settings> ([] (plvq::TriggerSample::Settings& s) {
                // The active range is moved to 3..4200, with a 25.5-sample fade-in and no
                // fade-out.
                s.setActiveRange (3, 4200);
                s.setFadeLengths (25.5, 0.0);
            });
        std::vector<float> referenceLeft, referenceRight;
        {
            VoiceFixture f;
            f.start (c.sound.get(), 1.3f);
            // The reference is rendered in blocks of 1024 and compared with blocks of 1, 7 and 64
            // at the same pitch.
            f.renderAll (3000, 1024, referenceLeft, referenceRight);
        }
        for (int blockSize : { 1, 7, 64 })
        {
            VoiceFixture f;
            f.start (c.sound.get(), 1.3f);
            std::vector<float> left, right;
            f.renderAll (3000, blockSize, left, right);
            EXPECT_TRUE (sameBits (left, referenceLeft)) << std::hex << c.word << std::dec << " block " << blockSize;
            EXPECT_TRUE (sameBits (right, referenceRight)) << std::hex << c.word << std::dec << " block " << blockSize;
        }
    }
}

TEST (GeneratorVoiceWords, StartAndRenderOfEveryWordMakeNoHeapCalls)
{
    const auto cases = producibleWordCases();
    VoiceFixture f;
    // The counter starts after the fixture and the cases exist, so their own allocations are not
    // counted; only the starts, renders and releases are.
    ScopedAllocationCounter counter;
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            // Two rounds, so the second start of each case meets a voice last used by the previous
            // case, not a fresh one.
            f.voice.start (c.sound.get(), round, round == 1, f.sources.data(), 0.002 * round, 48000.0, 0.9f, 1.0f);
            f.voice.render (300, f.rows);
            f.voice.release();
            // A short render after release covers the released state too.
            f.voice.render (40, f.rows);
        }
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (GeneratorVoiceWords, RandomisedSoundsRenderFiniteOutputInEveryWord)
{
    // A new seed each run; the trace prints it, so a failing run can be repeated with that seed.
    const unsigned seed = std::random_device {}();
    SCOPED_TRACE (testing::Message() << "seed " << seed);
    std::mt19937 rng (seed);
    const auto uniform = [&] (double lo, double hi) { return std::uniform_real_distribution<double> (lo, hi) (rng); };
    const auto pick = [&] (int n) { return std::uniform_int_distribution<int> (0, n - 1) (rng); };
    // The +1 and +2 offsets reach later sections and points of the envelope families, not just the
    // first.
    const int targetIds[] = { target::gain,          target::pitch,       target::filterFrequency,
                              target::filterBandwidth, target::filterGain, target::panorama,
                              target::volumeEnvelopeSpeed + 1, target::modulationEnvelopeLevel + 1,
                              target::filterEnvelopeSpeed + 2, target::filterEnvelopeLevel };

    VoiceFixture f;
    const auto randomPoints = [&] (int count) {
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < count; ++k)
            points.push_back ({ k == 0 ? 0.0 : uniform (0.0, 40.0), uniform (0.0, 1.0) });
        return points;
    };

    for (int round = 0; round < 3; ++round)
        for (int word : rf::words)
        {
            const bool producible = rf::isProducible (word);
            // Non-producible words get the layer-filter bit, as in the earlier test; the filter
            // type is random from 1 to 8.
            auto sound = soundForWord (producible ? word : (word | rf::layerFilter), 1 + pick (8));
            sound->edit ([&] (Settings& s) {
                if ((word & rf::noVolumeEnvelope) == 0)
                    setPoints (s.volumeEnvelope, randomPoints (2 + pick (5)), s.volumeEnvelope.pitchTrack);
                if ((word & rf::modulationEnvelope) != 0)
                    setPoints (s.modEnvelope, randomPoints (1 + pick (6)), s.modEnvelope.pitchTrack);
                if ((word & rf::filterEnvelope) != 0)
                    setPoints (s.filterEnvelope, randomPoints (1 + pick (6)), s.filterEnvelope.pitchTrack);
                // Both fixed rules are retargeted at random with random ranges. The modulation
                // rule keeps min 0 from soundForWord.
                s.fixedRules[plvq::TriggerSound::modEnvRule].target = targetIds[pick (10)];
                s.fixedRules[plvq::TriggerSound::modEnvRule].max = (float) uniform (0.1, 48.0);
                s.fixedRules[plvq::TriggerSound::filterEnvRule].target = targetIds[pick (10)];
                s.fixedRules[plvq::TriggerSound::filterEnvRule].min = (float) uniform (-30.0, 0.0);
                s.fixedRules[plvq::TriggerSound::filterEnvRule].max = (float) uniform (0.1, 30.0);
                // One time in four the frequency is NaN; otherwise it lies from below 0 to beyond
                // audio rates.
                s.filterFrequency = pick (4) == 0 ? std::numeric_limits<double>::quiet_NaN() : uniform (-100.0, 60000.0);
                s.filterGain = uniform (-80.0, 80.0);
                s.filterBandwidth = uniform (-1.0, 12.0);
                s.filterPoles = uniform (0.0, 20.0);
                s.pan = (float) uniform (-1.0, 1.0);
            });
            const double rate = pick (2) == 0 ? 44100.0 : 192000.0;
            // Now and then a pitch from outside input: not a number, or below 0.
            const int pitchKind = pick (10);
            // One pick in ten gives NaN, one a negative pitch, the rest 0.25..4.
            const float pitch = pitchKind == 0   ? std::numeric_limits<float>::quiet_NaN()
                                : pitchKind == 1 ? (float) -uniform (0.25, 4.0)
                                                 : (float) uniform (0.25, 4.0);
            f.voice.start (sound.get(), round, pick (2) == 0, f.sources.data(), uniform (0.0, 0.01), rate, pitch, 1.0f);
            // Flags are checked only for producible words, since the others start as their filter
            // twin.
            if (producible)
            {
                ASSERT_EQ (f.voice.getFlags(), word) << std::hex << word;
            }
            // Stops early once the voice has no sound. Blocks of 1..700 stay within the fixture's
            // 1024-sample rows.
            for (int block = 0; block < 6 && f.voice.hasSound(); ++block)
            {
                const int n = 1 + pick (700);
                f.voice.renderKernel (word, n, f.rows);
                for (int i = 0; i < n; ++i)
                    ASSERT_TRUE (std::isfinite (f.rows[0][i]) && std::isfinite (f.rows[1][i]))
                        << std::hex << word << std::dec << " sample " << i;
            }
        }
}

TEST (GeneratorVoiceModulation, ModulationEnvelopeStepsPerSampleAsTheDirectComputation)
{
    // Start 0, 1 ms to 1, 2 ms to 0.25, feeding pan 0..100 %; a rule doubles the speed of segment 1
    // (target 201). The speed is written after each step for the next one, so the first step runs
    // at 1 and the step that enters segment 2 is followed by steps at segment 2's speed.
    for (bool tracked : { false, true })
    {
        VoiceFixture f;
        f.sources[source::userKnobA] = 1.0f;
        auto sample = makeSample (4000, false);
        sample->edit ([&] (Settings& s) {
            setPoints (s.modEnvelope, { { 0, 0 }, { 1, 1 }, { 2, 0.25 } }, tracked);
            s.fixedRules[plvq::TriggerSound::modEnvRule] = rule (source::modulationEnvelope, target::panorama, 0.0f, 100.0f);
            s.fixedRules[1] = rule (source::userKnobA, target::modulationEnvelopeSpeed + 1, 1.0f, 1.0f);
        });
        const float pitch = tracked ? 1.5f : 1.0f;
        f.start (sample.get(), pitch);
        // The expected flags differ only by tracking.
        ASSERT_EQ (f.voice.getFlags(), tracked ? 0x1081 : 0x81);

        const float levels[] = { 0.0f, 1.0f, 0.25f };
        int segment = 1;
        // A reference envelope stepped in parallel with the voice; speed starts at 1 for the first
        // step.
        double progress = 0.0, speed = 1.0;
        for (int block = 0; block < 5; ++block)
        {
            f.voice.render (64, f.rows);
            for (int i = 0; i < 64; ++i)
            {
                float v = levels[2];
                if (segment < 3)
                {
                    v = (levels[segment] - levels[segment - 1]) * (float) progress + levels[segment - 1];
                    // Increment per step is 1000 / (segment ms x 44100) times the speed. For
                    // segment 1 at speed 2 that is 2000 / 44100, about 0.0454, so it ends after
                    // about 22 steps.
                    progress = speed * (1000.0 / ((segment == 1 ? 1.0 : 2.0) * 44100.0)) + progress;
                    if (progress >= 1.0)
                    {
                        ++segment;
                        progress = 0.0;
                    }
                    // The speed for the next step: doubled in segment 1 by the knob rule, times
                    // the pitch 1.5 when tracked.
                    speed = (segment == 1 ? 2.0 : 1.0) * (tracked ? (double) pitch : 1.0);
                }
                // Maps the rule's 0..100 range onto pan 0..1. The test reads row 4 as the voice's
                // per-sample pan.
                const float pan = (0.0f + (100.0f - 0.0f) * v) * 0.01f;
                ASSERT_NEAR (f.rows[4][i], pan, 1.0e-6f) << (tracked ? "tracked" : "clock") << " sample " << block * 64 + i;
            }
        }
    }
}

TEST (GeneratorVoiceModulation, AnEnvelopeAtOneOnPitchDoublesThePlayRateFromTheNextSample)
{
    VoiceFixture f;
    auto sample = makeSample (4000, false);
    sample->edit ([] (Settings& s) {
        setPoints (s.modEnvelope, { { 0, 1 } });
        // With the envelope held at 1, the 0..12 range gives a pitch output of 2, twice the play
        // rate.
        s.fixedRules[plvq::TriggerSound::modEnvRule] = rule (source::modulationEnvelope, target::pitch, 0.0f, 12.0f);
    });
    f.start (sample.get());
    ASSERT_EQ (f.voice.getFlags(), 0x81); // one point at a level other than 0 still runs
    // Before any render the pitch output is still 1.
    EXPECT_EQ (f.voice.getPitchTargetOutput(), 1.0f);
    f.voice.render (10, f.rows);
    EXPECT_EQ (f.voice.getPitchTargetOutput(), 2.0f);
    // Ten samples at rate 2 advance the play position by 20.
    EXPECT_EQ (f.voice.getPlayPosition(), 20.0);
}

/** n points of 10 ms each, rising from 0. */
std::vector<std::pair<double, double>> pointsOf (int n)
{
    std::vector<std::pair<double, double>> points;
    // Levels rise 0, 0.1, 0.2, … with the first point at 0 ms and each later one 10 ms.
    for (int k = 0; k < n; ++k)
        points.emplace_back (k == 0 ? 0.0 : 10.0, 0.1 * k);
    return points;
}

/** The targets of the voice's rules from family to family + 99, in rule order. */
std::vector<int> ruleTargetsIn (Voice& voice, int family)
{
    std::vector<int> found;
    for (const auto& r : voice.getModulationEngine().getRules())
        if (r.target >= family && r.target < family + target::familySize)
            found.push_back (r.target);
    return found;
}

// A rule on a whole envelope family expands over the sections and points the voice has registered:
// four speed and four level targets from construction, then one per section and one per point
// plus one more of the longest envelope the voice has played. One voice through the starts in
// order, so each start meets the targets the ones before it left.
TEST (GeneratorVoiceModulation, ARuleExpandsOverTheSectionsAndPointsTheVoiceHasRegistered)
{
    const struct
    {
        const char* name;
        int volumePoints, modulationPoints, filterPoints;
        plvq::ModulationRuleData rule;
        std::vector<int> expected;
    } starts[] = {
        { "a new voice: four filter sections", 2, 1, 1, { source::levelAbsolute, 300, 0.5f, 2.0f, {} }, { 300, 301, 302, 303 } },
        { "four filter points: the same four", 2, 1, 4, { source::levelAbsolute, 300, 0.5f, 2.0f, {} }, { 300, 301, 302, 303 } },
        { "a new voice's volume levels", 2, 1, 1, { source::levelAbsolute, 400, -10.0f, 10.0f, {} }, { 400, 401, 402, 403 } },
        { "four volume points and one more", 4, 1, 1, { source::levelAbsolute, 400, -10.0f, 10.0f, {} }, { 400, 401, 402, 403, 404 } },
        { "a range beyond five modulation points ends there", 2, 5, 1, { source::levelAbsolute, 500, 0.0f, 20.0f, { 2, 7 } }, { 502 } },
        { "six filter points", 2, 1, 6, { source::levelAbsolute, 300, 0.5f, 2.0f, {} }, { 300, 301, 302, 303, 304, 305 } },
        { "a shorter envelope keeps the longer one's", 2, 1, 3, { source::levelAbsolute, 300, 0.5f, 2.0f, {} }, { 300, 301, 302, 303, 304, 305 } },
    };

    // A single voice across all starts, so each start's expected targets include what earlier
    // starts registered.
    VoiceFixture f;
    for (const auto& start : starts)
    {
        auto sample = makeSample (4000, false);
        sample->edit ([&] (Settings& s) {
            setPoints (s.volumeEnvelope, pointsOf (start.volumePoints));
            setPoints (s.modEnvelope, pointsOf (start.modulationPoints));
            setPoints (s.filterEnvelope, pointsOf (start.filterPoints));
        });
        // Each start gets its own stored rule list with the one rule of the case.
        sample->setUserRules (new plvq::ModulationRuleList ({ start.rule }));
        f.start (sample.get());
        const int family = start.rule.target;
        EXPECT_EQ (ruleTargetsIn (f.voice, family), start.expected) << start.name;
        // Stopped before the next start; the last case shows the registered targets outlast the
        // stop.
        f.voice.stop();
    }
}

// The voice's rule storage (512 rules) filled by the layer's stored rules still takes the layer's
// fixed rules: a quiet hit keeps its level rule's gain instead of playing at full gain.
TEST (GeneratorVoiceModulation, AFullRuleStorageRefusesStoredRulesAndKeepsTheFixedOnes)
{
    // 130 rules on every volume level: 520 rules on a voice with four level targets.
    std::vector<plvq::ModulationRuleData> stored (130, { source::levelAbsolute, 400, -10.0f, 10.0f, {} });
    auto sample = makeSample (4000, false);
    sample->setUserRules (new plvq::ModulationRuleList (stored));

    VoiceFixture f;
    // On the -60..0 dB range, level 0.25 gives -60 + 60 x 0.25 = -45 dB, a gain of 10^(-45/20),
    // about 0.0056.
    f.sources[source::levelAbsolute] = 0.25f; // the level rule's -60 .. 0 dB gives -45 dB
    f.start (sample.get());

    const auto& engine = f.voice.getModulationEngine();
    EXPECT_EQ ((int) engine.getRules().size(), engine.getMaxRules());
    EXPECT_GT (engine.getNumRefusedForRoom(), 0);
    EXPECT_NEAR (f.voice.getGainTargetOutput(), std::pow (10.0f, -45.0f / 20.0f), 1.0e-6f);
    const auto& last = engine.getRules().back(); // the fixed rules come after the stored ones
    EXPECT_EQ (last.source, source::modulationEnvelope);
    EXPECT_EQ (last.target, target::pitch);
}

TEST (GeneratorVoiceModulation, PitchTrackingShortensA100msSegmentTo50msAnOctaveUp)
{
    // A 100 ms rise at 44.1 kHz lasts 4410 steps on the clock. An octave up with tracking: the
    // volume envelope steps at 2 from its first sample (about 2205); the modulation and filter
    // envelopes take their first step at speed 1 (one step more). The exact counts come from the
    // same double-precision progress sum as the envelope's.
    enum Which { volume, modulation, filter };
    struct Case
    {
        Which which;
        bool tracked;
        int word;
        int steps;
    };
    // Counts steps until progress reaches 1, the first at firstSpeed, the rest at speed. The
    // increment is 1000 / (100 x 44100) = 1 / 4410, so the clock case takes about 4410 steps.
    const auto stepsToEnd = [] (double firstSpeed, double speed) {
        const double increment = 1000.0 / (100.0 * 44100.0);
        double progress = firstSpeed * increment;
        int steps = 1;
        for (; progress < 1.0; ++steps)
            progress = speed * increment + progress;
        return steps;
    };
    EXPECT_NEAR (stepsToEnd (2.0, 2.0), 2205, 1);
    EXPECT_NEAR (stepsToEnd (1.0, 2.0), 2206, 1);
    const int clock = stepsToEnd (1.0, 1.0), trackedVolume = stepsToEnd (2.0, 2.0), tracked = stepsToEnd (1.0, 2.0);
    const Case cases[] = { { volume, false, 0x201, clock },     { volume, true, 0x601, trackedVolume },
                           { modulation, false, 0x2281, clock }, { modulation, true, 0x3281, tracked },
                           { filter, false, 0x2301, clock },     { filter, true, 0x2b01, tracked } };
    for (const auto& c : cases)
    {
        VoiceFixture f;
        auto sample = makeSample (20000, false);
        sample->edit ([&] (Settings& s) {
            setPoints (s.volumeEnvelope, { { 0, 1 } });
            setPoints (s.modEnvelope, { { 0, 0 } });
            setPoints (s.filterEnvelope, { { 0, 0 } });
            // Only the envelope under test gets the 100 ms rise; the others stay single points.
            auto& envelope = c.which == volume ? s.volumeEnvelope : c.which == modulation ? s.modEnvelope : s.filterEnvelope;
            setPoints (envelope, { { 0, 0.5 }, { 100, 1 }, { 1000, 1 } }, c.tracked);
            // Both fixed rules feed pan, so neither envelope moves pitch and changes the step
            // counts.
            s.fixedRules[plvq::TriggerSound::modEnvRule] = rule (source::modulationEnvelope, target::panorama, 0.0f, 10.0f);
            s.fixedRules[plvq::TriggerSound::filterEnvRule] = rule (source::filterEnvelope, target::panorama, 0.0f, 10.0f);
            s.filterType = 1;
            s.filterFrequency = 15000.0;
        });
        f.start (sample.get(), 2.0f);
        ASSERT_EQ (f.voice.getFlags(), c.word) << c.which << " " << c.tracked;

        const plvq::Envelope& envelope = c.which == volume ? f.voice.getVolumeEnvelope()
                                         : c.which == modulation ? f.voice.getModulationEnvelope()
                                                                 : f.voice.getFilterEnvelope();
        int steps = 0;
        // Renders one sample at a time until the envelope leaves segment 1, capped at 10000
        // renders.
        while (envelope.levelSegment == 1 && steps < 10000)
        {
            f.voice.render (1, f.rows);
            ++steps;
        }
        EXPECT_EQ (steps, c.steps) << c.which << " " << c.tracked;
    }
}

TEST (GeneratorVoiceFilter, StartSetsTheFilterFromTheTargetsWithinItsLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        double frequency, gain, bandwidth;
        float frequencyOffset; // octaves, through a constant rule
        double expectedFrequency, expectedGain, expectedBandwidth;
    };
    // The expected values show the limits. 1000 Hz at -20 octaves, about 0.001 Hz, becomes 1 Hz,
    // and 30000 Hz an octave up becomes 40000 Hz. Gain is held to -40..40 dB, bandwidth to 0.01..8
    // octaves, and q is 0.71.
    const Case cases[] = {
        { "plain", 1000.0, 6.0, 1.0, 0.0f, 1000.0, 6.0, 1.0 },
        { "one octave up", 1000.0, 6.0, 1.0, 1.0f, 2000.0, 6.0, 1.0 },
        { "-20 octaves", 1000.0, 6.0, 1.0, -20.0f, 1.0, 6.0, 1.0 },
        { "too high", 30000.0, 6.0, 1.0, 1.0f, 40000.0, 6.0, 1.0 },
        { "gain and bandwidth beyond", 1000.0, 55.0, 0.0, 0.0f, 1000.0, 40.0, (double) 0.01f },
        { "gain and bandwidth below", 1000.0, -90.0, 30.0, 0.0f, 1000.0, -40.0, 8.0 },
        { "NaN values take the lower bounds", nan, nan, nan, 0.0f, 1.0, -40.0, (double) 0.01f },
    };
    for (const auto& c : cases)
    {
        VoiceFixture f;
        auto sample = makeSample (1000, false);
        sample->edit ([&] (Settings& s) {
            s.filterType = 3;
            s.filterFrequency = c.frequency;
            s.filterGain = c.gain;
            s.filterBandwidth = c.bandwidth;
            // A constant-source rule with min equal to max adds a fixed offset in octaves to the
            // frequency.
            s.fixedRules[1] = rule (source::constant, target::filterFrequency, c.frequencyOffset, c.frequencyOffset);
        });
        f.start (sample.get());
        const auto* filter = f.voice.getLayerFilter();
        ASSERT_NE (filter, nullptr) << c.name;
        EXPECT_EQ (filter->frequencyHz, c.expectedFrequency) << c.name;
        EXPECT_EQ (filter->gainDb, c.expectedGain) << c.name;
        EXPECT_EQ (filter->bandwidthOctaves, c.expectedBandwidth) << c.name;
        EXPECT_EQ (filter->q, 0.71) << c.name;

        // The ticks clamp by the same rule: the same values, so no redesign and finite output.
        f.voice.render (100, f.rows);
        EXPECT_EQ (filter->frequencyHz, c.expectedFrequency) << c.name;
        EXPECT_EQ (filter->gainDb, c.expectedGain) << c.name;
        EXPECT_EQ (filter->bandwidthOctaves, c.expectedBandwidth) << c.name;
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE (std::isfinite (f.rows[0][i]) && std::isfinite (f.rows[1][i])) << c.name << " sample " << i;
    }
}

TEST (GeneratorVoiceFilter, AFilterTypeOutsideTheTableStartsWithoutFilter)
{
    for (int type : { -1, 9, 1000 })
    {
        VoiceFixture f;
        auto sample = makeSample (1000, false);
        sample->edit ([&] (Settings& s) {
            // -1 lies below the table, 9 and 1000 beyond it.
            s.filterType = type;
            setPoints (s.filterEnvelope, { { 0, 0 }, { 5, 1 } });
        });
        f.start (sample.get());
        EXPECT_EQ (f.voice.getLayerFilter(), nullptr) << type;
        // Even with a moving filter envelope set, no filter means the flags carry none of the
        // filter bits.
        EXPECT_EQ (f.voice.getFlags(), 0x1) << type;
    }
}

TEST (GeneratorVoiceFilter, ControlTicksFallOnEvery32ndSampleOfTheVoicesLife)
{
    for (int blockSize : { 10, 7, 64, 100 })
    {
        VoiceFixture f;
        auto sample = makeSample (5000, false);
        sample->edit ([] (Settings& s) { s.filterType = 1; });
        f.start (sample.get());
        ASSERT_EQ (f.voice.getFlags() & rf::layerFilter, rf::layerFilter);
        // Row 5 holds tick positions within the block as 32-bit integers, followed by the block
        // size as an end mark. Row 6 holds the frequency at each tick.
        const auto* ticks = reinterpret_cast<const std::int32_t*> (f.rows[5]);
        int sampleOfLife = 0;
        for (int block = 0; block < 20; ++block)
        {
            f.voice.render (blockSize, f.rows);
            int j = 0;
            for (int i = 0; i < blockSize; ++i, ++sampleOfLife)
                if ((sampleOfLife + 1) % 32 == 0)
                {
                    ASSERT_EQ (ticks[j], i) << "block size " << blockSize << ", block " << block;
                    EXPECT_EQ (f.rows[6][j], 1000.0f); // no rule: the sound's frequency
                    ++j;
                }
            ASSERT_EQ (ticks[j], blockSize) << "end mark, block size " << blockSize << ", block " << block;
        }
        // After N samples the counter is expected at (N + 1) mod 32. For example, 20 blocks of 10
        // are 200 samples, giving 9.
        EXPECT_EQ (f.voice.getControlCounter(), sampleOfLife % 32 == 31 ? 0 : (sampleOfLife + 1) % 32);
    }
}

TEST (GeneratorVoiceFilter, FilterStageMatchesARunByRunReference)
{
    // A low pass swept by the filter envelope. The voice without filter gives the unfiltered output
    // u (constant gain, envelope and pan, so the filter commutes with them); the reference runs a
    // new filter over u with the voice's ticks, each run filtered after its ending tick's values.
    for (int blockSize : { 100, 256, 7 })
    {
        auto makeSound = [] (int filterType) {
            auto sample = makeSample (6000, false);
            sample->edit ([&] (Settings& s) {
                setPoints (s.volumeEnvelope, { { 0, 1 } });
                setPoints (s.filterEnvelope, { { 0, 0 }, { 30, 1 }, { 40, 0.3 } });
                s.fixedRules[plvq::TriggerSound::filterEnvRule] = rule (source::filterEnvelope, target::filterFrequency, -2.0f, 2.0f);
                s.filterType = filterType;
                s.filterFrequency = 2000.0;
                s.filterPoles = 4.0;
            });
            return sample;
        };
        auto filtered = makeSound (1);
        auto plain = makeSound (0);
        VoiceFixture f, u;
        f.start (filtered.get());
        u.start (plain.get());
        ASSERT_EQ (f.voice.getFlags(), 0x2301);
        ASSERT_EQ (u.voice.getFlags(), 0x2001);

        auto reference = plvq::createFilterByType (1);
        reference->prepare (44100.0, 2);
        reference->setPoles (4.0);
        // The filter envelope starts at 0, which the -2..2 rule maps to -2 octaves: 2000 x 2^-2 =
        // 500 Hz. fastExp2 gives the same float value the voice uses.
        reference->frequencyHz = 2000.0 * (double) plvq::fastExp2 (-2.0f);
        reference->gainDb = 0.0;
        reference->bandwidthOctaves = 1.0;
        reference->q = 0.71;
        reference->dirty = true;
        reference->calcCoefficients();
        reference->reset();

        const auto* ticks = reinterpret_cast<const std::int32_t*> (f.rows[5]);
        // 40 blocks of 100, 15 of 256 or 571 of 7.
        for (int block = 0; block < 4000 / blockSize; ++block)
        {
            f.voice.render (blockSize, f.rows);
            u.voice.render (blockSize, u.rows);
            // A copy of the unfiltered left row, filtered in place run by run.
            std::vector<float> expected (u.rows[0], u.rows[0] + blockSize);
            float* channels[1] = { expected.data() };
            int runStart = 0;
            for (int j = 0; ticks[j] < blockSize; ++j)
            {
                // A tick whose values equal the reference's current ones neither ends a run nor
                // changes the filter. The comparison is in float because the rows hold floats.
                if ((float) reference->frequencyHz == f.rows[6][j] && (float) reference->gainDb == f.rows[7][j]
                    && (float) reference->bandwidthOctaves == f.rows[8][j])
                    continue;
                reference->frequencyHz = f.rows[6][j];
                reference->gainDb = f.rows[7][j];
                reference->bandwidthOctaves = f.rows[8][j];
                reference->dirty = true;
                // The buffer refers to expected's memory from runStart on, so process filters that
                // part of it in place.
                juce::AudioBuffer<float> run (channels, 1, runStart, ticks[j] - runStart);
                reference->process (run, 0.0);
                runStart = ticks[j];
            }
            // The rest of the block after the last changing tick keeps the last values.
            juce::AudioBuffer<float> run (channels, 1, runStart, blockSize - runStart);
            reference->process (run, 0.0);

            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (f.rows[0][i], expected[(size_t) i], 2.0e-6f)
                    << "block size " << blockSize << ", sample " << block * blockSize + i;
        }
        // The sweep reached the filter: 2000 Hz x 2^(4 x 0.3 - 2) at the end.
        EXPECT_NEAR (f.voice.getLayerFilter()->frequencyHz, 2000.0 * std::pow (2.0, 4.0 * 0.3 - 2.0), 0.1);
    }
}

TEST (GeneratorVoiceFilter, AReusedVoiceFiltersAsANewOne)
{
    // Every filter type: a voice that played one setting and is started again renders exactly
    // what a new voice renders, comb glides included.
    for (int type = 1; type <= Voice::numLayerFilterTypes; ++type)
    {
        auto makeSound = [&] (double frequency, double gain) {
            auto sample = makeSample (3000, true);
            sample->edit ([&] (Settings& s) {
                s.filterType = type;
                s.filterFrequency = frequency;
                s.filterGain = gain;
                s.filterPoles = 3.0;
            });
            return sample;
        };
        auto first = makeSound (300.0, -12.0);
        auto second = makeSound (2500.0, 9.0);

        VoiceFixture reused, fresh;
        // The first sound plays at 96 kHz with 300 Hz and -12 dB, so the restart changes rate,
        // frequency and gain together.
        reused.start (first.get(), 1.0f, 96000.0);
        std::vector<float> l0, r0, l1, r1, l2, r2;
        reused.renderAll (700, 128, l0, r0);
        reused.start (second.get());
        fresh.start (second.get());
        reused.renderAll (1500, 128, l1, r1);
        fresh.renderAll (1500, 128, l2, r2);
        // Whole vectors compared with ==, so any leftover filter state from the first sound would
        // show as a difference.
        EXPECT_EQ (l1, l2) << "type " << type;
        EXPECT_EQ (r1, r2) << "type " << type;
        // The peak check keeps two silent outputs from passing as equal.
        EXPECT_GT (peak (l2), 1.0e-3f) << "type " << type;
    }
}
