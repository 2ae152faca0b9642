/*
 * Checks the default state tree that a new processor builds: the order of node types at each
 * level, the default value and variant type of selected keys, and that a global setting written by
 * one instance is read by the next. Two helpers turn a node's children into a comma-separated list
 * of types and walk a path of child type names.
 */
#include "ProcessorTestSupport.h"

using namespace plvq;

namespace
{
using DefaultTree = FreshDataFolder;

juce::String childTypes(const juce::ValueTree& node)
{
    juce::StringArray types;
    for (const auto& child : node)
        types.add(child.getType().toString());
    return types.joinIntoString(",");
}

// A missing step gives an invalid tree, and every later step stays invalid. A wrong path therefore
// shows up as a missing property rather than a crash.
juce::ValueTree nodeAt(const juce::ValueTree& root, const juce::StringArray& path)
{
    auto node = root;
    for (const auto& step : path)
        node = node.getChildWithName(juce::Identifier(step));
    return node;
}

TEST_F(DefaultTree, HasTheProductsNodesInOrder)
{
    Thudra3AudioProcessor processor;
    const auto& root = processor.stateTree;

    // The live tree holds guievents and globalparams even though the saved chunk leaves them out.
    EXPECT_EQ(childTypes(root), "guievents,params,globalparams,eq,trig,sampler");
    EXPECT_EQ(childTypes(processor.eqTree), "params,freqrange,gainrange,filters,anlzdatapre,anlzdatapost");
    EXPECT_EQ(childTypes(processor.trigTree), "dispvaluerange,disptimerange,params,events,pretrigsignal,playbackevents");
    EXPECT_EQ(childTypes(nodeAt(root, { "sampler" })), "slist,soverview,params");
    EXPECT_EQ(childTypes(nodeAt(root, { "sampler", "soverview" })), "ch0,ch1");
    EXPECT_EQ(childTypes(nodeAt(root, { "sampler", "params" })), "visrange");
    EXPECT_EQ(childTypes(nodeAt(root, { "eq", "filters" })), "filter");
    EXPECT_EQ(nodeAt(root, { "sampler", "slist" }).getNumChildren(), 0);
    // eqTree and trigTree refer to the same nodes as the root's children, not to copies.
    EXPECT_EQ(processor.eqTree, root.getChildWithName(idEq));
    EXPECT_EQ(processor.trigTree, root.getChildWithName(idTrig));
    EXPECT_EQ(processor.samplePositionRange.start, 0.0f);
    EXPECT_EQ(processor.samplePositionRange.end, 1024.0f);
}

TEST_F(DefaultTree, KeysHoldTheirDefaultsWithTheirTypes)
{
    Thudra3AudioProcessor processor;

    struct Key
    {
        juce::StringArray path;
        const char* key;
        juce::var expected;
    };
    // Each expected value carries its variant type: a double such as -80.0, an int such as 0, a
    // bool or a string. Each type is checked separately, because value equality alone does not
    // tell an int from a double.
    const Key keys[] = {
        { { "params" }, "leveldry", -80.0 },
        { { "params" }, "drywet", 100.0 },
        { { "params" }, "dryWetMode", 0 },
        { { "params" }, "recpostroll", 500.0 },
        { { "params" }, "reccountlim", 10 },
        { { "params" }, "bypass", false },
        { { "params" }, "progname", "Init" },
        { { "params" }, "presetdesc", "Click here to edit this preset description." },
        { { "params" }, "midinotehigh", 127 },
        { { "params" }, "detectionlock", false },
        { { "globalparams" }, "defaultstorage", 1 },
        { { "globalparams" }, "presetswitchtails", false },
        { { "eq", "params" }, "analyzerpostenabled", true },
        { { "eq", "params" }, "analyzerdecay", 2 },
        { { "eq", "params" }, "filtergainrange", 1 },
        { { "eq", "freqrange" }, "max", 15000.0 },
        { { "eq", "freqrange" }, "minwidth", 0.10000000149011612 },
        { { "eq", "gainrange" }, "minwidth", 0.20000000298023224 },
        { { "eq", "filters", "filter" }, "type", 0 },
        { { "eq", "filters", "filter" }, "enabled", true },
        { { "eq", "filters", "filter" }, "q", 0.7099999785423279 },
        { { "eq", "filters", "filter" }, "poles", 2.0 },
        { { "trig", "dispvaluerange" }, "min", -55.0 },
        { { "trig", "disptimerange" }, "min", -5.0 },
        { { "trig", "params" }, "thresholdmax", 0.0 },
        { { "trig", "params" }, "holdtime", 20.0 },
        { { "trig", "params" }, "retriglev", 40.0 },
        { { "trig", "params" }, "triggeralgorithm", 0 },
        { { "sampler", "params" }, "poly", 8 },
        { { "sampler", "params" }, "dynamics", 100.0 },
        { { "sampler", "params" }, "mod2name", "b" },
        { { "sampler", "params", "visrange" }, "max", 1000 },
        { { "sampler", "params" }, "showrefenv", true },
    };

    for (const auto& k : keys)
    {
        // The dotted path is used only to name a failing key in the message.
        const auto where = k.path.joinIntoString(".") + "." + k.key;
        const auto value = nodeAt(processor.stateTree, k.path).getProperty(juce::Identifier(k.key));
        EXPECT_TRUE(value == k.expected) << where << " is " << value.toString();
        EXPECT_EQ(value.isDouble(), k.expected.isDouble()) << where;
        EXPECT_EQ(value.isInt(), k.expected.isInt()) << where;
        EXPECT_EQ(value.isBool(), k.expected.isBool()) << where;
        EXPECT_EQ(value.isString(), k.expected.isString()) << where;
    }
}

TEST_F(DefaultTree, SettingsFileValuesWinOverTheProductsDefaults)
{
    {
        // The first instance writes to the global settings and is destroyed before the second is
        // created. The second must therefore read the stored 0 rather than the default of 1.
        Thudra3AudioProcessor first;
        first.globalParamsTree.setProperty(idDefaultStorage, 0, nullptr);
    }
    Thudra3AudioProcessor second;
    EXPECT_EQ(static_cast<int>(second.globalParamsTree.getProperty(idDefaultStorage)), 0);
}
} // namespace
