#pragma once

#include "dsp/filters/Filter.h"

#include <memory>
#include <vector>

namespace plvq
{
/** A new filter for a layer filter type code, with its constructor's values, owned by the caller:
    1 low pass, 2 band pass, 3 high pass, 4 band stop, 5 peak, 6 low shelf, 7 high shelf, 8 comb.
    Any other code (0 = no filter) gives none. Allocates; any thread that may allocate. */
std::unique_ptr<Filter> createFilterByType(int code);

/** A list of filter prototypes: prototype i has type index i, and its place in the filter chooser
    (-1 for a hidden type). Users pick a prototype by type index and clone it.

    Prototypes are not constant: the editors set their parameters to draw chooser curves, so a
    prototype's parameters are those of the last user that set them.

    Threads: a factory lives on one thread (the processor and the editor each own one); cloning
    allocates.
*/
class FilterFactory
{
public:
    FilterFactory() = default;
    virtual ~FilterFactory() = default;

    FilterFactory(const FilterFactory&) = delete;
    FilterFactory& operator=(const FilterFactory&) = delete;

    /** Takes ownership; the prototype's type index becomes the number of prototypes already held.
        Its chooser position is -1 when the type is hidden (0x8000), else chooserPosition, or the
        type index when chooserPosition is below 0. A null prototype is ignored. */
    void addPrototype(Filter* prototype, const int& chooserPosition);
    void addPrototype(std::unique_ptr<Filter> prototype, int chooserPosition);

    int getNumPrototypes() const noexcept { return static_cast<int>(prototypes.size()); }

    /** The prototype at typeIndex clamped to the list; null only for an empty factory. */
    Filter* getPrototype(int typeIndex) const noexcept;

    /** Chooser position of typeIndex, the index clamped to the position list; -1 when empty. */
    int getChooserPosition(int typeIndex) const noexcept;

    /** A clone of the prototype at typeIndex (clamped) with its type index set; null only for an
        empty factory. */
    std::unique_ptr<Filter> createFilter(int typeIndex) const;

    /** Read by the users (input filter chain, equaliser views); written only by addPrototype. */
    std::vector<std::unique_ptr<Filter>> prototypes;
    std::vector<int> chooserPositions;
};
} // namespace plvq
