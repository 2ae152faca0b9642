#include "sound/TriggerSynth.h"
#include "sound/modulation/ModulationIds.h"
#include "support/AllocationCounter.h"
#include "voice/ThudraGeneratorVoice.h"
#include "voice/VoiceRoomKeeper.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using Voice = plvq::ThudraGeneratorVoice;
using plvq::VoiceRoom;
using plvq::VoiceRoomKeeper;

namespace
{
/** A synth whose envelopes have points points, a comb filter when comb, and unranged stored rules. */
plvq::TriggerSynth::Ptr makeSynth (int points, bool comb, int unrangedRules)
{
    plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth (1));
    synth->edit<plvq::TriggerSynth::Settings> ([&] (plvq::TriggerSynth::Settings& s) {
        s.oscType = 2;
        s.frequency = 300.0;
        s.volumeEnvelope.setNumSegments (points);
        for (int k = 0; k < points; ++k)
            s.volumeEnvelope.segments[(size_t) k] = plvq::Envelope::Segment::build (
                k == 0, 2.0, k % 2 == 0 ? 1.0 : 0.5, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 44100.0);
        if (comb)
        {
            s.filterType = 8;
            s.filterFrequency = 400.0;
        }
    });
    // Level rules over every point of the volume envelope.
    std::vector<plvq::ModulationRuleData> stored ((size_t) unrangedRules,
                                                  { plvq::modulationsource::levelAbsolute,
                                                    plvq::modulationtarget::volumeEnvelopeLevel, -10.0f, 10.0f, {} });
    synth->setUserRules (new plvq::ModulationRuleList (stored));
    return synth;
}

std::array<float, plvq::modulationsource::numIds> hitSources()
{
    std::array<float, plvq::modulationsource::numIds> values {};
    values[plvq::modulationsource::levelAbsolute] = 0.7f;
    return values;
}

/** Starts voice on sound and renders 4 blocks of 256 samples, the outputs back to back. */
std::vector<float> play (Voice& voice, plvq::TriggerSound& sound, plvq::RenderWorkRows& rows)
{
    const auto sources = hitSources();
    voice.getNoise().random.setSeed (7);
    voice.start (&sound, 1, false, sources.data(), 0.0, 44100.0, 1.0f, 1.0f);
    std::vector<float> out;
    for (int block = 0; block < 4; ++block)
    {
        voice.render (256, rows);
        out.insert (out.end(), rows[0], rows[0] + 256);
        out.insert (out.end(), rows[1], rows[1] + 256);
    }
    return out;
}
} // namespace

TEST (VoiceRoomKeeper, RoomsGrowWithTheSoundsSwappedInAndPlayThemAsALargeRoomDoes)
{
    plvq::RenderWorkRows rows;
    rows.ensure (256);
    VoiceRoomKeeper keeper (2);
    Voice voice (keeper, 1);
    Voice standalone; // a room that holds any sound
    EXPECT_EQ (voice.getRoom().capacity, VoiceRoomKeeper::initialCapacity);
    EXPECT_EQ (voice.getRoom().comb, nullptr);

    struct Case
    {
        const char* what;
        int points;
        bool comb;
        int unrangedRules;
    };
    const Case cases[] = {
        { "a plain sound fits the first rooms", 4, false, 0 },
        { "40 points", 40, false, 0 },
        { "a comb", 3, true, 0 },
        { "rules over every point of a long envelope", 60, false, 3 },
    };
    std::vector<plvq::TriggerSynth::Ptr> sounds; // the last reference never goes with a voice start
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto sound = sounds.emplace_back (makeSynth (c.points, c.comb, c.unrangedRules));
        sound->setListener (&keeper); // as the pool's sounds are: told before every publish
        const auto expected = play (standalone, *sound, rows);
        {
            ScopedAllocationCounter counter;
            const auto sources = hitSources();
            voice.start (sound.get(), 1, false, sources.data(), 0.0, 44100.0, 1.0f, 1.0f);
            EXPECT_EQ (counter.getCount(), 0) << "a start takes a room made before";
        }
        EXPECT_TRUE (voice.getRoom().capacity.holds (VoiceRoomKeeper::needsOf (
            sound->getSettings(), voice.getRoom().capacity.envelopePoints)));
        EXPECT_EQ (voice.getVolumeEnvelope().getNumSegments(), c.points);
        EXPECT_EQ (voice.getModulationEngine().getNumRefusedForRoom(), 0);
        EXPECT_EQ (play (voice, *sound, rows), expected);
        sound->setListener (nullptr);
    }

    // Every voice has moved on (voice 0 never played: it takes its room at its next start); the
    // rooms only voice 1 used before are freed.
    keeper.freeUnused();
    EXPECT_LE (keeper.getNumGenerations(), 2);
    const auto widest = keeper.getCapacity();
    EXPECT_GE (widest.envelopePoints, 60);
    EXPECT_TRUE (widest.comb);
    EXPECT_GE (widest.rules, 3 * 61);
}

TEST (VoiceRoomKeeper, AVoiceNeverPlaysASoundItsRoomCannotHold)
{
    plvq::RenderWorkRows rows;
    rows.ensure (256);
    VoiceRoomKeeper keeper (1);
    Voice voice (keeper, 0);

    // Made without the keeper hearing of it: the first rooms hold no comb and 16 points.
    for (const auto& sound : { makeSynth (3, true, 0), makeSynth (30, false, 0) })
    {
        const auto out = play (voice, *sound, rows);
        EXPECT_FALSE (voice.hasSound());
        EXPECT_EQ (out, std::vector<float> (out.size(), 0.0f));

        keeper.ensure (sound->getSettings());
        play (voice, *sound, rows);
        EXPECT_EQ (voice.getRoom().capacity.holds (VoiceRoomKeeper::needsOf (sound->getSettings(), 0)), true);
        EXPECT_NE (voice.getFlags(), 0);
    }
}
