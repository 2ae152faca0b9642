/*
 * Runs a voice's modulation in two phases, built on the lookups in Index. At voice start,
 * loadRules clears the rules, adds the stored rules (spread over envelope points) and the fixed
 * ones into storage reserved at construction, then connectRules sorts them by source and chains
 * each to its target and source records. After that, setSourceValue and setTargetBase push new
 * values through the chains, and updateTarget turns each target's sum into its output. The rule
 * pointers held by the chains and rulesBySource point into the rules vector, so that vector must
 * not reallocate between connectRules and clearRules.
 */
#include "sound/modulation/ModulationEngine.h"

#include "sound/modulation/FastExp2.h"
#include "sound/modulation/ModulationIds.h"

#include <boost/container/flat_map.hpp>

#include <array>
#include <cmath>

namespace plvq
{
/** The lookups of one engine. Targets and sources are found by id in sorted flat maps (few
    entries, searched only at voice starts). The rules are indexed by source with a counting sort
    over the source ids 0..228: rulesBySource holds them grouped by source in the order they were
    added, and sourceStart[s] .. sourceStart[s + 1] is source s's stretch. Unlike a hash multimap
    this needs no node allocation, so a voice start stays allocation-free. */
struct ModulationEngine::Index
{
    boost::container::flat_map<int, Target*> targets;
    boost::container::flat_map<int, Source*> sources;
    std::vector<Rule*> rulesBySource;
    // Entries 0 to numIds are used; the extra last entry closes the stretch of the highest source
    // id.
    std::array<int, modulationsource::numIds + 1> sourceStart {};
};

// The output starts at the value for no rules, so a target that never gets a rule already reads
// correctly.
ModulationEngine::Target::Target (int targetId)
    : id (targetId), conversion (conversionOf (targetId)), output (modulationtarget::outputWithoutRules (targetId))
{
}

// Checked in this order, so an id that is both a speed and a level would get exponent.
ModulationEngine::Target::Conversion ModulationEngine::Target::conversionOf (int targetId) noexcept
{
    if (targetId == modulationtarget::gain)
        return Conversion::decibels;
    if (targetId == modulationtarget::pitch)
        return Conversion::halfSteps;
    if (targetId == modulationtarget::panorama)
        return Conversion::percent;
    if (modulationtarget::isSpeed (targetId))
        return Conversion::exponent;
    if (modulationtarget::isLevel (targetId))
        return Conversion::level;
    return Conversion::plain;
}

void ModulationEngine::Target::detachRules() noexcept
{
    firstRule = nullptr;
    lastRule = nullptr;
    numRules = 0;
}

// A negative maximum becomes 0, so the source accepts no rules at all.
ModulationEngine::Source::Source (int sourceId, int maxRulesToAttach)
    : maxRules (juce::jmax (0, maxRulesToAttach)), id (sourceId)
{
}

void ModulationEngine::Source::detachRules() noexcept
{
    firstRule = nullptr;
    lastRule = nullptr;
    numRules = 0;
}

// The reservations are what keep the audio thread allocation-free: addRuleWithin never exceeds
// maxRules rules, so push_back never reallocates and the rule pointers stay valid.
ModulationEngine::ModulationEngine (int maxRulesToHold)
    : index (std::make_unique<Index>()), maxRules (juce::jmax (0, maxRulesToHold))
{
    rules.reserve (static_cast<size_t> (maxRules));
    index->targets.reserve (targetCapacity);
    index->sources.reserve (16);
    index->rulesBySource.reserve (static_cast<size_t> (maxRules));
}

ModulationEngine::~ModulationEngine() = default;

void ModulationEngine::addTarget (Target* target)
{
    if (target != nullptr)
        index->targets.insert_or_assign (target->id, target);
}

bool ModulationEngine::addTargetWithinRoom (Target* target) noexcept
{
    if (target == nullptr)
        return false;

    auto& targets = index->targets;
    if (const auto found = targets.find (target->id); found != targets.end())
    {
        found->second = target;
        return true;
    }

    // A flat_map keeps its entries in a reserved vector, so inserting below capacity shifts
    // entries in place and never reallocates; at capacity a new id is refused rather than grown.
    if (targets.size() >= targets.capacity())
        return false;

    targets.emplace (target->id, target);
    return true;
}

void ModulationEngine::addSource (Source* source)
{
    if (source != nullptr)
        index->sources.insert_or_assign (source->id, source);
}

ModulationEngine::Target* ModulationEngine::findTarget (int id) const noexcept
{
    const auto found = index->targets.find (id);
    return found != index->targets.end() ? found->second : nullptr;
}

ModulationEngine::Source* ModulationEngine::findSource (int id) const noexcept
{
    const auto found = index->sources.find (id);
    return found != index->sources.end() ? found->second : nullptr;
}

void ModulationEngine::clearRules() noexcept
{
    rules.clear();
    index->rulesBySource.clear();
    index->sourceStart.fill (0);

    // The records would otherwise point into the emptied storage until connectRules.
    detachAll();
}

void ModulationEngine::detachAll() noexcept
{
    for (auto& entry : index->targets)
        entry.second->detachRules();
    for (auto& entry : index->sources)
        entry.second->detachRules();
}

bool ModulationEngine::addRule (int source, int target, float min, float max) noexcept
{
    return addRuleWithin (maxRules, source, target, min, max);
}

// limit is at most maxRules, so storage never grows past what the constructor reserved; only the
// room check counts as a refusal.
bool ModulationEngine::addRuleWithin (int limit, int source, int target, float min, float max) noexcept
{
    if (source == modulationsource::none || ! modulationsource::isInTable (source))
        return false;

    if (! std::isfinite (min) || ! std::isfinite (max))
        return false;

    auto* targetRecord = findTarget (target);
    if (targetRecord == nullptr)
        return false;

    if (static_cast<int> (rules.size()) >= limit)
    {
        ++numRefusedForRoom;
        return false;
    }

    Rule rule;
    rule.source = source;
    rule.target = target;
    rule.min = min;
    rule.max = max;
    rule.targetRecord = targetRecord;
    // Null for sources without a record; such rules are reached only through rulesBySource.
    rule.sourceRecord = findSource (source);
    rules.push_back (rule);
    return true;
}

void ModulationEngine::connectRules() noexcept
{
    // Counting sort by source id: count, turn the counts into starts, then place in order.
    auto& starts = index->sourceStart;
    // Example: rules with sources 2, 12, 2 give counts starts[3] = 2 and starts[13] = 1; the
    // prefix sums then give source 2 the stretch 0..2 and source 12 the stretch 2..3.
    starts.fill (0);
    for (const auto& rule : rules)
        ++starts[static_cast<size_t> (rule.source) + 1];
    for (size_t s = 1; s < starts.size(); ++s)
        starts[s] += starts[s - 1];

    auto& bySource = index->rulesBySource;
    bySource.assign (rules.size(), nullptr);
    // next[s] counts how many of source s's slots are already filled, so equal sources keep the
    // order they were added in.
    std::array<int, modulationsource::numIds> next {};
    for (auto& rule : rules)
    {
        const auto s = static_cast<size_t> (rule.source);
        bySource[static_cast<size_t> (starts[s] + next[s]++)] = &rule;
    }

    // Chains from the previous connect would otherwise be appended to.
    detachAll();

    // Appending at the tail keeps each record's rules in the order they were added, so a target
    // sums its rule outputs in that order and the float sum comes out the same on every start.
    for (auto& rule : rules)
    {
        rule.nextOnTarget = nullptr;
        rule.nextOnSource = nullptr;

        // A rule with min and max both 0 always outputs 0, so leaving it unattached does not
        // change any sum.
        if (! rule.feedsTarget())
            continue;

        if (auto* source = rule.sourceRecord)
        {
            if (source->numRules < source->maxRules)
            {
                (source->lastRule != nullptr ? source->lastRule->nextOnSource : source->firstRule) = &rule;
                source->lastRule = &rule;
                ++source->numRules;
            }
            else
            {
                ++numRefusedForRoom;
            }
        }

        auto& target = *rule.targetRecord;
        if (target.numRules < Target::ruleCapacity)
        {
            (target.lastRule != nullptr ? target.lastRule->nextOnTarget : target.firstRule) = &rule;
            target.lastRule = &rule;
            ++target.numRules;
        }
        else
        {
            ++numRefusedForRoom;
        }
    }
}

void ModulationEngine::clearTargetInput (Target& target) noexcept
{
    // Input already 0 means the output already holds the value for no rules; a NaN input is left
    // as it is.
    if (target.input == 0.0f || std::isnan (target.input))
        return;

    target.input = 0.0f;
    // A level target without rules shows its point level, clamped to 0..1.
    target.output = target.conversion == Target::Conversion::level ? limitToUnit (target.base)
                                                                   : modulationtarget::outputWithoutRules (target.id);
}

void ModulationEngine::setSourceValue (int source, float value) noexcept
{
    if (! modulationsource::isInTable (source))
        return;

    const auto s = static_cast<size_t> (source);
    const int first = index->sourceStart[s];
    const int last = index->sourceStart[s + 1];

    for (int i = first; i < last; ++i)
    {
        auto& rule = *index->rulesBySource[static_cast<size_t> (i)];
        // Rules on random/param read their own drawn value instead of the shared one.
        const float v = rule.source == modulationsource::randomParameter ? rule.random : value;

        if (v == rule.lastValue || std::isnan (v) || std::isnan (rule.lastValue))
            return;

        applyRuleValue (rule, v);
        updateTarget (*rule.targetRecord);
    }
}

void ModulationEngine::setTargetBase (Target& target, float base) noexcept
{
    target.base = std::isnan (base) ? 0.0f : base;

    // Other targets only store the base; their output does not depend on it.
    if (! modulationtarget::isLevel (target.id))
        return;

    // An input of exactly -1 is the mark of a rule output that was never set.
    const float input = (target.input == -1.0f || std::isnan (target.input)) ? 0.0f : target.input;
    constexpr float percentToUnit = 0.01f;
    // Example: input 50 with base 0.3 gives 0.8; input 80 with base 0.5 gives 1.3, which is
    // limited to 1.
    target.output = limitToUnit (input * percentToUnit + target.base);
}

void ModulationEngine::addStoredRule (const ModulationRuleData& stored, int limit) noexcept
{
    const int family = stored.target;

    if (! modulationtarget::isExpandingFamily (family))
    {
        addRuleWithin (limit, stored.source, family, stored.min, stored.max);
        return;
    }

    float min = stored.min;
    float max = stored.max;
    // Example: factors 0.5 and 2 become -1 and 1, so v = 0.5 gives exponent 0 and factor 1.
    if (modulationtarget::isSpeed (family))
    {
        // Speed factors become exponents, so a rule moves geometrically between its two factors.
        min = std::log2 (min);
        max = std::log2 (max);
    }

    if (stored.range.empty())
    {
        // The first refused point ends the expansion, so later points of the family get no rule
        // even if their records are registered.
        for (int k = 0; k < modulationtarget::familySize; ++k)
            if (! addRuleWithin (limit, stored.source, family + k, min, max))
                break;
        return;
    }

    for (const int r : stored.range)
    {
        // An index outside the family ends the walk over the remaining indices.
        if (r < 0 || r >= modulationtarget::familySize)
            break;
        if (! addRuleWithin (limit, stored.source, family + r, min, max))
            break;
    }
}

void ModulationEngine::loadRules (const ModulationRuleList* stored, const Rule* fixedRules, int numFixedRules) noexcept
{
    clearRules();

    int numFixedToAdd = 0;
    if (fixedRules != nullptr)
        for (int i = 0; i < numFixedRules; ++i)
            if (fixedRules[i].feedsTarget())
                ++numFixedToAdd;

    if (stored != nullptr)
    {
        // Example: with maxRules 512 and three fixed rules that feed a target, the stored rules
        // may fill only 509 slots; the fixed rules then use addRule's full limit.
        const int storedLimit = juce::jmax (0, maxRules - numFixedToAdd);
        for (const auto& rule : *stored)
            addStoredRule (rule, storedLimit);
    }

    if (fixedRules != nullptr)
        for (int i = 0; i < numFixedRules; ++i)
        {
            const auto& fixed = fixedRules[i];
            if (fixed.feedsTarget())
                addRule (fixed.source, fixed.target, fixed.min, fixed.max);
        }

    connectRules();
}

// Random rules are applied and their targets updated first; the other rules only get their values
// here and wait for the update of every target that follows.
void ModulationEngine::startSourceValues (const float* sourceValues, int numSourceValues, AtomicRandom& random) noexcept
{
    for (auto& rule : rules)
    {
        if (rule.source != modulationsource::randomParameter)
            continue;

        const float r = random.nextFloat();
        rule.random = r;
        if (r != rule.lastValue)
        {
            applyRuleValue (rule, r);
            updateTarget (*rule.targetRecord);
        }
    }

    for (auto& rule : rules)
    {
        if (rule.source == modulationsource::randomParameter)
            continue;

        float value = 0.0f;
        // A table that is missing or too short leaves the value at 0; a NaN in the table also
        // counts as 0.
        if (sourceValues != nullptr && rule.source < numSourceValues)
            value = sourceValues[rule.source];
        applyRuleValue (rule, std::isnan (value) ? 0.0f : value);
    }

    for (auto& entry : index->targets)
        updateTarget (*entry.second);

    // random/layer is drawn last, once per voice, after every target has its start value.
    setSourceValue (modulationsource::randomLayer, random.nextFloat());
}

void ModulationEngine::setLevelBases (int firstId, const float* levels, int numPoints) noexcept
{
    if (levels == nullptr)
        return;

    // Ids that have no registered record are skipped, so numPoints may exceed the registered
    // points.
    for (int k = 0; k < numPoints; ++k)
        if (auto* target = findTarget (firstId + k))
            setTargetBase (*target, levels[k]);
}
} // namespace plvq
