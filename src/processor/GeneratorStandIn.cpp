#include "processor/GeneratorStandIn.h"

#include "dsp/VectorOps.h"

GeneratorStandIn::GeneratorStandIn() : recorded(static_cast<size_t>(capacity))
{
}

void GeneratorStandIn::prepare(double, int) noexcept
{
}

void GeneratorStandIn::renderBlock(const TriggerEvent* events, int numEvents, float* const* wet, int numWetChannels,
                                   int numSamples, double blockStartSeconds) noexcept
{
    for (int i = 0; i < numEvents; ++i)
    {
        if (numRecorded >= capacity)
        {
            droppedCount += numEvents - i;
            break;
        }
        recorded[static_cast<size_t>(numRecorded++)] = { renderedSamples + events[i].offset, blockStartSeconds,
                                                         events[i] };
    }

    for (int channel = 0; channel < numWetChannels; ++channel)
        plvq::vec::clear(wet[channel], numSamples);

    renderedSamples += numSamples > 0 ? numSamples : 0;
    ++numBlocks;
}

void GeneratorStandIn::clearRecord() noexcept
{
    numRecorded = 0;
    droppedCount = 0;
}
