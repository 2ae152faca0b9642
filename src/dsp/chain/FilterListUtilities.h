#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace plvq
{
/** Edits of the input equaliser's band list that the equaliser views share.

    Threads: message thread (it writes the data tree).
*/
class FilterListUtilities
{
public:
    /** filtersTree: the "filters" node under "eq". */
    explicit FilterListUtilities (juce::ValueTree filtersTree) : filters (std::move (filtersTree)) {}

    /** Clears "selected" on every band but keep, last band first, through undoManager (may be
        null). Returns true when any band changed. */
    bool deselectAllExcept (const juce::ValueTree& keep, juce::UndoManager* undoManager);

private:
    juce::ValueTree filters;
};
} // namespace plvq
