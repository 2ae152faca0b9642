/*
 * Orders two files by a case-ignoring natural comparison of their names without extension, using
 * the extensions only to break ties.
 */
#include "frame/NaturalFileComparator.h"

int NaturalFileComparator::compareElements (const juce::File& first, const juce::File& second)
{
    constexpr bool caseSensitive = false;

    if (const auto byName = first.getFileNameWithoutExtension().compareNatural (
            second.getFileNameWithoutExtension(), caseSensitive);
        byName != 0)
        return byName;

    // Reached only when the names tie, as with "kick2.wav" against "kick2.aif".
    return first.getFileExtension().compareNatural (second.getFileExtension(), caseSensitive);
}
