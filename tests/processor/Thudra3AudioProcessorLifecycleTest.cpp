/*
 * Covers the processor's life from construction on. This includes blocks run before any prepare,
 * the heap one more instance keeps, and the members that follow the sample rate. It also covers
 * running time across blocks, prepare and reset, a hit kept across prepare, exact dry gain from
 * the first sample, and when the equaliser analysers are made and fed. Tree edits reach the audio
 * side as a BlockSettings record that LatestRecordExchange passes across, taken at the start of
 * the next block. The last test shows that edits to the tree and undo both arrive only at the next
 * block, and that malformed values are mended on the way.
 */
#include "ProcessorBlockRig.h"

#include "dsp/analysis/SpectrumAnalyzer.h"
#include "dsp/chain/FilterListAudioProcessor.h"
#include "processor/LatestRecordExchange.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <limits>

namespace
{
using namespace plvq;

using Lifecycle = ProcessorBlockRig;
using SettingsHandOver = ProcessorBlockRig;

TEST_F(Lifecycle, ConstructionBuildsTheDetectorBeforeAnyPrepare)
{
    // As at registration: built and deleted without a prepare; and a block before any prepare
    // runs on the construction-time sizes.
    processor = std::make_unique<Thudra3AudioProcessor>();
    // Analysers are made only once an editor is open and the equaliser is visible.
    EXPECT_EQ(processor->getAnalyzerBeforeFilters(), nullptr) << "made only when the equaliser shows them";
    EXPECT_EQ(processor->getAnalyzerAfterFilters(), nullptr);
    EXPECT_EQ(processor->getInputFilters().getSampleRate(), 44100.0);
    EXPECT_EQ(processor->getRunningTime(), 0.0);
    // The trigger event list is already sized for 1024-sample blocks, so a first block of that
    // size needs no growth.
    EXPECT_GE(processor->getTriggerEvents().capacity(), TriggerDecision::eventCapacityFor(1024));
    EXPECT_EQ(processor->getBlockSettings().poly, 0) << "no block has taken a record yet";

    juce::AudioBuffer<float> buffer(2, 1024);
    buffer.clear();
    juce::MidiBuffer midi;
    // A block with no prepare runs on the 44100 Hz rate set at construction.
    processor->processBlock(buffer, midi);
    // Once the first block has taken the record, the default polyphony of 8 shows.
    EXPECT_EQ(processor->getBlockSettings().poly, 8);
    EXPECT_EQ(processor->getInputFilters().getNumEntries(), 1) << "the default band";
    // Running time grows by one block at 44100 Hz: 1024 / 44100 ≈ 0.0232 s.
    EXPECT_DOUBLE_EQ(processor->getRunningTime(), 1024.0 / 44100.0);
}

// What one more instance costs a session that already holds one (the process-wide objects are
// shared by then): the heap that its construction with the default state and a prepare keep.
// Every store an instance makes is one its block routine, displays or voices use, about 9.9 MB
// in all; a store made for every instance that the product itself never reads shows up here.
TEST_F(Lifecycle, OneMoreInstanceKeepsLessThanTenMegabytesOfHeap)
{
    // The first instance creates the shared process-wide objects, so the counter sees only what a
    // second instance adds.
    makeProcessor();
    std::unique_ptr<Thudra3AudioProcessor> another;
    long long keptBytes = 0;
    {
        // The counter tracks allocations inside this scope; its net figure subtracts what was
        // freed, leaving only the heap still held.
        ScopedAllocationCounter counter;
        another = std::make_unique<Thudra3AudioProcessor>();
        EXPECT_TRUE(another->setBusesLayout(processor->getBusesLayout()));
        another->prepareToPlay(sampleRate, 512);
        // Read before the counter leaves scope.
        keptBytes = counter.getNetBytes();
    }
    // Destroyed outside the counted scope so its frees do not offset the figure.
    another.reset();

    constexpr double megabyte = 1024.0 * 1024.0;
    EXPECT_LT(static_cast<double>(keptBytes) / megabyte, 10.0);
}

TEST_F(Lifecycle, PrepareAdaptsEveryRateDependentMember)
{
    makeProcessor();
    // The equaliser's display shown with an analyser on: the analysers exist.
    processor->paramsTree.setProperty(plvq::idEditorsOpen, 1, nullptr);
    // node() is the rig's helper that looks up a named node of the state.
    node(idEq).setProperty(idAnalyzerPreEnabled, true, nullptr);
    node(idEq).setProperty(idVisible, true, nullptr);
    ASSERT_NE(processor->getAnalyzerBeforeFilters(), nullptr);
    struct Case
    {
        double rate;
        float smootherLength, knobRampLength, frequencyEnd;
    };
    // Each row's lengths match 2 ms and 30 ms of samples, e.g. 48000 × 0.002 = 96 and 48000 × 0.03
    // = 1440.
    const Case cases[] = {
        { 44100.0, 88.0f, 1323.0f, 21000.0f },
        { 48000.0, 96.0f, 1440.0f, 23000.0f },
        { 96000.0, 192.0f, 2880.0f, 25000.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        processor->prepareToPlay(c.rate, 512);
        EXPECT_EQ(processor->getOutputMix().getDrySmoother().length, c.smootherLength);
        EXPECT_EQ(processor->getOutputMix().getWetSmoother().length, c.smootherLength);
        EXPECT_EQ(processor->getTriggerDecision().getKnobRamp(0).length, c.knobRampLength);
        EXPECT_EQ(processor->getTriggerDecision().getKnobRamp(1).length, c.knobRampLength);
        EXPECT_EQ(processor->frequencyRange.end, c.frequencyEnd);
        EXPECT_EQ(processor->frequencyRange.start, 10.0f);
        EXPECT_EQ(processor->getInputFilters().getSampleRate(), c.rate);
        EXPECT_EQ(processor->getAnalyzerBeforeFilters()->getSampleRate(), c.rate);
        EXPECT_EQ(processor->getAnalyzerAfterFilters()->getSampleRate(), c.rate);
    }

    // A rate of 0 reaches the filter chain as 44100 and leaves the frequency axis alone.
    processor->prepareToPlay(0.0, 512);
    EXPECT_EQ(processor->getInputFilters().getSampleRate(), 44100.0);
    // The end stays at 25000, the value left by the last, 96000 Hz, case.
    EXPECT_EQ(processor->frequencyRange.end, 25000.0f);
    // A finite mapping shows the range is still usable after the rejected rate.
    EXPECT_TRUE(std::isfinite(processor->frequencyRange.convertTo0to1(1000.0f)));
}

TEST_F(Lifecycle, RunningTimeGrowsWithEveryBlockAndSurvivesPrepareAndReset)
{
    makeProcessor();
    // 3000 samples in three 1000-sample blocks.
    run(clicks(3000, {}), 1000);
    EXPECT_DOUBLE_EQ(processor->getRunningTime(), 3000.0 / sampleRate);

    processor->prepareToPlay(96000.0, 512);
    // Neither a new prepare nor reset sets the running time back to zero.
    processor->reset();
    EXPECT_DOUBLE_EQ(processor->getRunningTime(), 3000.0 / sampleRate);

    juce::AudioBuffer<float> buffer(2, 960);
    buffer.clear();
    juce::MidiBuffer midi;
    processor->processBlock(buffer, midi);
    // The 960 samples are counted at the new rate, 960 / 96000 = 0.01 s, so time is summed block
    // by block at the current rate.
    EXPECT_DOUBLE_EQ(processor->getRunningTime(), 3000.0 / sampleRate + 0.01);

    // An empty block changes nothing.
    juce::AudioBuffer<float> empty(2, 0);
    processor->processBlock(empty, midi);
    EXPECT_DOUBLE_EQ(processor->getRunningTime(), 3000.0 / sampleRate + 0.01);
}

TEST_F(Lifecycle, PrepareKeepsAHitInProgressAndClearsTheTestHit)
{
    makeProcessor();
    // A click of 0.5 at sample 10 starts a hit within one 100-sample block.
    run(clicks(100, { { 10, 0.5f } }), 100);
    ASSERT_GT(processor->getTriggerDecision().getHitLevel(), 0.0f);

    // Sets both manual trigger flags, as a pending test hit would.
    processor->manualTriggerHeld.store(true);
    processor->manualTriggerPending.store(true);
    processor->prepareToPlay(sampleRate, 512);
    // The detected hit survives prepare, while both manual trigger flags are cleared.
    EXPECT_GT(processor->getTriggerDecision().getHitLevel(), 0.0f);
    EXPECT_FALSE(processor->manualTriggerHeld.load());
    EXPECT_FALSE(processor->manualTriggerPending.load());
}

TEST_F(Lifecycle, EveryStreamStartsAtItsDryGainFromTheFirstSample)
{
    // A -6 dBFS tone through a layout without layers, so the output is the dry path alone: with
    // "leveldry" off it is exactly silent from sample 0, at -6 dB it is the input times that gain
    // from sample 0, whatever the previous stream played.
    struct Case
    {
        const char* name;
        double levelDryDb;
        void (*restart)(Thudra3AudioProcessor&); ///< after a stream at 0 dB; nullptr: the first stream
    };
    // Each restart follows a stream at 0 dB, so any gain smoothing left over from it would show in
    // the first samples.
    const Case cases[] = {
        { "off, first stream", -80.0, nullptr },
        { "-6 dB, first stream", -6.0, nullptr },
        { "off, after reset", -80.0, [](Thudra3AudioProcessor& p) { p.reset(); } },
        { "off, prepared again", -80.0, [](Thudra3AudioProcessor& p) { p.prepareToPlay(sampleRate, 512); } },
        { "-6 dB, after reset", -6.0, [](Thudra3AudioProcessor& p) { p.reset(); } },
    };

    juce::AudioBuffer<float> tone(2, 1024);
    for (int i = 0; i < tone.getNumSamples(); ++i)
    {
        // A 1000 Hz sine at half amplitude, phased for 48000 Hz.
        const float phase = juce::MathConstants<float>::twoPi * 1000.0f * static_cast<float>(i) / 48000.0f;
        for (int channel = 0; channel < 2; ++channel)
            tone.setSample(channel, i, 0.5f * std::sin(phase));
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh processor for every case, so only the case's own restart links it to an earlier
        // stream.
        makeProcessor();
        if (c.restart != nullptr)
        {
            processor->paramsTree.setProperty(idLevelDry, 0.0, nullptr);
            run(tone, 256);
            c.restart(*processor);
        }
        // The new dry level is set after the restart, so it must apply from sample 0 of the next
        // stream.
        processor->paramsTree.setProperty(idLevelDry, c.levelDryDb, nullptr);

        OutputMix::Settings mix;
        mix.levelDryDb = static_cast<float>(c.levelDryDb);
        float dryGain = 0.0f, wetGain = 0.0f;
        // The expected gains come from OutputMix's own mapping, so -80 dB reads as off and -6 dB
        // as its linear gain.
        OutputMix::targetGains(mix, dryGain, wetGain);

        const auto output = run(tone, 256);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
                ASSERT_EQ(output.getSample(channel, i), tone.getSample(channel, i) * dryGain)
                    << "channel " << channel << ", sample " << i;
    }
}

TEST_F(Lifecycle, AnalysersAreMadeWhenFirstShownFollowGuiRateAndRunOnlyWhileShown)
{
    makeProcessor();

    // Noise for 0.5 s: with no editor open, or the equaliser hidden, no analyser is even made.
    juce::AudioBuffer<float> noise(2, 24000);
    // A fixed seed makes the noise the same on every run.
    juce::Random random(42);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample(0, i, random.nextFloat() - 0.5f), noise.setSample(1, i, noise.getSample(0, i));

    auto eqParams = node(idEq);
    eqParams.setProperty(idAnalyzerPreEnabled, true, nullptr);
    eqParams.setProperty(idVisible, true, nullptr);
    run(noise, 512);
    EXPECT_EQ(processor->getAnalyzerBeforeFilters(), nullptr) << "no editor open";

    eqParams.setProperty(idVisible, false, nullptr);
    processor->paramsTree.setProperty(plvq::idEditorsOpen, 1, nullptr);
    run(noise, 512);
    EXPECT_EQ(processor->getAnalyzerBeforeFilters(), nullptr) << "equaliser hidden";

    eqParams.setProperty(idVisible, true, nullptr);
    // No block runs between making the equaliser visible and this check, so the property change
    // itself makes the analysers.
    ASSERT_NE(processor->getAnalyzerBeforeFilters(), nullptr);
    ASSERT_NE(processor->getAnalyzerAfterFilters(), nullptr);
    // The default FFT size, before any resolution is set.
    EXPECT_EQ(processor->getAnalyzerAfterFilters()->getFftSize(), 4096);
    EXPECT_EQ(processor->getAnalyzerAfterFilters()->getFrameRate(), 30.0); // "guirate" default

    // Pairs of guirate value and the frame rate expected from it. Zero, negative and non-numeric
    // values give 1, values above 250 are capped at 250, and a numeric string is parsed.
    const std::pair<juce::var, double> rates[] = { { 60.0, 60.0 }, { 0.0, 1.0 }, { -5.0, 1.0 },
                                                  { 1000.0, 250.0 }, { "abc", 1.0 }, { "30", 30.0 } };
    for (const auto& [guiRate, frameRate] : rates)
    {
        SCOPED_TRACE(guiRate.toString());
        processor->globalParamsTree.setProperty(plvq::idGuiRate, guiRate, nullptr);
        // One short block takes the new rate into the record.
        run(clicks(64, {}), 64);
        EXPECT_EQ(processor->getAnalyzerBeforeFilters()->getFrameRate(), frameRate);
        EXPECT_EQ(processor->getAnalyzerAfterFilters()->getFrameRate(), frameRate);
    }
    // Restores the default so later checks use 30 frames per second.
    processor->globalParamsTree.setProperty(plvq::idGuiRate, 30.0, nullptr);

    eqParams.setProperty(idVisible, false, nullptr);
    run(noise, 512);
    // A hidden analyser is kept but not fed, so the noise leaves it without signal.
    EXPECT_FALSE(processor->getAnalyzerBeforeFilters()->hasSignal()) << "equaliser hidden again";

    eqParams.setProperty(idVisible, true, nullptr);
    eqParams.setProperty(idAnalyzerResolution, 7, nullptr); // outside the table: the largest
    // A decay index of 1 must give a decay of 10.
    eqParams.setProperty(idAnalyzerDecay, 1, nullptr);
    run(noise, 512);
    EXPECT_TRUE(processor->getAnalyzerBeforeFilters()->hasSignal());
    EXPECT_TRUE(processor->getAnalyzerAfterFilters()->hasSignal());
    EXPECT_EQ(processor->getAnalyzerBeforeFilters()->getFftSize(), 16384);
    EXPECT_EQ(processor->getAnalyzerAfterFilters()->getFftSize(), 16384);
    EXPECT_EQ(processor->getAnalyzerAfterFilters()->getDecay(), 10.0f);
}

//==============================================================================
TEST(LatestRecordExchange, ReaderGetsTheNewestWholeRecord)
{
    struct Pair
    {
        // The -1 defaults tell a default-constructed record apart from a published one.
        int a = -1, b = -1;
    };
    LatestRecordExchange<Pair> exchange;
    EXPECT_EQ(exchange.acquire().a, -1) << "a default record before the first publish";

    for (int i = 1; i <= 5; ++i)
        exchange.publish({ i, 10 * i });
    const auto& newest = exchange.acquire();
    EXPECT_EQ(newest.a, 5);
    EXPECT_EQ(newest.b, 50);

    // No newer record: the same one, unchanged, however often the reader asks.
    EXPECT_EQ(&exchange.acquire(), &newest);
    // Repeated reads return the same record with its values intact.
    EXPECT_EQ(exchange.acquire().a, 5);

    // The writer never touches the record the reader holds.
    exchange.publish({ 6, 60 });
    exchange.publish({ 7, 70 });
    // The reference taken earlier still reads 5 after two more publishes.
    EXPECT_EQ(newest.a, 5);
    EXPECT_EQ(exchange.acquire().a, 7);
}

TEST_F(SettingsHandOver, TreeEditsReachTheNextBlockThroughTheRecord)
{
    makeProcessor();
    struct Case
    {
        juce::Identifier parent, key;
        juce::var value;
        // Tells whether the block's settings record shows this case's edit.
        std::function<bool(const BlockSettings&)> taken;
    };
    // One case for each tree value the block routine takes, from parameter, equaliser, trigger,
    // sampler and global nodes.
    const Case cases[] = {
        { plvq::idParams, plvq::idMidiCh, 10, [](const BlockSettings& s) { return s.midiChannel == 10; } },
        { plvq::idParams, idDryWetMode, 1, [](const BlockSettings& s) { return s.dryWetMode == 1; } },
        { plvq::idParams, plvq::idLevelDry, -6.5, [](const BlockSettings& s) { return s.levelDryDb == -6.5; } },
        { plvq::idParams, plvq::idEditorsOpen, 2, [](const BlockSettings& s) { return s.editorsOpen; } },
        { plvq::idParams, idRecInput, true, [](const BlockSettings& s) { return s.recordInput; } },
        { idEq, plvq::idListen, true, [](const BlockSettings& s) { return s.listen; } },
        { idEq, plvq::idAnalyzerDecay, 3, [](const BlockSettings& s) { return s.analyzerDecayIndex == 3; } },
        { idTrig, idTriggerAlgorithm, 1, [](const BlockSettings& s) { return s.triggerAlgorithm == 1; } },
        { idTrig, idHysteresis, 6.0, [](const BlockSettings& s) { return s.hysteresisDb == 6.0; } },
        { idTrig, idRetrigLev, 12.0, [](const BlockSettings& s) { return s.retrigLevelDb == 12.0; } },
        { idTrig, idTimeGrid, 2, [](const BlockSettings& s) { return s.timeGridLinesPerBeat == 2.0; } },
        { idSampler, idPoly, 0, [](const BlockSettings& s) { return s.poly == 0; } },
        { plvq::idGlobalParams, plvq::idGuiRate, 60.0, [](const BlockSettings& s) { return s.displayRateHz == 60.0f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.parent.toString() + " " + c.key.toString());
        // Edits go through the undo manager so the undo at the end has something to revert.
        node(c.parent).setProperty(c.key, c.value, processor->undoManager.get());
        // The record is still unchanged before a block runs.
        EXPECT_FALSE(c.taken(processor->getBlockSettings())) << "the audio side takes it at the next block";
        run(clicks(32, {}), 32);
        EXPECT_TRUE(c.taken(processor->getBlockSettings()));
    }

    // Undo goes the same way.
    processor->undoManager->undo();
    run(clicks(32, {}), 32);
    // After undo, the next block's record no longer holds the 60 Hz display rate set above.
    EXPECT_NE(processor->getBlockSettings().displayRateHz, 60.0f);
}

TEST_F(SettingsHandOver, ValuesFromOutsideAreMendedOnTheWay)
{
    makeProcessor();
    node(idTrig).setProperty(idHysteresis, std::numeric_limits<double>::quiet_NaN(), nullptr);
    node(idTrig).setProperty(idRetrigLev, std::numeric_limits<double>::infinity(), nullptr);
    // A huge number for an integer choice; it is clamped into int range rather than overflowing.
    node(idTrig).setProperty(idTriggerAlgorithm, 1.0e30, nullptr);
    node(idSampler).setProperty(idPoly, -1.0e30, nullptr);
    node(idEq).setProperty(idListen, std::numeric_limits<double>::quiet_NaN(), nullptr);
    // A numeric string, which is parsed.
    node(plvq::idParams).setProperty(idMidiNoteHigh, "99", nullptr);
    // A void value, which reads as 0.
    node(idTrig).setProperty(idTimeGrid, juce::var(), nullptr);
    // A missing property falls back to its default.
    node(plvq::idParams).removeProperty(plvq::idLevelWet, nullptr);

    run(clicks(32, {}), 32);
    const auto& s = processor->getBlockSettings();
    EXPECT_EQ(s.hysteresisDb, 0.0);    // NaN: the start of its range, "off"
    EXPECT_EQ(s.retrigLevelDb, 40.0);  // beyond the end of its range, "off"
    // The values beyond int range end at the int limits.
    EXPECT_EQ(s.triggerAlgorithm, std::numeric_limits<int>::max());
    EXPECT_EQ(s.poly, std::numeric_limits<int>::min());
    EXPECT_FALSE(s.listen);
    EXPECT_EQ(s.midiNoteHigh, 99);
    EXPECT_EQ(s.timeGridLinesPerBeat, 0.0);
    EXPECT_EQ(s.levelWetDb, 0.0);

    // And the block still produces finite output.
    const auto output = run(clicks(2048, { { 100, 0.9f } }), 512);
    // Only channel 0 is checked; every sample must be finite despite the mended values.
    for (int i = 0; i < output.getNumSamples(); ++i)
        ASSERT_TRUE(std::isfinite(output.getSample(0, i))) << i;
}
} // namespace
