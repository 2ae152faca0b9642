#pragma once

#include <vector>

namespace plvq
{
/** One stored modulation rule of a layer ("modrule" child of "modlist") as the voice start reads it.

    min and max are in the stored unit of the target (dB, half steps, octaves, percent, or a speed
    factor for the targets 100..399), already brought into the target's rule value range by
    ModulationDataController. range lists section or point indices, ascending and without
    duplicates; empty means every section or point.

    A plain value; lives inside an immutable ModulationRuleList.
*/
struct ModulationRuleData
{
    int source = 0;
    int target = 0;
    float min = 0.0f;
    float max = 0.0f;
    std::vector<int> range;

    bool operator== (const ModulationRuleData& other) const
    {
        return source == other.source && target == other.target && min == other.min && max == other.max
               && range == other.range;
    }
    bool operator!= (const ModulationRuleData& other) const { return ! operator== (other); }
};
} // namespace plvq
