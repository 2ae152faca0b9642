#include "ui/modulation/ModulationRuleEdits.h"

#include "frame/LibraryKeys.h"
#include "frame/ModulationRanges.h"
#include "frame/TreeUtilities.h"
#include "sound/modulation/ModulationIds.h"
#include "sound/modulation/ModulationTargetValueClass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace modulationrules
{
int readCode(const juce::var& value)
{
    if (value.isInt() || value.isBool())
        return static_cast<int>(value);
    double number = 0.0;
    if (value.isDouble() || value.isInt64())
        number = static_cast<double>(value);
    else if (value.isString())
        number = value.toString().getDoubleValue();
    if (std::isnan(number))
        return 0;
    constexpr auto lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(number, lowest, highest));
}

const plvq::ParameterRange* ruleValueRange(int targetCode)
{
    const auto valueClass = plvq::modulationTargetValueClass(targetCode);
    if (valueClass < 0 || valueClass >= numModulationValueClasses)
        return nullptr;
    return ruleValueRanges[static_cast<size_t>(valueClass)];
}

juce::String controllerSourceText(int sourceCode)
{
    using namespace plvq::modulationsource;
    if (sourceCode < midiControllerBase || sourceCode > midiControllerBase + 128)
        return {};
    return "midi cc #" + juce::String(sourceCode - midiControllerBase);
}

juce::String normaliseRangeFilter(const juce::String& text)
{
    std::set<int> numbers;
    plvq::parseNumberList(text, numbers);
    return plvq::numberListToString(numbers);
}

juce::String normaliseTypedRangeFilter(const juce::String& text)
{
    // The number-list reader drops a single number whose piece starts with a blank; a user typing
    // the list as the tooltip shows it ("0-4, 6, 8") means every number.
    juce::StringArray pieces;
    pieces.addTokens(text, ",", {});
    for (auto& piece : pieces)
        piece = piece.trim();
    return normaliseRangeFilter(pieces.joinIntoString(","));
}

namespace
{
/** The value at the normalised position of value in from, limited to 0..1, in to. A position that
    is not a number is carried as it is, so a stored NaN stays NaN (the generator mends it). */
double carryOver(const juce::var& stored, const plvq::ParameterRange& from, const plvq::ParameterRange& to)
{
    const auto value = static_cast<double>(stored);
    if (std::isnan(value))
        return value;
    // Beyond the float range the conversion to float would be undefined; such a value lies past
    // either end of every range anyway.
    constexpr auto largest = static_cast<double>(std::numeric_limits<float>::max());
    auto position = from.convertTo0to1(static_cast<float>(std::clamp(value, -largest, largest)));
    if (! std::isnan(position))
        position = std::clamp(position, 0.0f, 1.0f);
    return static_cast<double>(to.convertFrom0to1(position));
}
} // namespace

void convertValuesForTarget(juce::ValueTree rule, int newTarget, juce::UndoManager* undoManager)
{
    if (! rule.isValid())
        return;
    const auto* newRange = ruleValueRange(newTarget);
    const auto* oldRange = ruleValueRange(readCode(rule.getProperty(plvq::idTarget, 0)));
    if (newRange == nullptr || oldRange == nullptr || newRange == oldRange)
        return;
    const auto min = carryOver(rule.getProperty(plvq::idMin, 0.0), *oldRange, *newRange);
    const auto max = carryOver(rule.getProperty(plvq::idMax, 0.0), *oldRange, *newRange);
    rule.setProperty(plvq::idMin, min, undoManager);
    rule.setProperty(plvq::idMax, max, undoManager);
}

std::vector<RuleInList> rulesWithParents(const juce::Array<juce::ValueTree>& trees)
{
    std::vector<RuleInList> result;
    for (const auto& tree : trees)
    {
        if (! tree.isValid() || ! tree.getParent().isValid())
            continue;
        const auto seen = std::any_of(result.begin(), result.end(), [&](const RuleInList& r) { return r.rule == tree; });
        if (! seen)
            result.push_back({ tree, tree.getParent() });
    }
    return result;
}
} // namespace modulationrules
