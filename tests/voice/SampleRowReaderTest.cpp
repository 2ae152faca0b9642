#include "voice/SampleRowReaderWide.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr int length = 64;

/** Sample settings over two different channels of length samples, active over all of them but
    the last 4 (so positions between the active end and the data's end are readable yet outside),
    with the fades given in samples. Channel 0 holds a -0 at 5, channel 1 a value near the float
    limit at 20, whose polynomial terms overflow. */
plvq::TriggerSample::Settings makeSettings (double fadeIn, double fadeOut)
{
    juce::AudioBuffer<float> audio (2, length);
    for (int i = 0; i < length; ++i)
    {
        audio.setSample (0, i, std::sin ((float) i * 1.7f) * std::cos ((float) i * 0.31f));
        audio.setSample (1, i, 0.6f - 0.02f * (float) i + 0.1f * std::sin ((float) i * 0.9f));
    }
    audio.setSample (0, 5, -0.0f);
    audio.setSample (1, 20, 3.0e38f);
    plvq::TriggerSample::Settings s;
    s.setAudio (new plvq::SampleData (audio, 44100.0, 32));
    s.setActiveRange (0, length - 4);
    s.setFadeLengths (fadeIn, fadeOut);
    return s;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

using ReadRow = bool (*) (const plvq::TriggerSample::Settings&, const float*, const float*, double, const double*, int,
                          float*, float*);

/** The row readers of this build and processor: four reads at a time, and eight where AVX2 runs. */
struct Reader
{
    const char* name;
    ReadRow mono, stereo;
};

std::vector<Reader> readers()
{
    std::vector<Reader> all { { "four", &plvq::SampleRowReader::readRow<false>, &plvq::SampleRowReader::readRow<true> } };
#if PLVQ_AVX2_READS
    if (plvq::processorRunsAvx2())
        all.push_back ({ "eight", &plvq::SampleRowReaderWide::readRow<false>, &plvq::SampleRowReaderWide::readRow<true> });
#endif
    return all;
}

/** A reader's rows of both channels against SampleInterpolator::read at each position (0 outside
    the active range), bit for bit, and its report of a position outside. */
void expectScalarReads (const Reader& reader, const plvq::TriggerSample::Settings& s,
                        const std::vector<double>& positions, const char* name)
{
    SCOPED_TRACE (reader.name);
    const float* d0 = s.sampleAudio->getChannelData (0);
    const float* d1 = s.sampleAudio->getChannelData (1);
    const auto end = (double) s.activeEnd;
    const int n = (int) positions.size();
    std::vector<float> mono ((size_t) n + 1, -7.0f), left ((size_t) n + 1, -7.0f), right ((size_t) n + 1, -7.0f);

    const bool monoOutside = reader.mono (s, d0, nullptr, end, positions.data(), n, mono.data(), nullptr);
    const bool stereoOutside = reader.stereo (s, d0, d1, end, positions.data(), n, left.data(), right.data());

    bool outside = false;
    for (int i = 0; i < n; ++i)
    {
        const double p = positions[(size_t) i];
        const bool inside = p < end && p >= 0.0;
        outside = outside || ! inside;
        const float e0 = inside ? plvq::SampleInterpolator::read (s, d0, p) : 0.0f;
        const float e1 = inside ? plvq::SampleInterpolator::read (s, d1, p) : 0.0f;
        ASSERT_TRUE (sameBits (mono[(size_t) i], e0)) << name << ": " << i << " at " << p;
        ASSERT_TRUE (sameBits (left[(size_t) i], e0)) << name << ": " << i << " at " << p;
        ASSERT_TRUE (sameBits (right[(size_t) i], e1)) << name << ": " << i << " at " << p;
    }
    EXPECT_EQ (monoOutside, outside) << name;
    EXPECT_EQ (stereoOutside, outside) << name;
    // Nothing beyond the row is written.
    EXPECT_EQ (mono[(size_t) n], -7.0f) << name;
    EXPECT_EQ (right[(size_t) n], -7.0f) << name;
}

/** n positions from start, each step a rate drawn around rate (a pitch that changes per sample). */
std::vector<double> walk (double start, double rate, double wobble, int n, std::mt19937& random)
{
    std::uniform_real_distribution<double> jitter (-wobble, wobble);
    std::vector<double> positions;
    double p = start;
    for (int i = 0; i < n; ++i)
    {
        positions.push_back (p);
        p += (double) (float) (rate + jitter (random));
    }
    return positions;
}
} // namespace

// Four or eight reads at once give the scalar read's bits in every lane: whole and fractional
// positions, the padded edges, positions beyond the active end and before the start (NaN and
// infinities included), inside and across both fades, changing rates, and rows of every length
// around the groups.
TEST (SampleRowReader, ReadsEqualTheScalarReadToTheBit)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const unsigned seed = 20261214;
    std::mt19937 random (seed);
    SCOPED_TRACE (testing::Message() << "seed " << seed);

    const struct
    {
        const char* name;
        double fadeIn, fadeOut;
        std::vector<double> positions;
    } cases[] = {
        { "whole positions and the padded start", 0.0, 0.0, { 0.0, 1.0, 2.0, 3.0, 0.5, 59.0, 59.999, -0.0, 5.0, 20.0, 19.5, 4.5 } },
        { "across the active end", 0.0, 0.0, { 57.5, 58.25, 59.0, 59.75, 60.0, 60.5, 63.9, 58.0, 61.0 } },
        { "outside input", 0.0, 0.0, { -0.25, nan, inf, -inf, 1.0e300, -1.0e-300, 3.5, 2.0e9, 30.125 } },
        { "inside both fades", 9.5, 20.0, { 0.0, 0.75, 4.5, 9.25, 9.5, 10.0, 39.0, 40.0, 40.5, 50.0, 59.9 } },
        { "fades over the whole range", 60.0, 60.0, { 0.3, 12.0, 29.9, 30.0, 45.5, 59.5, 60.2 } },
        { "fade shorter than a sample", 0.25, 0.5, { 0.0, 0.1, 0.2, 0.3, 59.4, 59.6, 59.9, 60.0 } },
    };
    const auto s = makeSettings (13.3, 17.0);
    const auto walks = { std::make_pair ("44.1 kHz in 48 kHz to the end", walk (0.0, 0.91875, 0.0, 70, random)),
                         std::make_pair ("a pitch that changes every sample", walk (0.3, 0.9, 0.6, 70, random)),
                         std::make_pair ("backwards through the data and out", walk (62.0, -0.7, 0.2, 90, random)) };

    for (const auto& reader : readers())
    {
        for (const auto& c : cases)
        {
            const auto settings = makeSettings (c.fadeIn, c.fadeOut);
            for (size_t n = 0; n <= c.positions.size(); ++n)
                expectScalarReads (reader, settings, std::vector<double> (c.positions.begin(), c.positions.begin() + (long) n),
                                   c.name);
            // Every position in each lane of a group.
            std::vector<double> twice (c.positions);
            twice.insert (twice.end(), c.positions.begin(), c.positions.end());
            for (size_t shift = 1; shift < 8; ++shift)
                expectScalarReads (reader, settings, std::vector<double> (twice.begin() + (long) shift, twice.end()), c.name);
        }
        for (const auto& w : walks)
            expectScalarReads (reader, s, w.second, w.first);
    }
    if (readers().size() < 2)
        std::cout << "[ note     ] no AVX2 here: the eight-at-a-time reads were not run\n";
}
