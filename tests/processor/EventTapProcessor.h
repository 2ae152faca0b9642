#pragma once

#include "processor/Thudra3AudioProcessor.h"

#include <algorithm>
#include <cstdint>
#include <vector>

/** The product's processor with a tap on what its generator is told. After each chunk of the
    block routine it copies the chunk's trigger events (the list the generator walked, closed by
    the end-of-block entry), each with its sample on the clock of rendered samples and the running
    time of its chunk's start. The product keeps no such record: the tests' own subclass makes it,
    where the base hands each chunk to process.

    The tap's room is made at construction: when it is full the oldest entries are kept and new
    ones are dropped and counted, so the block routine still neither allocates nor locks.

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

    static constexpr int capacity = 1 << 14;

    EventTapProcessor() : tapped(static_cast<size_t>(capacity)) {}

    using Thudra3AudioProcessor::process;
    void process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const double blockStartSeconds = getRunningTime();
        Thudra3AudioProcessor::process(buffer, midi);

        const auto& events = getTriggerEvents();
        for (int i = 0; i < events.size(); ++i)
        {
            if (numTapped >= capacity)
            {
                droppedCount += events.size() - i;
                break;
            }
            tapped[static_cast<size_t>(numTapped++)] = { renderedSamples + events[i].offset, blockStartSeconds,
                                                         events[i] };
        }
        // The block routine renders no more than its buffers hold.
        renderedSamples += std::clamp(buffer.getNumSamples(), 0, bufferSamples);
        ++numChunks;
    }

    int getNumTapped() const noexcept { return numTapped; }
    const TappedEvent& getTapped(int index) const noexcept { return tapped[static_cast<size_t>(index)]; }
    /** Events refused because the tap was full. */
    std::int64_t getDroppedCount() const noexcept { return droppedCount; }
    /** Number of chunks the block routine has run. */
    std::int64_t getNumChunks() const noexcept { return numChunks; }

    /** Forgets the tapped events (not the sample clock). */
    void clearTapped() noexcept
    {
        numTapped = 0;
        droppedCount = 0;
    }

private:
    std::vector<TappedEvent> tapped;
    int numTapped = 0;
    std::int64_t droppedCount = 0;
    std::int64_t renderedSamples = 0;
    std::int64_t numChunks = 0;
};
