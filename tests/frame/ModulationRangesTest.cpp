/*
 * Checks the two per-value-class tables, envelopeAmountRanges and ruleValueRanges. Each holds
 * seven ranges indexed by value class, and index 7 must be null. Each row pins a range's exact
 * dynamic type, unit, ends and, for power ranges, exponent. The rule table's centres and scale
 * marks are also pinned, with marks compared as sorted (value, level) pairs.
 */
#include "frame/ModulationRanges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace plvq;

namespace
{
// One expected table entry, found by its value-class index.
struct ClassRow
{
    int valueClass;
    const std::type_info& type;
    const char* unit;
    float start;
    float end;
    float exponent; ///< power and symmetric power ranges; 0 for the others
};

float exponentOf(const ParameterRange& range)
{
    // Range types with no exponent report 0, which is the value the rows give for them.
    if (const auto* power = dynamic_cast<const ParameterRangePower*>(&range))
        return power->exponent;
    if (const auto* powerSym = dynamic_cast<const ParameterRangePowerSym*>(&range))
        return powerSym->exponent;
    return 0.0f;
}

void checkRows(const std::array<const ParameterRange*, numModulationValueClasses>& table,
               const std::vector<ClassRow>& rows)
{
    ASSERT_EQ(rows.size(), 7u);
    for (const auto& row : rows)
    {
        const auto* range = table[static_cast<size_t>(row.valueClass)];
        ASSERT_NE(range, nullptr) << "class " << row.valueClass;
        // typeid of the dereferenced object gives its dynamic type, so a subclass where the base
        // class is expected fails.
        EXPECT_EQ(typeid(*range), row.type) << "class " << row.valueClass;
        EXPECT_EQ(range->getUnit(), juce::String(row.unit)) << "class " << row.valueClass;
        EXPECT_EQ(range->start, row.start) << "class " << row.valueClass;
        EXPECT_EQ(range->end, row.end) << "class " << row.valueClass;
        EXPECT_EQ(exponentOf(*range), row.exponent) << "class " << row.valueClass;
    }
    // The table needs an entry after the seven classes, and that entry must be null.
    EXPECT_EQ(table[7], nullptr);
}

std::vector<std::pair<float, int>> marksOf(const ParameterRange& range)
{
    std::vector<std::pair<float, int>> marks;
    for (const auto& mark : range.scaleMarks)
        marks.emplace_back(mark.value, mark.level);
    // Sorting makes the order in which a range lists its marks irrelevant.
    std::sort(marks.begin(), marks.end());
    return marks;
}

std::vector<std::pair<float, int>> mirrored(std::vector<std::pair<float, int>> marks)
{
    const auto count = marks.size();
    for (size_t i = 0; i < count; ++i)
        if (marks[i].first != 0.0f)
            marks.emplace_back(-marks[i].first, marks[i].second);
    std::sort(marks.begin(), marks.end());
    return marks;
}
} // namespace

TEST(ModulationRanges, EnvelopeAmountRangePerValueClass)
{
    checkRows(envelopeAmountRanges, {
                                        { 0, typeid(ParameterRange), "", 0.0f, 1.0f, 0 },
                                        { 1, typeid(ParameterRangePower), "dB", 1.0f, 60.0f, 2 },
                                        { 2, typeid(ParameterRangePower), "oct", 0.1f, 4.0f, 2 },
                                        { 3, typeid(ParameterRangeLog), "x", 0.125f, 8.0f, 0 },
                                        { 4, typeid(ParameterRange), "%", 0.0f, 100.0f, 0 },
                                        { 5, typeid(ParameterRange), "", 10.0f, 100.0f, 0 },
                                        { 6, typeid(ParameterRangePower), "st", 0.1f, 48.0f, 2 },
                                    });
    // Classes 0 and 4 point at the shared standard ranges themselves.
    EXPECT_EQ(envelopeAmountRanges[0], &rangeZeroToOne);
    EXPECT_EQ(envelopeAmountRanges[4], &rangePercent);
}

TEST(ModulationRanges, RuleValueRangePerValueClass)
{
    checkRows(ruleValueRanges, {
                                   { 0, typeid(ParameterRange), "", -1.0f, 1.0f, 0 },
                                   { 1, typeid(ParameterRangePowerSym), "dB", -60.0f, 60.0f, 2 },
                                   { 2, typeid(ParameterRangePowerSym), "oct", -4.0f, 4.0f, 2 },
                                   { 3, typeid(ParameterRangeLog), "x", 0.125f, 8.0f, 0 },
                                   { 4, typeid(ParameterRange), "%", -100.0f, 100.0f, 0 },
                                   { 5, typeid(ParameterRange), "", -100.0f, 100.0f, 0 },
                                   { 6, typeid(ParameterRangePowerSym), "st", -48.0f, 48.0f, 2 },
                               });

    // Centres: a new rule's min and max are the value at position 0.5.
    for (int valueClass = 0; valueClass < 7; ++valueClass)
        EXPECT_EQ(ruleValueRanges[static_cast<size_t>(valueClass)]->convertFrom0to1(0.5f), valueClass == 3 ? 1.0f : 0.0f)
            << "class " << valueClass;

    // The symmetric dB range is centred on 0, so position 0.5 gives 0 dB.
    EXPECT_EQ(dynamic_cast<const ParameterRangePowerSym&>(*ruleValueRanges[1]).centre, 0.0f);
    // Class 0 marks 0, ±0.5 and ±1.
    EXPECT_EQ(marksOf(*ruleValueRanges[0]), mirrored({ { 0.0f, 0 }, { 1.0f, 0 }, { 0.5f, 1 } }));
    // dB marks 0, ±10 and ±60 at level 0, ±5 and ±30 at level 1, and the rest at level 2.
    EXPECT_EQ(marksOf(*ruleValueRanges[1]), mirrored({ { 0.0f, 0 }, { 10.0f, 0 }, { 60.0f, 0 }, { 5.0f, 1 }, { 30.0f, 1 },
                                                       { 2.0f, 2 }, { 20.0f, 2 }, { 40.0f, 2 }, { 50.0f, 2 } }));
    // The log speed range is not mirrored: its marks run from 0.125 to 8 around 1, with the
    // in-between powers of two at level 1.
    const std::vector<std::pair<float, int>> speedMarks { { 0.125f, 0 }, { 0.25f, 1 }, { 0.5f, 1 }, { 1.0f, 0 },
                                                          { 2.0f, 1 },   { 4.0f, 1 },  { 8.0f, 0 } };
    EXPECT_EQ(marksOf(*ruleValueRanges[3]), speedMarks);
    EXPECT_EQ(marksOf(*ruleValueRanges[5]),
              mirrored({ { 0.0f, 0 }, { 50.0f, 0 }, { 100.0f, 0 }, { 25.0f, 1 }, { 75.0f, 1 } }));
    // The percent and plain classes share the same marks: 0, ±25, ±50, ±75 and ±100.
    EXPECT_EQ(marksOf(*ruleValueRanges[4]), marksOf(*ruleValueRanges[5]));
}
