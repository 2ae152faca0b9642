/*
 * Checks that modulationTargetValueClass maps every target code to a class index that is valid for
 * both value-range tables.
 */
#include "sound/modulation/ModulationTargetValueClass.h"

#include "frame/ModulationRanges.h"

#include <gtest/gtest.h>

TEST(ModulationTargetValueClass, ClassOfEachCode)
{
    // Codes 100 to 399 map to class 3, codes 400 to 699 to class 4, and negative, gap and unknown
    // codes to 0.
    const struct
    {
        int code;
        int valueClass;
    } cases[] = {
        { 0, 0 },   { 1, 1 },   { 2, 6 },   { 3, 2 },   { 4, 2 },   { 5, 1 },   { 6, 0 },   { 7, 0 },
        { 8, 0 },   { 9, 5 },   { 10, 0 },  { 12, 0 },  { 13, 7 },  { 14, 0 },  { 99, 0 },  { 100, 3 },
        { 250, 3 }, { 399, 3 }, { 400, 4 }, { 555, 4 }, { 699, 4 }, { 700, 0 }, { -1, 0 }, { -400, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ(plvq::modulationTargetValueClass(c.code), c.valueClass) << "code " << c.code;
}

TEST(ModulationTargetValueClass, EveryClassIndexesBothRangeTables)
{
    // Class 7 (code 13) is the only class without ranges.
    for (int code = -10; code < 1000; ++code)
    {
        // Keeping every class inside 0 to numModulationValueClasses - 1 keeps the table indexing
        // in bounds.
        const int valueClass = plvq::modulationTargetValueClass(code);
        ASSERT_GE(valueClass, 0);
        ASSERT_LT(valueClass, numModulationValueClasses);
        EXPECT_EQ(ruleValueRanges[static_cast<size_t>(valueClass)] == nullptr, code == 13) << "code " << code;
        EXPECT_EQ(envelopeAmountRanges[static_cast<size_t>(valueClass)] == nullptr, code == 13) << "code " << code;
    }
}
