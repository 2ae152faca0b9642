/*
 * Saves the processor's equaliser and trigger trees as a detector preset, loads the file back and
 * compares every setting. The visibility flag on the equaliser parameters is neither written nor
 * restored. The processor records the preset as a path relative to the detector preset folder.
 */
#include "../ProcessorTestSupport.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

namespace
{
// Booleans count as numbers because the file may bring them back as 0 or 1.
bool isNumber(const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble() || v.isBool(); }

/** Every property of every node of before has the same value in after (numbers compared as
    numbers, since a file brings whole doubles back as integers and booleans as 0 or 1). */
void expectSameSettings(const juce::ValueTree& before, const juce::ValueTree& after, const juce::String& path)
{
    ASSERT_TRUE(after.isValid()) << path;
    for (int i = 0; i < before.getNumProperties(); ++i)
    {
        const auto name = before.getPropertyName(i);
        if (name == plvq::idVd || name == plvq::idVisible)
            continue;
        const auto& a = before[name];
        const auto& b = after[name];
        // The type of the value before saving decides whether the comparison is numeric or
        // textual.
        if (isNumber(a))
            EXPECT_EQ(static_cast<double>(a), static_cast<double>(b)) << path << " " << name.toString();
        else
            EXPECT_EQ(a.toString(), b.toString()) << path << " " << name.toString();
    }
    // Children are matched by index, so a load that reorders nodes fails here.
    ASSERT_EQ(before.getNumChildren(), after.getNumChildren()) << path;
    for (int i = 0; i < before.getNumChildren(); ++i)
        expectSameSettings(before.getChild(i), after.getChild(i), path + "/" + before.getChild(i).getType().toString());
}
} // namespace

using ProcessorDetectorPreset = FreshDataFolder;

TEST_F(ProcessorDetectorPreset, SaveThenLoadKeepsEveryDetectorSetting)
{
    auto processor = std::make_unique<Thudra3AudioProcessor>();
    auto eqParams = processor->eqTree.getChildWithName(plvq::idParams);
    // Set to true before saving, so the check on the file's text shows the flag is left out.
    eqParams.setProperty(plvq::idVisible, true, nullptr);
    const auto eqBefore = processor->eqTree.createCopy();
    const auto trigBefore = processor->trigTree.createCopy();

    const auto file = Thudra3AudioProcessor::getDetectorPresetFolder().getChildFile("Snare").getChildFile("Tight.xml");
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    ASSERT_TRUE(processor->saveDetectorPreset(file));
    EXPECT_FALSE(file.loadFileAsString().contains("visible="));
    EXPECT_EQ(processor->paramsTree[idDetectorPreset].toString(), "Snare/Tight.xml");

    // Set to false before loading, so the check after the load shows the file does not restore it.
    eqParams.setProperty(plvq::idVisible, false, nullptr);
    ASSERT_TRUE(processor->loadDetectorPreset(file));
    expectSameSettings(eqBefore, processor->eqTree, "eq");
    expectSameSettings(trigBefore, processor->trigTree, "trig");
    EXPECT_FALSE(static_cast<bool>(eqParams[plvq::idVisible]));
    processor.reset();
}
