#pragma once

#include "frame/AtomicRandom.h"
#include "sound/modulation/FastExp2.h"
#include "sound/modulation/ModulationIds.h"
#include "sound/modulation/ModulationRuleList.h"

#include <memory>
#include <vector>

namespace plvq
{
/** The modulation rules active in one voice: it indexes them by source, sums them per target and
    converts each sum into the unit that the render loops read (a gain factor, a pitch ratio,
    octaves, a pan offset, a section speed factor or a point level).

    A rule maps its source value v (normally 0..1) onto min + (max - min) * v. A target adds the
    outputs of its rules into x and converts x:
        gain (1)            2^(x * 0.1660964)   = 10^(x / 20), x in dB
        pitch (2)           2^(x * 0.083333336) = 2^(x / 12), x in half steps
        filter 3, 4, 5      x (octaves, octaves, dB)
        panorama (9)        x * 0.01
        speeds 100..399     2^x (x is a sum of base-2 logarithms of speed factors)
        levels 400..699     x * 0.01 + base, limited to 0..1
        any other id        x

    One engine per voice, built with it on the message thread. Everything else runs on the audio
    thread and allocates nothing: the rule storage and the indexes get their room at construction,
    a rule beyond that room is refused and counted. Target and source records are owned by the
    voice; the engine only points at them. A record holds no storage of its own: its rules are
    chained through the rules themselves (nextOnTarget, nextOnSource) in the order they were added,
    so a voice can afford a record for every envelope section and point (600 records of 40 bytes,
    where a list of room for 64 rule pointers in each would take 300 KB per voice).
*/
class ModulationEngine
{
public:
    struct Target;
    struct Source;

    /** One rule of the voice; also the form of a sound's fixed rules. */
    struct Rule
    {
        int source = 0;
        int target = 0;
        float min = 0.0f;
        float max = 0.0f;
        float random = 0.0f;     ///< the rule's own random value, read for source 12
        float lastValue = -1.0f; ///< the source value last applied
        float output = -1.0f;    ///< min + (max - min) * lastValue
        Target* targetRecord = nullptr;
        Source* sourceRecord = nullptr; ///< set for the envelope sources 2 and 3 only
        Rule* nextOnTarget = nullptr;   ///< the next rule attached to the same target record
        Rule* nextOnSource = nullptr;   ///< the next rule attached to the same source record

        /** True when the rule can change its target at all (min or max not 0). */
        bool feedsTarget() const noexcept { return min != 0.0f || max != 0.0f; }
    };

    /** One target of one voice. */
    struct Target
    {
        /** Output with no rule for the id (level targets: 0); no rules attached. */
        explicit Target (int targetId);

        bool hasRules() const noexcept { return firstRule != nullptr; }
        /** Forgets the attached rules (the rules themselves stay where they are). */
        void detachRules() noexcept;

        /** How the input sum becomes the output, fixed by the id at construction (the per-sample
            updates then take one predictable switch in place of a walk over the id ranges). */
        enum class Conversion : unsigned char
        {
            decibels,  ///< gain: fastExp2 (x * 0.1660964)
            halfSteps, ///< pitch: fastExp2 (x * 0.083333336)
            percent,   ///< panorama: x * 0.01
            exponent,  ///< speeds: fastExp2 (x)
            level,     ///< levels: x * 0.01 + base, limited to 0..1
            plain      ///< the filter targets and any other id: x
        };

        static Conversion conversionOf (int targetId) noexcept;

        Rule* firstRule = nullptr; ///< attached rules in the order added, chained by nextOnTarget
        Rule* lastRule = nullptr;
        int numRules = 0;    ///< never more than ruleCapacity
        int id = 0;
        Conversion conversion = Conversion::plain;
        float input = 0.0f;  ///< the sum last converted
        float output = 0.0f; ///< what the render loops read
        float base = 0.0f;   ///< the point level of a level target, 0..1

        /** Rules attached to one target beyond this are left out and counted. */
        static constexpr int ruleCapacity = 64;
    };

    /** An envelope source of one voice (2 or 3), fed by the render loop once per sample. */
    struct Source
    {
        /** A source that takes up to maxRulesToAttach rules (further ones are left out and counted). */
        explicit Source (int sourceId, int maxRulesToAttach = defaultMaxRules);

        bool hasRules() const noexcept { return firstRule != nullptr; }
        /** Forgets the attached rules (the rules themselves stay where they are). */
        void detachRules() noexcept;

        Rule* firstRule = nullptr; ///< attached rules in the order added, chained by nextOnSource
        Rule* lastRule = nullptr;
        int numRules = 0;
        int maxRules = defaultMaxRules;
        int id = 0;
    };

    /** Room for the rules of one voice start: a stored rule expanded over many envelope points
        counts once per point. */
    static constexpr int defaultMaxRules = 512;

    /** Room for the target records: the six plain targets and 100 sections or points in each of
        the six envelope families. */
    static constexpr int targetCapacity = 6 + 6 * 100;

    explicit ModulationEngine (int maxRules = defaultMaxRules);
    virtual ~ModulationEngine();

    /** Registers a target record under its id, replacing a record of the same id. */
    void addTarget (Target* target);
    /** The audio thread's addTarget: registers only within the room reserved at construction
        (targetCapacity records), so it never allocates. False, registering nothing, when the id
        is new and the room is full. */
    bool addTargetWithinRoom (Target* target) noexcept;
    /** Registers a source record under its id, replacing a record of the same id. */
    void addSource (Source* source);
    /** The registered record of an id, or nullptr. */
    Target* findTarget (int id) const noexcept;
    Source* findSource (int id) const noexcept;

    /** Empties the rule list and the source index, and detaches every rule from the records. */
    void clearRules() noexcept;

    /** Adds a rule; false (adding nothing) when the source is 0 or outside the generator's table
        of source values, when no target record of that id is registered, when min or max is not
        finite, or when the rule storage is full (counted in getNumRefusedForRoom). */
    bool addRule (int source, int target, float min, float max) noexcept;

    /** Indexes the added rules by source (keeping their order) and attaches every rule with min or
        max not 0 to its target and source records. */
    void connectRules() noexcept;

    /** Sums the outputs of the target's rules and converts the sum. */
    void updateTarget (Target& target) noexcept
    {
        if (const auto* rule = target.firstRule)
        {
            float sum = rule->output;
            for (rule = rule->nextOnTarget; rule != nullptr; rule = rule->nextOnTarget)
                sum += rule->output;
            applyTargetValue (target, sum);
            return;
        }

        clearTargetInput (target);
    }

    /** Converts a new input sum x; nothing when x equals the input or either is NaN. */
    forcedinline void applyTargetValue (Target& target, float x) noexcept
    {
        if (x == target.input || std::isnan (x) || std::isnan (target.input))
            return;

        target.input = x;
        target.output = convert (target, x);
    }
    /** Feeds a value to the rules of a source in the order they were added, updating their targets;
        stops at the first rule whose value did not change (rules of one source change together). */
    void setSourceValue (int source, float value) noexcept;
    /** The per-sample form of setSourceValue for the envelope sources: walks the record's own list.
        Inline with the target update it leads to: in a pitch-tracked voice the envelope value,
        the pitch ratio, the play rate and the envelope's next speed form one chain per sample. */
    forcedinline void setSourceValue (Source& source, float value) noexcept
    {
        for (auto* rule = source.firstRule; rule != nullptr; rule = rule->nextOnSource)
        {
            if (value == rule->lastValue || std::isnan (value) || std::isnan (rule->lastValue))
                return;

            applyRuleValue (*rule, value);

            // A target fed by this rule alone sums just its output: the value is passed on as
            // computed rather than read back from the rule (a store and a load off the chain).
            auto& target = *rule->targetRecord;
            if (target.firstRule == rule && rule->nextOnTarget == nullptr)
                applyTargetValue (target, rule->min + (rule->max - rule->min) * value);
            else
                updateTarget (target);
        }
    }
    /** Sets the base (point level, 0..1) of a level target and recomputes its output from its
        current input. A NaN base counts as 0. */
    void setTargetBase (Target& target, float base) noexcept;

    /** Voice start, steps 1 to 4: replaces the rules with the sound's stored rules (expanded over
        envelope sections and points) and its fixed rules whose min or max is not 0, then connects
        them. stored may be null. The room of those fixed rules is kept from the stored ones: when
        the stored rules fill the storage, it is they that are refused, never a fixed rule (the
        layer's level rule among them). */
    void loadRules (const ModulationRuleList* stored, const Rule* fixedRules, int numFixedRules) noexcept;

    /** Voice start, steps 5 to 8: draws each random/param rule's own value, gives every other rule
        its source's current value from the generator's table (numSourceValues entries, ids outside
        it read 0), updates every target in ascending id order and feeds random/layer one fresh
        value for the whole voice. The envelope level bases (step 9) are the voice's to set. */
    void startSourceValues (const float* sourceValues, int numSourceValues, AtomicRandom& random) noexcept;

    /** Sets the bases of the level targets firstId + k (k = 0 .. numPoints - 1) that are registered. */
    void setLevelBases (int firstId, const float* levels, int numPoints) noexcept;

    const std::vector<Rule>& getRules() const noexcept { return rules; }
    int getMaxRules() const noexcept { return maxRules; }
    /** Rules refused because the storage was full, and attachments left out because a target's
        or source's list was full, since construction. */
    int getNumRefusedForRoom() const noexcept { return numRefusedForRoom; }

private:
    struct Index;

    static void applyRuleValue (Rule& rule, float value) noexcept
    {
        rule.lastValue = value;
        rule.output = rule.min + (rule.max - rule.min) * value;
    }

    /** The output of input x by the target's conversion. */
    static forcedinline float convert (const Target& target, float x) noexcept
    {
        constexpr float decibelsToExponent = 0.1660964f; // log2 (10) / 20 as a float
        constexpr float halfStepsToExponent = 0.083333336f; // 1 / 12 as a float
        constexpr float percentToUnit = 0.01f;

        switch (target.conversion)
        {
            case Target::Conversion::decibels: return fastExp2 (x * decibelsToExponent);
            case Target::Conversion::halfSteps: return fastExp2 (x * halfStepsToExponent);
            case Target::Conversion::percent: return x * percentToUnit;
            case Target::Conversion::exponent: return fastExp2 (x);
            case Target::Conversion::level: return limitToUnit (x * percentToUnit + target.base);
            case Target::Conversion::plain: break;
        }
        return x;
    }

    static float limitToUnit (float y) noexcept
    {
        if (y > 1.0f)
            return 1.0f;
        if (y < 0.0f)
            return 0.0f;
        return y;
    }

    /** updateTarget of a target without rules: back to the output of no rules. */
    static void clearTargetInput (Target& target) noexcept;
    void detachAll() noexcept;
    /** addRule while the storage holds fewer than limit rules. */
    bool addRuleWithin (int limit, int source, int target, float min, float max) noexcept;
    /** Adds a stored rule, expanded, while the storage holds fewer than limit rules. */
    void addStoredRule (const ModulationRuleData& rule, int limit) noexcept;

    std::vector<Rule> rules;
    std::unique_ptr<Index> index;
    int maxRules = defaultMaxRules;
    int numRefusedForRoom = 0;

    ModulationEngine (const ModulationEngine&) = delete;
    ModulationEngine& operator= (const ModulationEngine&) = delete;
};
} // namespace plvq
