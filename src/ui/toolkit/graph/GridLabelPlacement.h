#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace plvq
{
/** Where a graph's grid label goes when its usual place beside its tick does not show it whole
    and clear: its ink past the graph's edge (the label of the last tick of an axis), crossed by a
    tick or a grid line, or under a handle or a button over the graph.

    The label keeps its usual place when that is clear. Otherwise it goes to the other side of its
    tick, or slides along its axis from either place, a step at a time, as far as needed to be
    clear; the nearest clear place to the usual one wins, and of two alike the one towards the
    middle of the axis. With no clear place within reach it is moved just inside the graph, drawn
    whole. Sizes in the graph's pixels. Any thread (nothing here touches shared state). */
struct GridLabelPlacement
{
    juce::Rectangle<float> ink;  ///< the label's ink at its usual place
    bool movesAlongX = false;    ///< the label of an axis across the graph moves sideways
    float tickPosition = 0.0f;   ///< where its tick stands along its axis
    juce::Rectangle<float> room; ///< what the ink must stay inside: the graph, less a margin
    std::vector<juce::Rectangle<float>> marks;     ///< ticks and grid lines that must not cross the ink
    std::vector<juce::Rectangle<float>> keepClear; ///< handles, buttons and other labels' ink

    /** How far from the edges of the graph a label's ink stays: touching the frame reads as cut. */
    static constexpr float edgeMarginPx = 2.0f;
    /** How far a label's ink stays from its own tick once it has to move (a label run up
        against its tick reads as part of it). */
    static constexpr float markClearancePx = 1.0f;
    /** How far a label slides along its axis at most, on either side of either place. */
    static constexpr float reachPx = 30.0f;
    /** Labels are drawn in whole pixels: every shift is one. */
    static constexpr float stepPx = 1.0f;

    /** The shift that takes the label to its place (none when the usual place is clear). */
    juce::Point<float> findShift() const;
    /** Whether ink at that place is inside the room and clear of every mark (of the label's own
        tick by clearance) and every keep-clear area. */
    bool isClear(juce::Rectangle<float> placedInk, float clearance = 0.0f) const;
};
} // namespace plvq
