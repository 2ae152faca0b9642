#pragma once

#include "dsp/filters/Filter.h"

#include <array>
#include <memory>

namespace plvq
{
/** One input-equaliser band as plain numbers, read from its "filter" node on the message thread.
    Values are stored at single precision, as read; clamping happens where a filter takes them. */
struct FilterListBandRecord
{
    double frequencyHz = 1000.0;
    double gainDb = 0.0;
    double bandwidthOctaves = 1.0;
    double poles = 2.0;
    double type = -1.0;   ///< index into the filter factory, an integer
    double enabled = 1.0; ///< 1 on, 0 off

    /** The fields whose change asks for a new filter (a crossfaded rebuild). */
    bool sameStructureAs (const FilterListBandRecord& other) const noexcept
    {
        return poles == other.poles && type == other.type && enabled == other.enabled;
    }

    bool operator== (const FilterListBandRecord& o) const noexcept
    {
        return frequencyHz == o.frequencyHz && gainDb == o.gainDb && bandwidthOctaves == o.bandwidthOctaves
            && sameStructureAs (o);
    }
};

/** Everything the input filter chain's audio side needs from the data tree, handed over as one
    immutable object: the bands in tree order (at most maxBands), and for each band whose
    structure differs from what the audio side last took, a filter already cloned and designed
    for that structure, so the audio thread never allocates.

    Threads: built and freed on the message thread; read (and its filters taken) by the audio
    thread between the two.
*/
struct FilterListSnapshot
{
    /** Bands beyond this pass unfiltered: a state cannot make the chain hold unbounded filters. */
    static constexpr int maxBands = 32;

    int numBands = 0;
    std::array<FilterListBandRecord, maxBands> bands {};
    std::array<std::unique_ptr<Filter>, maxBands> prebuilt {};
};
} // namespace plvq
