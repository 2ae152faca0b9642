#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Keeps numbers that are not finite out of settings taken from files. juce::var turns a text
    such as "nan", "-inf" or "1e999" into that value wherever a reader takes it as a number (the
    host parameters do), so such a text would reach the audio thread as NaN or infinity just as a
    non-finite double would.

    Threads: any; no state.
*/
class FiniteSettings
{
public:
    /** True for a double that is not finite and for a text that reads as one: "nan", "inf",
        "infinity" (any case, with a sign or not), or a decimal beyond the double range. Other
        texts, such as a label that starts with "Inf", are not numbers and stay. */
    static bool isNonFiniteNumber(const juce::var& value);

    /** Removes, from tree and every descendant, each property for which isNonFiniteNumber holds. */
    static void removeNonFiniteNumbers(juce::ValueTree tree);
};
