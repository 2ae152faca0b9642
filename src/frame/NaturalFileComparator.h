#pragma once

#include <juce_core/juce_core.h>

/** Orders files as a person reads their names: "kick2" before "kick10", letter case ignored.
    The names without extension decide first (juce::String::compareNatural, so runs of digits
    compare by value); equal names are ordered by their extensions the same way.

    Usable with juce::Array::sort (compareElements) and with std::sort (operator()). Stateless;
    any thread. */
class NaturalFileComparator
{
public:
    /** Negative when first sorts before second, positive when after, 0 when they tie. */
    static int compareElements (const juce::File& first, const juce::File& second);

    /** Strict "sorts before", for the standard algorithms. */
    bool operator() (const juce::File& first, const juce::File& second) const
    {
        return compareElements (first, second) < 0;
    }
};
