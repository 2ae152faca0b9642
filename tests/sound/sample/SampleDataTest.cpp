/*
 * Tests SampleData, the reference-counted holder of decoded audio, and SampleDataReleasePool,
 * which keeps replaced data alive while anything still refers to it. The SampleData tests check
 * that the audio is copied with zero padding on both sides. They also check that the peak pyramid
 * is built only on first request, yet peak levels agree without it. Further tests cover how bad
 * rates and empty audio are handled, and how the overview turns milliseconds into samples. The
 * pool tests drop the last voice reference on another thread and then expect freeUnused on the
 * test thread to delete the data.
 */
#include "sound/sample/SampleData.h"
#include "sound/sample/SampleDataReleasePool.h"
#include "sound/sample/SampleWavEncoding.h"

#include "SampleTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

using plvq::SampleData;
using plvq::SampleDataReleasePool;

TEST (SampleData, HoldsAPaddedCopyOfTheAudioWithItsRateDepthAndPyramid)
{
    juce::Random random (0xda7a);
    const auto decoded = sampletest::makeSignal (2, 100, 24, random);
    const SampleData::Ptr data = new SampleData (decoded, 48000.0, 24);

    EXPECT_EQ (data->getNumChannels(), 2);
    EXPECT_EQ (data->getNumSamples(), 100);
    EXPECT_EQ (data->sampleRate, 48000.0);
    EXPECT_EQ (data->bitsPerSample, 24);
    // The pyramid's lowest level is the audio buffer itself rather than a copy, so the two
    // addresses match.
    EXPECT_EQ (&data->getPeaks().getMinLevel (0), &data->getAudio());
    EXPECT_EQ (data->getPeakLevel (0, 100), decoded.getMagnitude (0, 100));

    for (int channel = 0; channel < 2; ++channel)
    {
        const float* samples = data->getChannelData (channel);
        EXPECT_EQ (samples, data->getAudio().getReadPointer (channel));
        // Every index from -padding to numSamples + padding must be readable, and it must be zero
        // outside the audio.
        for (int i = -SampleData::padding; i < 0; ++i)
            EXPECT_EQ (samples[i], 0.0f) << "before the audio, " << i;
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (samples[i], decoded.getSample (channel, i)) << i;
        for (int i = 100; i < 100 + SampleData::padding; ++i)
            EXPECT_EQ (samples[i], 0.0f) << "after the audio, " << i;
    }

    // encodeWav must produce exactly the bytes that encodeWavToMemory writes for the unpadded
    // buffer, so the padding never reaches the file.
    juce::MemoryBlock bytes, expected;
    data->encodeWav (bytes);
    encodeWavToMemory (48000.0, decoded, 24, expected);
    EXPECT_EQ (bytes, expected);
}

TEST (SampleData, ThePyramidIsBuiltWhenFirstAskedForAndPeakLevelsAreTheSameWithoutIt)
{
    juce::Random random (0x9ea6);
    const auto decoded = sampletest::makeSignal (2, 5000, 24, random);
    const SampleData::Ptr data = new SampleData (decoded, 44100.0, 24);
    const SampleData::Ptr drawn = new SampleData (decoded, 44100.0, 24);

    // Until something draws it, the data holds its audio alone.
    EXPECT_FALSE (data->hasPeaks());
    // Two padded float channels: (5000 + 2 * padding) * 2 * 4 bytes. This is everything the data
    // holds before its pyramid exists.
    const auto audioBytes = (juce::int64) (5000 + 2 * SampleData::padding) * 2 * (juce::int64) sizeof (float);
    EXPECT_EQ (data->getMemoryBytes(), audioBytes);
    // memoryBytesFor counts the pyramid as well, so the reserved size is larger than the audio
    // alone.
    EXPECT_EQ (data->getReservedBytes(), SampleData::memoryBytesFor (2, 5000));
    EXPECT_GT (data->getReservedBytes(), audioBytes);

    // Asking for the peaks is what builds the pyramid; after that, memory in use equals the
    // reserved amount.
    drawn->getPeaks();
    ASSERT_TRUE (drawn->hasPeaks());
    EXPECT_EQ (drawn->getMemoryBytes(), SampleData::memoryBytesFor (2, 5000));

    // The ranges include a single frame, one that starts before 0, one that ends past the last
    // frame, an empty one and a reversed one. Both objects must agree on each of them, with and
    // without a pyramid.
    const std::pair<int, int> ranges[] = { { 0, 5000 }, { 0, 1 },      { 17, 4093 }, { 4999, 5000 }, { 63, 65 },
                                           { -10, 30 }, { 4000, 9000 }, { 30, 30 },   { 40, 20 } };
    for (const auto& [start, end] : ranges)
        EXPECT_EQ (data->getPeakLevel (start, end), drawn->getPeakLevel (start, end)) << start << " .. " << end;
    EXPECT_FALSE (data->hasPeaks()); // a peak level builds nothing
}

TEST (SampleData, RatesThatAreNoPositiveNumberBecome44100)
{
    const juce::AudioBuffer<float> mono (1, 8);
    // Zero, negative, NaN and infinite rates all fall back to 44100 Hz.
    for (double rate : { 0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        const SampleData::Ptr data = new SampleData (mono, rate, 16);
        EXPECT_EQ (data->sampleRate, 44100.0) << rate;
    }
}

TEST (SampleData, EmptyDataHasNothingToPlayOrShow)
{
    const SampleData::Ptr data = new SampleData();
    EXPECT_EQ (data->getNumChannels(), 0);
    EXPECT_EQ (data->getNumSamples(), 0);
    EXPECT_EQ (data->getPeakLevel (0, 100), 0.0f);

    // The vector starts with one point so the test can see the call clear it.
    std::vector<WaveformPoint> points { {} };
    data->getWaveformOverview (points, 0, 100, 0.0, 1000.0);
    EXPECT_TRUE (points.empty());

    const SampleData::Ptr noFrames = new SampleData (juce::AudioBuffer<float> (2, 0), 44100.0, 16);
    EXPECT_EQ (noFrames->getNumChannels(), 2);
    EXPECT_EQ (noFrames->getNumSamples(), 0);
    // Even with zero frames each channel is padded, so indexes -1 and 0 are readable zeros.
    EXPECT_EQ (noFrames->getChannelData (1)[-1], 0.0f);
    EXPECT_EQ (noFrames->getChannelData (1)[0], 0.0f);
}

TEST (SampleData, OverviewRangeInMillisecondsIsRoundedToSamplesAtTheDataRate)
{
    juce::Random random (0x0ee5);
    const SampleData::Ptr data = new SampleData (sampletest::makeSignal (1, 1000, 16, random), 2000.0, 16);

    // 2000 Hz: 10.2 ms is sample 20.4, rounded to 20; 20.3 ms is 40.6, rounded to 41.
    std::vector<WaveformPoint> fromMs, fromSamples;
    data->getWaveformOverview (fromMs, 0, 100, 10.2, 20.3);
    // The sample-range call on the pyramid is the reference that the millisecond call must match
    // point for point.
    data->getPeaks().getWaveformOverview (fromSamples, 0, 100, 20, 41);
    ASSERT_EQ (fromMs.size(), fromSamples.size());
    EXPECT_EQ (fromMs.front().position, 20.0);
    EXPECT_EQ (fromMs.back().position, 42.0);

    // Ranges no display asks for stay bounded and never read outside the audio.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Each of these ranges must give at most 130 points for a width of 64.
    for (const auto& range : { std::pair<double, double> { nan, nan }, { -infinity, infinity }, { 0.0, 1.0e300 },
                               { 1.0e300, -1.0e300 }, { -5.0, 3.0 } })
    {
        data->getWaveformOverview (fromMs, 0, 64, range.first, range.second);
        EXPECT_LE (fromMs.size(), 130u) << range.first << " .. " << range.second;
    }
}

TEST (SampleDataReleasePool, FreesRetiredDataOnlyOnceNoVoiceHoldsIt)
{
    SampleDataReleasePool pool;
    juce::AudioBuffer<float> stereoAudio (2, 64);
    stereoAudio.clear();
    // One marked sample in channel 1 shows later that the voice still reads the stereo audio after
    // the swap.
    stereoAudio.setSample (1, 63, 0.5f);
    SampleData::Ptr current = new SampleData (stereoAudio, 44100.0, 16);
    SampleData::Ptr voice = current; // a voice playing the data

    // A mixdown swaps mono data in; the stereo data goes to the pool.
    pool.retire (std::exchange (current, new SampleData (juce::AudioBuffer<float> (1, 64), 44100.0, 16)));
    // Retiring null adds nothing, so the count stays at one.
    pool.retire (nullptr);
    EXPECT_EQ (pool.getNumRetired(), 1);
    EXPECT_EQ (pool.freeUnused(), 0) << "the voice still plays it";

    // The voice keeps reading the two channels it started with.
    EXPECT_EQ (voice->getNumChannels(), 2);
    EXPECT_EQ (voice->getChannelData (1)[63], 0.5f);
    EXPECT_EQ (current->getNumChannels(), 1);

    // The voice ends on another thread: the count drops, but the pool's reference keeps the data.
    auto* stereo = voice.get();
    std::thread audioThread ([&voice] { voice = nullptr; });
    audioThread.join();
    // Only the pool's reference is left, so freeUnused can now delete the stereo data.
    EXPECT_EQ (stereo->getReferenceCount(), 1);

    EXPECT_EQ (pool.freeUnused(), 1);
    EXPECT_EQ (pool.getNumRetired(), 0);
}

TEST (SampleDataReleasePool, DataRetiredTwiceIsHeldOnce)
{
    SampleDataReleasePool pool;
    SampleData::Ptr data = new SampleData();
    pool.retire (data);
    // A second retire of the same object adds no entry, so the free below counts it once.
    pool.retire (data);
    EXPECT_EQ (pool.getNumRetired(), 1);
    data = nullptr;
    EXPECT_EQ (pool.freeUnused(), 1);
}
