/*
 * Linear pan mapping whose text carries a side letter. A value is written as its magnitude,
 * rounded to a whole number, followed by L or R, and the letters in the text decide the side when
 * it is read back.
 */
#include "frame/ranges/ParameterRangePan.h"

#include <charconv>

namespace plvq
{
namespace
{
juce::String sideText(float amount, char side)
{
    char buffer[64];
    // The output stops two bytes short of the buffer's end, leaving room for the side letter and
    // the terminator; fixed format with precision 0 turns 29.6 into "30".
    auto result = std::to_chars(buffer, buffer + sizeof(buffer) - 2, static_cast<double>(amount),
                                std::chars_format::fixed, 0);
    *result.ptr++ = side;
    *result.ptr = '\0';
    return juce::String(buffer);
}
} // namespace

ParameterRangePan::ParameterRangePan(const juce::String& unitText, juce::Range<float> range)
    : ParameterRange(unitText, range)
{
}

juce::String ParameterRangePan::getTextForValue(float value) const
{
    const float v = nanToStart(value);
    if (v < 0.0f)
        return sideText(-v, 'L');
    if (v > 0.0f)
        return sideText(v, 'R');
    return "0";
}

float ParameterRangePan::getValueForText(const juce::String& text) const
{
    const float amount = readLeadingNumber(text);
    // This is tested before the side letters because "centre" contains an 'r' and would otherwise
    // read as right.
    if (text.containsIgnoreCase("of") || text.containsIgnoreCase("cen"))
        return 0.0f;
    // The letter sets the sign whatever the number's own sign is: "-30R" gives 30 and "30L" gives
    // -30, and 'l' is tested first.
    if (text.containsIgnoreCase("l"))
        return -std::abs(amount);
    if (text.containsIgnoreCase("r"))
        return std::abs(amount);
    return amount;
}
} // namespace plvq
