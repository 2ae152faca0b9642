// One thread edits the data tree while another processes blocks. Built into processor_tests as a
// functional check (every record the audio side sees is whole); built with ThreadSanitizer by
// tests/processor/run-tsan-stress.sh, which then also reports any data race between the two.

#include "ProcessorTestSupport.h"

#include "frame/FilterTree.h"

#include <atomic>
#include <thread>

namespace
{
using namespace plvq;

using BlockSettingsStress = FreshDataFolder;

TEST_F(BlockSettingsStress, TreeEditsWhileBlocksRunGiveOnlyWholeRecords)
{
    auto processor = std::make_unique<Thudra3AudioProcessor>();
    processor->prepareToPlay(48000.0, 512);

    auto trigParams = processor->trigTree.getChildWithName(plvq::idParams);
    auto eqParams = processor->eqTree.getChildWithName(plvq::idParams);
    auto filters = processor->eqTree.getChildWithName(plvq::idFilters);
    processor->paramsTree.setProperty(plvq::idEditorsOpen, 1, nullptr);
    eqParams.setProperty(idVisible, true, nullptr);
    trigParams.setProperty(idHysteresis, 2.0, nullptr);
    trigParams.setProperty(idRetrigLev, 1.0, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    std::atomic<long> tornRecords { 0 };

    // The audio thread: blocks of clicks; after each block the record it used must be one that
    // the editing thread published. "hysteresis" and "retriglev" step up and down within their
    // ranges one at a time, so that every published record holds them equal or hysteresis one
    // above: a torn record would show another difference.
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        juce::Random random(3);
        while (! stop.load())
        {
            for (int i = 0; i < 512; ++i)
            {
                const float value = random.nextInt(300) == 0 ? random.nextFloat() : 0.0f;
                buffer.setSample(0, i, value);
                buffer.setSample(1, i, value);
            }
            processor->processBlock(buffer, midi);
            const auto& settings = processor->getBlockSettings();
            const double difference = settings.hysteresisDb - settings.retrigLevelDb;
            if (difference != 0.0 && difference != 1.0)
                ++tornRecords;
            blocks.fetch_add(1);
        }
    });

    // The message thread: edits of every settings node, host-bound thresholds, the analyser
    // switches and the filter bands, with and without undo. It edits for 1.5 s and until both
    // sides have done their share, however slowly a loaded machine runs either thread.
    const auto started = juce::Time::getMillisecondCounter();
    int edits = 0;
    int step = 1; // "retriglev"; "hysteresis" is one above between the steps
    for (int k = 0; juce::Time::getMillisecondCounter() - started < 1500 || blocks.load() < 200 || edits <= 100; ++k)
    {
        if ((k / 19) % 2 == 0)
        {
            trigParams.setProperty(idRetrigLev, static_cast<double>(step + 1), nullptr);
            trigParams.setProperty(idHysteresis, static_cast<double>(step + 2), nullptr);
            ++step;
        }
        else
        {
            trigParams.setProperty(idHysteresis, static_cast<double>(step), nullptr);
            trigParams.setProperty(idRetrigLev, static_cast<double>(step - 1), nullptr);
            --step;
        }
        trigParams.setProperty(idThresholdMin, -50.0 + k % 20, processor->undoManager.get());
        trigParams.setProperty(idTriggerAlgorithm, k % 2, nullptr);
        eqParams.setProperty(idAnalyzerPreEnabled, k % 3 == 0, nullptr);
        eqParams.setProperty(idAnalyzerResolution, k % 3, nullptr);
        processor->paramsTree.setProperty(idDryWetMode, k % 2, nullptr);
        processor->globalParamsTree.setProperty(plvq::idGuiRate, 20 + k % 40, nullptr);
        if (k % 10 == 0)
            filters.appendChild(plvq::createFilterTree(2, nullptr, 5000.0f, 0.0f, 1.0f, 0.71f, 4.0f, 1.0f), nullptr);
        if (k % 10 == 5)
            filters.removeChild(filters.getNumChildren() - 1, nullptr);
        if (k % 7 == 0)
            processor->undoManager->beginNewTransaction();
        ++edits;
        std::this_thread::yield();
    }
    stop.store(true);
    audio.join();

    EXPECT_EQ(tornRecords.load(), 0);
    EXPECT_GE(blocks.load(), 200);
    EXPECT_GT(edits, 100);
    processor.reset();
}
} // namespace
