/*
 * Creates filters either from a fixed layer code through a switch or by cloning prototypes kept in
 * a list. addPrototype gives each prototype the next type index and appends its chooser position
 * to a parallel vector, so both vectors stay the same length and index i of one matches index i of
 * the other. Lookups clamp the index to the list instead of failing, and createFilter clones the
 * chosen prototype and copies its type index onto the clone.
 */
#include "dsp/filters/FilterFactory.h"

#include "dsp/filters/Comb1Filter.h"
#include "dsp/filters/VariFilterBandpass.h"
#include "dsp/filters/VariFilterBandstop.h"
#include "dsp/filters/VariFilterHighpass.h"
#include "dsp/filters/VariFilterHighshelf.h"
#include "dsp/filters/VariFilterLowpass.h"
#include "dsp/filters/VariFilterLowshelf.h"
#include "dsp/filters/VariFilterPeak.h"

#include <algorithm>
#include <cstdint>

namespace plvq
{
std::unique_ptr<Filter> createFilterByType(int code)
{
    switch (code)
    {
        case 1: return std::make_unique<VariFilterLowpass>();
        case 2: return std::make_unique<VariFilterBandpass>();
        case 3: return std::make_unique<VariFilterHighpass>();
        case 4: return std::make_unique<VariFilterBandstop>();
        case 5: return std::make_unique<VariFilterPeak>();
        case 6: return std::make_unique<VariFilterLowshelf>();
        case 7: return std::make_unique<VariFilterHighshelf>();
        case 8: return std::make_unique<Comb1Filter>();
        default: return nullptr;
    }
}

void FilterFactory::addPrototype(Filter* prototype, const int& chooserPosition)
{
    // Wraps the raw pointer and forwards it, so a null pointer is dropped by the other overload.
    addPrototype(std::unique_ptr<Filter>(prototype), chooserPosition);
}

void FilterFactory::addPrototype(std::unique_ptr<Filter> prototype, int chooserPosition)
{
    if (prototype == nullptr)
        return;

    // Read before push_back, so the first prototype gets 0, the second 1, and so on.
    const int typeIndex = getNumPrototypes();
    prototype->typeIndex = typeIndex;

    // Hidden is bit 15: the sign bit of the word's low 16 bits.
    const auto low16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(prototype->getTypeFlags() & 0xffffu));
    // For example, GainFilter's word 0x8014 has low bits 0x8014, which is negative as int16, so it
    // is hidden.
    const bool hidden = low16 < 0;

    prototypes.push_back(std::move(prototype));
    // For example, a visible prototype added at index 3 with chooserPosition -1 gets position 3.
    chooserPositions.push_back(hidden ? -1 : (chooserPosition < 0 ? typeIndex : chooserPosition));
}

Filter* FilterFactory::getPrototype(int typeIndex) const noexcept
{
    if (prototypes.empty())
        return nullptr;

    // For example, with six prototypes, -1 gives index 0 and 99 gives index 5.
    return prototypes[static_cast<size_t>(std::clamp(typeIndex, 0, getNumPrototypes() - 1))].get();
}

int FilterFactory::getChooserPosition(int typeIndex) const noexcept
{
    if (chooserPositions.empty())
        return -1;

    const int last = static_cast<int>(chooserPositions.size()) - 1;
    return chooserPositions[static_cast<size_t>(std::clamp(typeIndex, 0, last))];
}

std::unique_ptr<Filter> FilterFactory::createFilter(int typeIndex) const
{
    auto* prototype = getPrototype(typeIndex);
    if (prototype == nullptr)
        return nullptr;

    auto filter = prototype->clone();
    // A clone carries its constructor's type index, not the prototype's, so it is copied here.
    if (filter != nullptr)
        filter->typeIndex = prototype->typeIndex;
    return filter;
}
} // namespace plvq
