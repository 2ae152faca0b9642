#pragma once

#include "frame/ParameterHeader.h"
#include "processor/Thudra3AudioProcessor.h"

#include <gtest/gtest.h>

/** Every test starts and ends with no data folder: no settings file, no presets. The test main
    has already pointed HOME and XDG_CONFIG_HOME at a private temporary folder. Processors must be
    destroyed before the test ends, so that the shared settings file is written and then removed. */
class FreshDataFolder : public ::testing::Test
{
protected:
    FreshDataFolder() { wipe(); }
    ~FreshDataFolder() override { wipe(); }

public:
    static void wipe() { plvq::PluginProcessor::getDataFolder().deleteRecursively(); }

    static juce::File presetsFolder() { return plvq::PluginProcessor::getDataSubfolder("Presets"); }
    static juce::File initPreset() { return presetsFolder().getChildFile("Init.thd3preset"); }

    static juce::MemoryBlock chunkOf(juce::AudioProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation(chunk);
        return chunk;
    }

    static juce::ValueTree treeOf(const juce::MemoryBlock& chunk)
    {
        return juce::ValueTree::readFromData(chunk.getData(), chunk.getSize());
    }

    static juce::MemoryBlock streamOf(const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream(out);
        return out.getMemoryBlock();
    }

    /** Writes a preset file whose state is the processor's with a threshold of its own. */
    static void writePreset(Thudra3AudioProcessor& processor, const juce::File& file, double thresholdDb)
    {
        auto tree = treeOf(chunkOf(processor));
        tree.getChildWithName(idTrig).getChildWithName(plvq::idParams).setProperty(idThresholdMin, thresholdDb, nullptr);
        file.getParentDirectory().createDirectory();
        const auto bytes = streamOf(tree);
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    }

    static void sendCommand(Thudra3AudioProcessor& processor, const juce::Identifier& type,
                            const juce::Identifier& key, const juce::var& value)
    {
        juce::ValueTree command(type);
        command.setProperty(key, value, nullptr);
        processor.guiEventsTree.appendChild(command, nullptr);
    }

    static juce::ValueTree trigParams(Thudra3AudioProcessor& processor)
    {
        return processor.trigTree.getChildWithName(plvq::idParams);
    }

    static double threshold(Thudra3AudioProcessor& processor)
    {
        return static_cast<double>(trigParams(processor).getProperty(idThresholdMin));
    }
};
