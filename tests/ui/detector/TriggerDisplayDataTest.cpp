// The display's two inputs from the processor: the published blobs it reads and the test-hit
// commands it sends.

#include "DetectorFixture.h"
#include "sound/modulation/FastExp2.h"

#include <cstring>

namespace
{
class TriggerDisplayData : public testing_support::DetectorTest
{
protected:
    // At 48 kHz the hit offsets of 4800, 19200 and 33600 samples start at 0.1, 0.4 and 0.7 s.
    static constexpr double sampleRate = 48000.0;
    struct Hit
    {
        int sample;
        float peak;
    };
    /** Three drum-like hits: decaying 180 Hz tones at full, half and quarter level. */
    const std::vector<Hit> hits { { 4800, 0.9f }, { 19200, 0.5f }, { 33600, 0.25f } };

    /** Runs a second of the drum signal through the processor in blocks of 512, then lets its
        timer publish (the bare editor counts as an open editor). */
    void processDrums()
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::stereo());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        // ASSERT inside this void helper returns only from the helper; the calling test carries
        // on.
        ASSERT_TRUE(processor->setBusesLayout(layout));
        processor->prepareToPlay(sampleRate, 512);

        // One second of audio; each hit lasts at most 9600 samples (0.2 s) and is cut at the
        // buffer's end.
        const int length = 48000;
        juce::AudioBuffer<float> drums(2, length);
        drums.clear();
        for (const auto& hit : hits)
            for (int i = 0; hit.sample + i < length && i < 9600; ++i)
            {
                const auto t = static_cast<double>(i) / sampleRate;
                // A 20 ms exponential decay; the half-pi phase makes the first sample equal the
                // peak, which the level checks rely on.
                const auto v = static_cast<float>(hit.peak * std::exp(-t / 0.02) * std::sin(2.0 * juce::MathConstants<double>::pi * 180.0 * t + 0.5 * juce::MathConstants<double>::pi));
                for (int channel = 0; channel < 2; ++channel)
                    drums.setSample(channel, hit.sample + i, v);
            }

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> block(2, 512);
        for (int start = 0; start < length; start += 512)
        {
            // 48000 / 512 leaves 93 full blocks and a final block of 384 samples.
            const int n = std::min(512, length - start);
            // The last argument asks setSize to avoid reallocating when the size shrinks.
            block.setSize(2, n, false, false, true);
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom(channel, 0, drums, channel, start, n);
            processor->processBlock(block, midi);
        }
        // Publishes the GUI blobs now, without waiting for the timer.
        processor->updateGuiData();
    }

    template <typename Record>
    static bool sameBytes(const std::vector<Record>& records, const juce::var& blob)
    {
        const auto* block = blob.getBinaryData();
        // getBinaryData gives null for a var that holds no binary block, and the size must match
        // whole records exactly.
        return block != nullptr && block->getSize() == records.size() * sizeof(Record)
               && std::memcmp(block->getData(), records.data(), block->getSize()) == 0;
    }
};

TEST_F(TriggerDisplayData, ReadsTheBlobsTheProcessorPublishes)
{
    makePane(TriggerDisplay::detectorMode);
    processDrums();

    const auto& events = display().getEvents();
    const auto& points = display().getSignalPoints();
    EXPECT_TRUE(sameBytes(events, trigNode(idEvents)[plvq::idVd]));
    EXPECT_TRUE(sameBytes(points, trigNode(idPreTrigSignal)[plvq::idVd]));

    std::vector<plvq::DetectorDisplayEvent> found;
    // Only trigger events are compared with the hits; events of other kinds are skipped.
    for (const auto& e : events)
        if (e.kind == plvq::DetectorDisplayEvent::trigger)
            found.push_back(e);
    ASSERT_EQ(found.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Each trigger lies within 5 ms of its hit's start, e.g. 4800 / 48000 = 0.1 s.
        EXPECT_NEAR(found[i].time, hits[i].sample / sampleRate, 0.005);
        EXPECT_NEAR(found[i].level, hits[i].peak, hits[i].peak * 0.1f);
        EXPECT_GT(found[i].elapsedSeconds, 0.0f);
    }

    ASSERT_GT(points.size(), 10u);
    float loudest = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_LE(points[i].lower, points[i].upper);
        if (i > 0)
        {
            EXPECT_GT(points[i].time, points[i - 1].time);
        }
        loudest = std::max(loudest, points[i].upper);
    }
    // The loudest upper value matches the first hit's 0.9 peak within 10 %.
    EXPECT_NEAR(loudest, 0.9f, 0.09f);
    // The published timestamp sits near the one second of audio processed.
    EXPECT_NEAR(static_cast<double>(params()[plvq::idTimestamp]), 1.0, 0.02);
}

TEST_F(TriggerDisplayData, TrailingBytesOtherValuesPauseAndHidingAreHandled)
{
    makePane();
    processDrums();
    const auto published = trigNode(idEvents)[plvq::idVd];
    const auto* block = published.getBinaryData();
    ASSERT_NE(block, nullptr);
    const auto recordCount = block->getSize() / sizeof(plvq::DetectorDisplayEvent);
    ASSERT_GT(recordCount, 0u);
    juce::MemoryBlock withTail(*block);
    // Five extra bytes make a partial record that the reader must drop.
    withTail.append("12345", 5);

    struct Case
    {
        const char* what;
        juce::var value;
        bool paused, hidden;
        size_t expected;
    };
    const Case cases[] = {
        { "trailing bytes are ignored", juce::var(withTail), false, false, recordCount },
        { "text empties the copy", juce::var("not a blob"), false, false, 0 },
        { "void empties the copy", juce::var(), false, false, 0 },
        { "ignored while paused", juce::var(), true, false, recordCount },
        { "ignored while hidden", juce::var(), false, true, recordCount },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts with the display holding the full published copy.
        trigNode(idEvents).setProperty(plvq::idVd, published, nullptr);
        ASSERT_EQ(display().getEvents().size(), recordCount);
        display().setPaused(c.paused);
        display().setVisible(!c.hidden);
        // When paused or hidden, the display keeps its old copy rather than reading the new value.
        trigNode(idEvents).setProperty(plvq::idVd, c.value, nullptr);
        EXPECT_EQ(display().getEvents().size(), c.expected);
        display().setPaused(false);
        display().setVisible(true);
        // JUCE's setProperty sends no change when the value is equal, so removing the property
        // lets the next case's setProperty notify the display.
        trigNode(idEvents).removeProperty(plvq::idVd, nullptr);
    }
}

TEST_F(TriggerDisplayData, PressAndReleaseSendATestHit)
{
    // 1 dB per pixel: row 20 is 0 dB.
    trigNode(idDispValueRange).setProperty(plvq::idMin, -190.0, nullptr);
    // At 1 dB per pixel, row 40 is -20 dB and row 26 is -6 dB.
    trigNode(idDispValueRange).setProperty(plvq::idMax, 20.0, nullptr);
    makePane();

    struct Listener : juce::ValueTree::Listener
    {
        std::vector<std::pair<juce::String, juce::var>> commands;
        void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
        {
            // Records each command node's type and its gain property; the gain is void when
            // absent.
            commands.emplace_back(child.getType().toString(), child[plvq::idGain]);
        }
    } listener;
    processor->guiEventsTree.addListener(&listener);

    for (const auto& [row, levelDb] : { std::pair { 20, 0.0f }, std::pair { 40, -20.0f }, std::pair { 26, -6.0f } })
    {
        SCOPED_TRACE(levelDb);
        listener.commands.clear();
        testing_support::MouseInput mouse(display());
        mouse.press({ 100.0f, static_cast<float>(row) });
        EXPECT_TRUE(processor->manualTriggerHeld.load());
        // The held level is compared in float against fastExp2 of the scaled dB value. The
        // command's gain below is compared against the exact power of ten.
        EXPECT_FLOAT_EQ(processor->manualTriggerLevel.load(), plvq::fastExp2(levelDb * 0.1660964f));
        mouse.release({ 100.0f, static_cast<float>(row) });
        EXPECT_FALSE(processor->manualTriggerHeld.load());

        // Exactly two commands are expected: the press, then the release.
        ASSERT_EQ(listener.commands.size(), 2u);
        EXPECT_EQ(listener.commands[0].first, "tdmousedown");
        EXPECT_TRUE(listener.commands[0].second.isDouble());
        EXPECT_NEAR(static_cast<double>(listener.commands[0].second), std::pow(10.0, levelDb / 20.0), 1e-5);
        EXPECT_EQ(listener.commands[1].first, "tdmouseup");
        EXPECT_TRUE(listener.commands[1].second.isVoid());
    }
    // The listener lives on the stack, so it is removed before it goes out of scope.
    processor->guiEventsTree.removeListener(&listener);
}
} // namespace
