/*
 * Tests DisplayPublisher::publish against a rig holding the params, trigger and equalizer nodes,
 * the detector and playback collectors and a signal history. Each tick copies source data into the
 * vd property of a child node as a byte blob: detector records in the display range, playback
 * records of the last second, the pre-trigger signal and spectrum points. The tests read these
 * blobs back as arrays of the record type, check their byte layout, and count vd notifications to
 * see when a changed blob is stored. Nothing is published while no editor is open, and the
 * sources' new-data flags decide whether a tick reads them.
 */
#include "processor/display/DisplayPublisher.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "processor/display/SignalHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using plvq::DetectorDisplayEvent;
using plvq::SoundPlaybackEvent;

namespace
{
/** The nodes a tick reads and writes, the processor's two collectors as they are configured and
    a signal history; counts the "vd" notifications of every node. */
struct DisplayRig : juce::ValueTree::Listener
{
    juce::ValueTree params { plvq::idParams };
    juce::ValueTree trig { idTrig };
    juce::ValueTree eq { plvq::idEq };
    plvq::LocatedDataCollector<DetectorDisplayEvent> detectorEvents;
    plvq::LocatedDataCollector<SoundPlaybackEvent> playback;
    SignalHistory history;
    DisplayPublisher publisher;
    int notifications = 0;

    // The display range runs from 5 s before now to now; the detector collector keeps 11.1 s and
    // the playback one 1 s. The listener sits on the trig node, and JUCE reports property changes
    // of its children to it, so vd writes on the events, pre-trigger and playback nodes are
    // counted.
    DisplayRig()
    {
        params.setProperty(plvq::idEditorsOpen, 1, nullptr);
        juce::ValueTree range(idDispTimeRange);
        range.setProperty(plvq::idMin, -5.0, nullptr);
        range.setProperty(plvq::idMax, 0.0, nullptr);
        trig.appendChild(range, nullptr);
        for (auto type : { idEvents, idPreTrigSignal, idPlaybackEvents })
            trig.appendChild(juce::ValueTree(type), nullptr);
        detectorEvents.setCapacity(32768);
        detectorEvents.setTimeSpan(static_cast<double>(11.1f));
        playback.setCapacity(8192);
        playback.setTimeSpan(1.0);
        history.configure(400, 10.1f, 44100.0);
        trig.addListener(this);
    }

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& property) override
    {
        notifications += property == plvq::idVd ? 1 : 0;
    }

    bool tick(double runningTime)
    {
        // Sources in order: detector records, history, playback; the last two stay null here.
        return publisher.publish(params, trig, eq, { &detectorEvents, &history, &playback, nullptr, nullptr },
                                 runningTime);
    }

    template <typename T>
    std::vector<T> blob(const juce::Identifier& type) const
    {
        // A void vd property gives no records; otherwise the blob must hold a whole number of T
        // records, copied out byte for byte.
        const auto value = trig.getChildWithName(type).getProperty(plvq::idVd);
        std::vector<T> records;
        if (const auto* block = value.getBinaryData())
        {
            EXPECT_EQ(block->getSize() % sizeof(T), 0u);
            records.resize(block->getSize() / sizeof(T));
            std::memcpy(records.data(), block->getData(), records.size() * sizeof(T));
        }
        return records;
    }

    bool hasBlob(const juce::Identifier& type) const
    {
        return ! trig.getChildWithName(type).getProperty(plvq::idVd).isVoid();
    }
};

// Every test record has level 0.5; the kind defaults to a trigger.
DetectorDisplayEvent hit(double time, float elapsed, int kind = DetectorDisplayEvent::trigger)
{
    DetectorDisplayEvent e;
    e.time = time;
    e.kind = kind;
    e.level = 0.5f;
    e.elapsedSeconds = elapsed;
    return e;
}
} // namespace

TEST(DisplayPublisher, DetectorRecordsActiveAtTheLeftEdgeUpToNow)
{
    // Display from 5 s before now (10 s): records count that end at 4.9 s or later and do not
    // start after now.
    struct Case
    {
        double time;
        float elapsed;
        bool published;
    };
    const Case cases[] = {
        { 0.5, 0.2f, false },  // long gone
        { 4.5, 0.35f, false }, // ended 0.15 s before the edge
        { 4.5, 0.45f, true },  // ended 0.05 s before the edge
        { 4.0, 2.0f, true },   // started before the edge, still active at it
        { 8.0, 0.0f, true },
        { 10.0, 0.0f, true },  // exactly now
        { 10.5, 0.0f, false }, // written by a block that has not ended yet
    };
    // The left edge is 10 − 5 = 5 s, and a record counts if time + elapsed ≥ 4.9, so 4.5 + 0.45 =
    // 4.95 is shown and 4.5 + 0.35 = 4.85 is not; 10.5 starts after now.
    DisplayRig rig;
    std::vector<double> expected;
    double lastEnd = -1.0;
    for (const auto& c : cases)
    {
        // The ring assumes end times that do not decrease, as the detector writes them.
        ASSERT_GE(c.time + c.elapsed, lastEnd);
        lastEnd = c.time + c.elapsed;
        rig.detectorEvents.add(hit(c.time, c.elapsed));
        if (c.published)
            expected.push_back(c.time);
    }
    rig.detectorEvents.advance(10.0);
    ASSERT_TRUE(rig.tick(10.0));

    std::vector<double> times;
    for (const auto& e : rig.blob<DetectorDisplayEvent>(idEvents))
        times.push_back(e.time);
    EXPECT_EQ(times, expected);
}

TEST(DisplayPublisher, EventBlobLayout)
{
    DisplayRig rig;
    rig.detectorEvents.add(hit(1.25, 0.0f));
    rig.detectorEvents.add(hit(2.0, 0.0f, DetectorDisplayEvent::gridLine));
    rig.detectorEvents.rewrite(1.25, DetectorDisplayEvent::retrigger, 0.75f, 0.125f);
    rig.detectorEvents.rewrite(1.5, DetectorDisplayEvent::trigger, 9.0f, 9.0f); // no record there
    rig.detectorEvents.advance(3.0);
    rig.tick(3.0);

    const auto value = rig.trig.getChildWithName(idEvents).getProperty(plvq::idVd);
    ASSERT_NE(value.getBinaryData(), nullptr);
    const auto& block = *value.getBinaryData();
    // Each record takes 24 bytes: time as a double at 0, kind as int32 at 8, level and elapsed
    // seconds as floats at 12 and 16, and a zero int32 at 20. Two records give 48 bytes, since the
    // rewrite at 1.5 added none.
    ASSERT_EQ(block.getSize(), 48u);
    const auto* bytes = static_cast<const char*>(block.getData());
    auto read = [bytes](size_t offset, auto sample) {
        std::memcpy(&sample, bytes + offset, sizeof(sample));
        return sample;
    };
    // The first record shows the rewrite: kind 1 (retrigger), level 0.75, elapsed 0.125; the
    // second, at 24, is the grid line with kind 2 and elapsed 0 at offset 40.
    EXPECT_EQ(read(0, 0.0), 1.25);
    EXPECT_EQ(read(8, std::int32_t()), 1);
    EXPECT_EQ(read(12, 0.0f), 0.75f);
    EXPECT_EQ(read(16, 0.0f), 0.125f);
    EXPECT_EQ(read(20, std::int32_t()), 0);
    EXPECT_EQ(read(24, 0.0), 2.0);
    EXPECT_EQ(read(32, std::int32_t()), 2);
    EXPECT_EQ(read(40, 0.0f), 0.0f);
}

TEST(DisplayPublisher, NothingWhileNoEditorIsOpenThenEverythingNew)
{
    DisplayRig rig;
    // With no editor open, tick returns false, stores no blob and leaves every new-data flag set;
    // the next tick with an editor open publishes all three kinds and clears the flags.
    rig.params.setProperty(plvq::idEditorsOpen, 0, nullptr);
    rig.detectorEvents.add(hit(0.5, 0.0f));
    rig.detectorEvents.advance(1.0);
    rig.playback.add({ 0.75, 3, 1.0f });
    rig.playback.advance(1.0);
    std::vector<float> block(4410, 0.25f);
    // 4410 samples of 0.25 go into the history; the last pre-trigger point's upper value is that
    // level.
    rig.history.addBlock(block.data(), 4410, 0.9);

    EXPECT_FALSE(rig.tick(1.0));
    EXPECT_EQ(rig.notifications, 0);
    EXPECT_TRUE(rig.detectorEvents.hasNewData());
    EXPECT_TRUE(rig.history.hasNewData());

    rig.params.setProperty(plvq::idEditorsOpen, 1, nullptr);
    EXPECT_TRUE(rig.tick(1.0));
    EXPECT_EQ(rig.blob<DetectorDisplayEvent>(idEvents).size(), 1u);
    EXPECT_EQ(rig.blob<SoundPlaybackEvent>(idPlaybackEvents).size(), 1u);
    const auto points = rig.blob<PreTriggerPoint>(idPreTrigSignal);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back().upper, 0.25f);
    EXPECT_FALSE(rig.detectorEvents.hasNewData());
    EXPECT_FALSE(rig.history.hasNewData());
}

TEST(DisplayPublisher, ExpiredRingsPublishVoidAndEqualBlobsNotifyNobody)
{
    DisplayRig rig;
    rig.detectorEvents.add(hit(0.5, 0.0f));
    rig.detectorEvents.advance(1.0);
    rig.tick(1.0);
    ASSERT_TRUE(rig.hasBlob(idEvents));
    const int afterFirst = rig.notifications;

    rig.detectorEvents.advance(2.0); // no change: flag stays clear, nothing published
    rig.tick(2.0);
    EXPECT_EQ(rig.notifications, afterFirst);

    // A display range change sets the flag without changing the records: the equal blob is
    // stored again without a notification.
    rig.detectorEvents.add(hit(2.5, 0.0f));
    rig.detectorEvents.advance(3.0);
    rig.tick(3.0);
    const int afterSecond = rig.notifications;
    rig.detectorEvents.add(hit(3.0, 0.0f));
    rig.detectorEvents.rewrite(3.0, DetectorDisplayEvent::trigger, 0.5f, 0.0f);
    rig.tick(3.0); // the record at 3.0 is not later than now, so it is new
    EXPECT_EQ(rig.notifications, afterSecond + 1);
    rig.detectorEvents.rewrite(3.0, DetectorDisplayEvent::trigger, 0.5f, 0.0f); // same values
    rig.tick(3.0);
    EXPECT_EQ(rig.notifications, afterSecond + 1);

    rig.detectorEvents.advance(30.0); // every record older than 11.1 s
    rig.tick(30.0);
    // An expired ring publishes a void property, not an empty block.
    EXPECT_FALSE(rig.hasBlob(idEvents));
}

TEST(DisplayPublisher, PlaybackRecordsOfTheLastSecond)
{
    struct Case
    {
        double time;
        bool published;
    };
    // Now is 5 s and the playback span 1 s: records from 4.0 on, inclusive, are published in
    // order, and 3.5 is not.
    const Case cases[] = { { 3.5, false }, { 4.0, true }, { 4.6, true }, { 5.0, true } };
    DisplayRig rig;
    for (const auto& c : cases)
        rig.playback.add({ c.time, 1, 1.0f });
    rig.playback.advance(5.0);
    rig.tick(5.0);
    const auto records = rig.blob<SoundPlaybackEvent>(idPlaybackEvents);
    size_t index = 0;
    for (const auto& c : cases)
        if (c.published)
        {
            ASSERT_LT(index, records.size());
            EXPECT_EQ(records[index++].time, c.time);
        }
    EXPECT_EQ(index, records.size());
}

TEST(DisplayPublisher, ReadsInRingOrderAfterTheWriterWentRound)
{
    DisplayRig rig;
    // Thirteen records in eight slots: record i goes to slot i mod 8, so records 8 to 12 overwrite
    // slots 0 to 4, the write slot ends at 13 mod 8 = 5, and the read yields times 0.8 to 1.2.
    rig.detectorEvents.setCapacity(8);
    for (int i = 0; i < 13; ++i)
        rig.detectorEvents.add(hit(0.1 * i, 0.0f));
    rig.detectorEvents.advance(1.3);
    rig.tick(1.3);
    // Nothing has expired, so the first slot stayed at 0: the reader walks from there to the
    // write slot (5), and the older records still in slots 5 .. 7 lie beyond it.
    const auto records = rig.blob<DetectorDisplayEvent>(idEvents);
    ASSERT_EQ(records.size(), 5u);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_DOUBLE_EQ(records[i].time, 0.1 * static_cast<double>(i + 8));
}

TEST(DisplayPublisher, SpectrumBlobsOfSixteenBytePointsWithZeroReserve)
{
    DisplayRig rig;
    // The frequency range node gives the span of 20 Hz to 20 kHz; the pre-filter data node is the
    // one to be written.
    rig.eq.appendChild(juce::ValueTree(plvq::idFreqRange, { { plvq::idMin, 20.0 }, { plvq::idMax, 20000.0 } }), nullptr);
    rig.eq.appendChild(juce::ValueTree(plvq::idAnlzDataPre), nullptr);
    SpectrumAnalyzer analyzer;
    // A 4096-point FFT at 48 kHz has bins about 11.7 Hz wide, so the 50 Hz allowance around 1 kHz
    // covers about four bins on each side.
    analyzer.setFftSize(4096);
    analyzer.setRates(48000.0, 30.0);
    std::vector<float> sine(8192);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * static_cast<double>(i) / 48000.0));
    // 8192 samples, two FFT lengths, of a 1 kHz sine at 0.5.
    analyzer.pushSamples(sine.data(), static_cast<int>(sine.size()));

    // Only the pre-filter analyzer is set; publish must still succeed with the other sources left
    // as default-constructed.
    DisplayPublisher::Sources sources;
    sources.analyzerBeforeFilters = &analyzer;
    ASSERT_TRUE(rig.publisher.publish(rig.params, rig.trig, rig.eq, sources, 1.0));

    const auto value = rig.eq.getChildWithName(plvq::idAnlzDataPre)[plvq::idVd];
    const auto* block = value.getBinaryData();
    ASSERT_NE(block, nullptr);
    // Each point is 16 bytes with a reserved field that must be zero; between 2 and 260 points are
    // expected.
    ASSERT_EQ(block->getSize() % 16, 0u);
    std::vector<SpectrumPoint> points(block->getSize() / 16);
    std::memcpy(points.data(), block->getData(), block->getSize());
    ASSERT_GE(points.size(), 2u);
    EXPECT_LE(points.size(), 260u);
    const SpectrumPoint* loudest = &points.front();
    for (const auto& p : points)
    {
        EXPECT_EQ(p.reserved, 0);
        loudest = p.levelDb > loudest->levelDb ? &p : loudest;
    }
    EXPECT_NEAR(loudest->frequencyHz, 1000.0, 50.0);
    // No "anlzdatapost" node: nothing is written and nothing fails.
    EXPECT_FALSE(rig.eq.getChildWithName(plvq::idAnlzDataPost).isValid());
}
