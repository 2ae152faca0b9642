#pragma once

#include <juce_data_structures/juce_data_structures.h>

/*  The time view that the waveform page and the envelope pages share: "min" and "max", in ms from
    the layers' start markers, of the "visrange" child of "sampler" "params".

    Every page writes the view through write(), and a loaded state keeps a stored view only when
    isWritable() says a page could have written it. So a view the pages made comes back from a
    saved state exactly as it was, and a state cannot bring one that no page could make. The reach
    is fixed rather than taken from the layers: a view outlives the layers it was made for (a layer
    deleted, a file replaced), and some writes have no bound of their own (the envelope graph
    scrolls on for as long as a drag stays at its edge; start moves shift the view each time).

    write() on the message thread, like every edit of the tree; the rest on any thread. No state.
*/
namespace sharedtimeview
{
/** The farthest either end lies from the start markers: 10^9 ms (11.6 days), some seven times the
    longest sample the decoder takes, so that any sample's view with its margins and shifts fits,
    and a damaged state's 1e308 never reaches the pages' single-precision axes. */
inline constexpr double reachMs = 1.0e9;

/** The view of a new instance, also what a stored view that no page could have written becomes. */
inline constexpr int defaultMinMs = 0;
inline constexpr int defaultMaxMs = 1000;

/** Whether a page could have written these ends: whether write() stores them as they are (both
    within ±reachMs, with room between them). */
bool isWritable(double minMs, double maxMs) noexcept;

/** Writes the ends a page computed into view with the undo manager, "min" first, then "max", each
    held within ±reachMs. Writes nothing when that leaves no room between them or an end is NaN
    (no page shows such a view: a display widens it by itself, so the page leaves the view as it
    is), or when view is invalid. An end equal to the stored one makes no undo action. */
void write(juce::ValueTree view, double minMs, double maxMs, juce::UndoManager* undoManager);
} // namespace sharedtimeview
