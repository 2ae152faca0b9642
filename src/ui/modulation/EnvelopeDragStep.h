#pragma once

#include "ui/modulation/EnvelopeEditMaths.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace plvq
{
/** What the steps of one point or box drag of the envelope graph write. Every step starts again
    from the envelope as it was at the press; a stage is written when its new duration or level
    differs from the press, now or at an earlier step of the same drag (so a point that returns
    home is written back), and the stages the constraints may set (the ends, the loop points) are
    written at every step. Any other stage still holds what the new step would write, so a step
    writes in proportion to the points it moves, not to all points of the envelope.

    Plain data, no component; message thread (it reads the press's copy of the envelope). Times
    in ms, values 0..1. */
class EnvelopeDragStep
{
public:
    /** Starts a drag from the envelope as it was at the press (a copy nothing else edits), with
        the points selected when the drag starts and the stages written at every step. */
    void begin(const juce::ValueTree& pressedEnvelope, std::vector<bool> selectedPoints,
               const std::vector<int>& alwaysWritten);

    /** Whether begin was given this copy of the envelope, with count points. */
    bool isFor(const juce::ValueTree& pressedEnvelope, int count) const;

    /** The points as they were at the press. */
    const std::vector<EnvelopePoint>& getStartPoints() const noexcept { return startPoints; }
    /** The points selected when the drag started. */
    const std::vector<bool>& getSelected() const noexcept { return selected; }

    /** The stages to write for a step that sets these durations (the first ignored, as stored)
        and levels, in index order. */
    const std::vector<int>& stagesToWrite(const std::vector<double>& durations, const std::vector<EnvelopePoint>& points);

private:
    juce::ValueTree pressed;
    std::vector<EnvelopePoint> startPoints;
    std::vector<juce::var> startDurations, startTargets;
    std::vector<bool> selected;
    std::vector<bool> touched;
    std::vector<int> toWrite;
};
} // namespace plvq
