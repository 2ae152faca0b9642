/*
 * Tests a processor that keeps one entry per band of a filter value tree, each entry holding a
 * current and a previous filter with fade shares, and a helper that clears band selection. The
 * fixture feeds constant 10 ms blocks at 48 kHz and passes each block's start time to process. The
 * tests show that a structural change (type, poles, enabled) waits until more than 0.3 s has
 * passed since the entry's last rebuild. It then crossfades linearly over a quarter second, while
 * gain, frequency and bandwidth apply within the block. Other tests cover clamping, prototype
 * choice, entry shifting, reset, bit-exact pass-through, allocation-free processing and edits from
 * a second thread.
 */
#include "dsp/chain/FilterListAudioProcessor.h"
#include "dsp/chain/FilterListUtilities.h"

#include "dsp/filters/ThudraFilterFactory.h"
#include "support/AllocationCounter.h"
#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using plvq::FilterListAudioProcessor;

namespace
{
// Sample rate for prepare and for turning block counts into seconds.
constexpr double rate = 48000.0;
constexpr int blockSamples = 480; // 10 ms: times are whole hundredths of a second
// A 0.25 s crossfade is 12000 samples, so each 480-sample block adds 0.04 and 25 blocks take a
// share from 0 to 1.
constexpr float fadePerBlock = blockSamples / (0.25f * 48000.0f); // 0.04
// Type indices passed to createFilterTree; 4 is not used by name, but the random edits below pick
// any of 0 to 5.
constexpr int gainType = 0, highPassType = 1, lowPassType = 2, peakType = 3, bandPassType = 5;
// 20 log10 2; twice this, about 12.04 dB, gives a factor of 4, which the crossfade and gain tests
// rely on.
constexpr float sixDb = 6.0205999f; // a factor of 2

struct InputFilterChain : ::testing::Test
{
    // The root tree must exist before SetUp hands it to the processor, so it is built here.
    InputFilterChain() : filters (plvq::idFilters) {}

    void SetUp() override
    {
        // A fresh processor per test, bound to the fixture's tree, so later edits to filters reach
        // it.
        chain = std::make_unique<FilterListAudioProcessor> (filters, factory);
        chain->prepare (rate, 512);
    }

    juce::ValueTree addBand (int type, float freqHz = 1000.0f, float gainDb = 0.0f, float poles = 2.0f)
    {
        // Only type, frequency, gain and poles vary; the fixed 0.71f is what the clamping test
        // reads back as q.
        auto band = plvq::createFilterTree (type, nullptr, freqHz, gainDb, 1.0f, 0.71f, poles, 1.0f);
        filters.appendChild (band, nullptr);
        return band;
    }

    /** Runs one block of constant input at the present time and advances the time. */
    std::vector<float> runBlock (float value = 1.0f, int channels = 1)
    {
        juce::AudioBuffer<float> buffer (channels, blockSamples);
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), value, blockSamples);
        // Block n starts at n × 480 / 48000 s, so block 31 runs at 0.31 s; the rebuild timing the
        // tests check follows this argument.
        chain->process (buffer, blockIndex * (double) blockSamples / rate);
        ++blockIndex;
        // Only channel 0 is returned, so stereo runs are checked on the left channel.
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSamples };
    }

    void runUntil (double seconds)
    {
        // The margin stops a block whose start rounds to just under the target: runUntil (0.31)
        // runs the blocks 0.00 to 0.30 and leaves 0.31 to the caller.
        while (now() < seconds - 1.0e-9)
            runBlock();
    }

    // Start time of the next block, by the same formula runBlock passes to process.
    double now() const { return blockIndex * (double) blockSamples / rate; }

    const FilterListAudioProcessor::BandEntry& entry (int i) const { return chain->getEntry (i); }

    juce::ValueTree filters;
    plvq::ThudraFilterFactory factory;
    std::unique_ptr<FilterListAudioProcessor> chain;
    // Counts blocks run by runBlock or runFor; the fixture's process times all derive from it.
    int blockIndex = 0;
};
} // namespace

//==============================================================================
TEST_F (InputFilterChain, FirstBandWaitsMoreThanTheRebuildIntervalThenFadesInOverAQuarterSecond)
{
    // A fully faded-in filter doubles the constant input of 1.
    addBand (gainType, 1000.0f, sixDb);

    // Until the running time exceeds 0.3 s (the block at 0.30 does not), the band is idle.
    runUntil (0.31);
    // The entry exists at once but holds no filter and stays marked as changed.
    EXPECT_EQ (chain->getNumEntries(), 1);
    EXPECT_TRUE (entry (0).changed);
    EXPECT_EQ (entry (0).current.filter, nullptr);

    // The block at 0.31 s rebuilds; each sample is 1 + the fade, which ramps by 0.04 per block.
    for (int block = 0; block < 25; ++block)
    {
        const auto out = runBlock();
        // Every 97th sample, so the checks spread across the block.
        for (int s = 0; s < blockSamples; s += 97)
        {
            // The output is (1 − f) × 1 + f × 2 = 1 + f; for example, block 10 at sample 240 gives
            // f = 0.04 × 10.5 = 0.42 and an output of 1.42.
            const double fade = fadePerBlock * (block + (double) s / blockSamples);
            ASSERT_NEAR (out[(size_t) s], 1.0 + fade, 1.0e-4) << "block " << block << " sample " << s;
        }
    }
    // 25 blocks of 0.04 bring the share to exactly 1.
    EXPECT_FLOAT_EQ (entry (0).current.fade, 1.0f);
    // The rebuild time is the start time of the block that built the filter.
    EXPECT_EQ (entry (0).rebuildTimeSeconds, 0.31);

    const auto steady = runBlock();
    for (float v : steady)
        ASSERT_FLOAT_EQ (v, 2.0f);
}

TEST_F (InputFilterChain, StructuralChangesRebuildAtMostOncePerRebuildInterval)
{
    auto band = addBand (peakType, 1000.0f, 6.0f);
    runUntil (1.0); // built at 0.31, steady since 0.56

    band.setProperty (plvq::idType, lowPassType, nullptr);
    runBlock(); // at 1.00: 0.69 s since the last rebuild
    // Type is structural: a new filter replaces the peak, which stays as previous for the
    // crossfade.
    EXPECT_EQ (entry (0).current.filter->typeIndex, lowPassType);
    EXPECT_EQ (entry (0).rebuildTimeSeconds, 1.0);

    // Blocks 1.10 to 1.19 run with the high-pass change pending, because less than 0.3 s has
    // passed since 1.00.
    runUntil (1.1);
    band.setProperty (plvq::idType, highPassType, nullptr);
    runUntil (1.2);
    band.setProperty (plvq::idType, bandPassType, nullptr); // replaces the change at 1.1 before it is built

    runUntil (1.31); // the block at 1.30 is exactly 0.3 s after 1.00: not more than the interval
    EXPECT_EQ (entry (0).current.filter->typeIndex, lowPassType);
    EXPECT_TRUE (entry (0).changed);

    runBlock(); // 1.31
    EXPECT_EQ (entry (0).rebuildTimeSeconds, 1.31);
    EXPECT_EQ (entry (0).current.filter->typeIndex, bandPassType) << "the latest structure wins";
    ASSERT_NE (entry (0).previous.filter, nullptr);
    EXPECT_EQ (entry (0).previous.filter->typeIndex, lowPassType) << "the high pass was never built";
}

TEST_F (InputFilterChain, CrossfadeSumsOldAndNewFilterLinearly)
{
    auto band = addBand (gainType, 1000.0f, sixDb);
    runUntil (1.0);
    // The band is steady at x2 before the structural change.
    ASSERT_FLOAT_EQ (runBlock().back(), 2.0f);

    // A new pole count is structural: the new filter takes the new gain (x4); the old filter
    // keeps the gain it had (x2). Output = 2 (1 - g) + 4 g, with g rising 0.04 per block.
    band.setProperty (plvq::idPoles, 4.0, nullptr);
    band.setProperty (plvq::idGain, 2.0 * sixDb, nullptr);

    for (int block = 0; block < 25; ++block)
    {
        const auto out = runBlock();
        // The share at mid-block is 0.02 in block 0 (output 2.04) and 0.98 in block 24 (output
        // 3.96).
        const double g = fadePerBlock * (block + 0.5);
        ASSERT_NEAR (out[blockSamples / 2], 2.0 + 2.0 * g, 1.0e-4) << "block " << block;
        // In blocks 0 to 23 the old filter is alive and the two shares add up to 1.
        if (block < 24)
        {
            ASSERT_NE (entry (0).previous.filter, nullptr);
            EXPECT_NEAR (entry (0).previous.fade + entry (0).current.fade, 1.0f, 1.0e-6f);
        }
    }
    EXPECT_EQ (entry (0).previous.filter, nullptr) << "deleted in the block the new filter reaches 1";
    EXPECT_FLOAT_EQ (runBlock().back(), 4.0f);
}

TEST_F (InputFilterChain, SwitchingOffFadesToTheUnfilteredSignalAndOnAgainFadesInAFreshFilter)
{
    auto band = addBand (gainType, 1000.0f, sixDb);
    runUntil (1.0);

    // Switching off is structural: the current filter goes at once, the old one fades out over 25
    // blocks, and 1.00 counts as the entry's rebuild time.
    band.setProperty (plvq::idEnabled, false, nullptr);
    for (int block = 0; block < 25; ++block)
    {
        const auto out = runBlock();
        // Sample 0 carries the share left at the block start, 2 − 0.04 b; for example, 1.6 in
        // block 10.
        ASSERT_NEAR (out[0], 2.0 - fadePerBlock * block, 1.0e-4) << "block " << block;
        EXPECT_EQ (entry (0).current.filter, nullptr);
    }
    EXPECT_EQ (entry (0).previous.filter, nullptr);
    // This block starts at 1.25, after the fade-out has ended.
    EXPECT_FLOAT_EQ (runBlock().back(), 1.0f);

    band.setProperty (plvq::idEnabled, true, nullptr);
    runBlock(); // at 1.26: less than 0.3 s after 1.00
    EXPECT_EQ (entry (0).current.filter, nullptr);
    // runUntil stops before 1.31; the block at 1.31 is more than 0.3 s after 1.00 and builds a new
    // filter whose share after one block is 0.04.
    runUntil (1.31);
    runBlock();
    ASSERT_NE (entry (0).current.filter, nullptr);
    EXPECT_NEAR (entry (0).current.fade, fadePerBlock, 1.0e-6f) << "a fresh filter, fading in";
    EXPECT_EQ (entry (0).previous.filter, nullptr);
}

TEST_F (InputFilterChain, ParameterChangesFollowInTheSameBlockWithoutACrossfade)
{
    auto band = addBand (gainType, 1000.0f, sixDb);
    runUntil (1.0);

    // Gain, frequency and bandwidth are parameters, so the present filter takes them without a
    // rebuild.
    band.setProperty (plvq::idGain, 2.0 * sixDb, nullptr);
    band.setProperty (plvq::idFreq, 200.0, nullptr);
    band.setProperty (plvq::idBw, 2.0, nullptr);
    const auto out = runBlock();

    EXPECT_FALSE (entry (0).changed);
    EXPECT_EQ (entry (0).previous.filter, nullptr);
    // The x4 gain is reached within one 480-sample block.
    EXPECT_NEAR (out.back(), 4.0f, 1.0e-5f) << "the gain has ramped within the block";
    EXPECT_EQ (entry (0).current.filter->frequencyHz, 200.0);
    EXPECT_EQ (entry (0).current.filter->bandwidthOctaves, 2.0);
}

// The master band at 0 dB is left out of the block (x × 1 = x); a new gain still ramps in at once.
TEST_F (InputFilterChain, UnityGainBandPassesTheSignalAndFollowsAGainChange)
{
    // At 0 dB the band multiplies by one.
    auto band = addBand (gainType, 1000.0f, 0.0f);
    runUntil (1.0);

    // memcmp compares bit patterns, so negative zero and the tiny value must come through
    // unchanged.
    for (const float value : { 0.3f, -1.0e-3f, 0.0f, -0.0f, 1.0e-38f })
    {
        const auto out = runBlock (value);
        for (float v : out)
            ASSERT_EQ (std::memcmp (&v, &value, sizeof (float)), 0) << value;
    }

    band.setProperty (plvq::idGain, sixDb, nullptr);
    const auto out = runBlock();
    EXPECT_NEAR (out.front(), 1.0f + 1.0f / 32.0f, 1.0e-5f) << "the first step of the 32-sample ramp";
    EXPECT_NEAR (out.back(), 2.0f, 1.0e-5f);

    // After one block at 0 dB the ramp has finished and 0.5 passes unchanged.
    band.setProperty (plvq::idGain, 0.0, nullptr);
    runBlock();
    EXPECT_FLOAT_EQ (runBlock (0.5f).back(), 0.5f);
}

TEST_F (InputFilterChain, ValuesAreClampedBeforeAFilterSeesThem)
{
    struct Case
    {
        const char* name;
        juce::Identifier key;
        double value;
        double expected;
        // Pointer to the Filter member that holds the value after clamping.
        double plvq::Filter::*field;
    };
    // The limits these cases show are 10 Hz to 30 kHz, −40 to +40 dB and 0.01 to 8 octaves; NaN
    // falls back to 1000 Hz or 0 dB.
    const Case cases[] = {
        { "freq 5 Hz", plvq::idFreq, 5.0, 10.0, &plvq::Filter::frequencyHz },
        { "freq 40 kHz", plvq::idFreq, 40000.0, 30000.0, &plvq::Filter::frequencyHz },
        { "freq NaN", plvq::idFreq, std::nan (""), 1000.0, &plvq::Filter::frequencyHz },
        { "gain 50 dB", plvq::idGain, 50.0, 40.0, &plvq::Filter::gainDb },
        { "gain -90 dB", plvq::idGain, -90.0, -40.0, &plvq::Filter::gainDb },
        { "gain NaN", plvq::idGain, std::nan (""), 0.0, &plvq::Filter::gainDb },
        { "bw 0", plvq::idBw, 0.0, 0.01, &plvq::Filter::bandwidthOctaves },
        { "bw 20", plvq::idBw, 20.0, 8.0, &plvq::Filter::bandwidthOctaves },
    };

    auto band = addBand (peakType);
    runUntil (1.0);

    for (const auto& c : cases)
    {
        band.setProperty (c.key, c.value, nullptr);
        // A parameter change lands in the next block, so one block is enough.
        runBlock();
        EXPECT_NEAR ((*entry (0).current.filter).*c.field, c.expected, 1.0e-6) << c.name;
        EXPECT_EQ (entry (0).current.filter->q, (double) 0.71f);
        // Puts the key back to its value at creation (1000 Hz, 1 octave, 0 dB), so each case
        // starts from the same band.
        band.setProperty (c.key, c.key == plvq::idFreq ? 1000.0 : (c.key == plvq::idBw ? 1.0 : 0.0), nullptr);
    }

    // Structure from a state: NaN poles would never compare equal and rebuild for ever.
    band.setProperty (plvq::idPoles, std::nan (""), nullptr);
    // The flag stays false at both 2 s and 3 s, so the structure settles once, with 2 poles.
    runUntil (2.0);
    EXPECT_FALSE (entry (0).changed);
    EXPECT_EQ (entry (0).current.filter->getPoles(), 2.0);
    runUntil (3.0);
    EXPECT_FALSE (entry (0).changed);
}

TEST_F (InputFilterChain, TypesOutsideThePrototypeListTakeTheNearestPrototype)
{
    struct Case
    {
        double type;
        const char* expectedName;
        int expectedIndex;
    };
    // The name follows the nearest prototype, while typeIndex keeps the requested value, limited
    // to 1e9 for 1e12.
    const Case cases[] = { { 7.0, "Band pass", 7 }, { -3.0, "Master", -3 }, { 1.0e12, "Band pass", 1000000000 } };

    auto band = addBand (peakType);
    // Half a second per case exceeds the 0.3 s interval, so each type is built by the block at t.
    double t = 0.5;
    for (const auto& c : cases)
    {
        band.setProperty (plvq::idType, c.type, nullptr);
        runUntil (t);
        runBlock();
        t += 0.5;
        ASSERT_NE (entry (0).current.filter, nullptr) << c.type;
        EXPECT_STREQ (entry (0).current.filter->getName(), c.expectedName);
        EXPECT_EQ (entry (0).current.filter->typeIndex, c.expectedIndex);
    }
}

TEST_F (InputFilterChain, RemovingAMiddleBandDropsTheLastEntryAndShiftsTheRest)
{
    addBand (peakType, 100.0f, 3.0f);
    addBand (peakType, 1000.0f, 3.0f);
    addBand (peakType, 5000.0f, 3.0f);
    // A 4-pole low pass, so its structure differs from that of the peaks.
    addBand (lowPassType, 8000.0f, 0.0f, 4.0f);
    runUntil (1.0);
    ASSERT_EQ (chain->getNumEntries(), 4);
    auto* secondFilter = entry (1).current.filter.get();
    auto* thirdFilter = entry (2).current.filter.get();

    // Entries keep their index and read the band now at it: entry 1 keeps its peak filter with
    // band 2's frequency, entry 2 rebuilds for the low pass, and the last entry goes.
    filters.removeChild (1, nullptr);
    runBlock();

    EXPECT_EQ (chain->getNumEntries(), 3);
    EXPECT_EQ (entry (1).current.filter.get(), secondFilter) << "same structure: the filter only moves";
    EXPECT_FALSE (entry (1).changed);
    EXPECT_EQ (entry (1).current.filter->frequencyHz, 5000.0);
    // The third entry now stands for the low pass; its last rebuild is long past, so the new
    // filter is built in the same block and crossfades from the peak.
    EXPECT_EQ (entry (2).current.filter->typeIndex, lowPassType);
    EXPECT_EQ (entry (2).previous.filter.get(), thirdFilter);
    EXPECT_EQ (entry (2).rebuildTimeSeconds, 1.0);
}

TEST_F (InputFilterChain, ResetDuringACrossfadeLeavesOnlyTheNewFilterAtFullShare)
{
    auto band = addBand (gainType, 1000.0f, sixDb);
    runUntil (1.0);
    // The block at 1.00 starts a crossfade to a 4-pole filter.
    band.setProperty (plvq::idPoles, 4.0, nullptr);
    runBlock();
    ASSERT_NE (entry (0).previous.filter, nullptr);

    // Reset ends the crossfade at once instead of letting it run on.
    chain->reset();
    EXPECT_EQ (entry (0).previous.filter, nullptr);
    EXPECT_EQ (entry (0).current.fade, 1.0f);
    // The gain is unchanged, so the new filter alone still gives x2.
    EXPECT_FLOAT_EQ (runBlock().back(), 2.0f);
}

TEST_F (InputFilterChain, SteadyBandsRunOnlyTheirFilters)
{
    addBand (highPassType, 80.0f, 0.0f, 4.0f);
    addBand (peakType, 1000.0f, 6.0f);
    runUntil (1.0);

    // The same filters run on their own must give the same samples.
    std::vector<std::unique_ptr<plvq::Filter>> alone;
    for (int i = 0; i < 2; ++i)
    {
        // Each copy gets the entry filter's settings, fresh coefficients and cleared state, so it
        // should match the chain's filter sample for sample.
        const auto& f = *entry (i).current.filter;
        auto copy = f.clone();
        copy->prepare (rate, 1);
        copy->frequencyHz = f.frequencyHz;
        copy->gainDb = f.gainDb;
        copy->q = f.q;
        copy->bandwidthOctaves = f.bandwidthOctaves;
        copy->setPoles (f.getPoles());
        copy->calcCoefficients();
        copy->reset();
        alone.push_back (std::move (copy));
    }
    chain->reset(); // clears both bands' signal state

    constexpr unsigned seed = 1234u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    juce::AudioBuffer<float> a (1, blockSamples), b (1, blockSamples);
    for (int block = 0; block < 4; ++block)
    {
        for (int s = 0; s < blockSamples; ++s)
            a.setSample (0, s, dist (rng));
        b.makeCopyOf (a);
        // Times far past the last change, so nothing is pending; the copies run in band order on
        // b.
        chain->process (a, 5.0 + block * 0.01);
        for (auto& f : alone)
            f->process (b, 0.0);
        for (int s = 0; s < blockSamples; ++s)
            ASSERT_EQ (a.getSample (0, s), b.getSample (0, s)) << "block " << block << " sample " << s;
    }
}

TEST_F (InputFilterChain, LongBlocksAndStereoBuffersFollowTheSameFade)
{
    chain->prepare (rate, 100); // scratch smaller than the block: the fade runs in pieces
    addBand (gainType, 1000.0f, sixDb);
    runUntil (0.31);

    // Both channels hold 1; the left must follow the same fade, 1 + 0.04 × s / 480, although the
    // block is processed in pieces.
    const auto out = runBlock (1.0f, 2);
    for (int s = 0; s < blockSamples; s += 50)
        ASSERT_NEAR (out[(size_t) s], 1.0 + fadePerBlock * s / blockSamples, 1.0e-4) << "sample " << s;
}

TEST_F (InputFilterChain, TreeEdgeCases)
{
    // An invalid tree has no bands; the chain passes audio.
    FilterListAudioProcessor empty (juce::ValueTree(), factory);
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    empty.process (buffer, 10.0);
    EXPECT_EQ (empty.getNumEntries(), 0);
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);

    // A state with more bands than the chain holds: the rest pass unfiltered.
    for (int i = 0; i < 40; ++i)
        addBand (peakType);
    runBlock();
    // With 40 bands, the entries stop at maxBands.
    EXPECT_EQ (chain->getNumEntries(), plvq::FilterListSnapshot::maxBands);

    filters.removeAllChildren (nullptr);
    runBlock();
    EXPECT_EQ (chain->getNumEntries(), 0);
}

TEST_F (InputFilterChain, AudioSideNeverAllocates)
{
    auto band = addBand (gainType, 1000.0f, sixDb);
    addBand (peakType, 2000.0f, 6.0f);
    addBand (lowPassType, 8000.0f, 0.0f, 4.0f);
    juce::AudioBuffer<float> buffer (2, blockSamples);
    buffer.clear();

    // Counts allocations only around the process calls; the tree edits between the calls are
    // outside the count.
    auto runFor = [&] (double seconds) {
        ScopedAllocationCounter counter;
        for (const double end = now() + seconds; now() < end - 1.0e-9; ++blockIndex)
            chain->process (buffer, now());
        return counter.getCount();
    };

    // One second covers the first rebuild at 0.31 and the fade that ends by 0.56.
    EXPECT_EQ (runFor (1.0), 0) << "first builds and fade-ins";
    // A type change on band 0 and band 1 switched off, both structural.
    band.setProperty (plvq::idType, peakType, nullptr);
    filters.getChild (1).setProperty (plvq::idEnabled, false, nullptr);
    EXPECT_EQ (runFor (0.5), 0) << "crossfade and fade-out";
    // Removing band 0 moves each later band to the entry one index lower.
    filters.removeChild (0, nullptr);
    EXPECT_EQ (runFor (0.5), 0) << "entry removed";
    addBand (bandPassType, 500.0f);
    EXPECT_EQ (runFor (1.0), 0) << "entry added";
    // Reset and a new sample rate must not allocate either.
    ScopedAllocationCounter counter;
    chain->reset();
    chain->setSampleRate (44100.0);
    chain->reset();
    EXPECT_EQ (counter.getCount(), 0) << "reset and sample rate";
}

TEST_F (InputFilterChain, EditsFromTheMessageThreadWhileAudioRuns)
{
    for (int i = 0; i < 4; ++i)
        addBand (peakType, 500.0f * (float) (i + 1), 3.0f);

    std::atomic<bool> stop { false };
    std::atomic<bool> finite { true };
    // The audio thread processes 64-sample noise blocks with time stepping 0.02 s each and flags
    // any output that is not finite.
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (1, 64);
        double t = 0.0;
        std::mt19937 rng (5u);
        std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
        while (! stop.load())
        {
            for (int s = 0; s < 64; ++s)
                buffer.setSample (0, s, dist (rng));
            chain->process (buffer, t);
            t += 0.02; // faster than real time, so rebuilds and fades keep happening
            for (int s = 0; s < 64; ++s)
                if (! std::isfinite (buffer.getSample (0, s)))
                    finite = false;
        }
    });

    constexpr unsigned seed = 77u;
    SCOPED_TRACE ("seed " + std::to_string (seed));
    std::mt19937 rng (seed);
    // Each edit adds a band (up to 8), removes one (while more than one is left), or changes a
    // random band's type, enabled flag or frequency; a failed add or remove falls through to a
    // frequency change.
    for (int edit = 0; edit < 3000; ++edit)
    {
        const int pick = (int) (rng() % 5u);
        if (pick == 0 && filters.getNumChildren() < 8)
            addBand ((int) (rng() % 6u), 300.0f);
        else if (pick == 1 && filters.getNumChildren() > 1)
            filters.removeChild ((int) (rng() % (unsigned) filters.getNumChildren()), nullptr);
        else if (filters.getNumChildren() > 0)
        {
            auto band = filters.getChild ((int) (rng() % (unsigned) filters.getNumChildren()));
            if (pick == 2)
                band.setProperty (plvq::idType, (int) (rng() % 6u), nullptr);
            else if (pick == 3)
                band.setProperty (plvq::idEnabled, (rng() & 1u) != 0, nullptr);
            else
                band.setProperty (plvq::idFreq, 100.0 + rng() % 10000u, nullptr);
        }
        // Short pauses let the audio thread run between bursts of edits.
        if (edit % 100 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    stop = true;
    audio.join();

    // One more block on this thread lets the processor take in the final tree before the counts
    // are compared.
    runBlock();
    EXPECT_TRUE (finite.load());
    EXPECT_EQ (chain->getNumEntries(), filters.getNumChildren());
}

//==============================================================================
TEST (FilterListUtilities, DeselectAllExceptClearsOtherBandsLastFirst)
{
    // Four bands of type 3; only their selected flag matters here.
    juce::ValueTree filters (plvq::idFilters);
    for (int i = 0; i < 4; ++i)
        filters.appendChild (plvq::createFilterTree (3, nullptr, 1000.0f, 0.0f, 1.0f, 0.71f, 2.0f, 1.0f), nullptr);
    plvq::FilterListUtilities utilities (filters);
    juce::UndoManager undo;

    filters.getChild (2).setProperty (plvq::idSelected, true, nullptr);
    EXPECT_FALSE (utilities.deselectAllExcept (filters.getChild (2), &undo)) << "keep is the only selected band";

    filters.getChild (0).setProperty (plvq::idSelected, true, nullptr);
    filters.getChild (3).setProperty (plvq::idSelected, true, nullptr);

    // Records, in arrival order, the index of each child whose property changes, as seen by a
    // listener on the parent.
    struct Order : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier&) override
        {
            indices.push_back (t.getParent().indexOf (t));
        }
        std::vector<int> indices;
    } order;
    filters.addListener (&order);

    // One transaction, so a single undo reverts the whole deselection.
    undo.beginNewTransaction();
    EXPECT_TRUE (utilities.deselectAllExcept (filters.getChild (2), &undo));
    filters.removeListener (&order);

    // Band 3 is cleared before band 0.
    EXPECT_EQ (order.indices, (std::vector<int> { 3, 0 }));
    EXPECT_FALSE ((bool) filters.getChild (0)[plvq::idSelected]);
    EXPECT_TRUE ((bool) filters.getChild (2)[plvq::idSelected]);
    EXPECT_FALSE ((bool) filters.getChild (3)[plvq::idSelected]);

    undo.undo();
    EXPECT_TRUE ((bool) filters.getChild (0)[plvq::idSelected]) << "through the undo manager";
}
