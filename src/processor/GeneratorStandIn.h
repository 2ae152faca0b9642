#pragma once

#include "processor/detector/TriggerEvent.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** Takes the generator's place in the block routine until the sound generator exists: it
    receives each block's trigger events where the generator will, records them with their
    position on the processor's sample clock. Tests read the record to see what the generator
    was told.

    The record is a fixed ring made at construction: when it is full the oldest entries are kept
    and new ones are dropped and counted, so the audio thread never allocates.

    Threads: construction and destruction on the message thread; prepare and reset while audio is
    stopped; renderBlock on the audio thread; the readers on any thread once processing has
    stopped (tests read it between blocks). Units: samples, seconds.
*/
class GeneratorStandIn
{
public:
    /** One received event: its sample on the clock of rendered samples (the sum of all block
        lengths before its block, plus its offset) and the running time of its block's start. */
    struct RecordedEvent
    {
        std::int64_t sample = 0;
        double blockStartSeconds = 0.0;
        TriggerEvent event;
    };

    static constexpr int capacity = 1 << 14;

    GeneratorStandIn();

    /** Nothing to size: the record is made at construction. */
    void prepare(double sampleRate, int maxBlockSamples) noexcept;
    /** The generator's reset silences its voices; the stand-in has none, its record stays. */
    void reset() noexcept {}

    /** Records events[0 .. numEvents - 1] (the end-of-block entry included) of a block of
        numSamples samples. The wet signal is the generator's alone: it writes every sample. */
    void recordBlock(const TriggerEvent* events, int numEvents, int numSamples, double blockStartSeconds) noexcept;

    int getNumRecorded() const noexcept { return numRecorded; }
    const RecordedEvent& getRecorded(int index) const noexcept { return recorded[static_cast<size_t>(index)]; }
    /** Events refused because the record was full. */
    std::int64_t getDroppedCount() const noexcept { return droppedCount; }
    /** Samples rendered so far. */
    std::int64_t getRenderedSamples() const noexcept { return renderedSamples; }
    /** Number of renderBlock calls so far. */
    std::int64_t getNumBlocks() const noexcept { return numBlocks; }

    /** Forgets the record (not the sample clock). */
    void clearRecord() noexcept;

private:
    std::vector<RecordedEvent> recorded;
    int numRecorded = 0;
    std::int64_t droppedCount = 0;
    std::int64_t renderedSamples = 0;
    std::int64_t numBlocks = 0;
};
