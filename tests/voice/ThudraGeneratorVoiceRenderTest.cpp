// The synth render loops keep their output to the bit: every oscillator and noise type with every
// producible combination of modulation envelope, filter envelope and layer filter, at a low pitch
// and at one that a pitch envelope sweeps past a quarter of the sample rate (where the band-limited
// forms give way to the sine), with straight and curved envelopes, rendered in blocks of changing
// lengths. Each case's output is hashed; the table holds the hashes the one-sample-at-a-time loops
// gave, so a block-wise renderer has to reproduce their operations and order exactly.

#include "sound/TriggerSynth.h"
#include "sound/modulation/ModulationIds.h"
#include "voice/RenderFlags.h"
#include "voice/ThudraGeneratorVoice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Voice = plvq::ThudraGeneratorVoice;

namespace
{
struct SynthCase
{
    int oscType;
    bool modulationEnvelope, filterEnvelope, layerFilter;
    bool highPitchAndCurves;
    bool steady = false; ///< no envelope moves a target: the modulation and filter envelopes stay at 0
};

void setPoints (plvq::Envelope& envelope, std::initializer_list<std::pair<double, double>> points, bool curved)
{
    envelope.setNumSegments ((int) points.size());
    size_t k = 0;
    for (const auto& [durationMs, level] : points)
    {
        envelope.segments[k] = curved ? plvq::Envelope::Segment::build (k == 0, durationMs, level, 0.2, 0.6, 0.5, 0.9,
                                                                        44100.0)
                                      : plvq::Envelope::Segment::build (k == 0, durationMs, level, 1.0 / 3, 1.0 / 3,
                                                                        2.0 / 3, 2.0 / 3, 44100.0);
        ++k;
    }
}

plvq::ModulationEngine::Rule rule (int source, int target, float min, float max)
{
    plvq::ModulationEngine::Rule r;
    r.source = source;
    r.target = target;
    r.min = min;
    r.max = max;
    return r;
}

plvq::TriggerSynth::Ptr makeSynth (const SynthCase& c)
{
    plvq::TriggerSynth::Ptr synth (new plvq::TriggerSynth (1));
    synth->edit<plvq::TriggerSynth::Settings> ([&] (plvq::TriggerSynth::Settings& s) {
        const bool curved = c.highPitchAndCurves;
        s.oscType = c.oscType;
        s.frequency = c.highPitchAndCurves ? 2900.0 : 220.0;
        s.pan = -0.4f;
        s.gain = 0.8f;
        setPoints (s.volumeEnvelope, { { 0, 0 }, { 5, 1 }, { 30, 0.6 }, { 100, 0 } }, curved);
        setPoints (s.modEnvelope, { { 0, 0 }, { 40, 1 }, { 60, 0.2 } }, curved);
        setPoints (s.filterEnvelope, { { 0, 1 }, { 70, 0 } }, curved);
        if (c.steady)
        {
            setPoints (s.modEnvelope, { { 0, 0 } }, curved);
            setPoints (s.filterEnvelope, { { 0, 0 } }, curved);
        }
        if (c.modulationEnvelope) // up to two octaves: 2900 Hz passes 11025 Hz
            s.fixedRules[plvq::TriggerSound::modEnvRule] = rule (plvq::modulationsource::modulationEnvelope,
                                                                 plvq::modulationtarget::pitch, 0.0f, 24.0f);
        if (c.filterEnvelope)
            s.fixedRules[plvq::TriggerSound::filterEnvRule] = rule (
                plvq::modulationsource::filterEnvelope, plvq::modulationtarget::filterFrequency, -3.0f, 2.0f);
        if (c.layerFilter)
        {
            s.filterType = 1;
            s.filterFrequency = 1500.0;
            s.filterPoles = 2.0;
        }
    });
    return synth;
}

std::uint64_t hashBits (std::uint64_t hash, const float* values, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, values + i, sizeof bits);
        for (int b = 0; b < 4; ++b)
        {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

/** A started voice of the case, seeded so that its noise is the same every run; wide lets it use
    its eight-at-a-time loops where the processor has AVX2. */
struct CaseVoice
{
    CaseVoice (const SynthCase& c, bool wide) : synth (makeSynth (c))
    {
        rows.ensure (1024);
        voice.setWideReads (wide);
        voice.getNoise().random.setSeed (20240611);
        voice.getNoise().pink = plvq::PinkNoiseGenerator (0x5eed41f5u);

        std::array<float, plvq::modulationsource::numIds> sources {};
        sources[plvq::modulationsource::levelAbsolute] = 1.0f;
        sources[plvq::modulationsource::levelRelative] = 0.5f;
        voice.start (synth.get(), 1, false, sources.data(), 0.0, 44100.0, 1.0f, 0.9f);
    }

    plvq::TriggerSynth::Ptr synth;
    plvq::RenderWorkRows rows;
    Voice voice;
};

/** The render calls' lengths, in turn. */
constexpr std::array<int, 6> blockLengths { 512, 1, 37, 300, 1024, 64 };

/** The hash of the case's output over 100 ms at 44.1 kHz (the voice ends with its envelope). */
std::uint64_t renderHash (const SynthCase& c, int& flags)
{
    CaseVoice v (c, true);
    flags = v.voice.getFlags();

    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (int done = 0, k = 0; done < 4410 && v.voice.hasSound(); ++k)
    {
        const int n = blockLengths[(size_t) k % blockLengths.size()];
        v.voice.render (n, v.rows);
        hash = hashBits (hashBits (hash, v.rows[0], n), v.rows[1], n);
        done += n;
    }
    return hash;
}

/** How a case is rendered for the generator's mix: by renderInto onto the mix, or by render with
    rows 0 and 1 added afterwards; onto two rows or one mono row; with the eight-at-a-time loops
    allowed (wide, where the processor has AVX2) or kept to four. */
struct MixRoute
{
    bool into, mono, wide;
};

/** The mix after the case's 100 ms went onto rows that held other voices' output already. */
std::vector<float> renderMix (const SynthCase& c, MixRoute route)
{
    CaseVoice v (c, route.wide);
    auto& voice = v.voice;
    auto& rows = v.rows;

    constexpr int length = 4410 + 1024;
    std::vector<float> mix (2 * length);
    for (size_t i = 0; i < mix.size(); ++i) // values of every size and sign, so a sum's rounding shows
        mix[i] = (float) ((int) (i * 7919 % 2001) - 1000) * 1.0e-3f / (float) (1 + i % 5);
    float* const left = mix.data();
    float* const right = route.mono ? left : left + length;

    for (int done = 0, k = 0; done < 4410 && voice.hasSound(); ++k)
    {
        const int n = blockLengths[(size_t) k % blockLengths.size()];
        if (route.into)
        {
            voice.renderInto (n, rows, left + done, right + done);
        }
        else
        {
            voice.render (n, rows);
            for (int i = 0; i < n; ++i)
                left[done + i] += rows[0][i];
            for (int i = 0; i < n; ++i)
                right[done + i] += rows[1][i];
        }
        done += n;
    }
    return mix;
}

/** The hashes of the one-sample-at-a-time loops, in the order of the cases below. */
constexpr std::uint64_t expectedHashes[] = {
    0x90b79e7a3cf6f275ull,
    0xcd1bb83f2ddd158dull,
    0x622377dbb0c429dcull,
    0xaad152940f1e0735ull,
    0xc66cbf87825e001bull,
    0x2da8e1f0685f9cc2ull,
    0x5c2e15fb79879b14ull,
    0xaa12e54e25647e25ull,
    0x397aa85581877f63ull,
    0x12d0d46a213a51a1ull,
    0x1f49a8c88f34e824ull,
    0xefa20d3d7cc9321full,
    0x77c7ef7b560d9118ull,
    0x7646d373f763ca81ull,
    0x203e55776ccf63e3ull,
    0xf8f1dc773753b605ull,
    0x4be4e89be982c255ull,
    0xa6a63ed929d934e5ull,
    0xf4b2a309e9a4eb9full,
    0x1aa8f2d615eda4cbull,
    0xdd818ec4b148a696ull,
    0x206afc973a3ec323ull,
    0x604119754ec4c28bull,
    0xed4191cd3de96c89ull,
    0x85cc93a0ed681031ull,
    0xafe3400d572a0f9bull,
    0xb8186db7b6097e18ull,
    0x5f9a9e217db0e161ull,
    0xb4b59dc3c7bb8d50ull,
    0x7ce75998f2b74f50ull,
    0x39f911c85578fe30ull,
    0x2bc5536e8845469aull,
    0x6f8ae2311132ccedull,
    0x5d39a9047b9c821dull,
    0x4c1755bbdd183df0ull,
    0xef809e2e1e372e5cull,
    0x9943afc1c50f539eull,
    0x3ffff56d35bbc009ull,
    0x1fdc866b0beac4b4ull,
    0x109547a3869498b7ull,
    0xde6302dd81483889ull,
    0x92bd439e512d38cbull,
    0x0053d3f53ca19caaull,
    0x3c37e88ad377397bull,
    0x03ef896c3455601full,
    0xcc6fd85c6861ec71ull,
    0x426dd619f6420446ull,
    0x7324f0b9deaeacddull,
    0x0d29c230fdd4dc1cull,
    0x0e032e72aacd4f18ull,
    0x0a51e19dfa626eddull,
    0x39dcfffb55040223ull,
    0xe535fd937132825bull,
    0x2db04b3607e65d84ull,
    0x1f99c555323f7043ull,
    0xa526810485f444caull,
    0x54d2ccce77de2682ull,
    0xe136964264448f74ull,
    0x5d4ad713f9de8b22ull,
    0xe5cf7fd6e6e872d0ull,
    0x728fad11699a36b2ull,
    0xb0e1c281bdac8c5bull,
    0xdf76daef76ecc906ull,
    0x0b7dba7347cf2d46ull,
    0xe4acad8a7c22ad03ull,
    0x3180688042a40f67ull,
    0xdeb4caf63e5d359aull,
    0xb2f74af7171af138ull,
    0x2f64ddba3e1f10aaull,
    0x00f503a317908526ull,
    0x987d8db07753f6e5ull,
    0x21cde02f15e8c0a0ull,
    0xaad23c6e1d17362bull,
    0x08ea1bb9575dc7ffull,
    0xbe37f736032d8d82ull,
    0x48b3e122e3dd82dbull,
    0xfd4ddb074a81e29full,
    0x73e41638c452d506ull,
    0xa5e0f810dd04df1eull,
    0x5942930650392caeull,
    0x63147e3713a18477ull,
    0xc707a7d304fa23d2ull,
    0x21f66534ec94a42eull,
    0x20b51756057ad026ull,
};

/** The hashes of the one-sample-at-a-time loops for the steady forms, in the order of their cases. */
constexpr std::uint64_t expectedSteadyHashes[] = {
    0x0b9cf6234d51a473ull,
    0x4d8726ab4049e7e0ull,
    0x8b17771846da0bf5ull,
    0x1e97899b368b4008ull,
    0x0af97f2f65f4bef5ull,
    0x1ec32b7bee29c626ull,
    0x3a4005c9b88f24abull,
    0xec3db813cd10919bull,
    0x74152528ff64a1ceull,
    0x8035827f6b3624deull,
    0x7fc8835458d31b9eull,
    0xb32892254929ff8cull,
    0xb5b8167b10d98487ull,
    0x4b074ac3a7c03c68ull,
    0xd9fb46e68784ed02ull,
    0x41bd28d2718b655aull,
    0x9dc46e5e40c3f1aaull,
    0x2a63ca71926b4daeull,
    0x47a687dc07f7eb42ull,
    0x855905c627d72c1dull,
    0x25491a25179883b8ull,
    0xfca59d79f89edcf5ull,
    0x757b272a922c7c0dull,
    0x7da45ca16fda3ddcull,
    0x48078b27ea3e6b8dull,
    0xb2c0836c7cc29861ull,
    0x12c8347863683348ull,
    0x2d14885aa9ce5512ull,
};

/** Renders each case and compares its hash with the table entry of the same index; on a mismatch
    prints this build's hashes in the table's form. */
void expectHashes (const std::vector<SynthCase>& cases, const std::uint64_t* expected, size_t numExpected)
{
    std::string table;
    int mismatches = 0;
    for (size_t index = 0; index < cases.size(); ++index)
    {
        const SynthCase& c = cases[index];
        int flags = 0;
        const auto hash = renderHash (c, flags);
        ASSERT_TRUE (Voice::hasRenderVariant (flags));
        if (c.steady)
        {
            ASSERT_EQ (0, flags & (plvq::renderflags::modulationEnvelope | plvq::renderflags::filterEnvelope));
        }
        char line[64];
        std::snprintf (line, sizeof line, "    0x%016llxull,\n", (unsigned long long) hash);
        table += line;
        if (hash != (index < numExpected ? expected[index] : 0))
        {
            ++mismatches;
            ADD_FAILURE() << "osctype " << c.oscType << ", modulation envelope " << c.modulationEnvelope
                          << ", filter envelope " << c.filterEnvelope << ", layer filter " << c.layerFilter
                          << (c.highPitchAndCurves ? ", high pitch and curves" : "") << ": word 0x" << std::hex
                          << flags << " renders another output";
        }
    }
    if (mismatches > 0)
        std::printf ("the hashes of this build:\n%s", table.c_str());
}
} // namespace

TEST (GeneratorVoiceRender, SynthOutputIsBitIdenticalForEveryOscillatorAndNoiseVariant)
{
    // The producible forms: the filter envelope only ever runs with the layer filter.
    constexpr std::array<std::array<bool, 3>, 6> forms { { { false, false, false },
                                                           { true, false, false },
                                                           { false, false, true },
                                                           { true, false, true },
                                                           { false, true, true },
                                                           { true, true, true } } };
    std::vector<SynthCase> cases;
    for (bool high : { false, true })
        for (int oscType = 0; oscType <= 6; ++oscType)
            for (const auto& form : forms)
                cases.push_back ({ oscType, form[0], form[1], form[2], high });
    expectHashes (cases, expectedHashes, std::size (expectedHashes));
}

TEST (GeneratorVoiceRender, SteadySynthOutputIsBitIdenticalForEveryOscillatorAndNoiseVariant)
{
    // With the modulation and filter envelopes at 0 no envelope moves a target: the play rate,
    // gain and pan hold for a call and the steady loops run (a sine without a layer filter in one
    // pass of its own).
    std::vector<SynthCase> cases;
    for (bool high : { false, true })
        for (int oscType = 0; oscType <= 6; ++oscType)
            for (bool layerFilter : { false, true })
                cases.push_back ({ oscType, false, false, layerFilter, high, true });
    expectHashes (cases, expectedSteadyHashes, std::size (expectedSteadyHashes));
}

TEST (GeneratorVoiceRender, SynthMixIsTheSameWhicheverRouteAndWidthRendersIt)
{
    // The generator mixes a steady sine through a loop that adds onto the mix itself; every other
    // variant goes through the rows. Either way, four or eight at a time, the mix keeps its bits.
    for (bool high : { false, true })
        for (int oscType = 0; oscType <= 6; ++oscType)
            for (bool steady : { false, true })
                for (bool layerFilter : { false, true })
                    for (bool mono : { false, true })
                    {
                        const SynthCase c { oscType, ! steady, false, layerFilter, high, steady };
                        const auto reference = renderMix (c, { false, mono, false });
                        for (const MixRoute route : { MixRoute { false, mono, true }, MixRoute { true, mono, false },
                                                      MixRoute { true, mono, true } })
                        {
                            const auto mix = renderMix (c, route);
                            EXPECT_EQ (0, std::memcmp (mix.data(), reference.data(), mix.size() * sizeof (float)))
                                << "osctype " << oscType << (steady ? ", steady" : "")
                                << ", layer filter " << layerFilter << (high ? ", high pitch and curves" : "")
                                << (mono ? ", mono mix" : "") << (route.into ? ", added by the voice" : "")
                                << (route.wide ? ", eight at a time" : "");
                        }
                    }
}
