#include "tools/EndToEndRig.h"

using namespace endtoend;

namespace
{
/** Gains within 0.001 dB of the law: the level conversions (fastLog2 and fastExp2) were
    measured within 2e-5 dB of it. The rest after taking out the layers' samples was measured
    at 3e-8 of the signal (32-bit float output). */
constexpr double gainToleranceDb = 0.001;
constexpr double residualLimit = 1.0e-6;
} // namespace

TEST_F(EndToEndRig, EachDetectedHitPlaysTheSampleAtTheLevelTheDynamicsGive)
{
    // The layer's gain follows the hit through its fixed level rule ("levelmod" 100 %: -60 dB at
    // source value 0, 0 dB at 1) and the level source 1 + D (d - U) / 60 of a hit of d dB, capped
    // at the upper threshold U, with dynamics D; so the layer plays at D (min (d, U) - U) dB. With
    // the product's defaults otherwise (peak detector, a 0 dB input band, dry signal off, wet at
    // 0 dB, a one-point volume envelope at 1, pan centre) the output is that gain times the sample.
    const auto sampleFile = folder.getChildFile("burst.wav");
    const auto sample = burst();
    writeWav(sampleFile, sample);

    const std::vector<Hit> hits { { 4800, 1.0f }, { 19200, 0.5f }, { 33600, 0.25f },
                                  { 48000, 0.1f }, { 62400, 1.5f }, { 76800, 0.05f } };
    const auto drumsFile = folder.getChildFile("drums.wav");
    writeWav(drumsFile, drumTrack(96000, hits));

    const RigSettings cases[] = {
        { 0.0, -40.0, 100.0 },  // the defaults: the gain is the hit's own level
        { 0.0, -40.0, 50.0 },   // half the dynamics: half the dB
        { -6.0, -40.0, 100.0 }, // a lower upper threshold: louder hits are capped there
    };

    for (const auto& settings : cases)
    {
        SCOPED_TRACE(testing::Message() << "upper threshold " << settings.thresholdMaxDb << " dB, dynamics "
                                        << settings.dynamicsPercent << " %");
        const auto output = runHost(drumsFile, makeState({ sampleLayer(sampleFile) }, settings));
        ASSERT_EQ(output.size(), 96000u);

        // The copies found at the hits, and nothing else anywhere in the output.
        std::vector<float> rest = output;
        for (const auto& hit : hits)
        {
            SCOPED_TRACE(testing::Message() << "hit at " << hit.position << ", level " << hit.level);
            const int lag = findLag(output, hit.position, sample);
            ASSERT_EQ(lag, hitToVoiceSamples);
            const auto fit = fitAt(output, hit.position + lag, { sample });
            ASSERT_EQ(fit.gains.size(), 1u);
            EXPECT_GT(fit.gains[0], 0.0);
            EXPECT_NEAR(20.0 * std::log10(std::abs(fit.gains[0])), lawDb(hit.level, settings), gainToleranceDb);
            EXPECT_LT(fit.residual, residualLimit);
            for (int i = 0; i < sample.getNumSamples(); ++i)
                rest[(size_t) (hit.position + lag + i)] -= (float) fit.gains[0] * sample.getSample(0, i);
        }
        EXPECT_LT(peakOf(rest), 1.0e-6f);
    }
}

TEST_F(EndToEndRig, AStackGroupPlaysEachOfItsLayersAtTheGroupsLevel)
{
    // Two sample layers in one stacked group: one entry of the layer list, so every hit plays both
    // layers at the gain of the dynamics law. A test with a synth layer passes synthLayer() here.
    const auto first = burst();
    juce::AudioBuffer<float> second(1, 2400);
    for (int i = 0; i < second.getNumSamples(); ++i)
        second.setSample(0, i, 0.6f * (float) (std::exp(-i / (0.008 * sampleRate))
                                               * std::sin(2.0 * juce::MathConstants<double>::pi * 2411.0 * i / sampleRate)));
    const auto firstFile = folder.getChildFile("first.wav");
    const auto secondFile = folder.getChildFile("second.wav");
    writeWav(firstFile, first);
    writeWav(secondFile, second);

    const std::vector<Hit> hits { { 4800, 0.8f }, { 24000, 0.2f }, { 43200, 0.05f } };
    const auto drumsFile = folder.getChildFile("drums.wav");
    writeWav(drumsFile, drumTrack(60000, hits));

    const RigSettings settings;
    const auto state = makeState({ stackGroup({ sampleLayer(firstFile), sampleLayer(secondFile) }) }, settings);
    const auto output = runHost(drumsFile, state);
    ASSERT_EQ(output.size(), 60000u);

    for (const auto& hit : hits)
    {
        SCOPED_TRACE(testing::Message() << "hit at " << hit.position << ", level " << hit.level);
        const auto fit = fitAt(output, hit.position + hitToVoiceSamples, { first, second });
        ASSERT_EQ(fit.gains.size(), 2u);
        for (const double gain : fit.gains)
            EXPECT_NEAR(20.0 * std::log10(std::abs(gain)), lawDb(hit.level, settings), gainToleranceDb);
        EXPECT_LT(fit.residual, residualLimit);
    }
}
