/*
 * Tests ThudraGeneratorVoice, the voice that plays one trigger of a TriggerSample or TriggerSynth
 * into two output rows. start() picks a render flag word from the sound's settings and fixes the
 * increment, gain and play position; render() writes blocks and decides when the voice ends;
 * release() starts a fade. Helpers build samples from per-index functions, set volume envelopes,
 * and build synths with a short rise. VoiceFixture owns the voice, its work rows and the
 * modulation source values passed to start. Most tests compare output against a direct computation
 * of the same envelope, interpolation or gain rules, and some demand bit-identical output, no heap
 * calls, or finite output for bad input.
 */
#include "sound/TriggerSample.h"
#include "sound/TriggerSynth.h"
#include "sound/modulation/ModulationIds.h"
#include "support/AllocationCounter.h"
#include "voice/AmplitudeCurve.h"
#include "voice/SampleInterpolator.h"
#include "voice/ThudraGeneratorVoice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using Voice = plvq::ThudraGeneratorVoice;
namespace rf = plvq::renderflags;

namespace
{
/** A sample of length samples, channel 0 from f0 and (stereo) channel 1 from f1, at rate. */
plvq::TriggerSample::Ptr makeSample (int length, float (*f0) (int), float (*f1) (int) = nullptr, double rate = 44100.0)
{
    // The channel count follows f1, so a null f1 gives a mono sample and any other f1 gives a
    // stereo one.
    juce::AudioBuffer<float> audio (f1 != nullptr ? 2 : 1, length);
    for (int i = 0; i < length; ++i)
    {
        audio.setSample (0, i, f0 (i));
        if (f1 != nullptr)
            audio.setSample (1, i, f1 (i));
    }
    plvq::TriggerSample::Ptr sample (new plvq::TriggerSample (0));
    // Audio and active range are set in one edit call. The active range spans every sample, so a
    // voice at increment 1 reads indices 0 to length - 1 and then ends.
    sample->edit<plvq::TriggerSample::Settings> ([&] (plvq::TriggerSample::Settings& s) {
        s.setAudio (new plvq::SampleData (audio, rate, 32));
        s.setActiveRange (0, length);
    });
    return sample;
}

// ramp and negativeRamp make each output value equal its read position, or minus it, and one gives
// a constant so gains and envelopes show directly. The two wobbles give smooth signals of
// different shape per channel, so interpolation and channel routing both show.
float ramp (int i) { return (float) i; }
float negativeRamp (int i) { return (float) -i; }
float one (int) { return 1.0f; }
float wobble (int i) { return std::sin ((float) i * 0.05f) * 0.8f; }
float wobble2 (int i) { return std::cos ((float) i * 0.031f) * 0.6f; }

/** A straight envelope segment of durationMs ending at level. */
plvq::Envelope::Segment segment (double durationMs, double level)
{
    return plvq::Envelope::Segment::build (false, durationMs, level, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 44100.0);
}

/** Sets the sound's volume envelope to the points (durationMs, level), the first being the start point. */
void setVolumeEnvelope (plvq::TriggerSound& sound, std::vector<std::pair<double, double>> points, bool pitchTrack = false)
{
    sound.edit ([&] (plvq::TriggerSound::Settings& s) {
        // The segment count equals the number of pairs, so a single pair gives a one-point
        // envelope, which several tests treat apart from a real course.
        s.volumeEnvelope.setNumSegments ((int) points.size());
        for (size_t k = 0; k < points.size(); ++k)
            s.volumeEnvelope.segments[k] = plvq::Envelope::Segment::build (k == 0, points[k].first, points[k].second,
                                                                          1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 44100.0);
        // With pitchTrack on, the envelope clock follows the play rate; the envelope tests check
        // this as a speed factor equal to the increment.
        s.volumeEnvelope.pitchTrack = pitchTrack;
    });
}

// The second envelope point rises to 1 over 1 ms, so the synth reaches full level after about 45
// samples at 44.1 kHz.
plvq::TriggerSynth::Ptr makeSynth (int oscType)
{
    plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth (3));
    synth->edit<plvq::TriggerSynth::Settings> ([&] (plvq::TriggerSynth::Settings& s) {
        s.oscType = oscType;
        s.volumeEnvelope.setNumSegments (2);
        s.volumeEnvelope.segments[1] = segment (1.0, 1.0);
    });
    return synth;
}

/** Source values of a hit at the upper threshold: the level rule gives gain 1. */
std::array<float, plvq::modulationsource::numIds> hitSources()
{
    // Every other source stays 0; tests that need a rule source such as userKnobA set it on the
    // fixture afterwards.
    std::array<float, plvq::modulationsource::numIds> values {};
    values[plvq::modulationsource::levelAbsolute] = 1.0f;
    values[plvq::modulationsource::levelRelative] = 1.0f;
    return values;
}

struct VoiceFixture
{
    // The rows hold 1024 samples per channel, the largest block any test here renders.
    VoiceFixture() { rows.ensure (1024); }

    void start (plvq::TriggerSound* sound, double rate = 44100.0, float pitch = 1.0f, float gain = 1.0f, double offset = 0.0)
    {
        // Trigger number 1 and a false flag are fixed here; tests that need other values call
        // voice.start directly.
        voice.start (sound, 1, false, sources.data(), offset, rate, pitch, gain);
    }

    /** Renders total samples in blocks of blockSize into left and right. */
    void renderAll (int total, int blockSize, std::vector<float>& left, std::vector<float>& right)
    {
        left.clear();
        right.clear();
        for (int done = 0; done < total; done += blockSize)
        {
            // The last block takes the remainder. For example, 300 samples in blocks of 64 give
            // four blocks of 64 and one of 44, so the output length always equals total.
            const int n = std::min (blockSize, total - done);
            // Each render writes rows from index 0, so the block is copied out before the next
            // call.
            voice.render (n, rows);
            left.insert (left.end(), rows[0], rows[0] + n);
            right.insert (right.end(), rows[1], rows[1] + n);
        }
    }

    plvq::RenderWorkRows rows;
    Voice voice;
    std::array<float, plvq::modulationsource::numIds> sources = hitSources();
};
} // namespace

TEST (GeneratorVoice, StartSetsWordIncrementGainsAndPosition)
{
    struct Case
    {
        const char* name;
        bool stereo;
        double fileRate, hostRate;
        float pitch, gain;
        std::vector<std::pair<double, double>> envelope;
        bool pitchTrack, invert;
        double offsetSeconds;
        int word;
        float increment, effectiveGain;
        double position;
    };
    // Increment is file rate over host rate times pitch: 22050 / 44100 gives 0.5, and 88200 /
    // 44100 gives 2. Effective gain is the start gain, negated when the phase is inverted.
    // Position is offset seconds times file rate: 0.01 * 88200 = 882.
    const Case cases[] = {
        { "mono, one point", false, 44100, 44100, 1.0f, 1.0f, { { 0, 1 } }, false, false, 0.0, 0x2001, 1.0f, 1.0f, 0.0 },
        { "stereo, one point", true, 22050, 44100, 1.0f, 0.5f, { { 0, 1 } }, false, false, 0.0, 0x2005, 0.5f, 0.5f, 0.0 },
        { "mono envelope", false, 44100, 44100, 2.0f, 1.0f, { { 0, 0 }, { 5, 1 } }, false, true, 0.0, 0x1, 2.0f, -1.0f, 0.0 },
        { "stereo envelope", true, 48000, 48000, 1.0f, 1.0f, { { 0, 0 }, { 5, 1 } }, false, false, 0.0, 0x5, 1.0f, 1.0f, 0.0 },
        { "tracked", false, 88200, 44100, 1.0f, 1.0f, { { 0, 0 }, { 5, 1 } }, true, false, 0.01, 0x401, 2.0f, 1.0f, 882.0 },
        { "tracked stereo", true, 44100, 44100, 1.0f, 1.0f, { { 0, 0 }, { 5, 1 } }, true, false, 0.0, 0x405, 1.0f, 1.0f, 0.0 },
        { "tracked, one point", false, 44100, 44100, 1.0f, 1.0f, { { 0, 1 } }, true, false, 0.0, 0x2001, 1.0f, 1.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        VoiceFixture f;
        auto sample = makeSample (44100, ramp, c.stereo ? negativeRamp : nullptr, c.fileRate);
        setVolumeEnvelope (*sample, c.envelope, c.pitchTrack);
        sample->edit<plvq::TriggerSample::Settings> ([&] (plvq::TriggerSample::Settings& s) { s.phaseInvert = c.invert; });
        // Trigger number 7 is passed so the test can see it returned unchanged.
        f.voice.start (sample.get(), 7, false, f.sources.data(), c.offsetSeconds, c.hostRate, c.pitch, c.gain);

        // Each expected word must also have a render variant, which ties start's choice of word to
        // the dispatch table.
        EXPECT_EQ (f.voice.getFlags(), c.word) << c.name;
        EXPECT_TRUE (Voice::hasRenderVariant (c.word)) << c.name;
        EXPECT_EQ (f.voice.getTriggerNumber(), 7);
        EXPECT_FLOAT_EQ (f.voice.getIncrement(), c.increment) << c.name;
        EXPECT_FLOAT_EQ (f.voice.getEffectiveGain(), c.effectiveGain) << c.name;
        EXPECT_NEAR (f.voice.getPlayPosition(), c.position, 1.0e-9) << c.name;
    }
}

TEST (GeneratorVoice, SynthWordsFollowTheOscillatorType)
{
    // One expected word for each oscillator type from 0 to 6, in order.
    const int expected[] = { 0x4002, 0x8002, 0x20002, 0x10002, 0x1a, 0x2a, 0x4a };
    for (int type = 0; type < 7; ++type)
    {
        VoiceFixture f;
        auto synth = makeSynth (type);
        // Pitch tracking is switched on for every type, so its absence from the synth word is
        // actually tested.
        synth->edit ([] (plvq::TriggerSound::Settings& s) { s.volumeEnvelope.pitchTrack = true; });
        f.start (synth.get());
        EXPECT_EQ (f.voice.getFlags(), expected[type]) << type; // never a pitch-tracking bit
        EXPECT_TRUE (Voice::hasRenderVariant (expected[type])) << type;
    }
}

TEST (GeneratorVoice, DispatchKnowsExactlyTheGeneratedWords)
{
    // Every word in rf::words must dispatch. The size check at 164 catches a word added to or
    // dropped from the list.
    for (int word : rf::words)
        EXPECT_TRUE (Voice::hasRenderVariant (word)) << std::hex << word;
    EXPECT_EQ (rf::words.size(), 164u);
    // Spot checks against the listed words of both sets, and words outside them.
    for (int word : { 0x1, 0x5, 0xb85, 0x1f81, 0x3b85, 0x2b01, 0x1a, 0x3ca, 0x4382, 0x20382, 0x10102 })
        EXPECT_TRUE (Voice::hasRenderVariant (word)) << std::hex << word;
    // Zero and these other words have no variant, so hasRenderVariant is exact and is not simply
    // true for any mix of bits.
    for (int word : { 0, 0x2, 0x3, 0x1001, 0x801, 0x2401, 0x4003, 0x1082, 0x902, 0x402, 0x2002, 0x3a })
        EXPECT_FALSE (Voice::hasRenderVariant (word)) << std::hex << word;
}

TEST (GeneratorVoice, AWordWithoutVariantRendersSilenceAndFinishes)
{
    VoiceFixture f;
    auto synth = makeSynth (9); // outside the oscillator table: plain synth word 0x2
    f.start (synth.get());
    EXPECT_EQ (f.voice.getFlags(), 0x2);
    // Prefilling with 5 shows that render writes zeros and does not leave old data in the rows.
    std::fill (f.rows[0], f.rows[0] + 16, 5.0f);
    std::fill (f.rows[1], f.rows[1] + 16, 5.0f);
    f.voice.render (16, f.rows);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE (f.rows[0][i] == 0.0f && f.rows[1][i] == 0.0f) << i;
    // After the silent block the voice has finished. A reference count of 1 shows it no longer
    // holds the synth.
    EXPECT_FALSE (f.voice.hasSound());
    EXPECT_EQ (synth->getReferenceCount(), 1);
}

TEST (GeneratorVoice, SampleOutputIsTheInterpolatedReadTimesGainsAndPan)
{
    VoiceFixture f;
    auto sample = makeSample (200, wobble, nullptr, 30000.0);
    sample->edit<plvq::TriggerSample::Settings> ([] (plvq::TriggerSample::Settings& s) {
        s.setFadeLengths (20.3, 30.0);
        s.gain = 0.5f;
        s.pan = -0.5f;
    });
    f.start (sample.get(), 44100.0, 1.0f, 0.8f);
    ASSERT_EQ (f.voice.getFlags(), 0x2001);
    // A 30000 Hz file at 44100 Hz gives an increment of about 0.68, so reads fall between indices
    // and go through the interpolator.
    const float increment = f.voice.getIncrement();
    f.voice.render (64, f.rows);

    const auto& s = *sample->getSettingsAs<plvq::TriggerSample::Settings>();
    // The expected position is summed in double from the float increment, once per output sample;
    // the voice must advance it the same way.
    double position = 0.0;
    // The gain is the sample gain 0.5, times the start gain 0.8, times the curve of full level.
    const float gain = 0.5f * 0.8f * plvq::AmplitudeCurve::apply (1.0f);
    for (int i = 0; i < 64; ++i)
    {
        const float x = gain * plvq::SampleInterpolator::read (s, s.sampleAudio->getChannelData (0), position);
        // For pan -0.5 the left and right factors are the fixed constants below, left above right;
        // both multiply the same mono read.
        EXPECT_FLOAT_EQ (f.rows[0][i], 1.3660254f * x) << i;
        EXPECT_FLOAT_EQ (f.rows[1][i], 0.70710677f * x) << i;
        position += (double) increment;
    }
}

TEST (GeneratorVoice, EndsAtTheEndOfTheActiveRange)
{
    for (bool stereo : { false, true })
    {
        VoiceFixture f;
        auto sample = makeSample (10, ramp, stereo ? negativeRamp : nullptr);
        f.start (sample.get());
        // Sixteen samples are asked for but the range holds ten, so indices 10 to 15 must be zero.
        f.voice.render (16, f.rows);

        // At increment 1 and unit gain, the output at index 9 is the ramp value itself. A mono
        // sample copies it to the right row; a stereo one carries the negative ramp there.
        EXPECT_FLOAT_EQ (f.rows[0][9], 9.0f);
        EXPECT_FLOAT_EQ (f.rows[1][9], stereo ? -9.0f : 9.0f);
        for (int i = 10; i < 16; ++i)
            EXPECT_TRUE (f.rows[0][i] == 0.0f && f.rows[1][i] == 0.0f) << i;
        EXPECT_FALSE (f.voice.hasSound());
        EXPECT_EQ (sample->getReferenceCount(), 1); // the voice let go
    }
}

TEST (GeneratorVoice, AStartPastTheEndRendersOneSilentBlockAndFinishes)
{
    VoiceFixture f;
    auto sample = makeSample (100, one);
    // An offset of 1 s is 44100 samples at this rate, far past the 100-sample range.
    f.start (sample.get(), 44100.0, 1.0f, 1.0f, 1.0); // one second after the hit
    f.voice.render (8, f.rows);
    EXPECT_EQ (f.rows[0][0], 0.0f);
    EXPECT_FALSE (f.voice.hasSound());
}

TEST (GeneratorVoice, FadeOutRunsFiftyMillisecondsAtEveryRate)
{
    struct Case
    {
        double rate;
        int samples;
    };
    // 50 ms at each rate is 0.05 * 44100 = 2205, 0.05 * 48000 = 2400 and 0.05 * 96000 = 4800
    // samples, with one extra sample of slack allowed.
    for (const auto& c : { Case { 44100.0, 2205 }, Case { 48000.0, 2400 }, Case { 96000.0, 4800 } })
    {
        VoiceFixture f;
        auto sample = makeSample (100000, one);
        f.start (sample.get(), c.rate);
        f.voice.release(); // no volume envelope: the release fades
        EXPECT_EQ (f.voice.getFadeGain(), 1.0);

        int rendered = 0;
        bool firstAtFullGain = false;
        // Rendering one sample at a time counts the fade exactly; the 10000 cap stops the loop if
        // the voice never ends.
        while (f.voice.hasSound() && rendered < 10000)
        {
            f.voice.render (1, f.rows);
            // The first sample after release must still be at full level, so the fade begins after
            // it.
            if (rendered == 0)
                firstAtFullGain = f.rows[0][0] == 1.0f;
            ++rendered;
        }
        EXPECT_TRUE (firstAtFullGain);
        EXPECT_GE (rendered, c.samples) << c.rate;
        EXPECT_LE (rendered, c.samples + 1) << c.rate;
    }
}

TEST (GeneratorVoice, ARemovedSoundPlaysOneBlockThenFades)
{
    VoiceFixture f;
    auto sample = makeSample (100000, one);
    // A sound marked removed before the start is still allowed one full block before its fade
    // begins.
    sample->markRemoved (true);
    f.start (sample.get());
    f.voice.render (64, f.rows);
    EXPECT_EQ (f.rows[0][63], 1.0f); // this block at full level
    EXPECT_EQ (f.voice.getFadeGain(), 1.0);
    f.voice.render (64, f.rows);
    // The fade starts with the next block: its first sample is still 1, and its last is lower.
    EXPECT_EQ (f.rows[0][0], 1.0f);
    EXPECT_LT (f.rows[0][63], 1.0f);
}

TEST (GeneratorVoice, EndOfVoiceRules)
{
    struct Case
    {
        const char* name;
        bool synth;
        std::vector<std::pair<double, double>> envelope;
        int finishedAfterBlocks; // of 64 samples; 0 = still playing after 8 blocks
    };
    // A sample ends only when its envelope finishes at level 0, so a held 0.8 or a one-point 1
    // keeps playing. A synth ends when its envelope finishes at any level, at the end of that
    // block. Its 2 ms section takes 89 samples at 44.1 kHz, which lands in block 2.
    const Case cases[] = {
        { "sample, envelope ends at 0", false, { { 0, 1 }, { 1, 0 } }, 1 },
        { "sample, envelope ends at 0.8", false, { { 0, 1 }, { 1, 0.8 } }, 0 },
        { "sample, one point at 0", false, { { 0, 0 } }, 1 },
        { "sample, one point at 1", false, { { 0, 1 } }, 0 },
        { "synth, envelope ends at 0.8", true, { { 0, 1 }, { 2, 0.8 } }, 2 },
        { "synth, one point", true, { { 0, 1 } }, 1 },
    };
    for (const auto& c : cases)
    {
        VoiceFixture f;
        // Both kinds are held through TriggerSound::Ptr, so the same envelope and start code
        // serves each case.
        plvq::TriggerSound::Ptr sound = c.synth ? plvq::TriggerSound::Ptr (makeSynth (0).get())
                                                : plvq::TriggerSound::Ptr (makeSample (100000, one).get());
        setVolumeEnvelope (*sound, c.envelope);
        f.start (sound.get());
        int finishedAfter = 0;
        for (int block = 1; block <= 8 && finishedAfter == 0; ++block)
        {
            f.voice.render (64, f.rows);
            if (! f.voice.hasSound())
                finishedAfter = block;
        }
        EXPECT_EQ (finishedAfter, c.finishedAfterBlocks) << c.name;
        if (c.finishedAfterBlocks == 0 && ! c.synth)
        {
            // A sample still playing must sit at the curve of its final level by the end of the
            // last block.
            EXPECT_NEAR (f.rows[0][63], plvq::AmplitudeCurve::apply ((float) c.envelope.back().second), 1.0e-6f) << c.name;
        }
    }
}

TEST (GeneratorVoice, VolumeEnvelopeStepsPerSampleAsTheDirectComputation)
{
    // Start 0, 1 ms to 1, 2 ms to 0.25 at 44.1 kHz on a constant sample: on the clock, following a
    // play rate of 2, and with a rule that doubles the speed of section 1 only (speed target 101)
    // and lifts point 2 by 20 % (level target 402).
    struct Case
    {
        const char* name;
        bool tracked, rules;
        double speed1, speed2;
        float lastLevel;
    };
    const Case cases[] = { { "clock", false, false, 1.0, 1.0, 0.25f },
                           { "tracked", true, false, 2.0, 2.0, 0.25f },
                           { "rules", false, true, 2.0, 1.0, 0.45f } };
    for (const auto& c : cases)
    {
        VoiceFixture f;
        f.sources[plvq::modulationsource::userKnobA] = 1.0f;
        // In the tracked case the file runs at 88200 Hz, which is increment 2 at 44100 Hz, so the
        // tracked envelope runs at double speed.
        auto sample = makeSample (4000, one, nullptr, c.tracked ? 88200.0 : 44100.0);
        setVolumeEnvelope (*sample, { { 0, 0 }, { 1, 1 }, { 2, 0.25 } }, c.tracked);
        if (c.rules)
            sample->edit ([] (plvq::TriggerSound::Settings& s) {
                // The offset added to each target picks section 1 for speed and point 2 for level.
                // With the knob at 1, these rules give the doubled speed and the lift the cases
                // expect.
                s.fixedRules[1] = { plvq::modulationsource::userKnobA, plvq::modulationtarget::volumeEnvelopeSpeed + 1, 1.0f, 1.0f };
                s.fixedRules[2] = { plvq::modulationsource::userKnobA, plvq::modulationtarget::volumeEnvelopeLevel + 2, 0.0f, 20.0f };
            });
        f.start (sample.get());
        ASSERT_EQ (f.voice.getFlags(), c.tracked ? 0x401 : 0x1) << c.name;
        std::vector<float> left, right;
        f.renderAll (300, 64, left, right);

        // These are the levels of the three points. When the level rule applies, the last is
        // lifted to 0.25 + 20 * 0.01 = 0.45.
        const float levels[] = { 0.0f, 1.0f, c.lastLevel };
        int segment = 1;
        double progress = 0.0;
        for (int i = 0; i < 300; ++i)
        {
            float level = levels[2];
            if (segment < 3)
            {
                const float r = (float) progress;
                // Level is the linear blend of the section's two points at the progress read
                // before the step, so the first sample of each section is its start level.
                level = (levels[segment] - levels[segment - 1]) * r + levels[segment - 1];
                const double speed = segment == 1 ? c.speed1 : c.speed2;
                // Progress per sample is speed * 1000 / (section ms * 44100). A 1 ms section at
                // speed 1 adds about 0.0227 and reaches 1 after 45 samples, or 23 at speed 2. The
                // 2 ms section takes 89 samples at speed 1 and 45 at speed 2. So all three courses
                // end well before sample 300.
                progress = speed * (1000.0 / ((segment == 1 ? 1.0 : 2.0) * 44100.0)) + progress;
                // On reaching 1 the next section starts from progress 0, dropping any overshoot;
                // after the last section the end level is held.
                if (progress >= 1.0)
                {
                    ++segment;
                    progress = 0.0;
                }
            }
            // ASSERT_FLOAT_EQ allows four units in the last place, so the voice's stepping must
            // follow this order of additions closely.
            ASSERT_FLOAT_EQ (left[(size_t) i], plvq::AmplitudeCurve::apply (level)) << c.name << " sample " << i;
        }
    }
}

TEST (GeneratorVoice, AStereoSampleWithEqualChannelsEqualsItsMonoTwin)
{
    for (bool withEnvelope : { false, true })
    {
        VoiceFixture mono, stereo;
        // Equal channels at 32000 Hz give a fractional increment, so interpolation runs in both
        // voices.
        auto monoSample = makeSample (3000, wobble, nullptr, 32000.0);
        auto stereoSample = makeSample (3000, wobble, wobble, 32000.0);
        for (auto* s : { monoSample.get(), stereoSample.get() })
            if (withEnvelope)
                setVolumeEnvelope (*s, { { 0, 0.2 }, { 3, 1 }, { 20, 0.1 } });
        mono.start (monoSample.get());
        stereo.start (stereoSample.get());
        // The stereo word differs from the mono one only by rf::stereo, so the two voices take
        // matching variants.
        EXPECT_EQ (stereo.voice.getFlags(), mono.voice.getFlags() | rf::stereo);

        std::vector<float> ml, mr, sl, sr;
        mono.renderAll (4000, 256, ml, mr);
        stereo.renderAll (4000, 256, sl, sr);
        // Exact equality means the stereo path must compute each channel bit for bit as the mono
        // path does.
        EXPECT_EQ (ml, sl);
        EXPECT_EQ (mr, sr);
    }
}

TEST (GeneratorVoice, BlockSizesGiveBitIdenticalOutputForEveryWord)
{
    struct Sound
    {
        plvq::TriggerSound::Ptr sound;
        int word;
    };
    std::vector<Sound> sounds;
    // There are six samples: mono and stereo, each with a clock envelope, a tracked envelope, or a
    // single point that gives the noVolumeEnvelope word.
    for (bool stereo : { false, true })
        for (int form : { 0, rf::volumeFollowsPitch, rf::noVolumeEnvelope })
        {
            auto s = makeSample (5000, wobble, stereo ? wobble2 : nullptr, 61000.0);
            if (form == rf::noVolumeEnvelope)
                setVolumeEnvelope (*s, { { 0, 0.9 } });
            else
                setVolumeEnvelope (*s, { { 0, 0 }, { 2, 1 }, { 30, 0.3 } }, form == rf::volumeFollowsPitch);
            // Both fades and the end of the active range fall within the run, so blocks of 1
            // (every read scalar) meet groups of four reads across each of them.
            s->edit<plvq::TriggerSample::Settings> ([] (plvq::TriggerSample::Settings& settings) {
                settings.pan = 0.3f;
                settings.setActiveRange (2, 3900);
                settings.setFadeLengths (40.5, 700.0);
            });
            // The expected word joins the channel word with the envelope form.
            sounds.push_back ({ plvq::TriggerSound::Ptr (s.get()), (stereo ? 0x5 : 0x1) | form });
        }
    // The oscillators; noise voices each draw their own random sequence.
    // A synth ends with its volume envelope, at the end of that block: an envelope longer than the run.
    for (int type = 0; type < 4; ++type)
    {
        auto synth = makeSynth (type);
        setVolumeEnvelope (*synth, { { 0, 0 }, { 2, 1 }, { 100, 0.3 } });
        // rf::synthWord gives the expected word for each oscillator type.
        sounds.push_back ({ plvq::TriggerSound::Ptr (synth.get()), rf::synthWord (type) });
    }

    // Reads four or eight at a time (where AVX2 runs); a start offset gives a first position whose
    // low bits make the play position's sums round, so positions must follow one another.
    for (const auto& s : sounds)
        for (double offset : { 0.0, 0.0123 })
        {
            // The reference is rendered in blocks of 1024 with default reads; every other block
            // size and read width must reproduce it exactly.
            std::vector<float> referenceLeft, referenceRight;
            {
                VoiceFixture f;
                f.start (s.sound.get(), 44100.0, 1.0f, 1.0f, offset);
                ASSERT_EQ (f.voice.getFlags(), s.word);
                f.renderAll (3000, 1024, referenceLeft, referenceRight);
            }
            for (bool wide : { false, true })
                for (int blockSize : { 1, 7, 64 })
                {
                    VoiceFixture f;
                    // The read width is set before start, so both widths are compared from the
                    // first sample.
                    f.voice.setWideReads (wide);
                    f.start (s.sound.get(), 44100.0, 1.0f, 1.0f, offset);
                    std::vector<float> left, right;
                    f.renderAll (3000, blockSize, left, right);
                    const auto where = testing::Message() << std::hex << s.word << std::dec << " block " << blockSize
                                                          << " offset " << offset << " wide " << wide;
                    EXPECT_EQ (left, referenceLeft) << where;
                    EXPECT_EQ (right, referenceRight) << where;
                }
        }
}

TEST (GeneratorVoice, PhaseInversionFlipsEveryOutputValue)
{
    VoiceFixture plain, inverted;
    auto a = makeSample (500, wobble);
    auto b = makeSample (500, wobble);
    b->edit<plvq::TriggerSample::Settings> ([] (plvq::TriggerSample::Settings& s) { s.phaseInvert = true; });
    // Pitch 1.3 makes reads fractional, so inversion is checked through interpolation too.
    plain.start (a.get(), 44100.0, 1.3f);
    inverted.start (b.get(), 44100.0, 1.3f);
    std::vector<float> pl, pr, il, ir;
    plain.renderAll (256, 256, pl, pr);
    inverted.renderAll (256, 256, il, ir);
    for (size_t i = 0; i < pl.size(); ++i)
        ASSERT_EQ (il[i], -pl[i]) << i;
}

TEST (GeneratorVoice, StartAndRenderMakeNoHeapCalls)
{
    VoiceFixture f;
    auto sample = makeSample (20000, wobble, wobble2);
    setVolumeEnvelope (*sample, { { 0, 0 }, { 2, 1 }, { 30, 0.3 } }, true);
    auto synth = makeSynth (1);
    f.start (sample.get()); // a first start outside the count, as the generator's voices have had

    // Everything inside this scope is counted: restarts across sounds, offsets, rates and the
    // boolean argument, renders, and a release with its fade.
    ScopedAllocationCounter counter;
    for (int round = 0; round < 3; ++round)
    {
        // The round number changes the trigger number and offset, and only round 1 passes true.
        f.voice.start (sample.get(), round, round == 1, f.sources.data(), 0.001 * round, 48000.0, 1.1f, 0.7f);
        f.voice.render (512, f.rows);
        f.voice.release();
        f.voice.render (512, f.rows);
        f.voice.start (synth.get(), round, false, f.sources.data(), 0.0, 48000.0, 1.0f, 1.0f);
        f.voice.render (512, f.rows);
    }
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (GeneratorVoice, BadValuesGiveFiniteOutput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        float pitch, gain, pan;
        double rate, offset;
    };
    // Each case spoils one input: pitch, gain, pan, host rate or offset, using NaN, negative,
    // infinite or huge values.
    const Case cases[] = {
        { "NaN pitch", nan, 1.0f, 0.0f, 44100.0, 0.0 },    { "negative pitch", -2.0f, 1.0f, 0.0f, 44100.0, 0.0 },
        { "NaN gain", 1.0f, nan, 0.0f, 44100.0, 0.0 },     { "infinite gain", 1.0f, inf, 0.0f, 44100.0, 0.0 },
        { "NaN pan", 1.0f, 1.0f, nan, 44100.0, 0.0 },      { "huge pan", 1.0f, 1.0f, 1.0e30f, 44100.0, 0.0 },
        { "NaN rate", 1.0f, 1.0f, 0.0f, (double) nan, 0.0 }, { "NaN offset", 1.0f, 1.0f, 0.0f, 44100.0, (double) nan },
        { "huge offset", 1.0f, 1.0f, 0.0f, 44100.0, 1.0e300 },
    };
    for (const auto& c : cases)
    {
        VoiceFixture f;
        auto sample = makeSample (1000, wobble, wobble2);
        setVolumeEnvelope (*sample, { { 0, 0.5 }, { 3, 1 } });
        sample->edit ([&] (plvq::TriggerSound::Settings& s) { s.pan = c.pan; });
        f.start (sample.get(), c.rate, c.pitch, c.gain, c.offset);
        // The loop stops as soon as the voice ends, so a case that finishes at once renders
        // nothing more.
        for (int block = 0; block < 4 && f.voice.hasSound(); ++block)
        {
            f.voice.render (300, f.rows);
            for (int i = 0; i < 300; ++i)
                ASSERT_TRUE (std::isfinite (f.rows[0][i]) && std::isfinite (f.rows[1][i])) << c.name << " at " << i;
        }
    }
}

TEST (GeneratorVoice, ZeroSamplesWriteNothingButStillJudgeTheEnd)
{
    VoiceFixture f;
    auto sample = makeSample (1000, one);
    setVolumeEnvelope (*sample, { { 0, 1 }, { 1, 0 } });
    f.start (sample.get(), 44100.0, 1.0f, 1.0f, 0.5); // started 0.5 s late: the 1 ms envelope has ended
    // The envelope is already finished right after start, before any render.
    EXPECT_TRUE (f.voice.getVolumeEnvelope().isFinished());
    f.rows[0][0] = 7.0f;
    // render (0) must leave the rows untouched, as the 7 kept in place shows, yet still end the
    // voice because the envelope stopped at 0.
    f.voice.render (0, f.rows);
    EXPECT_EQ (f.rows[0][0], 7.0f);
    EXPECT_FALSE (f.voice.hasSound()); // ended at level 0
}

TEST (GeneratorVoice, AStartOffsetRunsTheEnvelopeIntoItsCourse)
{
    // 10 ms rise from 0 to 1 started 5 ms late: the first level is 0.5 (within a sample's step).
    VoiceFixture f;
    auto sample = makeSample (10000, one);
    setVolumeEnvelope (*sample, { { 0, 0 }, { 10, 1 } });
    f.start (sample.get(), 44100.0, 1.0f, 1.0f, 0.005);
    // 0.005 s * 44100 = 220.5 samples into the file at increment 1.
    EXPECT_NEAR (f.voice.getPlayPosition(), 220.5, 1.0e-9);
    f.voice.render (1, f.rows);
    EXPECT_NEAR (f.rows[0][0], plvq::AmplitudeCurve::apply (0.5f), 1.0e-6f);
}

TEST (GeneratorVoice, AHundredPointEnvelopeStartsWithoutHeapCallsAndReachesEveryPoint)
{
    // 100 points of 1 ms each, alternating between two levels, with a rule that doubles the speed
    // of section 60 and one that lifts point 80 by 20 %: records far beyond the first four
    // points must exist, be registered and be fed, and the start must not make them.
    constexpr int numPoints = plvq::Envelope::maxSegments;
    std::vector<std::pair<double, double>> points { { 0.0, 0.0 } };
    std::vector<float> levels { 0.0f };
    for (int k = 1; k < numPoints; ++k)
    {
        // Odd points sit at 0.7 and even ones at 0.2, so every section changes level and a missed
        // point shows in the output.
        const double level = (k % 2 == 1) ? 0.7 : 0.2;
        points.emplace_back (1.0, level);
        levels.push_back (k == 80 ? 20.0f * 0.01f + (float) level : (float) level); // as the level target computes it
    }

    VoiceFixture f;
    f.sources[plvq::modulationsource::userKnobA] = 1.0f;
    auto warmUp = makeSample (1000, one);
    setVolumeEnvelope (*warmUp, { { 0, 0 }, { 1, 1 } });
    f.start (warmUp.get()); // a first start outside the count, with a two-point envelope

    auto sample = makeSample (6000, one);
    setVolumeEnvelope (*sample, points);
    sample->edit ([] (plvq::TriggerSound::Settings& s) {
        s.fixedRules[1] = { plvq::modulationsource::userKnobA, plvq::modulationtarget::volumeEnvelopeSpeed + 60, 1.0f, 1.0f };
        s.fixedRules[2] = { plvq::modulationsource::userKnobA, plvq::modulationtarget::volumeEnvelopeLevel + 80, 0.0f, 20.0f };
    });

    // Each 1 ms section takes 45 samples, and section 60 at double speed takes 23. With 100 points
    // the course ends after 98 * 45 + 23 = 4433 samples, leaving the rest at the held end level.
    constexpr int total = 4600; // 99 ms of sections at 44.1 kHz, and some of the held end level
    std::vector<float> left ((size_t) total);
    {
        ScopedAllocationCounter counter;
        // The start with the long envelope is inside the counter, so the records for all points
        // must already exist before it.
        f.start (sample.get());
        for (int done = 0; done < total; done += 512)
        {
            const int n = std::min (512, total - done);
            f.voice.render (n, f.rows);
            std::copy (f.rows[0], f.rows[0] + n, left.begin() + done);
        }
        EXPECT_EQ (counter.getCount(), 0);
    }
    // The envelope reports every point, so none was dropped.
    ASSERT_EQ (f.voice.getVolumeEnvelope().getNumSegments(), numPoints);

    // The direct computation of the envelope, as in VolumeEnvelopeStepsPerSampleAsTheDirectComputation.
    int section = 1;
    double progress = 0.0;
    for (int i = 0; i < total; ++i)
    {
        float level = levels.back();
        if (section < numPoints)
        {
            const float r = (float) progress;
            level = (levels[(size_t) section] - levels[(size_t) section - 1]) * r + levels[(size_t) section - 1];
            // This is the same step as the three-point test, with section 60 at speed 2 and every
            // other section at 1.
            progress = (section == 60 ? 2.0 : 1.0) * (1000.0 / 44100.0) + progress;
            if (progress >= 1.0)
            {
                ++section;
                progress = 0.0;
            }
        }
        ASSERT_FLOAT_EQ (left[(size_t) i], plvq::AmplitudeCurve::apply (level)) << "sample " << i << " section " << section;
    }
    // Reaching section numPoints means the direct computation passed every section within the
    // rendered total.
    EXPECT_EQ (section, numPoints) << "the course ends within the rendered samples";
}
