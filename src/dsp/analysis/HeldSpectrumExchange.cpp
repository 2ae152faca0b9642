#include "dsp/analysis/HeldSpectrumExchange.h"

#include <cstddef>

HeldSpectrumExchange::HeldSpectrumExchange (int maxBins)
{
    for (auto& slot : slots)
        slot.values.assign ((std::size_t) maxBins, 0.0f);
}

void HeldSpectrumExchange::publish() noexcept
{
    // acq_rel: the release publishes this slot's contents, the acquire makes the slot coming
    // back (last read by the reader) safe to overwrite.
    writeIndex = middle.exchange (writeIndex | freshBit, std::memory_order_acq_rel) & ~freshBit;
}

const HeldSpectrumExchange::Slot& HeldSpectrumExchange::latest() noexcept
{
    if ((middle.load (std::memory_order_relaxed) & freshBit) != 0)
        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & ~freshBit;

    return slots[readIndex];
}
