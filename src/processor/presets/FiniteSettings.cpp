/*
 * Finds non-finite numbers, held as doubles or as number texts, and strips them from a whole tree.
 */
#include "processor/presets/FiniteSettings.h"

#include <cmath>

bool FiniteSettings::isNonFiniteNumber(const juce::var& value)
{
    if (value.isDouble())
        return ! std::isfinite(static_cast<double>(value));
    if (! value.isString())
        return false;

    auto text = value.toString().trim();
    // One leading sign is dropped, so "-inf" and "+NaN" match the names below.
    if (text.startsWithChar('+') || text.startsWithChar('-'))
        text = text.substring(1);
    if (text.equalsIgnoreCase("nan") || text.equalsIgnoreCase("inf") || text.equalsIgnoreCase("infinity"))
        return true;
    // Only texts made of digits, dots, exponent letters and signs are parsed, so "1e999" overflows
    // and counts, while "Infinite" stays.
    return text.isNotEmpty() && text.containsOnly("0123456789.eE+-") && ! std::isfinite(text.getDoubleValue());
}

void FiniteSettings::removeNonFiniteNumbers(juce::ValueTree tree)
{
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto name = tree.getPropertyName(i);
        if (isNonFiniteNumber(tree.getProperty(name)))
            tree.removeProperty(name, nullptr);
    }
    for (auto child : tree)
        removeNonFiniteNumbers(child);
}
