/*
 * Records each block's trigger events with absolute sample positions into a vector sized once at
 * construction, counting those that do not fit.
 */
#include "processor/GeneratorStandIn.h"

GeneratorStandIn::GeneratorStandIn() : recorded(static_cast<size_t>(capacity))
{
}

void GeneratorStandIn::prepare(double, int) noexcept
{
}

void GeneratorStandIn::recordBlock(const TriggerEvent* events, int numEvents, int numSamples,
                                   double blockStartSeconds) noexcept
{
    for (int i = 0; i < numEvents; ++i)
    {
        // Once full, the rest of this block and all later events are dropped until clearRecord.
        if (numRecorded >= capacity)
        {
            droppedCount += numEvents - i;
            break;
        }
        recorded[static_cast<size_t>(numRecorded++)] = { renderedSamples + events[i].offset, blockStartSeconds,
                                                         events[i] };
    }

    renderedSamples += numSamples > 0 ? numSamples : 0;
    ++numBlocks;
}

void GeneratorStandIn::clearRecord() noexcept
{
    numRecorded = 0;
    droppedCount = 0;
}
