#include "voice/VoiceEnvelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace
{
bool sameBits (double a, double b) { return std::memcmp (&a, &b, sizeof (double)) == 0; }
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

/** Straight and curved sections of a few samples each, so that a run crosses many section ends. */
plvq::Envelope makeEnvelope (bool curved)
{
    plvq::Envelope e;
    e.setNumSegments (6);
    const double times[] = { 0.0, 0.1, 0.05, 0.0, 0.3, 0.2 };
    for (int k = 0; k < 6; ++k)
    {
        const bool bend = curved && k % 2 == 1;
        e.segments[(size_t) k] = plvq::Envelope::Segment::build (k == 0, times[k], 0.2 * k, bend ? 0.1 : 1.0 / 3,
                                                                 bend ? 0.7 : 1.0 / 3, bend ? 0.4 : 2.0 / 3,
                                                                 bend ? 0.95 : 2.0 / 3, 44100.0);
    }
    return e;
}
} // namespace

// The voice steps a section inline and leaves the move to the next section to the envelope: every
// state field must stay that of stepping a plain copy of the envelope with getNextValue, through
// section ends, loops, odd speeds (NaN, negative, infinite) and past the end.
TEST (VoiceEnvelope, StepsAsThePlainEnvelopeToTheBit)
{
    const unsigned seed = 99;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> factor (0.25f, 4.0f);
    const float odd[] = { std::numeric_limits<float>::quiet_NaN(), -1.0f, std::numeric_limits<float>::infinity(), 0.0f };

    for (const bool curved : { false, true })
        for (const bool loop : { false, true })
        {
            plvq::ModulationEngine engine;
            plvq::VoiceEnvelope voiceEnvelope (engine, plvq::modulationtarget::volumeEnvelopeSpeed,
                                               plvq::modulationtarget::volumeEnvelopeLevel);
            auto source = makeEnvelope (curved);
            if (loop)
                source.setLoop (1, 4);
            voiceEnvelope.copyFrom (source, 48000.0);
            voiceEnvelope.envelope.start (0.0);

            plvq::Envelope reference;
            reference.reserveForVoice();
            reference.copyFrom (source);
            reference.setSampleRate (48000.0);
            reference.start (0.0);

            for (int i = 0; i < 400; ++i)
            {
                const float pitch = i % 37 == 5 ? odd[(size_t) (i / 37) % 4] : factor (random);
                const bool stored = i % 3 == 1;
                if (stored)
                {
                    voiceEnvelope.setSpeed (pitch);
                    voiceEnvelope.stepWithStoredSpeed();
                }
                else
                {
                    voiceEnvelope.step (pitch);
                }
                reference.speed = (double) (1.0f * pitch); // no rules: every speed target gives 1
                reference.getNextValue();

                const auto& e = voiceEnvelope.envelope;
                ASSERT_TRUE (sameBits (e.value, reference.value)) << "sample " << i << " seed " << seed;
                ASSERT_EQ (e.currentSegment, reference.currentSegment) << "sample " << i;
                ASSERT_EQ (e.levelSegment, reference.levelSegment) << "sample " << i;
                for (size_t k = 0; k < e.segments.size(); ++k)
                {
                    ASSERT_TRUE (sameBits (e.segments[k].progress, reference.segments[k].progress)) << "sample " << i << " section " << k;
                    ASSERT_TRUE (sameBits (e.segments[k].curveParam, reference.segments[k].curveParam)) << "sample " << i << " section " << k;
                }
            }
        }
}
