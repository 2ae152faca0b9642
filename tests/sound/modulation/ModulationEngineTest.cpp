/*
 * Tests ModulationEngine, which keeps registered Target and Source records by id, expands stored
 * rule data into rules at each voice start, and pushes source values through those rules into each
 * target's input and converted output. The fixture registers the records of a voice with four
 * points per envelope. startVoice wraps stored rules in a ModulationRuleList, calls loadRules with
 * any fixed rules, then calls startSourceValues so that each rule gets its source's current value
 * from sourceValues or from the seeded generator. Tests then drive setSourceValue, setTargetBase,
 * setLevelBases and applyTargetValue and read target input, output and the engine's rule list.
 */
#include "sound/modulation/ModulationEngine.h"
#include "sound/modulation/ModulationIds.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>

using namespace plvq;
namespace source = plvq::modulationsource;
namespace target = plvq::modulationtarget;

namespace
{
using Rule = ModulationEngine::Rule;
using Target = ModulationEngine::Target;

/** The records a voice owns: the six plain targets, a speed and a level target for each envelope
    section and point, and the two envelope sources, registered with one engine. */
class ModulationEngineTest : public ::testing::Test
{
protected:
    // Four points per envelope means ids family+0 to family+3 exist in each family; some tests
    // register more ids to lengthen an envelope.
    ModulationEngineTest() { addVoiceRecords(4); }

    void addVoiceRecords(int pointsPerEnvelope)
    {
        for (const int id : { target::gain, target::pitch, target::filterFrequency, target::filterGain,
                              target::filterBandwidth, target::panorama })
            addTarget(id);

        // There are six families, 100 to 600 in steps of 100, one speed or level family per
        // envelope.
        for (const int family : { 100, 200, 300, 400, 500, 600 })
            for (int k = 0; k < pointsPerEnvelope; ++k)
                addTarget(family + k);

        for (const int id : { source::modulationEnvelope, source::filterEnvelope })
        {
            sources.emplace_back(id);
            engine.addSource(&sources.back());
        }
    }

    // The engine is handed the record's address; a deque's emplace_back leaves existing elements
    // where they are, so earlier pointers stay valid as more targets are added.
    Target& addTarget(int id)
    {
        targets.emplace_back(id);
        engine.addTarget(&targets.back());
        return targets.back();
    }

    // The result of findTarget is dereferenced unchecked, so at is only used with registered ids.
    Target& at(int id) { return *engine.findTarget(id); }

    /** A voice start with the stored rules only, every table value at 0 but those given. */
    void startVoice(std::vector<ModulationRuleData> stored, const std::vector<Rule>& fixed = {})
    {
        // Stored rules and fixed rules go in separately: the list as a pointer, the fixed rules as
        // pointer and count.
        const ModulationRuleList::Ptr list = new ModulationRuleList(std::move(stored));
        engine.loadRules(list.get(), fixed.data(), static_cast<int>(fixed.size()));
        // Every rule is seeded with its source's current table value, which is 0 unless the test
        // set it; random sources draw from random instead.
        engine.startSourceValues(sourceValues.data(), static_cast<int>(sourceValues.size()), random);
    }

    static ModulationRuleData rule(int sourceId, int targetId, float min, float max, std::vector<int> range = {})
    {
        return { sourceId, targetId, min, max, std::move(range) };
    }

    // The seed is printed through SCOPED_TRACE, so a failing random test can be rerun with the
    // same values.
    const std::uint64_t seed = 0x5eed1234ull;
    AtomicRandom random { seed };
    // Value-initialised, so every source starts at 0.
    std::array<float, source::numIds> sourceValues {};
    ModulationEngine engine;
    std::deque<Target> targets;
    std::deque<ModulationEngine::Source> sources;
};
} // namespace

TEST_F(ModulationEngineTest, TargetConversionsAsTheTableGivesThem)
{
    const float nearHalf = 0.50118723f; // 10^(-6 / 20)
    // Worked conversions: gain uses 10^(x/20), so 20 dB gives 10. Pitch uses 2^(x/12), so 12 gives
    // 2 and -24 gives 0.25. Filter ids and unknown id 42 pass x through, and panorama divides by
    // 100. Speed ids 100 to 399 use 2^x: 1 gives 2, -3 gives 0.125 and 0.5 gives sqrt 2. Level ids
    // 400 to 699 add x percent to the base and clamp to 0..1: 0.8 + 0.5 gives 1, 0.8 - 1 gives 0,
    // and 0.25 + 0.5 gives 0.75.
    const struct
    {
        int id;
        float base;
        float x;
        float expected;
        float tolerance;
    } cases[] = {
        { target::gain, 0, -6.0f, nearHalf, 2e-6f },
        { target::gain, 0, 20.0f, 10.0f, 2e-5f },
        { target::pitch, 0, 12.0f, 2.0f, 0 },
        { target::pitch, 0, -24.0f, 0.25f, 0 },
        { target::pitch, 0, 7.0f, 1.4983071f, 2e-6f },
        { target::filterFrequency, 0, -1.5f, -1.5f, 0 },
        { target::filterBandwidth, 0, 2.0f, 2.0f, 0 },
        { target::filterGain, 0, -12.0f, -12.0f, 0 },
        { target::panorama, 0, -100.0f, -1.0f, 0 },
        { target::panorama, 0, 50.0f, 0.5f, 0 },
        { 101, 0, 1.0f, 2.0f, 0 },
        { 203, 0, -3.0f, 0.125f, 0 },
        { 302, 0, 0.5f, 1.4142135f, 2e-6f },
        { 400, 0.8f, 50.0f, 1.0f, 0 },
        { 501, 0.8f, -100.0f, 0.0f, 0 },
        { 602, 0.25f, 50.0f, 0.75f, 0 },
        { 42, 0, 3.25f, 3.25f, 0 },
    };

    for (const auto& c : cases)
    {
        auto& t = addTarget(c.id);
        ASSERT_EQ(engine.findTarget(c.id), &t) << "a new record replaces the one of the same id";
        // The base is set before the value, so level targets combine the two; the other ids ignore
        // a base of 0.
        engine.setTargetBase(t, c.base);
        engine.applyTargetValue(t, c.x);
        EXPECT_NEAR(t.output, c.expected, c.tolerance) << "target " << c.id << " x " << c.x;
        // input keeps the raw value, while output holds the converted one.
        EXPECT_EQ(t.input, c.x);
    }
}

TEST_F(ModulationEngineTest, NewTargetsAndTargetsWithoutRulesGiveTheirNeutralOutput)
{
    // Multiplying targets (gain, pitch and speed ids 100 to 399) start at 1; adding ones, level
    // ids and target 13 start at 0.
    for (const auto& [id, expected] : std::initializer_list<std::pair<int, float>> {
             { 1, 1.0f }, { 2, 1.0f }, { 3, 0.0f }, { 4, 0.0f }, { 5, 0.0f }, { 9, 0.0f },
             { 100, 1.0f }, { 399, 1.0f }, { 400, 0.0f }, { 699, 0.0f }, { 13, 0.0f } })
        EXPECT_EQ(Target(id).output, expected) << "target " << id;

    // A target that had an input goes back to its neutral output once its rules are gone.
    startVoice({ rule(source::levelAbsolute, target::gain, -6.0f, 0.0f) });
    ASSERT_LT(at(target::gain).output, 0.6f);
    // A voice start without rules detaches the old ones and resets input to 0 and output to
    // neutral.
    startVoice({});
    EXPECT_EQ(at(target::gain).output, 1.0f);
    EXPECT_EQ(at(target::gain).input, 0.0f);

    // A level target without rules shows its base, limited to 0..1.
    auto& level = at(401);
    // 30 percent on a base of 0.6 gives 0.9, even though the value is applied before the base.
    engine.applyTargetValue(level, 30.0f);
    engine.setTargetBase(level, 0.6f);
    EXPECT_FLOAT_EQ(level.output, 0.9f);
    // Once detached, updateTarget recomputes from the base alone and ignores the input of 30.
    level.detachRules();
    engine.updateTarget(level);
    EXPECT_EQ(level.output, 0.6f);

    engine.applyTargetValue(level, 30.0f);
    // A negative base clamps to 0 because no rule offsets it.
    engine.setTargetBase(level, -0.5f);
    engine.updateTarget(level);
    EXPECT_EQ(level.output, 0.0f);
}

TEST_F(ModulationEngineTest, EqualOrNaNInputsChangeNothing)
{
    auto& gain = at(target::gain);
    engine.applyTargetValue(gain, -6.0f);
    const float output = gain.output;

    gain.output = 123.0f; // an equal input must not recompute
    engine.applyTargetValue(gain, -6.0f);
    EXPECT_EQ(gain.output, 123.0f);

    gain.output = output;
    // A NaN input leaves both input and output where they were.
    engine.applyTargetValue(gain, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(gain.input, -6.0f);
    EXPECT_EQ(gain.output, output);

    // A NaN base is ignored, so the base keeps 0.
    engine.setTargetBase(at(400), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(at(400).base, 0.0f);
    EXPECT_EQ(at(400).output, 0.0f);
}

TEST_F(ModulationEngineTest, SpeedRuleWithoutRangeCoversEverySectionAndIsGeometric)
{
    // min 0.5 and max 2 on the filter-envelope speed, a voice with 4 points: sections 0 to 3.
    startVoice({ rule(source::levelAbsolute, target::filterEnvelopeSpeed, 0.5f, 2.0f) });

    // One rule per section: the voice has four points, so ids 300 to 303.
    ASSERT_EQ(engine.getRules().size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(engine.getRules()[static_cast<size_t>(k)].target, 300 + k);

    // The speed runs geometrically, as min * (max / min)^value: 0.5 * 4^0.5 = 1, and 0.5 * 4^0.75
    // = sqrt 2.
    const struct
    {
        float value;
        float speed;
    } cases[] = { { 0.5f, 1.0f }, { 0.0f, 0.5f }, { 1.0f, 2.0f }, { 0.75f, std::sqrt(2.0f) } };

    for (const auto& c : cases)
    {
        engine.setSourceValue(source::levelAbsolute, c.value);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(at(300 + k).output, c.speed, 2e-6f) << "value " << c.value << " section " << k;
    }
    // Going back to 0.5 gives exactly 1 again, so no error builds up across updates.
    engine.setSourceValue(source::levelAbsolute, 0.5f);
    EXPECT_EQ(at(300).output, 1.0f);
}

TEST_F(ModulationEngineTest, RangesPickSectionsAndTheFirstRefusalEndsTheExpansion)
{
    // Id 504 gives family 500 five points, 500 to 504.
    addTarget(504); // five modulation-envelope points

    // An index whose target is missing is refused and ends the expansion: {2, 7} gives only 502,
    // and {5, 6} gives nothing. An empty range covers every registered point of its family.
    const struct
    {
        int family;
        std::vector<int> range;
        std::vector<int> expectedTargets;
    } cases[] = {
        { 500, { 2, 7 }, { 502 } },
        { 500, { 0, 1, 4 }, { 500, 501, 504 } },
        { 500, { 5, 6 }, {} },
        { 400, {}, { 400, 401, 402, 403 } },
        { 100, { 3 }, { 103 } },
    };

    for (const auto& c : cases)
    {
        startVoice({ rule(source::levelAbsolute, c.family, 10.0f, 20.0f, c.range) });
        std::vector<int> added;
        for (const auto& r : engine.getRules())
            added.push_back(r.target);
        EXPECT_EQ(added, c.expectedTargets) << "family " << c.family;
    }
}

TEST_F(ModulationEngineTest, ExpansionStaysInsideItsFamily)
{
    // A voice whose volume envelope has 100 sections: ids 100..199 all exist and so does 200.
    for (int k = 4; k < 100; ++k)
        addTarget(100 + k);

    // Expansion stops at 199, the last id of the family, although id 200 is registered.
    startVoice({ rule(source::levelAbsolute, target::volumeEnvelopeSpeed, 1.0f, 2.0f) });
    ASSERT_EQ(engine.getRules().size(), 100u);
    EXPECT_EQ(engine.getRules().back().target, 199);
    EXPECT_FALSE(at(200).hasRules());

    // Ranges reach no further than 99 either, and a negative index reaches nothing.
    ModulationRuleData stored = rule(source::levelAbsolute, target::volumeEnvelopeSpeed, 1.0f, 2.0f, { -1, 2 });
    // The -1 is refused first, so the expansion ends before index 2.
    startVoice({ stored });
    EXPECT_TRUE(engine.getRules().empty());
}

TEST_F(ModulationEngineTest, GainRulesAddTheirDecibelsBeforeTheConversion)
{
    // The constant source is set to 0, so the second rule below adds its min.
    sourceValues[source::constant] = 0.0f;
    // levelAbsolute starts at 0 from the zeroed table, so the rule adds its min of -6 dB.
    startVoice({ rule(source::levelAbsolute, target::gain, -6.0f, 0.0f) });
    EXPECT_NEAR(at(target::gain).output, 0.50118723f, 2e-6f);

    // At value 1 the rule adds its max of 0 dB, which gives a factor of 1.
    engine.setSourceValue(source::levelAbsolute, 1.0f);
    EXPECT_EQ(at(target::gain).output, 1.0f);

    // A second rule on the same target: -6 dB and -6 dB make -12 dB, not 0.501 squared by chance.
    startVoice({ rule(source::levelAbsolute, target::gain, -6.0f, 0.0f),
                 rule(source::constant, target::gain, -6.0f, 30.0f) });
    // The new voice start reseeds levelAbsolute from the table, where it is still 0; the two mins
    // give -12 dB, which converts to 0.2512.
    EXPECT_NEAR(at(target::gain).output, 0.25118864f, 2e-6f);
    EXPECT_EQ(at(target::gain).input, -12.0f);
}

TEST_F(ModulationEngineTest, RulesThatAddNothingAreIndexedButNotAttached)
{
    startVoice({ rule(source::levelAbsolute, target::pitch, 0.0f, 0.0f),
                 rule(source::levelAbsolute, target::panorama, 0.0f, 0.0f) });

    // Both zero-amount rules are listed and still track their source value, but no target is
    // attached to them.
    EXPECT_EQ(engine.getRules().size(), 2u);
    EXPECT_FALSE(at(target::pitch).hasRules());
    engine.setSourceValue(source::levelAbsolute, 0.7f);
    EXPECT_EQ(at(target::pitch).output, 1.0f);
    EXPECT_EQ(at(target::panorama).output, 0.0f);
    EXPECT_EQ(engine.getRules()[0].lastValue, 0.7f);
}

TEST_F(ModulationEngineTest, RefusedRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* why;
        int sourceId;
        int targetId;
        float min;
        float max;
    } cases[] = {
        { "source none", source::none, target::gain, 1, 2 },
        { "source beyond the table", source::numIds, target::gain, 1, 2 },
        { "negative source", -4, target::gain, 1, 2 },
        { "unregistered target", source::levelAbsolute, 7, 1, 2 },
        { "point beyond the voice", source::levelAbsolute, 404, 1, 2 },
        { "NaN min", source::levelAbsolute, target::gain, nan, 2 },
        { "infinite max", source::levelAbsolute, target::gain, 1, -inf },
    };

    // Starting from an empty list means the emptiness check after the loop sees only the refused
    // calls.
    engine.clearRules();
    for (const auto& c : cases)
        EXPECT_FALSE(engine.addRule(c.sourceId, c.targetId, c.min, c.max)) << c.why;
    EXPECT_TRUE(engine.getRules().empty());

    // midiController(127) is accepted, so that id lies inside the source table.
    EXPECT_TRUE(engine.addRule(source::midiController(127), target::gain, 1, 2));
}

TEST_F(ModulationEngineTest, FullRuleStorageRefusesAndCounts)
{
    // This engine has room for three rules; the fourth is refused and counted, and the storage
    // never grows.
    ModulationEngine small(3);
    Target gain(target::gain);
    small.addTarget(&gain);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(small.addRule(source::levelAbsolute, target::gain, -1.0f, 1.0f));
    EXPECT_FALSE(small.addRule(source::levelAbsolute, target::gain, -1.0f, 1.0f));
    EXPECT_EQ(small.getNumRefusedForRoom(), 1);
    EXPECT_EQ(small.getRules().capacity(), 3u);

    // Rules added directly take effect only after connectRules; three rules at max 1 and source
    // value 1 sum to an input of 3.
    small.connectRules();
    small.setSourceValue(source::levelAbsolute, 1.0f);
    EXPECT_EQ(gain.input, 3.0f);
}

TEST_F(ModulationEngineTest, SourceValuesReachOnlyTheirOwnRules)
{
    // The knob starts at 0.25, and 0.25 of 0 to 10 gives 2.5 at the voice start.
    sourceValues[source::userKnobA] = 0.25f;
    startVoice({ rule(source::levelAbsolute, target::filterFrequency, 0.0f, 2.0f),
                 rule(source::userKnobA, target::filterBandwidth, 0.0f, 10.0f),
                 rule(source::levelAbsolute, target::filterGain, 0.0f, -12.0f) });

    // The voice start gave each rule its source's current value from the generator's table.
    EXPECT_EQ(at(target::filterBandwidth).output, 2.5f);
    // levelAbsolute is still 0 from the table, so the rule adds its min of 0.
    EXPECT_EQ(at(target::filterFrequency).output, 0.0f);

    // Half of 0 to 2 gives 1, and half of 0 to -12 gives -6; the knob rule stays as it was.
    engine.setSourceValue(source::levelAbsolute, 0.5f);
    EXPECT_EQ(at(target::filterFrequency).output, 1.0f);
    EXPECT_EQ(at(target::filterGain).output, -6.0f);
    EXPECT_EQ(at(target::filterBandwidth).output, 2.5f);

    engine.setSourceValue(source::userKnobA, 1.0f);
    EXPECT_EQ(at(target::filterBandwidth).output, 10.0f);

    // Sources without rules, beyond the table, or NaN values change nothing.
    engine.setSourceValue(source::levelRelative, 1.0f);
    engine.setSourceValue(5000, 1.0f);
    engine.setSourceValue(-1, 1.0f);
    engine.setSourceValue(source::levelAbsolute, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(at(target::filterFrequency).output, 1.0f);
}

TEST_F(ModulationEngineTest, RandomParamIsPerRuleAndRandomLayerIsPerVoice)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed);

    const std::vector<ModulationRuleData> stored {
        rule(source::randomParameter, target::filterFrequency, 0.0f, 1.0f),
        rule(source::randomParameter, target::filterBandwidth, 0.0f, 1.0f),
        rule(source::randomLayer, target::filterGain, 0.0f, 1.0f),
        rule(source::randomLayer, target::panorama, 0.0f, 100.0f),
    };

    // Counts the voice starts in which the two random/param rules got different values.
    int differingParams = 0;
    for (int start = 0; start < 20; ++start)
    {
        startVoice(stored);
        const float paramA = at(target::filterFrequency).output;
        const float paramB = at(target::filterBandwidth).output;
        const float layerA = at(target::filterGain).output;
        // The panorama output would be scaled by 100, so the raw source value is read from the
        // rule instead.
        const float layerB = engine.getRules()[3].lastValue; // the panorama rule's source value

        for (const float v : { paramA, paramB, layerA, layerB })
        {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 1.0f);
        }
        // Both random/layer rules share one value per voice start.
        EXPECT_EQ(layerA, layerB) << "voice start " << start;
        differingParams += paramA != paramB ? 1 : 0;

        // random/param rules keep their own values whatever the generator sends for source 12.
        engine.setSourceValue(source::randomParameter, 0.5f);
        EXPECT_EQ(at(target::filterFrequency).output, paramA);
        EXPECT_EQ(at(target::filterBandwidth).output, paramB);
    }
    // Every one of the 20 starts gave the two param rules different values.
    EXPECT_EQ(differingParams, 20);

    // The same seed gives the same values.
    random.setSeed(seed);
    startVoice(stored);
    const float first = at(target::filterFrequency).output;
    // Reseeding before each start makes the same draws repeat, so the first rule's output matches.
    random.setSeed(seed);
    startVoice(stored);
    EXPECT_EQ(at(target::filterFrequency).output, first);
}

TEST_F(ModulationEngineTest, EnvelopeSourcesFeedTheirRulesThroughTheSourceRecord)
{
    // The fixed rules of a sound: the modulation envelope on pitch, the filter envelope on filter
    // frequency, and a level rule whose min and max are 0, which is left out.
    const std::vector<Rule> fixed {
        { source::modulationEnvelope, target::pitch, 0.0f, 12.0f },
        { source::filterEnvelope, target::filterFrequency, 0.0f, -2.0f },
        { source::levelAbsolute, target::gain, 0.0f, 0.0f },
    };
    startVoice({}, fixed);
    // The zero-amount gain rule is dropped, which leaves two rules.
    ASSERT_EQ(engine.getRules().size(), 2u);

    auto& modSource = *engine.findSource(source::modulationEnvelope);
    auto& filterSource = *engine.findSource(source::filterEnvelope);
    // numRules counts how many rules each source record feeds.
    ASSERT_EQ(modSource.numRules, 1);
    ASSERT_EQ(filterSource.numRules, 1);

    for (const float value : { 0.0f, 0.5f, 1.0f })
    {
        // This overload takes the source record itself rather than an id.
        engine.setSourceValue(modSource, value);
        engine.setSourceValue(filterSource, value);
        // The pitch rule spans 0 to 12 semitones, so the output is 2^value; the filter frequency
        // rule is linear, giving -2 * value.
        EXPECT_NEAR(at(target::pitch).output, std::exp2(value), 2e-6f * std::exp2(value));
        EXPECT_EQ(at(target::filterFrequency).output, -2.0f * value);
    }
}

TEST_F(ModulationEngineTest, LevelBasesCombineWithRuleOutputs)
{
    // The range {1} means only section 1 gets the 0 to 50 percent offset.
    startVoice({ rule(source::levelAbsolute, target::volumeEnvelopeLevel, 0.0f, 50.0f, { 1 }) });
    const float levels[] = { 0.0f, 0.8f, 0.3f, 1.2f, 0.9f }; // one more point than the voice has
    // Bases go to ids 400 onward from the array; the fifth value has no target and is dropped.
    engine.setLevelBases(target::volumeEnvelopeLevel, levels, 5);

    EXPECT_EQ(at(400).output, 0.0f);
    EXPECT_EQ(at(401).output, 0.8f); // source value 0: no offset
    EXPECT_EQ(at(402).output, 0.3f);
    // A base of 1.2 clamps to 1.
    EXPECT_EQ(at(403).output, 1.0f);

    engine.setSourceValue(source::levelAbsolute, 1.0f);
    // 0.8 plus 50 percent is 1.3, which clamps to 1; at 0.2 the offset is 10 percent, giving 0.9.
    EXPECT_EQ(at(401).output, 1.0f);
    engine.setSourceValue(source::levelAbsolute, 0.2f);
    EXPECT_FLOAT_EQ(at(401).output, 0.9f);

    // A negative offset of -100 percent brings any base down to 0.
    startVoice({ rule(source::levelAbsolute, target::volumeEnvelopeLevel, -100.0f, -100.0f, { 1 }) });
    engine.setLevelBases(target::volumeEnvelopeLevel, levels, 5);
    EXPECT_EQ(at(401).output, 0.0f);
}

TEST_F(ModulationEngineTest, TargetsSumTheirRulesInTheOrderAddedUpToTheirRoom)
{
    // 1e8, -1e8, then 3s: summed in the order added that is 3 * 62 = 186; summed backwards the
    // -1e8 swallows two of the 3s (float spacing 8 there) and gives 184. The rules beyond the
    // target's room (1000 each) are left out and counted.
    const int numStored = Target::ruleCapacity + 6;
    std::vector<ModulationRuleData> stored;
    for (int i = 0; i < numStored; ++i)
    {
        // The first two rules cancel out, the rest up to the target's room add 3 each, and the
        // rules beyond the room carry 1000.
        const float output = i == 0 ? 1.0e8f : i == 1 ? -1.0e8f : i < Target::ruleCapacity ? 3.0f : 1000.0f;
        stored.push_back(rule(source::levelAbsolute, target::filterGain, output, output));
    }

    // Summing backwards in the test shows that the order matters for these floats.
    float reversed = stored[Target::ruleCapacity - 1].min;
    for (int i = Target::ruleCapacity - 2; i >= 0; --i)
        reversed += stored[static_cast<size_t>(i)].min;
    ASSERT_EQ(reversed, 184.0f);

    const int refusedBefore = engine.getNumRefusedForRoom();
    startVoice(stored);
    // The six rules beyond the target's room are refused and counted.
    EXPECT_EQ(engine.getNumRefusedForRoom() - refusedBefore, 6);
    EXPECT_EQ(at(target::filterGain).numRules, Target::ruleCapacity);
    EXPECT_EQ(at(target::filterGain).input, 186.0f);
    EXPECT_EQ(at(target::filterGain).output, 186.0f);

    // Fed again through the source index, the sum is the same.
    engine.setSourceValue(source::levelAbsolute, 0.25f);
    EXPECT_EQ(at(target::filterGain).input, 186.0f);
}
