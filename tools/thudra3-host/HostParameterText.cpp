/*
 * Turns typed text into a parameter value and builds the text that describes a parameter. parse
 * takes either a strict number, tested by isPlainNumber and converted with strtod, or a word that
 * round-trips through the range's own text conversion. It then checks the value against the range
 * and its steps. describeRange and describeDefault format numbers through numberText and add the
 * unit through withUnit.
 */
#include "HostParameterText.h"

#include <cmath>
#include <cstdlib>

namespace
{
/** An optional sign, digits with at most one decimal point, an optional exponent: the whole text. */
bool isPlainNumber(const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;

    // digits counts the digits on both sides of the point, so "-" or "." alone fail while ".5" and
    // "5." pass.
    int digits = 0;
    while (juce::CharacterFunctions::isDigit(*p))
        ++p, ++digits;
    if (*p == '.')
    {
        ++p;
        while (juce::CharacterFunctions::isDigit(*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return false;

    // An exponent needs at least one digit: "1e" and "1e+" are refused, "1e-1" is taken.
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        if (!juce::CharacterFunctions::isDigit(*p))
            return false;
        while (juce::CharacterFunctions::isDigit(*p))
            ++p;
    }
    // p is empty only at the terminating character, so any trailing text, as in "12dB", makes the
    // whole text fail.
    return p.isEmpty();
}

juce::String numberText(float value)
{
    // Six decimals, then trailing zeros and the point are cut: -30 gives "-30.000000", then
    // "-30.", then "-30"; 2.5 gives "2.5".
    return juce::String((double) value, 6, false).trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

juce::String withUnit(const juce::String& text, const plvq::ParameterRange& range)
{
    return range.getUnit().isEmpty() ? text : text + " " + range.getUnit();
}
} // namespace

juce::Result HostParameterText::parse(const plvq::HostParam& parameter, const juce::String& textIn, float& value)
{
    const auto& range = parameter.getRange();
    const auto text = textIn.trim();
    // Every refusal quotes the untrimmed text and the full range, so all the failures read alike.
    const auto refuse = [&]
    {
        return juce::Result::fail("The value '" + textIn + "' is not valid for " + parameter.getName(128)
                                  + ": it takes " + describeRange(parameter));
    };

    float candidate = 0.0f;
    if (isPlainNumber(text))
    {
        const double number = std::strtod(text.toRawUTF8(), nullptr);
        // isfinite catches an overflow such as "1e999". The 1e30 bound also refuses "1e40" before
        // the cast to float, whose largest finite value is near 3.4e38.
        if (!std::isfinite(number) || std::abs(number) > 1.0e30)
            return refuse();
        candidate = (float) number;
    }
    else
    {
        // A word counts when the parameter shows it for the value it stands for.
        candidate = range.getValueForText(text);
        // A word is taken only when the found value shows as the same text, ignoring case. For
        // example, a word that maps to -80 and shows as that word again passes, while text that
        // shows as something else is refused. Empty text is refused on its own.
        if (text.isEmpty() || !range.getTextForValue(candidate).equalsIgnoreCase(text))
            return refuse();
    }

    // start and end may come in either order. The negated test also refuses NaN.
    const auto low = std::min(range.start, range.end), high = std::max(range.start, range.end);
    if (!(candidate >= low && candidate <= high))
        return refuse();
    // For a range of whole steps, 0.5 is refused and 1.0 is taken.
    if (range.isDiscrete() && candidate != std::round(candidate))
        return refuse();

    value = candidate;
    return juce::Result::ok();
}

juce::String HostParameterText::describeRange(const plvq::HostParam& parameter)
{
    const auto& range = parameter.getRange();
    // A two-step 0..1 range is described by the texts it shows for 0 and 1, followed by the
    // numbers.
    if (range.isDiscrete() && range.start == 0.0f && range.end == 1.0f && range.getNumSteps() == 2)
        return range.getTextForValue(0.0f) + " or " + range.getTextForValue(1.0f) + " (0 or 1)";

    auto text = withUnit(numberText(range.start) + " .. " + numberText(range.end), range);
    // Each labelled value is appended after the numeric range, with its number.
    for (const auto& label : range.valueLabels)
        text << ", \"" << label.text << "\" = " << numberText(label.value);
    return text;
}

juce::String HostParameterText::describeDefault(const plvq::HostParam& parameter)
{
    const auto& range = parameter.getRange();
    // The default is stored normalised to 0..1, so it is converted into the parameter's own units
    // before it is shown.
    const auto value = range.convertFrom0to1(parameter.getDefaultValue());
    const auto text = range.getTextForValue(value);
    // The unit is added only to a numeric text, so a word is never followed by a unit.
    return isPlainNumber(text) ? withUnit(text, range) : text;
}
