#include "generator/modulation/ModulationIds.h"
#include "generator/sound/TriggerSample.h"
#include "generator/sound/TriggerSynth.h"
#include "voice/ThudraGeneratorVoice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using Voice = plvq::ThudraGenerator::Voice;

namespace
{
/** A sample whose value at index i is i (left) and -i (right when stereo), at rate. */
plvq::TriggerSample::Ptr makeRampSample (int length, bool stereo = false, double rate = 44100.0)
{
    juce::AudioBuffer<float> audio (stereo ? 2 : 1, length);
    for (int i = 0; i < length; ++i)
    {
        audio.setSample (0, i, (float) i);
        if (stereo)
            audio.setSample (1, i, (float) -i);
    }
    plvq::TriggerSample::Ptr sample (new plvq::TriggerSample (0));
    sample->edit<plvq::TriggerSample::Settings> ([&] (plvq::TriggerSample::Settings& s) {
        s.setAudio (new plvq::SampleData (audio, rate, 32));
        s.setActiveRange (0, length);
    });
    return sample;
}

/** Source values of a hit at the upper threshold: the level rule gives gain 1. */
std::array<float, plvq::modulationsource::numIds> hitSources()
{
    std::array<float, plvq::modulationsource::numIds> values {};
    values[plvq::modulationsource::levelAbsolute] = 1.0f;
    values[plvq::modulationsource::levelRelative] = 1.0f;
    return values;
}

struct VoiceFixture
{
    VoiceFixture() { rows.ensure (1024); }

    plvq::RenderWorkRows rows;
    Voice voice;
    std::array<float, plvq::modulationsource::numIds> sources = hitSources();
};
} // namespace

TEST (GeneratorVoice, PlaysTheSampleAtItsOwnRateWithTheGroupGain)
{
    VoiceFixture f;
    auto sample = makeRampSample (100, true, 22050.0);
    f.voice.start (sample.get(), 7, false, f.sources.data(), 0.0, 44100.0, 1.0f, 0.5f);

    EXPECT_EQ (f.voice.getTriggerNumber(), 7);
    EXPECT_EQ (f.voice.getFlags(), Voice::flagSample | Voice::flagStereo | Voice::flagNoVolumeEnvelope);
    EXPECT_FLOAT_EQ (f.voice.getIncrement(), 0.5f);

    f.voice.render (16, f.rows);
    for (int i = 0; i < 16; ++i)
    {
        // Half speed: linear interpolation halfway between the samples, at half gain.
        EXPECT_NEAR (f.rows[0][i], 0.5f * 0.5f * (float) i, 1.0e-5f) << i;
        EXPECT_NEAR (f.rows[1][i], -0.5f * 0.5f * (float) i, 1.0e-5f) << i;
    }
    EXPECT_TRUE (f.voice.hasSound());
}

TEST (GeneratorVoice, EndsAtTheEndOfTheActiveRange)
{
    VoiceFixture f;
    auto sample = makeRampSample (10);
    f.voice.start (sample.get(), 1, false, f.sources.data(), 0.0, 44100.0, 1.0f, 1.0f);
    f.voice.render (16, f.rows);

    EXPECT_NEAR (f.rows[0][9], 9.0f, 1.0e-4f);
    EXPECT_NEAR (f.rows[1][9], 9.0f, 1.0e-4f); // mono on both rows
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ (f.rows[0][i], 0.0f);
    EXPECT_FALSE (f.voice.hasSound());
    EXPECT_EQ (sample->getReferenceCount(), 1); // the voice let go
}

TEST (GeneratorVoice, AStartOffsetBeginsWhereTheVoiceWouldBeSinceTheHit)
{
    VoiceFixture f;
    auto sample = makeRampSample (44100);
    f.voice.start (sample.get(), 1, false, f.sources.data(), 0.01, 44100.0, 2.0f, 1.0f);
    EXPECT_NEAR (f.voice.getPlayPosition(), 882.0, 1.0e-9); // 10 ms at twice the speed
}

TEST (GeneratorVoice, PhaseInversionAndSoundGainFormTheLayerGain)
{
    VoiceFixture f;
    auto sample = makeRampSample (100);
    sample->edit<plvq::TriggerSample::Settings> ([] (plvq::TriggerSample::Settings& s) {
        s.phaseInvert = true;
        s.gain = 0.25f;
    });
    f.voice.start (sample.get(), 1, false, f.sources.data(), 0.0, 44100.0, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ (f.voice.getLayerGain(), -0.25f);
    EXPECT_FLOAT_EQ (f.voice.getEffectiveGain(), -0.125f);
    f.voice.render (4, f.rows);
    EXPECT_NEAR (f.rows[0][2], -0.25f, 1.0e-5f);
}

TEST (GeneratorVoice, AFadeOutRunsFiftyMillisecondsAndFinishes)
{
    VoiceFixture f;
    auto sample = makeRampSample (100000);
    f.voice.start (sample.get(), 1, false, f.sources.data(), 0.0, 48000.0, 1.0f, 1.0f);
    f.voice.release(); // no volume envelope: the release fades
    EXPECT_EQ (f.voice.getFadeGain(), 1.0);

    int rendered = 0;
    while (f.voice.hasSound() && rendered < 10000)
    {
        f.voice.render (100, f.rows);
        rendered += 100;
    }
    // 2400 samples at 48 kHz bring the gain to 1e-4; the call in which it falls below ends it.
    EXPECT_EQ (rendered, 2400);
}

TEST (GeneratorVoice, ARemovedSoundFadesItsVoices)
{
    VoiceFixture f;
    auto sample = makeRampSample (100000);
    f.voice.start (sample.get(), 1, false, f.sources.data(), 0.0, 44100.0, 1.0f, 1.0f);
    sample->markRemoved (true);
    f.voice.render (64, f.rows);
    EXPECT_GT (f.voice.getFadeGain(), 0.0);
    EXPECT_LT (f.voice.getFadeGain(), 1.0);
}

TEST (GeneratorVoice, ASynthRendersSilenceUntilItsVolumeEnvelopeEnds)
{
    VoiceFixture f;
    plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth (3));
    synth->edit ([] (plvq::TriggerSound::Settings& s) {
        s.volumeEnvelope.setNumSegments (2);
        s.volumeEnvelope.segments[1] = plvq::Envelope::Segment::build (false, 1.0, 1.0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 44100.0);
    });
    f.voice.start (synth.get(), 1, false, f.sources.data(), 0.0, 44100.0, 1.0f, 1.0f);
    EXPECT_EQ (f.voice.getFlags(), 0x4002); // sine

    f.voice.render (16, f.rows);
    EXPECT_EQ (f.rows[0][3], 0.0f);
    EXPECT_TRUE (f.voice.hasSound());
    f.voice.render (64, f.rows); // the 1 ms envelope ends
    EXPECT_FALSE (f.voice.hasSound());
}
