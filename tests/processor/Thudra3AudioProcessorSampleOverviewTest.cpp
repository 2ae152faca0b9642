/*
 * Tests the generator's getSampleOverview on internal sample layers. It fills one list of waveform
 * points per channel, returns the channel count, and sets the processor's samplePositionRange to
 * the drawn sample's length. Peaks are built only on the first draw and are then counted in the
 * pool's decoded audio bytes. Unknown sound ids give one channel and no points.
 */
#include "edits/SampleLayerRig.h"

#include "generator/ThudraGenerator.h"
#include "sound/TriggerSample.h"
#include "sound/sample/SampleData.h"

namespace
{
class SampleOverview : public SampleLayerRig
{
protected:
    // Fills first and second and returns the number of channels the generator reports.
    int overview(int soundId, juce::Range<int> range, int numPoints)
    {
        return processor->getGenerator().getSampleOverview(soundId, first, second, range, numPoints);
    }

    // Both lists start with a placeholder point, so the tests can see that they are replaced
    // rather than appended to.
    std::vector<WaveformPoint> first { { 1.0, 1.0f, 1.0f } }, second { { 1.0, 1.0f, 1.0f } };
};

TEST_F(SampleOverview, FillsOneListPerChannelAndMovesThePositionRangeToTheSampleDrawn)
{
    const auto mono = addInternalSample(ramp(1, 5000), 44100.0, 32);
    const auto stereo = addInternalSample(ramp(2, 3000), 48000.0, 32);
    // Before any overview is drawn, the range end reads 1024.
    EXPECT_EQ(processor->samplePositionRange.end, 1024.0f);

    EXPECT_EQ(overview(soundIdOf(stereo), { 0, 3000 }, 100), 2);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_GE(first.size(), 100u);
    // For 100 requested points the list holds 100 to 201 entries. Positions rise strictly and are
    // identical across the two channels.
    EXPECT_LE(first.size(), 201u);
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].position, second[i].position);
        EXPECT_LE(first[i].minimum, first[i].maximum);
        if (i > 0)
        {
            EXPECT_GT(first[i].position, first[i - 1].position);
        }
    }
    EXPECT_EQ(processor->samplePositionRange.start, 0.0f);
    EXPECT_EQ(processor->samplePositionRange.end, 3000.0f);

    // Fewer frames than points: one point per frame, the frame's value, zero outside the sample.
    EXPECT_EQ(overview(soundIdOf(mono), { -2, 10 }, 100), 1);
    EXPECT_TRUE(second.empty());
    const auto audio = ramp(1, 5000);
    ASSERT_GE(first.size(), 12u);
    EXPECT_EQ(first[0].position, -2.0);
    EXPECT_EQ(first[0].maximum, 0.0f);
    EXPECT_EQ(first[5].minimum, audio.getSample(0, 3));
    EXPECT_EQ(first[5].maximum, audio.getSample(0, 3));
    EXPECT_EQ(processor->samplePositionRange.end, 5000.0f);
}

TEST_F(SampleOverview, IsBuiltByTheFirstDrawAndThenCountedInTheDecodedAudio)
{
    const auto layer = addInternalSample(ramp(2, 6000), 44100.0, 32);
    auto& pool = processor->getSamplePool();
    const auto* data = pool.getSample(soundIdOf(layer))->getSettingsAs<plvq::TriggerSample::Settings>()->sampleAudio.get();

    // Loading and playing draw nothing: the audio alone is held.
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    processor->prepareToPlay(44100.0, 512);
    for (int i = 0; i < 20; ++i)
    {
        block.clear();
        block.setSample(0, 0, 1.0f);
        processor->processBlock(block, midi);
    }
    EXPECT_FALSE(data->hasPeaks());
    const auto audioOnly = pool.getDecodedAudioBytes();
    EXPECT_EQ(audioOnly, data->getMemoryBytes());
    // Without peaks the pool counts only the audio, which is less than memoryBytesFor(2, 6000).
    // After the first overview it counts exactly that figure.
    EXPECT_LT(audioOnly, plvq::SampleData::memoryBytesFor(2, 6000));

    EXPECT_EQ(overview(soundIdOf(layer), { 0, 6000 }, 100), 2);
    EXPECT_TRUE(data->hasPeaks());
    EXPECT_EQ(pool.getDecodedAudioBytes(), plvq::SampleData::memoryBytesFor(2, 6000));
}

TEST_F(SampleOverview, AnswersOneChannelWithNoPointsWhereThereIsNoSample)
{
    const auto layer = addInternalSample(ramp(1, 100), 44100.0, 32);
    // -1, the id after the only layer's, and a large id all name no sound.
    for (const int id : { -1, soundIdOf(layer) + 1, 100000 })
    {
        EXPECT_EQ(overview(id, { 0, 100 }, 10), 1);
        EXPECT_TRUE(first.empty());
        EXPECT_TRUE(second.empty());
    }
    EXPECT_EQ(processor->samplePositionRange.end, 1024.0f); // untouched

    // Asking for zero points returns one channel and an empty list, even for a valid sound.
    EXPECT_EQ(overview(soundIdOf(layer), { 0, 100 }, 0), 1); // no points wanted
    EXPECT_TRUE(first.empty());
}
} // namespace
