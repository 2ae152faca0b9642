/*
 * Tests the sound objects the sampler plays: their default settings, how a sample derives its
 * audio, active range and fades, and how settings change while voices play. Settings live in
 * blocks that edit() replaces instead of changing in place. A SettingsHold keeps the block it took
 * valid, and replaced blocks wait in a retired list until no hold uses them and
 * freeUnusedSettings() frees them. A removed sound waits in a RetiredSoundList until its last
 * reference goes. makeRamp gives audio in which every sample is distinct, and ProbeSound sets a
 * flag when destroyed, so a test can tell which data it reads and which release destroyed the
 * sound.
 */
#include "sound/RetiredSoundList.h"
#include "sound/TriggerSample.h"
#include "sound/TriggerSound.h"
#include "sound/TriggerSynth.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/envelope/EnvelopeData.h"
#include "sound/modulation/ModulationDataController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using plvq::TriggerSample;
using plvq::TriggerSound;
using plvq::TriggerSynth;

namespace
{
/** A sound that reports its destruction, to see on which side the last release happens. */
struct ProbeSound : TriggerSound
{
    // Keeps a reference to the test's flag, so the flag must outlive the sound.
    ProbeSound(int id, bool& destroyedFlag) : TriggerSound(id), destroyed(destroyedFlag) {}
    ~ProbeSound() override { destroyed = true; }
    bool& destroyed;
};

// Sample i holds i + 1 on channel 0 and −(i + 1) on channel 1, so index 0 reads 1 and index 99
// reads 100. No sample is zero, which sets the audio apart from the zero padding around it.
plvq::SampleData::Ptr makeRamp(int numChannels, int numSamples)
{
    juce::AudioBuffer<float> decoded(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            decoded.setSample(c, i, (float) (i + 1) * (c == 0 ? 1.0f : -1.0f));
    return new plvq::SampleData(decoded, 48000.0, 24);
}
} // namespace

TEST(TriggerSound, FreshSoundHasItsConstructionValues)
{
    const TriggerSound sound(7);
    EXPECT_EQ(sound.soundId, 7);
    EXPECT_FALSE(sound.removed.load());
    EXPECT_TRUE(sound.fadeOutOnRemoval.load());
    EXPECT_EQ(sound.getStartPosition(), 0.0);
    EXPECT_FALSE(sound.isStereo());
    EXPECT_EQ(sound.getLength(), 0);
    EXPECT_TRUE(sound.isPlayable());

    const auto& s = sound.getSettings();
    EXPECT_EQ(s.gain, 1.0f);
    EXPECT_EQ(s.pitchRatio, 1.0f);
    EXPECT_EQ(s.pan, 0.0f);
    EXPECT_EQ(s.filterType, 0);
    EXPECT_EQ(s.filterFrequency, 1000.0);
    EXPECT_EQ(s.filterBandwidth, 1.0);
    EXPECT_EQ(s.filterPoles, 4.0);
    EXPECT_EQ(s.filterGain, 0.0);
    ASSERT_NE(s.userRules, nullptr);
    EXPECT_TRUE(s.userRules->isEmpty());
    EXPECT_EQ(s.volumeEnvelope.getNumSegments(), 1);
    EXPECT_EQ(s.modEnvelope.getNumSegments(), 1);
    EXPECT_EQ(s.filterEnvelope.getNumSegments(), 1);

    struct Expected
    {
        int source, target;
        float min, max;
    };
    // Each fixed rule is checked field by field against this table in order; for every rule
    // lastValue and output start at −1 and targetRecord at null.
    const Expected expected[TriggerSound::numFixedRules] = {
        { 1, 1, -60.0f, 0.0f }, { 4, 2, 0.0f, 0.0f }, { 10, 2, 0.0f, 0.0f }, { 4, 3, 0.0f, 0.0f },
        { 10, 3, 0.0f, 0.0f },  { 3, 3, 0.0f, 1.0f }, { 2, 2, 0.0f, 1.0f },
    };
    for (int i = 0; i < TriggerSound::numFixedRules; ++i)
    {
        SCOPED_TRACE(i);
        const auto& rule = s.fixedRules[(size_t) i];
        EXPECT_EQ(rule.source, expected[i].source);
        EXPECT_EQ(rule.target, expected[i].target);
        EXPECT_EQ(rule.min, expected[i].min);
        EXPECT_EQ(rule.max, expected[i].max);
        EXPECT_EQ(rule.lastValue, -1.0f);
        EXPECT_EQ(rule.output, -1.0f);
        EXPECT_EQ(rule.targetRecord, nullptr);
    }
}

TEST(TriggerSound, SynthIsAlwaysPlayableMonoAndTwelveHoursLong)
{
    const TriggerSynth synth(3);
    EXPECT_EQ(synth.getStartPosition(), 0.0);
    EXPECT_FALSE(synth.isStereo());
    // 12 h × 3600 s × 44100 Hz = 1905120000 samples.
    EXPECT_EQ(synth.getLength(), 1905120000);
    EXPECT_TRUE(synth.isPlayable());

    const auto* s = synth.getSettingsAs<TriggerSynth::Settings>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frequency, 440.0);
    EXPECT_EQ(s->oscType, 0);
    EXPECT_EQ(s->pitchRatio, 1.0f);
}

TEST(TriggerSound, SampleIsPlayableOnceItHasAudio)
{
    TriggerSample sample(0);
    EXPECT_EQ(sample.getLength(), 0);
    EXPECT_FALSE(sample.isPlayable());
    EXPECT_FALSE(sample.isStereo());
    EXPECT_EQ(sample.peakBlockSize, 8);
    EXPECT_FALSE(sample.needsReload);

    // edit() returns true because the settings type matches the sound. The audio is set first, so
    // the range 20..80 is clamped against 100 samples.
    ASSERT_TRUE(sample.edit<TriggerSample::Settings>([](TriggerSample::Settings& s) {
        s.setAudio(makeRamp(2, 100));
        s.setActiveRange(20, 80);
    }));
    EXPECT_EQ(sample.getLength(), 100);
    EXPECT_TRUE(sample.isPlayable());
    EXPECT_TRUE(sample.isStereo());
    // The start position follows the active range's start, 20.
    EXPECT_EQ(sample.getStartPosition(), 20.0);

    // The padding zeros around each channel are readable; the audio sits between them.
    const auto& audio = *sample.getSettingsAs<TriggerSample::Settings>()->sampleAudio;
    EXPECT_EQ(audio.sampleRate, 48000.0);
    EXPECT_EQ(audio.bitsPerSample, 24);
    for (int c = 0; c < 2; ++c)
    {
        const float* data = audio.getChannelData(c);
        // Negative indices reach the padding that lies before each channel's first sample.
        for (int i = -plvq::SampleData::padding; i < 0; ++i)
            EXPECT_EQ(data[i], 0.0f);
        for (int i = 100; i < 100 + plvq::SampleData::padding; ++i)
            EXPECT_EQ(data[i], 0.0f);
        EXPECT_EQ(data[0], c == 0 ? 1.0f : -1.0f);
        EXPECT_EQ(data[99], c == 0 ? 100.0f : -100.0f);
    }

    // Editing a sample as a synth changes nothing.
    EXPECT_FALSE(sample.edit<TriggerSynth::Settings>([](TriggerSynth::Settings& s) { s.frequency = 1.0; }));
}

struct ActiveRangeCase
{
    int start, end, expectedStart, expectedEnd;
};

TEST(TriggerSound, ActiveRangeStaysInsideTheAudio)
{
    // The start is clamped to 0..length and the end to start..length, so 60..40 becomes 60..60 and
    // 200..300 on 100 samples becomes 100..100.
    const ActiveRangeCase cases[] = {
        { 10, 90, 10, 90 }, { -5, 50, 0, 50 }, { 30, 1000, 30, 100 }, { 60, 40, 60, 60 }, { 200, 300, 100, 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end);
        TriggerSample::Settings s;
        s.setAudio(makeRamp(1, 100));
        s.setActiveRange(c.start, c.end);
        EXPECT_EQ(s.activeStart, c.expectedStart);
        EXPECT_EQ(s.activeEnd, c.expectedEnd);
    }

    // New, shorter audio pulls the range in.
    TriggerSample::Settings s;
    s.setAudio(makeRamp(1, 100));
    s.setActiveRange(50, 100);
    // Both ends are clamped to the new length of 30.
    s.setAudio(makeRamp(1, 30));
    EXPECT_EQ(s.activeStart, 30);
    EXPECT_EQ(s.activeEnd, 30);
    // Null audio counts as zero samples, which pulls the range end to 0.
    s.setAudio(nullptr);
    EXPECT_EQ(s.getNumSamples(), 0);
    EXPECT_EQ(s.activeEnd, 0);
}

struct FadeCase
{
    const char* name;
    double fadeIn, fadeOut;
    double expectedInLength, expectedOutLength;
    float expectedInSlope, expectedOutSlope;
};

TEST(TriggerSound, FadePositionsAndSlopes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The fade-in keeps a fractional length, while the fade-out is cut to whole samples (7.6 → 7).
    // The slope is 1 / length for lengths of one sample or more and 1 below that (2.5 → 0.4, 7 →
    // 1/7, 0.5 → 1). Negative, NaN and infinite lengths become 0 with a slope of 1.
    const FadeCase cases[] = {
        { "no fades", 0.0, 0.0, 0.0, 0.0, 1.0f, 1.0f },
        { "ten samples in", 10.0, 0.0, 10.0, 0.0, 0.1f, 1.0f },
        { "fractional in, whole out", 2.5, 7.6, 2.5, 7.0, 0.4f, 1.0f / 7.0f },
        { "below one sample", 0.5, 0.5, 0.5, 0.0, 1.0f, 1.0f },
        { "negative", -3.0, -3.0, 0.0, 0.0, 1.0f, 1.0f },
        { "NaN and infinite", nan, inf, 0.0, 0.0, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TriggerSample::Settings s;
        s.setAudio(makeRamp(1, 1000));
        s.setActiveRange(100, 900);
        s.setFadeLengths(c.fadeIn, c.fadeOut);
        EXPECT_EQ(s.fadeInLength, c.expectedInLength);
        EXPECT_EQ(s.fadeOutLength, c.expectedOutLength);
        EXPECT_EQ(s.fadeInSlope, c.expectedInSlope);
        EXPECT_EQ(s.fadeOutSlope, c.expectedOutSlope);
        // The fade-in ends its length after the range start 100, and the fade-out starts its
        // length before the range end 900.
        EXPECT_EQ(s.fadeInEnd, 100.0 + c.expectedInLength);
        EXPECT_EQ(s.fadeOutStart, 900.0 - c.expectedOutLength);
    }
}

TEST(TriggerSound, EditsSwapImmutableBlocksWhileAHeldOneStaysValid)
{
    TriggerSound::Ptr sound = new TriggerSound(1);
    juce::ValueTree envelope(plvq::idEnvVol);
    juce::ValueTree stages(plvq::idStages);
    for (int i = 0; i < 5; ++i)
        stages.appendChild(plvq::EnvelopeData::createStage(i % 2, 10.0 * i, 0.2, 0.5, 0.6, 0.9), nullptr);
    envelope.appendChild(stages, nullptr);

    // The hold takes the current settings block, as a starting voice would.
    TriggerSound::SettingsHold voice(sound);
    const auto* heldBlock = voice.get();
    const auto heldEnvelopeSegments = voice->volumeEnvelope.getNumSegments();

    sound->edit([&envelope](TriggerSound::Settings& s) {
        s.gain = 0.5f;
        plvq::EnvelopeData(envelope).applyTo(s.volumeEnvelope);
    });

    // The voice still reads the block it took, unchanged; the sound offers the new one.
    EXPECT_EQ(voice.get(), heldBlock);
    EXPECT_EQ(voice->gain, 1.0f);
    EXPECT_EQ(voice->volumeEnvelope.getNumSegments(), heldEnvelopeSegments);
    EXPECT_EQ(sound->getSettings().gain, 0.5f);
    EXPECT_EQ(sound->getSettings().volumeEnvelope.getNumSegments(), 5);
    // The replaced block is retired instead of freed because the voice still holds it.
    EXPECT_EQ(sound->getNumRetiredSettings(), 1);

    // A second edit frees its predecessor at once (nobody held it); the held one waits.
    sound->edit([](TriggerSound::Settings& s) { s.pan = -1.0f; });
    EXPECT_EQ(sound->getNumRetiredSettings(), 1);

    // Refreshing moves the voice to the current block and releases the old one.
    EXPECT_TRUE(voice.refresh());
    // The second refresh finds the block already current and returns false.
    EXPECT_FALSE(voice.refresh());
    EXPECT_EQ(voice->gain, 0.5f);
    EXPECT_EQ(voice->pan, -1.0f);
    sound->freeUnusedSettings();
    // With no hold left on the first block, freeing empties the retired list.
    EXPECT_EQ(sound->getNumRetiredSettings(), 0);

    voice.reset();
    EXPECT_FALSE(voice);
    sound->edit([](TriggerSound::Settings& s) { s.pan = 1.0f; });
    // With no hold anywhere, the replaced block goes at once and nothing is retired.
    EXPECT_EQ(sound->getNumRetiredSettings(), 0);
}

TEST(TriggerSound, RuleListEditsReachOnlyLaterVoices)
{
    TriggerSound::Ptr sound = new TriggerSound(2);
    juce::ValueTree modlist(idModList);
    juce::ValueTree rule(idModRule);
    rule.setProperty(idSource, 1, nullptr);
    rule.setProperty(plvq::idTarget, 1, nullptr);
    rule.setProperty(plvq::idMin, -6.0, nullptr);
    rule.setProperty(plvq::idMax, 0.0, nullptr);
    modlist.appendChild(rule, nullptr);

    TriggerSound::SettingsHold earlyVoice(sound);

    // The controller reads the rule tree and hands the new list to setUserRules through the
    // callback, so the rules arrive as a new settings block.
    plvq::ModulationDataController controller(modlist, sound->getSettings().userRules,
                                              [&sound](plvq::ModulationRuleList::Ptr list) { sound->setUserRules(list); });
    controller.readRules();

    ASSERT_EQ(sound->getSettings().userRules->size(), 1);
    EXPECT_EQ((*sound->getSettings().userRules)[0].min, -6.0f);
    // The voice that took its block earlier still sees the empty list.
    EXPECT_TRUE(earlyVoice->userRules->isEmpty());

    TriggerSound::SettingsHold laterVoice(sound);
    EXPECT_EQ(laterVoice->userRules->size(), 1);

    // Null is replaced by an empty list, so userRules stays non-null.
    sound->setUserRules(nullptr);
    ASSERT_NE(sound->getSettings().userRules, nullptr);
    EXPECT_TRUE(sound->getSettings().userRules->isEmpty());
}

TEST(TriggerSound, LastReleaseHappensInTheRetiredList)
{
    bool destroyed = false;
    plvq::RetiredSoundList retired;
    {
        TriggerSound::Ptr poolSlot = new ProbeSound(4, destroyed);
        TriggerSound::SettingsHold voice(poolSlot);

        // Passing false turns fadeOutOnRemoval off; both flags show through the voice's own
        // pointer to the sound.
        poolSlot->markRemoved(false);
        EXPECT_TRUE(voice.getSound()->removed.load());
        EXPECT_FALSE(voice.getSound()->fadeOutOnRemoval.load());

        retired.add(poolSlot);
        poolSlot = nullptr;
        // The list keeps the sound because the voice's hold still references it.
        retired.releaseUnused();
        EXPECT_FALSE(destroyed); // the voice still plays it
        EXPECT_EQ(retired.size(), 1);

        voice.reset(); // the audio thread lets go: not the last reference
        EXPECT_FALSE(destroyed);
    }
    // Once the scope has ended, the list holds the only reference, so releaseUnused destroys the
    // sound here and not on the audio side.
    retired.releaseUnused();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(retired.size(), 0);
}

TEST(TriggerSound, VoiceStartsOnAnotherThreadNeverSeeAChangingOrFreedBlock)
{
    TriggerSound::Ptr sound = new TriggerSound(5);
    // Every field derives from the edit number, so a block is consistent when pan = 2 · gain,
    // filterFrequency = 3 · gain and segments = 1 + gain % 50.
    const auto writeBlock = [](int edit) {
        return [edit](TriggerSound::Settings& s) {
            const auto k = (float) edit;
            s.gain = k;
            s.pan = k * 2.0f;
            s.filterFrequency = (double) k * 3.0;
            s.volumeEnvelope.setNumSegments(1 + edit % 50);
        };
    };
    sound->edit(writeBlock(0));
    std::atomic<bool> stop { false };
    std::atomic<long> holdsTaken { 0 };
    std::atomic<long> inconsistent { 0 };

    // Each edit writes a block whose fields agree with each other; a reader that saw a block
    // being changed or freed would find them disagreeing (or crash).
    std::thread audio([&] {
        while (! stop.load())
        {
            TriggerSound::SettingsHold hold(sound);
            const auto& s = *hold.get();
            const float k = s.gain;
            // Reading the same block eight times widens the window in which a concurrent change or
            // free would show.
            for (int i = 0; i < 8; ++i)
                if (s.pan != k * 2.0f || s.filterFrequency != (double) k * 3.0
                    || s.volumeEnvelope.getNumSegments() != 1 + ((int) k % 50))
                    ++inconsistent;
            hold.refresh();
            ++holdsTaken;
        }
    });

    for (int edit = 1; edit <= 20000; ++edit)
        sound->edit(writeBlock(edit));
    // Waits for at least 1000 holds, so many reads are checked even if the edits finish first.
    while (holdsTaken.load() < 1000)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_EQ(inconsistent.load(), 0);
    // After the join no hold remains, so every retired block can be freed.
    sound->freeUnusedSettings();
    EXPECT_EQ(sound->getNumRetiredSettings(), 0);
}

struct AmountCase
{
    int target;
    double amount;
    int polarity;
    float expectedMin, expectedMax;
};

TEST(TriggerSound, EnvelopeRuleAmountAndPolarity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The amount is clamped before polarity applies: 1000 on target 2 becomes 48, 10 on target 3
    // becomes 4, and NaN becomes 0.
    const AmountCase cases[] = {
        { 2, 12.0, 0, 0.0f, 12.0f },   // positive
        { 2, 12.0, 1, 0.0f, -12.0f },  // negative
        { 2, 12.0, 2, -12.0f, 12.0f }, // both directions
        { 2, 12.0, 7, 0.0f, 12.0f },   // any other polarity counts as positive
        { 2, 1000.0, 0, 0.0f, 48.0f }, // limited to the half-step amount range
        { 3, 10.0, 2, -4.0f, 4.0f },   // octaves up to 4
        { 3, nan, 0, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "target " << c.target << ", amount " << c.amount << ", pol " << c.polarity);
        plvq::ModulationEngine::Rule rule;
        rule.target = c.target;
        TriggerSound::setEnvelopeRuleAmount(rule, c.amount, c.polarity);
        EXPECT_EQ(rule.min, c.expectedMin);
        EXPECT_EQ(rule.max, c.expectedMax);
    }
}
