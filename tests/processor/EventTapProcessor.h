#pragma once

#include "processor/Thudra3AudioProcessor.h"

#include <algorithm>
#include <cstdint>

/** The product's processor with a tap on what its generator is told. After each chunk of the
    block routine it copies the chunk's trigger events (the list the generator walked, closed by
    the end-of-block entry), each with its sample on the clock of rendered samples and the running
    time of its chunk's start. The product keeps no such record: the tests' own subclass makes it,
    where the base hands each chunk to process.

    The tap's room is made at construction: when it is full the oldest entries are kept and new
    ones are dropped and counted (a FixedCapacityList, as the block's own event list), so the block
    routine still neither allocates nor locks.

    Threads: as the processor's; the readers between blocks. Units: samples, seconds.
*/
class EventTapProcessor : public Thudra3AudioProcessor
{
public:
    /** One event the generator was told: its sample on the clock of rendered samples (the sum of
        all chunk lengths before its chunk, plus its offset) and the running time of its chunk's
        start. */
    struct TappedEvent
    {
        std::int64_t sample = 0;
        double blockStartSeconds = 0.0;
        TriggerEvent event;
    };

    EventTapProcessor() { tapped.prepare(1 << 14); }

    using Thudra3AudioProcessor::process;
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const double blockStartSeconds = getRunningTime();
        Thudra3AudioProcessor::process(buffer, midi);

        for (const auto& event : getTriggerEvents())
            tapped.push({ renderedSamples + event.offset, blockStartSeconds, event });
        // The block routine renders no more than its buffers hold.
        renderedSamples += std::clamp(buffer.getNumSamples(), 0, bufferSamples);
        ++numChunks;
    }

    int getNumTapped() const noexcept { return tapped.size(); }
    const TappedEvent& getTapped(int index) const noexcept { return tapped[index]; }
    /** Events refused since construction because the tap was full. */
    std::int64_t getDroppedCount() const noexcept { return tapped.getDroppedCount(); }
    /** Number of chunks the block routine has run. */
    std::int64_t getNumChunks() const noexcept { return numChunks; }

    /** Forgets the tapped events (not the sample clock nor the dropped count). */
    void clearTapped() noexcept { tapped.clear(); }

private:
    FixedCapacityList<TappedEvent> tapped;
    std::int64_t renderedSamples = 0;
    std::int64_t numChunks = 0;
};
