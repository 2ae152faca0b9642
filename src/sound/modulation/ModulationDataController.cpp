#include "sound/modulation/ModulationDataController.h"

#include "frame/LibraryKeys.h"
#include "frame/ModulationRanges.h"
#include "frame/ProductKeys.h"
#include "frame/TreeUtilities.h"
#include "sound/modulation/ModulationIds.h"
#include "sound/modulation/ModulationTargetValueClass.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace plvq
{
namespace
{
/** A property as a double: numbers as they are, text read as a number, anything else 0. */
double readNumber (const juce::var& value)
{
    if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        return static_cast<double> (value);
    if (value.isString())
        return value.toString().getDoubleValue();
    return 0.0;
}

/** A property as an int. juce::var's own conversion casts a double straight to int, which is
    undefined for NaN and for values beyond the int range; those read as 0 or the nearest limit. */
int readInt (const juce::var& value)
{
    if (value.isInt() || value.isBool())
        return static_cast<int> (value);

    const double number = value.isInt64() ? static_cast<double> (static_cast<juce::int64> (value)) : readNumber (value);
    if (std::isnan (number))
        return 0;

    constexpr double lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr double highest = static_cast<double> (std::numeric_limits<int>::max());
    return static_cast<int> (std::clamp (number, lowest, highest));
}

/** A rule's "min" or "max": a value that is not a finite number reads as 0; a finite one is
    limited to the rule value range of the target's class (when the class has one). */
float readRuleValue (const juce::var& value, int target)
{
    double number = readNumber (value);
    if (! std::isfinite (number))
        return 0.0f;

    if (const auto* range = ruleValueRanges[static_cast<size_t> (modulationTargetValueClass (target))])
    {
        const auto low = static_cast<double> (std::min (range->start, range->end));
        const auto high = static_cast<double> (std::max (range->start, range->end));
        number = std::clamp (number, low, high);
    }
    else
    {
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        number = std::clamp (number, -largest, largest);
    }

    return static_cast<float> (number);
}

bool isRuleProperty (const juce::Identifier& property)
{
    return property == idSource || property == idTarget || property == idMin || property == idMax
           || property == idRange;
}
} // namespace

ModulationDataController::ModulationDataController (juce::ValueTree modlistToFollow,
                                                    ModulationRuleList::Ptr current,
                                                    PublishFunction publish)
    : modlist (std::move (modlistToFollow)), rules (std::move (current)), publishFunction (std::move (publish))
{
    modlist.addListener (this);
}

ModulationDataController::ModulationDataController (juce::ValueTree modlistToFollow)
    : ModulationDataController (std::move (modlistToFollow), nullptr, nullptr)
{
}

ModulationDataController::~ModulationDataController()
{
    modlist.removeListener (this);
}

void ModulationDataController::readRules()
{
    if (! publishFunction)
        return;

    publish (buildRules (modlist));
}

void ModulationDataController::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! publishFunction || modlist.getNumChildren() == 0 || ! isRuleProperty (property))
        return;

    const int ruleIndex = modlist.indexOf (tree);
    const int numRecords = rules != nullptr ? rules->size() : 0;
    if (ruleIndex < 0 || ruleIndex >= numRecords)
        return;

    // The whole record is read again from its node: a new target can move "min" and "max" into
    // another value range, and the record then always equals what readRules would build.
    auto record = readRule (tree);
    if (record == (*rules)[ruleIndex])
        return;

    auto records = rules->getRules();
    records[static_cast<size_t> (ruleIndex)] = std::move (record);
    publish (new ModulationRuleList (std::move (records)));
}

void ModulationDataController::addRule (juce::UndoManager* undoManager)
{
    if (! modlist.isValid())
        return;

    juce::ValueTree rule (idModRule);
    rule.setProperty (idSource, 0, nullptr);
    rule.setProperty (idTarget, 0, nullptr);
    rule.setProperty (idMin, 0.0, nullptr);
    rule.setProperty (idMax, 0.0, nullptr);
    modlist.appendChild (rule, undoManager);
}

void ModulationDataController::setRangeFromText (const juce::String& text, ModulationRuleData& record)
{
    record.range.clear();
    if (text.isEmpty())
        return;

    std::set<int> indices;
    parseNumberList (text, indices);

    for (const int index : indices)
        if (index >= 0 && index < modulationtarget::familySize)
            record.range.push_back (index);
}

ModulationRuleData ModulationDataController::readRule (const juce::ValueTree& modrule)
{
    ModulationRuleData record;
    record.source = readInt (modrule[idSource]);
    record.target = readInt (modrule[idTarget]);
    record.min = readRuleValue (modrule[idMin], record.target);
    record.max = readRuleValue (modrule[idMax], record.target);
    setRangeFromText (modrule[idRange].toString(), record);
    return record;
}

ModulationRuleList::Ptr ModulationDataController::buildRules (const juce::ValueTree& modlist)
{
    std::vector<ModulationRuleData> records;
    records.reserve (static_cast<size_t> (modlist.getNumChildren()));

    for (const auto& child : modlist)
        records.push_back (readRule (child));

    return new ModulationRuleList (std::move (records));
}

void ModulationDataController::publish (ModulationRuleList::Ptr newRules)
{
    rules = newRules;
    publishFunction (std::move (newRules));
}
} // namespace plvq
