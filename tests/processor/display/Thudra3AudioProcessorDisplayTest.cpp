/*
 * Runs the processor over generated click audio through ProcessorBlockRig and checks what
 * updateGuiData publishes. That covers the timestamp in paramsTree, binary blobs of detector
 * events and pre-trigger signal points under trigTree's children, and MIDI program changes
 * appended to guiEventsTree. Blobs are read back by copying their raw bytes into
 * DetectorDisplayEvent and PreTriggerPoint records.
 */
#include "../ProcessorBlockRig.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <cstring>

namespace
{
class ProcessorDisplay : public ProcessorBlockRig
{
protected:
    juce::ValueTree params() { return processor->paramsTree; }
    // Reads the idVd property of the trigTree child of the given type; it is void while nothing
    // has been published there.
    juce::var vdOf(const juce::Identifier& type) { return processor->trigTree.getChildWithName(type)[plvq::idVd]; }
};
} // namespace

TEST_F(ProcessorDisplay, HitsAndSignalReachTheBlobsOnlyWhileAnEditorIsOpen)
{
    makeProcessor();
    // With no editor open only the timestamp advances, here to 24000 / 48000 = 0.5 s.
    params().setProperty(plvq::idEditorsOpen, 0, nullptr);
    run(clicks(24000, { { 1023, 0.5f }, { 12000, 0.8f } }), 512);

    processor->updateGuiData();
    EXPECT_DOUBLE_EQ(static_cast<double>(params()[plvq::idTimestamp]), 24000.0 / 48000.0);
    EXPECT_TRUE(vdOf(idEvents).isVoid());
    EXPECT_TRUE(vdOf(idPreTrigSignal).isVoid());

    // Opening an editor is enough for the next updateGuiData to publish the hits and signal
    // detected earlier.
    params().setProperty(plvq::idEditorsOpen, 1, nullptr);
    processor->updateGuiData();
    const auto eventsValue = vdOf(idEvents);
    const auto* events = eventsValue.getBinaryData();
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->getSize() % sizeof(plvq::DetectorDisplayEvent), 0u);
    std::vector<plvq::DetectorDisplayEvent> records(events->getSize() / sizeof(plvq::DetectorDisplayEvent));
    std::memcpy(records.data(), events->getData(), events->getSize());
    std::vector<double> hitTimes;
    // Grid-line records share the blob with hits and are left out of the count.
    for (const auto& r : records)
        if (r.kind != plvq::DetectorDisplayEvent::gridLine)
        {
            hitTimes.push_back(r.time);
            EXPECT_GT(r.level, 0.0f);
        }
    ASSERT_EQ(hitTimes.size(), 2u);
    // Each hit lies at the sample after its click's peak (as the generator receives it).
    EXPECT_NEAR(hitTimes[0], 1024.0 / 48000.0, 1.0e-9);
    EXPECT_NEAR(hitTimes[1], 12001.0 / 48000.0, 1.0e-9);

    const auto signalValue = vdOf(idPreTrigSignal);
    const auto* signal = signalValue.getBinaryData();
    ASSERT_NE(signal, nullptr);
    std::vector<PreTriggerPoint> points(signal->getSize() / sizeof(PreTriggerPoint));
    std::memcpy(points.data(), signal->getData(), points.size() * sizeof(PreTriggerPoint));
    float loudest = 0.0f;
    for (const auto& p : points)
        loudest = std::max(loudest, p.upper);
    // The loudest point's upper value matches the louder click's 0.8 peak.
    EXPECT_NEAR(loudest, 0.8f, 1.0e-3f);
}

TEST_F(ProcessorDisplay, TheLaterOfTwoMidiProgramChangesIsPosted)
{
    makeProcessor();
    struct Listener : juce::ValueTree::Listener
    {
        std::vector<int> programs;
        void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
        {
            if (child.hasType(plvq::idMidiPresetChange))
                programs.push_back(static_cast<int>(child[plvq::idVal]));
        }
    } listener;
    processor->guiEventsTree.addListener(&listener);
    // Program 3 at sample 10 and program 5 at sample 600 arrive in the same run; only 5 is
    // expected, and the second updateGuiData must not post it again.
    run(clicks(1024, {}), 512,
        { { 10, juce::MidiMessage::programChange(1, 3) }, { 600, juce::MidiMessage::programChange(1, 5) } });
    processor->updateGuiData();
    processor->updateGuiData();
    processor->guiEventsTree.removeListener(&listener);
    EXPECT_EQ(listener.programs, (std::vector<int> { 5 }));
}

TEST_F(ProcessorDisplay, ANewDisplayRangeRepublishesTheRecords)
{
    makeProcessor();
    params().setProperty(plvq::idEditorsOpen, 1, nullptr);
    run(clicks(48000, { { 1023, 0.5f }, { 12000, 0.8f } }), 512);
    auto countHits = [this] {
        const auto value = vdOf(idEvents);
        int hits = 0;
        if (const auto* block = value.getBinaryData())
            for (size_t offset = 0; offset + 24 <= block->getSize(); offset += 24)
            {
                std::int32_t kind = 0;
                std::memcpy(&kind, static_cast<const char*>(block->getData()) + offset + 8, 4);
                hits += kind != plvq::DetectorDisplayEvent::gridLine ? 1 : 0;
            }
        return hits;
    };

    processor->updateGuiData();
    EXPECT_EQ(countHits(), 2);

    // Both hits ended long before 0.3 s ago: the range change alone brings a blob without them.
    processor->trigTree.getChildWithName(idDispTimeRange).setProperty(plvq::idMin, -0.3, nullptr);
    EXPECT_TRUE(processor->getDisplayEvents().hasNewData());
    processor->updateGuiData();
    EXPECT_EQ(countHits(), 0);
}
