#pragma once

#include <juce_core/juce_core.h>

/** The rules by which the trigger display's threshold handles and typed values move the two
    thresholds ("thresholdmin" and "thresholdmax" of "trig" "params", in dB). The thresholds stay
    within -100..20 dB with the upper at least 1 dB above the lower after every edit.

    Dragging the lower threshold below -100 dB raises the upper threshold by the overshoot. A drag
    arrives as many small steps, each starting from the thresholds the previous one stored, so a
    gesture carries the overshoot it has already added (the deepest one reached): each step adds
    only what it gains on top, and the result does not depend on how the drag is cut into steps.

    Plain functions; any thread. */
struct ThresholdRules
{
    struct Pair
    {
        float lowerDb = -40.0f;
        float upperDb = 0.0f;
    };

    /** What one drag gesture has done so far; a new gesture starts from a fresh one. */
    struct Gesture
    {
        float overshootDb = 0.0f; ///< the deepest overshoot below the floor added to the upper threshold
    };

    static constexpr float floorDb = -100.0f;
    static constexpr float ceilingDb = 20.0f;
    static constexpr float gapDb = 1.0f;

    /** The lower threshold dragged (or Alt-reset) to v. A v that is not finite changes nothing. */
    static Pair lowerDragged(Pair current, float v, Gesture& gesture);
    /** The upper threshold dragged, reset or typed to v. A v that is not finite changes nothing. */
    static Pair upperMoved(Pair current, float v);
    /** A value typed for the lower threshold: below the floor it is held at the floor without
        raising the upper threshold. */
    static Pair lowerTyped(Pair current, float v);
    /** Typed text as dB: leading blanks skipped, text that does not start with a number (or that
        reads as infinity or NaN) counts as 0. */
    static float parseTyped(const juce::String& text);

private:
    /** The lower threshold within floor .. ceiling - gap, the upper within lower + gap .. ceiling. */
    static Pair limited(Pair p);
};
