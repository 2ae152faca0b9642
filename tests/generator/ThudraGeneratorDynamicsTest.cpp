#include "GeneratorTestSupport.h"

#include "sound/TriggerSynth.h"

#include <cstring>

using namespace generatortest;
using plvq::GeneratorEvent;

namespace
{
/** Two single layers of equal weight over the thresholds -40 .. 0 dB. */
struct TwoEntries : GeneratorFixture
{
    TwoEntries()
    {
        addLayer (pool.addSample (88200));
        addLayer (pool.addSample (88200));
    }
};
} // namespace

TEST (GeneratorDynamics, EqualEntriesSplitTheThresholdRangeFromTheTop)
{
    TwoEntries f;
    auto& g = f.build();
    f.runBlock();

    ASSERT_EQ (g.getNumRecordsInUse(), 2);
    EXPECT_FLOAT_EQ (g.getRecord (0).dynamicLevel, -20.0f);
    EXPECT_FLOAT_EQ (g.getRecord (1).dynamicLevel, -40.0f);

    // Weights 3 : 1 give the first entry three quarters of the range.
    f.layerList.getChild (0).setProperty (idTriggerWeight, 3.0, nullptr);
    g.publishGroupsIfNeeded();
    f.runBlock();
    EXPECT_FLOAT_EQ (g.getRecord (0).dynamicLevel, -30.0f);
    EXPECT_FLOAT_EQ (g.getRecord (1).dynamicLevel, -40.0f);

    // A threshold change recomputes the levels at the next block.
    f.settings.thresholdMinDb = -60.0f;
    f.runBlock();
    EXPECT_FLOAT_EQ (g.getRecord (0).dynamicLevel, -45.0f);
    EXPECT_FLOAT_EQ (g.getRecord (1).dynamicLevel, -60.0f);
}

TEST (GeneratorDynamics, HitLevelChoosesTheEntriesAndTheirGains)
{
    struct Case
    {
        float dB;
        bool atLeast; ///< the hit is the quietest level at or above dB, else the loudest at or below
        float xfadePercent;
        float gain0, gain1; ///< 0 means the entry plays nothing and logs no event
    };

    const Case cases[] = {
        { -20.0f, true, 25.0f, 0.5f, 0.5f },     // the boundary: both at 0.5
        { -20.0f, false, 25.0f, 0.5f, 0.5f },
        { -15.0f, true, 25.0f, 1.0f, 0.0f },     // a quarter of the half slice above: the first alone
        { -5.0f, true, 25.0f, 1.0f, 0.0f },
        { -17.5f, true, 25.0f, 0.75f, 0.25f },   // half way into the zone
        { -25.0f, false, 25.0f, 0.0f, 1.0f },    // a quarter below: the second alone
        { -39.0f, false, 25.0f, 0.0f, 1.0f },
        { -22.5f, false, 25.0f, 0.25f, 0.75f },
        { -19.5f, true, 0.0f, 0.75f, 0.25f },    // 0 % behaves as 5 %: a zone of 1 dB
        { -19.0f, true, 0.0f, 1.0f, 0.0f },
        { -20.5f, false, 0.0f, 0.25f, 0.75f },
        { -19.5f, true, 5.0f, 0.75f, 0.25f },
        { -10.0f, true, 100.0f, 0.75f, 0.25f },  // the zone spans the whole slice
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.dB) + " dB, crossfade " + juce::String (c.xfadePercent) + " %");
        TwoEntries f;
        f.settings.xfadePercent = c.xfadePercent;
        auto& g = f.build();
        f.runBlock();

        const double hitTime = f.time;
        f.hitBlock (f.levelAt (c.dB, c.atLeast));
        EXPECT_NEAR (g.getGroupWeight(), c.gain0 > 0.0f ? c.gain0 : 1.0f, 1.0e-4f);
        EXPECT_EQ (g.getGroupIndex(), c.gain0 > 0.0f ? 0 : 1);

        // Voices: one per entry that sounds, at its gain.
        const auto voices = f.soundingVoices();
        EXPECT_EQ ((int) voices.size(), (c.gain0 > 0.0f ? 1 : 0) + (c.gain1 > 0.0f ? 1 : 0));
        for (auto* v : voices)
            EXPECT_NEAR (v->getRenderGain(), v->getSound()->soundId == 0 ? c.gain0 : c.gain1, 1.0e-4f);

        // Events at the end of the 50 ms window, one per entry that sounds.
        f.closeWindow();
        const auto events = f.playbackEvents();
        const auto gains = gainsById (events);
        EXPECT_EQ (gains.count (0), c.gain0 > 0.0f ? 1u : 0u);
        EXPECT_EQ (gains.count (1), c.gain1 > 0.0f ? 1u : 0u);
        for (const auto& [id, gain] : gains)
            EXPECT_NEAR (gain, id == 0 ? c.gain0 : c.gain1, 1.0e-4f);
        for (const auto& e : events)
            EXPECT_NEAR (e.time, hitTime + 0.05, 1.0 / 44100.0); // stamped where the window ended
    }
}

TEST (GeneratorDynamics, HitsAboveTheUpperThresholdCountAsTheUpperThreshold)
{
    TwoEntries f;
    auto& g = f.build();
    f.runBlock();

    EXPECT_EQ (g.levelToDecibels (linearFromDecibels (12.0)), 0.0f);
    EXPECT_EQ (g.levelToDecibels (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (g.levelToDecibels (0.0f), -1000.0f);
    EXPECT_EQ (g.levelToDecibels (std::nanf ("")), -1000.0f);

    f.hitBlock (linearFromDecibels (12.0));
    EXPECT_EQ (g.getGroupIndex(), 0);
    EXPECT_EQ (g.getGroupWeight(), 1.0f);
    // Level sources as at the threshold: 1 + D (d - U) / 60 and the relative level both 1.
    EXPECT_FLOAT_EQ (g.getSourceValue (plvq::modulationsource::levelAbsolute), 1.0f);
    EXPECT_FLOAT_EQ (g.getSourceValue (plvq::modulationsource::levelRelative), 1.0f);
    // The stored level stays uncapped.
    EXPECT_FLOAT_EQ (g.getLevel(), linearFromDecibels (12.0));
}

TEST (GeneratorDynamics, LevelSourcesFollowTheHitAndTheDynamicsSetting)
{
    TwoEntries f;
    f.settings.dynamicsPercent = 50.0f;
    auto& g = f.build();
    f.runBlock();

    f.hitBlock (f.levelAt (-30.0f, true));
    // 1 + 0.5 (-30 - 0) / 60 and ((-30 + 40) / 40 - 1) 0.5 + 1.
    EXPECT_NEAR (g.getSourceValue (plvq::modulationsource::levelAbsolute), 0.75f, 1.0e-5f);
    EXPECT_NEAR (g.getSourceValue (plvq::modulationsource::levelRelative), 0.625f, 1.0e-5f);
}

TEST (GeneratorDynamics, OneEntryPlaysAloneAtFullGainAndNoEntryPlaysNothing)
{
    GeneratorFixture one;
    one.addLayer (one.pool.addSample (88200));
    auto& g = one.build();
    for (float dB : { -60.0f, -39.0f, -20.0f, 0.0f, 6.0f })
    {
        one.hitBlock (linearFromDecibels (dB));
        EXPECT_EQ (g.getGroupIndex(), 0);
        EXPECT_EQ (g.getGroupWeight(), 1.0f);
        EXPECT_EQ (g.getRecord (0).getVoices().size(), 1u);
    }

    GeneratorFixture none;
    auto& empty = none.build();
    for (int i = 0; i < 3; ++i)
        none.hitBlock (0.5f);
    EXPECT_EQ (empty.getTriggerCount(), 4); // hits count up and play nothing
    EXPECT_EQ ((int) empty.getFreeVoices().size(), plvq::ThudraGenerator::numVoices);
    none.closeWindow();
    EXPECT_TRUE (none.playbackEvents().empty());
}

TEST (GeneratorDynamics, ZeroAndBrokenWeightsStillCoverTheRange)
{
    GeneratorFixture f;
    f.addLayer (f.pool.addSample (100), {}, 0.0f);
    f.addLayer (f.pool.addSample (100), {}, -3.0f);
    auto& g = f.build();
    f.runBlock();

    // Every weight 0 or below: the entries count as equal.
    ASSERT_EQ (g.getNumRecordsInUse(), 2);
    EXPECT_FLOAT_EQ (g.getRecord (0).dynamicLevel, -20.0f);
    EXPECT_FLOAT_EQ (g.getRecord (1).dynamicLevel, -40.0f);

    // A weight that is not a number counts as 1.
    f.layerList.getChild (0).setProperty (idTriggerWeight, std::nan (""), nullptr);
    g.publishGroups();
    f.runBlock();
    EXPECT_FLOAT_EQ (g.getRecord (0).dynamicLevel, -40.0f);
    EXPECT_FLOAT_EQ (g.getRecord (1).dynamicLevel, -40.0f);
    for (float dB : { -50.0f, -40.0f, -30.0f, 0.0f })
    {
        const float p = g.computeDynamicPosition (dB);
        EXPECT_TRUE (std::isfinite (p));
        EXPECT_GE (p, 0.0f);
        EXPECT_LE (p, 1.0f);
    }
}

//==============================================================================
namespace
{
/** Two entries; a hit at -30 dB (the second alone), then 10 ms later a level update to -10 dB
    (the first alone), rendered one sample per block so that the glide can be watched. */
struct LevelUpdate : TwoEntries
{
    static constexpr int updateSample = 441;

    LevelUpdate()
    {
        build();
        runBlock();
        hitBlock (linearFromDecibels (-30.0), 0, updateSample);
        runBlock (1, { { GeneratorEvent::levelUpdate, 0, 0, linearFromDecibels (-10.0) } });
    }
};
} // namespace

TEST (GeneratorLevelUpdates, SmoothedLevelRampsOverOneMillisecond)
{
    LevelUpdate f;
    auto& g = *f.generator;
    // The ramp is 44 samples long at 44.1 kHz; one sample has run.
    for (int i = 1; i < 44; ++i)
    {
        EXPECT_LT (g.getSmoothedLevel(), g.getLevel());
        f.runBlock (1);
    }
    EXPECT_FLOAT_EQ (g.getSmoothedLevel(), g.getLevel());
}

TEST (GeneratorLevelUpdates, PositionGlidesAtMostOneStepPerSampleAndStartsTheLouderEntryLate)
{
    LevelUpdate f;
    auto& g = *f.generator;
    const float step = 2205.0f / 44100.0f;

    float previous = 1.0f;
    int samplesToReach = 1;
    for (; samplesToReach < 200 && g.getCurrentPosition() > 0.0f; ++samplesToReach)
    {
        EXPECT_LE (g.getCurrentPosition(), previous);
        EXPECT_LE (previous - g.getCurrentPosition(), step * 1.0001f);
        previous = g.getCurrentPosition();
        f.runBlock (1);
    }
    EXPECT_EQ (g.getCurrentPosition(), 0.0f);
    // 20 steps of 0.05 once the ramp has lifted the target, within the 1 ms ramp plus the glide.
    EXPECT_GE (samplesToReach, 20);
    EXPECT_LE (samplesToReach, 44 + 21);

    // The first entry started late, where it would be had it started with the hit.
    ASSERT_EQ (g.getRecord (0).getVoices().size(), 1u);
    const auto* late = g.getRecord (0).getVoices()[0];
    EXPECT_NEAR (late->getPlayPosition(), g.getTimeSinceHit() * 44100.0, 1.0);
    EXPECT_GT (g.getTimeSinceHit(), 0.010);
    EXPECT_EQ (late->getTriggerNumber(), g.getTriggerCount());

    // The window ends on the pair that is current then: the first entry alone.
    f.closeWindow();
    const auto gains = gainsById (f.playbackEvents());
    ASSERT_EQ (gains.size(), 1u);
    EXPECT_EQ (gains.begin()->first, 0);
    EXPECT_FLOAT_EQ (gains.begin()->second, 1.0f);
}

TEST (GeneratorLevelUpdates, UpdatesAfterTheWindowOnlyStoreTheLevel)
{
    TwoEntries f;
    auto& g = f.build();
    f.runBlock();
    f.hitBlock (linearFromDecibels (-30.0));
    f.closeWindow();

    const auto before = f.soundingVoices().size();
    f.runBlock (GeneratorFixture::blockSamples, { { GeneratorEvent::levelUpdate, 0, 0, linearFromDecibels (-5.0) } });
    f.runBlock();
    EXPECT_FLOAT_EQ (g.getLevel(), linearFromDecibels (-5.0));
    EXPECT_EQ (g.getGroupIndex(), 1);
    EXPECT_EQ (g.getCurrentPosition(), 1.0f);
    EXPECT_EQ (f.soundingVoices().size(), before);
    EXPECT_EQ (f.playbackEvents().size(), 1u);
}

TEST (GeneratorLevelUpdates, ANewHitWritesThePreviousHitsEventsAndEndsItsWindow)
{
    TwoEntries f;
    auto& g = f.build();
    f.runBlock();
    f.hitBlock (linearFromDecibels (-30.0), 0, 100);
    f.hitBlock (linearFromDecibels (-5.0), 0, 100);

    const auto events = f.playbackEvents();
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].soundId, 1);
    EXPECT_NEAR (events[0].time, 1124.0 / 44100.0, 1.0e-9);
    // The first hit's voice left its record for the released list.
    ASSERT_EQ (g.getReleasedVoices().size(), 1u);
    EXPECT_EQ (g.getReleasedVoices()[0]->getSound()->soundId, 1);
}

//==============================================================================
namespace
{
/** Five sine layers stacked in one group, the first with a volume envelope that ends endMs after
    the hit and the others sounding on; a hit at -10 dB, then a level update down to -30 dB, so
    that the rest of the window goes on at the hit's level without anything to follow. */
struct FallingLevelOverAnEndingVoice : GeneratorFixture
{
    explicit FallingLevelOverAnEndingVoice (double endMs)
    {
        auto stack = addGroup (plvq::ThudraGenerator::Group::stack);
        for (int i = 0; i < 5; ++i)
        {
            plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth ((int) pool.sounds.size()));
            synth->edit<plvq::TriggerSynth::Settings> ([&] (plvq::TriggerSynth::Settings& s) {
                s.frequency = 97.0 + 131.0 * i;
                s.gain = 0.3f + 0.17f * (float) i;
                s.pan = -0.6f + 0.3f * (float) i;
                const double lengthsMs[] = { 1.0, i == 0 ? endMs - 1.0 : 500.0 };
                s.volumeEnvelope.setNumSegments (3);
                s.volumeEnvelope.segments[0] = plvq::Envelope::Segment::build (true, 0.0, 0.0, 1.0 / 3, 1.0 / 3,
                                                                                2.0 / 3, 2.0 / 3, sampleRate);
                for (int k = 1; k <= 2; ++k)
                    s.volumeEnvelope.segments[(size_t) k] = plvq::Envelope::Segment::build (
                        false, lengthsMs[k - 1], k == 1 ? 1.0 : 0.0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, sampleRate);
            });
            juce::ValueTree layer (idSynth1);
            layer.setProperty (idStorage, (int) pool.sounds.size(), nullptr);
            stack.appendChild (layer, nullptr);
            pool.sounds.push_back (synth);
        }
        build();
        runBlock();
    }

    /** 4096 samples from the hit, in blocks of blockLength (the update 5 samples after the hit);
        left then right. */
    std::vector<float> render (int blockLength)
    {
        constexpr int length = 4096;
        std::vector<float> outLeft, outRight;
        for (int p = 0; p < length; p += blockLength)
        {
            const int n = std::min (blockLength, length - p);
            std::vector<GeneratorEvent> events;
            if (p == 0)
                events.push_back ({ GeneratorEvent::hit, 0, 0, linearFromDecibels (-10.0) });
            if (p <= 5 && 5 < p + n)
                events.push_back ({ GeneratorEvent::levelUpdate, 5 - p, 0, linearFromDecibels (-30.0) });
            runBlock (n, events);
            outLeft.insert (outLeft.end(), left.begin(), left.end());
            outRight.insert (outRight.end(), right.begin(), right.end());
        }
        outLeft.insert (outLeft.end(), outRight.begin(), outRight.end());
        return outLeft;
    }
};
} // namespace

TEST (GeneratorLevelUpdates, AWindowAtAHeldLevelSoundsAsOneSampleStepsWhereAVoiceEndsInIt)
{
    // Sample by sample the ending voice leaves the stack's list at its last sample, and the voices
    // after it are summed in another order from there on; the window's longer calls must keep
    // those sums. The end falls early, between calls, and late in the window.
    for (const double endMs : { 2.0, 10.3, 23.2, 40.0, 49.9 })
    {
        FallingLevelOverAnEndingVoice stepped (endMs);
        const auto reference = stepped.render (1);

        for (const int blockLength : { 512, 100 })
        {
            FallingLevelOverAnEndingVoice f (endMs);
            const auto out = f.render (blockLength);
            ASSERT_EQ (out.size(), reference.size());
            size_t firstDifference = 0;
            while (firstDifference < out.size() && std::memcmp (&out[firstDifference], &reference[firstDifference],
                                                                sizeof (float)) == 0)
                ++firstDifference;
            EXPECT_EQ (firstDifference, out.size())
                << "voice ending " << endMs << " ms after the hit, blocks of " << blockLength;
        }
    }
}
