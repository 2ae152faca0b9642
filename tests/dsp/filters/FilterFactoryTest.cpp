/*
 * Checks how filters are made from type codes and from a factory's prototype list.
 * createFilterByType maps codes 1 to 8 to named filters with fixed capability words and default
 * pole counts, and returns null for any other code tried here; each filter it makes starts at its
 * construction values. ThudraFilterFactory holds six prototypes whose typeIndex equals their slot,
 * plus a parallel list of chooser positions in which -1 hides an entry. createFilter clamps its
 * index into the prototype range and returns a fresh filter with construction values and the
 * slot's typeIndex, while a bare FilterFactory shows the rules of addPrototype.
 */
#include "dsp/filters/FilterFactory.h"

#include "dsp/filters/GainFilter.h"
#include "dsp/filters/ThudraFilterFactory.h"

#include <gtest/gtest.h>

#include <string>

TEST(FilterFactory, CreateFilterByTypeCode)
{
    // Each row pairs a code with the expected name, capability word and default poles; a null name
    // means the code must give no filter.
    struct Case
    {
        int code;
        const char* name; // null: no filter
        std::uint32_t flags;
        float defaultPoles;
    };

    // Codes 0, 9 and -1 lie outside 1 to 8, so both ends of the valid range are probed.
    const Case cases[] = {
        { 1, "Low pass", 0x200024, 4.0f },   { 2, "Band pass", 0x65, 2.0f },      { 3, "High pass", 0x100024, 4.0f },
        { 4, "Band stop", 0x400061, 4.0f },  { 5, "Peak", 0x400065, 2.0f },       { 6, "Low shelf", 0x10024, 2.0f },
        { 7, "High shelf", 0x20024, 2.0f },  { 8, "Comb", 0x4, 2.0f },            { 0, nullptr, 0, 0.0f },
        { 9, nullptr, 0, 0.0f },             { -1, nullptr, 0, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        const auto filter = plvq::createFilterByType(c.code);

        // For codes with no filter only the null result is checked; continue skips the member
        // reads below.
        if (c.name == nullptr)
        {
            EXPECT_EQ(filter, nullptr);
            continue;
        }

        // ASSERT rather than EXPECT, because every check that follows dereferences the filter.
        ASSERT_NE(filter, nullptr);
        EXPECT_STREQ(filter->getName(), c.name);
        EXPECT_EQ(filter->getTypeFlags(), c.flags);
        EXPECT_EQ(filter->getDefaultPoles(), c.defaultPoles);

        // Constructor values.
        EXPECT_EQ(filter->getSampleRate(), 44100.0);
        EXPECT_EQ(filter->frequencyHz, 1000.0);
        EXPECT_EQ(filter->gainDb, plvq::Filter::defaultGainDb);
        EXPECT_EQ(filter->getPoles(), 2.0);
        // A filter made by type code has no factory slot, so typeIndex stays -1; factory clones
        // below carry their slot instead.
        EXPECT_EQ(filter->typeIndex, -1);
        EXPECT_FALSE(filter->dirty);
    }
}

TEST(FilterFactory, ThudraPrototypesAndChooserPositions)
{
    plvq::ThudraFilterFactory factory;

    struct Row
    {
        const char* name;
        int chooserPosition;
    };
    // Rows are in slot order, so row i describes prototype i; Master at -1 never appears in the
    // chooser.
    const Row rows[] = { { "Master", -1 }, { "High pass", 2 }, { "Low pass", 3 },
                         { "Peak", 0 },    { "Band stop", 1 }, { "Band pass", 4 } };

    ASSERT_EQ(factory.getNumPrototypes(), 6);
    ASSERT_EQ(factory.chooserPositions.size(), 6u);

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(factory.prototypes[static_cast<size_t>(i)]->getName(), rows[i].name);
        EXPECT_EQ(factory.prototypes[static_cast<size_t>(i)]->typeIndex, i);
        EXPECT_EQ(factory.chooserPositions[static_cast<size_t>(i)], rows[i].chooserPosition);
    }

    // The chooser lists the visible types by position.
    std::string order;
    // Walks positions 0 to 4 and scans all six slots for each, so the string follows chooser
    // position rather than slot order; position 0 finds slot 3, Peak, first, and hidden -1 entries
    // never match.
    for (int position = 0; position < 5; ++position)
        for (int i = 0; i < 6; ++i)
            if (factory.getChooserPosition(i) == position)
                order += std::string(factory.getPrototype(i)->getName()) + ";";
    EXPECT_EQ(order, "Peak;Band stop;High pass;Low pass;Band pass;");
}

TEST(FilterFactory, ClonesCarryConstructorValuesAndTheTypeIndex)
{
    plvq::ThudraFilterFactory factory;

    // A prototype whose parameters an editor changed still clones to the constructor's values.
    auto* peak = factory.getPrototype(3);
    // Editing frequency and gain and preparing at 96000 Hz with two channels checks that none of
    // this reaches the filters createFilter returns.
    peak->frequencyHz = 250.0;
    peak->gainDb = -9.0;
    peak->prepare(96000.0, 2);

    struct Case
    {
        int requested, expectedIndex;
        const char* name;
    };
    // -4 clamps to slot 0 and 42 to slot 5, the last of six; in-range requests map to themselves.
    const Case cases[] = { { 3, 3, "Peak" }, { 0, 0, "Master" }, { 5, 5, "Band pass" },
                           { -4, 0, "Master" }, { 42, 5, "Band pass" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        const auto filter = factory.createFilter(c.requested);
        ASSERT_NE(filter, nullptr);
        EXPECT_STREQ(filter->getName(), c.name);
        EXPECT_EQ(filter->typeIndex, c.expectedIndex);
        // 1000 Hz, 44100 Hz and one channel are construction values, so the prototype's edits
        // above were not copied.
        EXPECT_EQ(filter->frequencyHz, 1000.0);
        EXPECT_EQ(filter->getSampleRate(), 44100.0);
        EXPECT_EQ(filter->getNumChannels(), 1);
    }

    // clone itself copies nothing, not even the type index.
    EXPECT_EQ(peak->clone()->typeIndex, -1);
}

TEST(FilterFactory, AddPrototypeRules)
{
    // An empty factory answers slot 0 with null and position -1 rather than failing.
    plvq::FilterFactory factory;
    EXPECT_EQ(factory.getPrototype(0), nullptr);
    EXPECT_EQ(factory.createFilter(0), nullptr);
    EXPECT_EQ(factory.getChooserPosition(0), -1);

    // release hands the raw pointer to the factory, which takes ownership; a position below 0
    // becomes the prototype's own index, so Peak at slot 0 gets position 0.
    factory.addPrototype(plvq::createFilterByType(5).release(), -1); // below 0: its own index
    factory.addPrototype(plvq::createFilterByType(1).release(), 7);
    factory.addPrototype(new plvq::GainFilter(), 3); // hidden whatever is asked
    factory.addPrototype(nullptr, 2);                // ignored

    ASSERT_EQ(factory.getNumPrototypes(), 3);
    // The null prototype added neither a slot nor a position, so three positions remain.
    EXPECT_EQ(factory.chooserPositions, (std::vector<int> { 0, 7, -1 }));
    // addPrototype stamps each prototype's typeIndex with its slot, so the GainFilter in slot 2
    // reads 2.
    EXPECT_EQ(factory.getPrototype(2)->typeIndex, 2);

    // Indices beyond the position list read its last entry.
    EXPECT_EQ(factory.getChooserPosition(10), -1);
    // Negative indices clamp the other way: -3 reads the first position, 0.
    EXPECT_EQ(factory.getChooserPosition(-3), 0);
}
