/*
 * Checks the Filter behaviour shared by the seven designed filter classes. It covers their names,
 * capability words and default poles, the values each constructor sets, and that clone returns a
 * fresh object of the same class with construction values and no designed sections. Further tests
 * cover setPoles: raising odd counts for even types, clamping into 0 to 16, and leaving state and
 * the dirty flag alone on a repeated count. The rest check setSampleRate's fallback to 44100 Hz,
 * prepare recalculating at an unchanged rate only when dirty, resetToDefaults per class, and
 * getMagnitudeResponseRange writing no more pairs than its output holds.
 */
#include "dsp/filters/VariFilterBandpass.h"
#include "dsp/filters/VariFilterBandstop.h"
#include "dsp/filters/VariFilterHighpass.h"
#include "dsp/filters/VariFilterHighshelf.h"
#include "dsp/filters/VariFilterLowpass.h"
#include "dsp/filters/VariFilterLowshelf.h"
#include "dsp/filters/VariFilterPeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using plvq::Filter;

// A cascade with no biquad sections counts as pass-through; fresh filters and clones have none
// until coefficients are calculated.
bool isPassThrough(const plvq::BiquadCascadeFilter& filter)
{
    return filter.getCascade().getNumSections() == 0;
}

// The capability word, name and default pole count of every designed class: the editors decide
// which controls to offer from these.
struct TypeCase
{
    // A factory function pointer, so each table row can build its class without a switch.
    std::unique_ptr<Filter> (*make)();
    const char* name;
    std::uint32_t flags;
    float defaultPoles;
};

// Builds a filter of class T typed as the base Filter, matching the make pointer of the tables.
template <typename T>
std::unique_ptr<Filter> make()
{
    return std::make_unique<T>();
}

// The names, flags and default poles match the type-code table in FilterFactoryTest for codes 1 to
// 7, so the two tables must change together.
const TypeCase typeCases[] = {
    { make<plvq::VariFilterLowpass>, "Low pass", 0x200024, 4.0f },
    { make<plvq::VariFilterBandpass>, "Band pass", 0x65, 2.0f },
    { make<plvq::VariFilterHighpass>, "High pass", 0x100024, 4.0f },
    { make<plvq::VariFilterBandstop>, "Band stop", 0x400061, 4.0f },
    { make<plvq::VariFilterPeak>, "Peak", 0x400065, 2.0f },
    { make<plvq::VariFilterLowshelf>, "Low shelf", 0x10024, 2.0f },
    { make<plvq::VariFilterHighshelf>, "High shelf", 0x20024, 2.0f },
};

TEST(FilterInterface, NamesFlagsDefaultPolesAndConstructionValues)
{
    for (const auto& c : typeCases)
    {
        SCOPED_TRACE(c.name);
        const auto filter = c.make();
        EXPECT_STREQ(filter->getName(), c.name);
        EXPECT_EQ(filter->getTypeFlags(), c.flags);
        EXPECT_EQ(filter->getDefaultPoles(), c.defaultPoles);

        EXPECT_EQ(filter->getSampleRate(), 44100.0);
        EXPECT_EQ(filter->getSamplePeriod(), 1.0 / 44100.0);
        EXPECT_EQ(filter->getPoles(), 2.0);
        EXPECT_EQ(filter->frequencyHz, 1000.0);
        // 6.0205999132796 dB is 20*log10(2), a gain factor of 2, compared exactly.
        EXPECT_EQ(filter->gainDb, 6.0205999132796);
        // 0.7071067812 is 1/sqrt(2) rounded to ten places, also compared exactly.
        EXPECT_EQ(filter->q, 0.7071067812);
        EXPECT_EQ(filter->bandwidthOctaves, 1.0);
        EXPECT_EQ(filter->typeIndex, -1);
        EXPECT_EQ(filter->getNumChannels(), 1);
        EXPECT_FALSE(filter->dirty);
        EXPECT_FALSE(filter->isRamping());
    }
}

TEST(FilterInterface, CloneStartsFromConstructionValues)
{
    for (const auto& c : typeCases)
    {
        SCOPED_TRACE(c.name);
        // The prototype gets edited parameters, a typeIndex, six poles and calculated
        // coefficients, so the copy's values prove none of it carries over.
        auto prototype = c.make();
        prototype->frequencyHz = 3000.0;
        prototype->gainDb = -3.0;
        prototype->typeIndex = 4;
        prototype->setPoles(6.0);
        prototype->calcCoefficients();

        const auto copy = prototype->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->getName(), c.name);
        EXPECT_EQ(copy->frequencyHz, 1000.0);
        EXPECT_EQ(copy->gainDb, 6.0205999132796);
        EXPECT_EQ(copy->typeIndex, -1);
        EXPECT_EQ(copy->getPoles(), 2.0);
        // A reference dynamic_cast throws std::bad_cast on a class that is not a
        // BiquadCascadeFilter, which fails the test instead of crashing it.
        EXPECT_TRUE(isPassThrough(dynamic_cast<plvq::BiquadCascadeFilter&>(*copy)));
    }
}

TEST(FilterInterface, SetPolesRaisesOddCountsOnlyForEvenTypesAndRecordsTheOrder)
{
    plvq::VariFilterBandstop bandstop;
    // Band stop takes only even counts: 3 is raised by one to 4, while getOrder keeps the
    // requested 3.
    bandstop.setPoles(3.0);
    EXPECT_EQ(bandstop.getPoles(), 4.0);
    EXPECT_EQ(bandstop.getOrder(), 3);
    EXPECT_TRUE(bandstop.dirty);

    bandstop.setPoles(3.5); // the raise is made on the double
    // 3.5 plus one gives 4.5, so the raise adds one to the double rather than rounding to an even
    // integer; the order still reads 3.
    EXPECT_EQ(bandstop.getPoles(), 4.5);
    EXPECT_EQ(bandstop.getOrder(), 3);

    plvq::VariFilterLowpass lowpass;
    // Low pass accepts odd counts, so 3 stays 3.
    lowpass.setPoles(3.0);
    EXPECT_EQ(lowpass.getPoles(), 3.0);
    EXPECT_EQ(lowpass.getOrder(), 3);
}

TEST(FilterInterface, SetPolesWithTheSameCountKeepsStateAndDirtyFlag)
{
    // The four-pole design is calculated, the dirty flag cleared and the state zeroed so both
    // filters start identical.
    plvq::VariFilterLowpass filter;
    filter.setPoles(4.0);
    filter.calcCoefficients();
    filter.dirty = false;
    filter.reset();

    juce::AudioBuffer<double> buffer(1, 64);
    buffer.clear();
    buffer.setSample(0, 0, 1.0);
    filter.process(buffer);

    // The impulse is still ringing; a repeated count must not clear that memory.
    const double next = filter.processSample(0, 0.0);
    ASSERT_NE(next, 0.0);

    // A twin with exactly the same history makes the comparison bit-exact: any state clear or
    // redesign triggered by setPoles(4.0) would change its next sample.
    plvq::VariFilterLowpass twin;
    twin.setPoles(4.0);
    twin.calcCoefficients();
    twin.dirty = false;
    twin.reset();
    juce::AudioBuffer<double> twinBuffer(1, 64);
    twinBuffer.clear();
    twinBuffer.setSample(0, 0, 1.0);
    twin.process(twinBuffer);

    twin.setPoles(4.0);
    // A repeated count leaves dirty false, so no recalculation is queued either.
    EXPECT_FALSE(twin.dirty);
    EXPECT_EQ(twin.processSample(0, 0.0), next);
}

// Pole counts beyond the pole table come from states and presets; they are clamped, not designed.
TEST(FilterInterface, SetPolesClampsToThePoleTable)
{
    const struct
    {
        double requested;
        double poles;
        int order;
    } cases[] = {
        { 100.0, 16.0, 16 },
        { 17.0, 16.0, 16 },
        { -5.0, 0.0, 0 },
        { std::numeric_limits<double>::infinity(), 16.0, 16 },
        { -std::numeric_limits<double>::infinity(), 0.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 2.0, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        plvq::VariFilterLowpass lowpass;
        // Starting every case at 8 poles shows that NaN falls back to 2 rather than keeping the
        // earlier count, while infinities clamp like finite values.
        lowpass.setPoles(8.0);
        lowpass.setPoles(c.requested);
        EXPECT_EQ(lowpass.getPoles(), c.poles);
        EXPECT_EQ(lowpass.getOrder(), c.order);
    }

    // Peak is an even type; 1000 clamps to 16, which is already even, so no raise pushes it past
    // the table.
    plvq::VariFilterPeak peak;
    peak.setPoles(1000.0);
    EXPECT_EQ(peak.getPoles(), 16.0);
    EXPECT_EQ(peak.getOrder(), 16);
}

TEST(FilterInterface, SetSampleRate)
{
    // A new filter at its own rate stays pass-through.
    plvq::VariFilterLowpass fresh;
    // At the construction rate with nothing dirty, setSampleRate designs nothing and the cascade
    // stays empty.
    fresh.setSampleRate(44100.0);
    EXPECT_TRUE(isPassThrough(fresh));

    // A bad rate becomes 44100, recalculates and resets.
    const double badRates[] = { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity() };

    for (const double rate : badRates)
    {
        SCOPED_TRACE(rate);
        plvq::VariFilterLowpass filter;
        // A valid new rate recalculates, giving a designed, non-empty cascade.
        filter.setSampleRate(48000.0);
        EXPECT_EQ(filter.getSampleRate(), 48000.0);
        EXPECT_FALSE(isPassThrough(filter));
        // Setting dirty shows that the fallback path recalculates and clears the flag.
        filter.dirty = true;

        filter.setSampleRate(rate);
        EXPECT_EQ(filter.getSampleRate(), 44100.0);
        EXPECT_EQ(filter.getSamplePeriod(), 1.0 / 44100.0);
        EXPECT_FALSE(filter.dirty);
        EXPECT_EQ(filter.getCascade().getRampStepsLeft(), 0); // reset ends the ramp
    }
}

TEST(FilterInterface, PrepareAtTheSameRateRecalculatesOnlyWhenDirty)
{
    plvq::VariFilterLowpass filter;
    // Same rate and not dirty: prepare leaves a fresh filter undesigned.
    filter.prepare(44100.0, 1);
    EXPECT_TRUE(isPassThrough(filter));

    filter.frequencyHz = 2000.0;
    filter.dirty = true;
    // Same rate but dirty: prepare designs for 2000 Hz, clears dirty and takes the new channel
    // count.
    filter.prepare(44100.0, 2);
    EXPECT_FALSE(filter.dirty);
    EXPECT_EQ(filter.getNumChannels(), 2);
    EXPECT_FALSE(isPassThrough(filter));
}

TEST(FilterInterface, ResetToDefaults)
{
    const struct
    {
        std::unique_ptr<Filter> (*make)();
        double poles, frequencyHz, gainDb, bandwidthOctaves;
    } cases[] = {
        { make<plvq::VariFilterLowpass>, 2, 1000, 6.0205999132796, 1 },
        { make<plvq::VariFilterHighpass>, 2, 1000, 6.0205999132796, 1 },
        { make<plvq::VariFilterBandstop>, 2, 1000, 6.0205999132796, 1 },
        { make<plvq::VariFilterPeak>, 2, 1000, 6.0205999132796, 1 },
        { make<plvq::VariFilterBandpass>, 2, 1000, 0, 2 },
        { make<plvq::VariFilterLowshelf>, 4, 666, 5, 1 },
        { make<plvq::VariFilterHighshelf>, 4, 1500, 5, 1 },
    };

    for (const auto& c : cases)
    {
        auto filter = c.make();
        SCOPED_TRACE(filter->getName());
        // Seven poles first, so the check proves resetToDefaults restores the class's own count, 2
        // or 4.
        filter->setPoles(7.0);
        filter->resetToDefaults();
        EXPECT_EQ(filter->getPoles(), c.poles);
        EXPECT_EQ(filter->frequencyHz, c.frequencyHz);
        EXPECT_EQ(filter->gainDb, c.gainDb);
        EXPECT_EQ(filter->q, 0.71); // not the construction value: a new filter always takes the branch
        EXPECT_EQ(filter->bandwidthOctaves, c.bandwidthOctaves);
        EXPECT_TRUE(filter->dirty);
        // resetToDefaults designs the cascade at once, yet still leaves dirty set.
        EXPECT_FALSE(isPassThrough(dynamic_cast<plvq::BiquadCascadeFilter&>(*filter)));
    }
}

TEST(FilterInterface, ResponseRangePairsAreEqualAndShortListsAreNotOverrun)
{
    plvq::VariFilterPeak peak;
    peak.calcCoefficients();

    std::vector<float> values{ 100.0f, 700.0f, 1000.0f, 5000.0f };
    std::vector<std::pair<float, float>> ranges(values.size());
    // Both ends of every pair must equal the entry left in values after the call, so the range has
    // no width.
    peak.getMagnitudeResponseRange(values, ranges);

    for (size_t i = 0; i < values.size(); ++i)
    {
        EXPECT_EQ(ranges[i].first, values[i]);
        EXPECT_EQ(ranges[i].second, values[i]);
    }

    std::vector<float> more{ 100.0f, 700.0f, 1000.0f, 5000.0f };
    // Two output pairs for four inputs: the list keeps its size and only its own slots are
    // written; the -1 placeholders would show a slot left unwritten.
    std::vector<std::pair<float, float>> fewer(2, { -1.0f, -1.0f });
    peak.getMagnitudeResponseRange(more, fewer);
    EXPECT_EQ(fewer.size(), 2u);
    EXPECT_EQ(fewer[1].first, more[1]);
}
} // namespace
