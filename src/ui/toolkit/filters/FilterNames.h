#pragma once

#include <juce_core/juce_core.h>

namespace plvq
{
/** A filter type's name as the editor shows it: the filter classes name themselves in zero-
    terminated Latin-1 text (null gives an empty name). */
inline juce::String filterDisplayName(const char* latin1Name)
{
    juce::String result;
    if (latin1Name != nullptr)
        for (auto* c = reinterpret_cast<const unsigned char*>(latin1Name); *c != 0; ++c)
            result += juce::String::charToString((juce::juce_wchar) *c);
    return result;
}
} // namespace plvq
