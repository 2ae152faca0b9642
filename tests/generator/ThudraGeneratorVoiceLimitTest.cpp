#include "GeneratorTestSupport.h"

using namespace generatortest;
using plvq::GeneratorEvent;
using Voice = plvq::ThudraGenerator::Voice;

namespace
{
/** A volume envelope of points 0 .. 3 (10 ms each, level 1 up to point 3 at 0) with a sustain
    loop over section 2 when loop is set. */
plvq::Envelope makeEnvelope (bool loop)
{
    plvq::Envelope envelope;
    envelope.setNumSegments (4);
    const double levels[] = { 0.0, 1.0, 1.0, 0.0 };
    for (int k = 0; k < 4; ++k)
        envelope.segments[(size_t) k] =
            plvq::Envelope::Segment::build (k == 0, 10.0, levels[k], 1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 44100.0);
    if (loop)
        envelope.setLoop (1, 2);
    return envelope;
}
} // namespace

TEST (GeneratorVoiceLimit, OlderHitsFadeBeyondTheLimit)
{
    struct Case
    {
        int poly;
        int hits;
        int unfaded; ///< hits that sound without a fade after the last one
    };

    const Case cases[] = {
        { 1, 2, 1 }, { 1, 5, 1 }, { 8, 8, 8 }, { 8, 9, 8 }, { 8, 20, 8 }, { 16, 17, 16 },
        { 17, 48, 48 }, { 17, 49, 48 }, { 40, 60, 48 }, { 127, 60, 48 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("poly " + juce::String (c.poly) + ", " + juce::String (c.hits) + " hits");
        GeneratorFixture f;
        f.settings.poly = c.poly;
        f.addLayer (f.pool.addSample (441000));
        auto& g = f.build();
        for (int i = 0; i < c.hits; ++i)
            f.hitBlock (1.0f);

        int unfaded = 0;
        for (auto* v : f.soundingVoices())
        {
            if (v->getFadeGain() == 0.0)
            {
                ++unfaded;
                // Only the newest hits sound on: trigger numbers after the count less the limit.
                EXPECT_GT (v->getTriggerNumber(), g.getTriggerCount() - std::min (c.poly < 17 ? c.poly : 48, c.hits));
            }
            else
            {
                EXPECT_LT (v->getFadeGain(), 1.0); // fading, within 50 ms
            }
        }
        EXPECT_EQ (unfaded, c.unfaded);
    }
}

TEST (GeneratorVoiceLimit, AFadeFinishesTheVoiceWithinFiftyMilliseconds)
{
    GeneratorFixture f;
    f.settings.poly = 1;
    f.addLayer (f.pool.addSample (441000));
    auto& g = f.build();
    f.hitBlock (1.0f, 0, 64);
    f.hitBlock (1.0f, 0, 64);
    ASSERT_EQ (g.getReleasedVoices().size(), 1u);

    // 2205 samples take the fade from 1 to 1e-4; the voice ends in the block where it falls below.
    f.runBlock (2048);
    EXPECT_EQ (g.getReleasedVoices().size(), 1u);
    f.runBlock (256);
    for (auto* v : f.soundingVoices())
        EXPECT_EQ (v->getTriggerNumber(), 3); // only the second hit sounds on
    EXPECT_EQ ((int) g.getFreeVoices().size(), plvq::ThudraGenerator::numVoices - 1);
}

TEST (GeneratorVoiceLimit, WithEveryVoiceBusyAHitStartsNothingAndCutsNothing)
{
    GeneratorFixture f;
    f.settings.poly = 8;
    auto group = f.addGroup (plvq::ThudraGenerator::Group::stack);
    for (int i = 0; i < 130; ++i)
        f.addLayer (f.pool.addSample (20000), group);
    auto& g = f.build();

    f.hitBlock (1.0f);
    EXPECT_TRUE (g.getFreeVoices().empty());
    EXPECT_EQ (g.getRecord (0).getVoices().size(), 128u); // the last two layers found no voice

    f.hitBlock (1.0f);
    const auto voices = f.soundingVoices();
    ASSERT_EQ (voices.size(), 128u);
    for (auto* v : voices)
    {
        EXPECT_EQ (v->getTriggerNumber(), 2);
        EXPECT_EQ (v->getFadeGain(), 0.0);
    }

    // Both hits are logged for every layer although the second started nothing.
    f.closeWindow();
    EXPECT_EQ (f.playbackEvents().size(), 260u);
}

TEST (GeneratorVoiceLimit, GateModeReleasesOnHitEndAndOnTheNextHit)
{
    GeneratorFixture f;
    f.settings.poly = 0;
    const int plain = f.pool.addSample (441000);
    const int looping = f.pool.addSample (441000);
    f.pool.sounds[(size_t) looping]->edit ([] (plvq::TriggerSound::Settings& s) { s.volumeEnvelope = makeEnvelope (true); });
    auto group = f.addGroup (plvq::ThudraGenerator::Group::stack);
    f.addLayer (plain, group);
    f.addLayer (looping, group);
    auto& g = f.build();

    const auto findVoice = [&f] (int soundId) -> const Voice* {
        for (auto* v : f.soundingVoices())
            if (v->getSound()->soundId == soundId)
                return v;
        return nullptr;
    };

    f.hitBlock (1.0f, 0, 256);
    const auto* withLoop = findVoice (looping);
    ASSERT_NE (withLoop, nullptr);
    EXPECT_EQ (withLoop->getVolumeEnvelope().loopStart, 1); // gate keeps the loop as a sustain
    EXPECT_EQ (findVoice (plain)->getFlags() & Voice::flagNoVolumeEnvelope, Voice::flagNoVolumeEnvelope);

    // Hold through the loop for 40 ms, then the hit ends.
    for (int i = 0; i < 7; ++i)
        f.runBlock (256);
    EXPECT_FALSE (withLoop->getVolumeEnvelope().released);
    f.runBlock (256, { { GeneratorEvent::release, 0, 0, 0.0f } });

    EXPECT_TRUE (withLoop->getVolumeEnvelope().released);
    EXPECT_GT (findVoice (plain)->getFadeGain(), 0.0); // no envelope: it fades
    EXPECT_EQ (g.getReleasedVoices().size(), 2u);
    EXPECT_EQ (f.playbackEvents().size(), 2u); // the release wrote the hit's events

    // The looping voice runs out its last section and ends at level 0.
    for (int i = 0; i < 10; ++i)
        f.runBlock (256);
    EXPECT_TRUE (f.soundingVoices().empty());

    // A new hit in gate mode releases the sounding voices too.
    f.hitBlock (1.0f, 0, 256);
    f.hitBlock (1.0f, 0, 256);
    int released = 0;
    for (auto* v : g.getReleasedVoices())
        if (v->getFadeGain() > 0.0 || v->getVolumeEnvelope().released)
            ++released;
    EXPECT_EQ (released, 2);
}

TEST (GeneratorVoiceLimit, WithoutGateTheSustainLoopIsRemoved)
{
    GeneratorFixture f;
    f.settings.poly = 4;
    const int looping = f.pool.addSample (441000);
    f.pool.sounds[(size_t) looping]->edit ([] (plvq::TriggerSound::Settings& s) { s.volumeEnvelope = makeEnvelope (true); });
    f.addLayer (looping);
    auto& g = f.build();
    f.hitBlock (1.0f);
    ASSERT_EQ (g.getRecord (0).getVoices().size(), 1u);
    EXPECT_FALSE (g.getRecord (0).getVoices()[0]->getVolumeEnvelope().hasLoop());
}
