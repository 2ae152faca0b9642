/*
 * Checks that StateUpgrade::upgrade rewrites saved plugin states according to their version
 * string. The helpers build a minimal tree with trig and sampler sections and then hang layers off
 * the sampler list or a group. Each test runs the upgrade with the shared filter factory and
 * inspects the tree in place. The cases cover refusing newer versions, turning the old playback
 * mode into the voice count, copying shared sampler settings into every layer of a 3.3 state,
 * falling back on bad sample rates, and filling in missing band poles on current states.
 */
#include "processor/StateUpgrade.h"

#include "dsp/filters/ThudraFilterFactory.h"

#include "frame/ParameterHeader.h"

#include <gtest/gtest.h>

using namespace plvq;

namespace
{
// One factory serves every upgrade call; upgrade takes it by reference.
const plvq::ThudraFilterFactory factory;

// The version property is written only for a non-empty string, so "" yields a state with no
// version, which the cases below upgrade like the oldest format. The shared visible range of
// 0..44100 samples becomes 1000 ms once converted at 44.1 kHz.
juce::ValueTree stateOfVersion(const juce::String& version)
{
    juce::ValueTree root(idPluginData);
    if (version.isNotEmpty())
        root.setProperty(idVersion, version, nullptr);

    juce::ValueTree trig(idTrig);
    trig.appendChild(juce::ValueTree(idParams), nullptr);
    root.appendChild(trig, nullptr);

    juce::ValueTree sampler(idSampler);
    sampler.appendChild(juce::ValueTree(idSList), nullptr);
    juce::ValueTree params(idParams);
    juce::ValueTree visRange(idVisRange);
    visRange.setProperty(idMin, 0, nullptr);
    visRange.setProperty(idMax, 44100, nullptr);
    params.appendChild(visRange, nullptr);
    sampler.appendChild(params, nullptr);
    root.appendChild(sampler, nullptr);
    return root;
}

// The sampler's params node holds both the shared layer settings and the poly property.
juce::ValueTree samplerParams(const juce::ValueTree& state)
{
    return state.getChildWithName(idSampler).getChildWithName(idParams);
}

// The sample rate is stored only when rateHz > 0, so passing 0.0 gives a layer with no rate. The
// returned ValueTree shares its data with the node inside state, so callers can read the upgraded
// layer through it.
juce::ValueTree addLayer(juce::ValueTree& state, const juce::Identifier& type, double rateHz, int rangeMax,
                         juce::ValueTree parent = {})
{
    juce::ValueTree layer(type);
    if (rateHz > 0.0)
        layer.setProperty(idSampleRate, rateHz, nullptr);
    juce::ValueTree range(idVisRange);
    range.setProperty(idMin, 0, nullptr);
    range.setProperty(idMax, rangeMax, nullptr);
    layer.appendChild(range, nullptr);
    (parent.isValid() ? parent : state.getChildWithName(idSampler).getChildWithName(idSList)).appendChild(layer, nullptr);
    return layer;
}

TEST(StateUpgrade, RefusesNewerVersionsAndLeavesThemUnchanged)
{
    // "3.5.256" is refused, so version pieces compare as whole numbers and not as single digits.
    for (const char* version : { "3.5.5", "3.6", "4", "3.5.256" })
    {
        auto state = stateOfVersion(version);
        // A deep copy is needed because a plain assignment would share the same node and always
        // compare equal.
        const auto before = state.createCopy();
        EXPECT_FALSE(StateUpgrade::upgrade(state, factory)) << version;
        EXPECT_TRUE(state.isEquivalentTo(before)) << version;
    }
    // Commas and blanks read like dots, empty pieces are dropped: "3, 3, 9" is 3.3.9 (per-layer
    // upgrade), "3..5" is 3.5.0 (none).
    struct Accepted
    {
        const char* version;
        bool layerUpgrade;
    };
    // layerUpgrade is true exactly when the layer gains a ModList child: for "3, 3, 9" (3.3.9) and
    // for a missing version.
    for (const auto& c : { Accepted { "3.5.4", false }, Accepted { "3.5.1", false }, Accepted { "3, 3, 9", true },
                           Accepted { "3..5", false }, Accepted { "", true } })
    {
        auto state = stateOfVersion(c.version);
        auto layer = addLayer(state, idSample, 44100.0, 100);
        EXPECT_TRUE(StateUpgrade::upgrade(state, factory)) << c.version;
        EXPECT_EQ(layer.getChildWithName(idModList).isValid(), c.layerUpgrade) << c.version;
    }
}

TEST(StateUpgrade, VoiceModeOfOldStatesBecomesPoly)
{
    struct Case
    {
        const char* version;
        juce::var playbackMode;
        juce::var expectedPoly; ///< void: left alone
    };
    // For 3.2.0 or no version, playback mode 2 gives poly 0, 1 gives 1, and 0 or absent gives 17.
    // From 3.2.1 on, poly is not written at all.
    const Case cases[] = {
        { "3.2.0", 2, 0 }, { "3.2.0", 1, 1 }, { "3.2.0", 0, 17 }, { "3.2.0", {}, 17 },
        { "", 2, 0 },      { "3.2.1", 2, {} }, { "3.5.1", 2, {} },
    };
    for (const auto& c : cases)
    {
        auto state = stateOfVersion(c.version);
        if (! c.playbackMode.isVoid())
            state.getChildWithName(idTrig).getChildWithName(idParams).setProperty(idPlaybackMode, c.playbackMode, nullptr);
        ASSERT_TRUE(StateUpgrade::upgrade(state, factory));
        // var equality is used so that a void expectation matches only a missing property.
        EXPECT_TRUE(samplerParams(state).getProperty(idPoly) == c.expectedPoly)
            << c.version << " mode " << c.playbackMode.toString();
    }
}

TEST(StateUpgrade, SharedLayerSettingsMoveIntoEachLayerBefore340)
{
    auto state = stateOfVersion("3.3");
    auto params = samplerParams(state);
    params.setProperty(idLevelMod, 80.0, nullptr);
    params.setProperty(idPitchModMax, 5, nullptr);
    params.setProperty(idOutFiltType, 2, nullptr);
    params.setProperty(idFiltModMin, 200.0, nullptr);
    params.setProperty(idOutFilBw, 1.5, nullptr);
    params.setProperty(idVRangeLock, false, nullptr);

    // One 48 kHz sample layer at the top level and one synth layer with no rate inside a group
    // show that nested layers are reached too.
    auto first = addLayer(state, idSample, 48000.0, 48000);
    juce::ValueTree group(idSGroup);
    state.getChildWithName(idSampler).getChildWithName(idSList).appendChild(group, nullptr);
    auto grouped = addLayer(state, idSynth1, 0.0, 44100, group);

    ASSERT_TRUE(StateUpgrade::upgrade(state, factory));

    for (const auto& layer : { first, grouped })
    {
        const auto mod = layer.getChildWithName(idModList);
        ASSERT_TRUE(mod.isValid());
        EXPECT_DOUBLE_EQ(static_cast<double>(mod.getProperty(idLevelMod)), 80.0);
        EXPECT_TRUE(mod.getProperty(idPitchModMax).isInt()) << "copied as stored";
        // Settings absent from the shared params get defaults in each layer: pitch mod min 0,
        // source 4, filter mod mode 0.
        EXPECT_DOUBLE_EQ(static_cast<double>(mod.getProperty(idPitchModMin)), 0.0);
        EXPECT_EQ(static_cast<int>(mod.getProperty(idPitchModSource)), 4);
        EXPECT_EQ(static_cast<int>(mod.getProperty(idFilterModMode)), 0);
        EXPECT_DOUBLE_EQ(static_cast<double>(mod.getProperty(idFiltModMin)), 200.0);
        const auto filter = layer.getChildWithName(idFilter);
        EXPECT_EQ(static_cast<int>(filter.getProperty(idType)), 2);
        EXPECT_DOUBLE_EQ(static_cast<double>(filter.getProperty(idBw)), 1.5);
        // The shared params had no filter gain, so none is invented.
        EXPECT_TRUE(filter.getProperty(idGain).isVoid());
    }

    // Samples become milliseconds at each layer's rate (44.1 kHz when it has none).
    EXPECT_DOUBLE_EQ(static_cast<double>(first.getChildWithName(idVisRange).getProperty(idMax)), 1000.0);
    // The grouped layer has no rate, so 44100 samples / 44100 Hz = 1000 ms. The first layer gives
    // 48000 / 48000 Hz = 1000 ms.
    EXPECT_DOUBLE_EQ(static_cast<double>(grouped.getChildWithName(idVisRange).getProperty(idMax)), 1000.0);
    // Unlocked: the shared range is the first layer's.
    EXPECT_DOUBLE_EQ(static_cast<double>(params.getChildWithName(idVisRange).getProperty(idMax)), 1000.0);
}

TEST(StateUpgrade, NoSharedFilterMeansNoLayerFilter)
{
    // With no shared filter type, neither a filter child nor the filter-mod minimum is created,
    // though the ModList still is.
    auto state = stateOfVersion("3.3");
    auto layer = addLayer(state, idSample, 44100.0, 100);
    ASSERT_TRUE(StateUpgrade::upgrade(state, factory));
    EXPECT_TRUE(layer.getChildWithName(idModList).isValid());
    EXPECT_FALSE(layer.getChildWithName(idModList).hasProperty(idFiltModMin));
    EXPECT_FALSE(layer.getChildWithName(idFilter).isValid());
}

TEST(StateUpgrade, UnusableSampleRatesFallBackTo44100)
{
    // A negative rate and a rate of 1e-300 both fall back. At 1e-300 the division would otherwise
    // give an enormous millisecond value.
    for (const double rate : { -48000.0, 1.0e-300 })
    {
        auto state = stateOfVersion("3.3");
        auto layer = addLayer(state, idSample, rate, 44100);
        ASSERT_TRUE(StateUpgrade::upgrade(state, factory));
        EXPECT_DOUBLE_EQ(static_cast<double>(layer.getChildWithName(idVisRange).getProperty(idMax)), 1000.0) << rate;
    }
    auto state = stateOfVersion("3.3");
    auto layer = addLayer(state, idSample, 0.0, 44100);
    // addLayer skips a zero rate, so an int 0 is stored directly to test a rate that is present
    // but zero.
    layer.setProperty(idSampleRate, 0, nullptr);
    ASSERT_TRUE(StateUpgrade::upgrade(state, factory));
    EXPECT_DOUBLE_EQ(static_cast<double>(layer.getChildWithName(idVisRange).getProperty(idMax)), 1000.0);
}

TEST(StateUpgrade, CurrentStatesOnlyGainMissingBandPoles)
{
    auto state = stateOfVersion("3.5.1");
    juce::ValueTree eq(idEq);
    juce::ValueTree filters(idFilters);
    // Types 2, 3, 9 and -4 have no poles. Band 4 is type 1 with 8 poles already set.
    for (const int type : { 2, 3, 9, -4, 1 })
    {
        juce::ValueTree band(idFilter);
        band.setProperty(idType, type, nullptr);
        filters.appendChild(band, nullptr);
    }
    filters.getChild(4).setProperty(idPoles, 8.0, nullptr);
    eq.appendChild(filters, nullptr);
    state.appendChild(eq, nullptr);
    auto layer = addLayer(state, idSample, 48000.0, 48000);

    ASSERT_TRUE(StateUpgrade::upgrade(state, factory));

    // Type 2 gets 4 poles, the other types get 2, and an existing value is kept. The 3.5.1 layer
    // gets no ModList, and its range stays at 48000 samples.
    const double expected[] = { 4.0, 2.0, 2.0, 2.0, 8.0 };
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(static_cast<double>(filters.getChild(i).getProperty(idPoles)), expected[i]) << i;
    EXPECT_FALSE(layer.getChildWithName(idModList).isValid());
    EXPECT_EQ(static_cast<int>(layer.getChildWithName(idVisRange).getProperty(idMax)), 48000);
}
} // namespace
