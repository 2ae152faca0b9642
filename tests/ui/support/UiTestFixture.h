#pragma once

#include "frame/LibraryKeys.h"
#include "processor/Thudra3AudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support
{
/** A test with a real product processor, for its data tree and its undo manager. Every test
    starts and ends with no data folder (the test main has pointed HOME at a private folder); the
    processor is destroyed before the folder is wiped, so the shared settings file it writes on
    the way out goes too. Editors and panes under test must be destroyed before the processor:
    declare them in the test body, or reset them in TearDown before calling this TearDown. */
class ProcessorTest : public ::testing::Test
{
protected:
    ProcessorTest()
    {
        wipeDataFolder();
        processor = std::make_unique<Thudra3AudioProcessor>();
    }

    ~ProcessorTest() override
    {
        processor.reset();
        wipeDataFolder();
    }

    static void wipeDataFolder() { plvq::PluginProcessor::getDataFolder().deleteRecursively(); }

    juce::ValueTree root() const { return processor->stateTree; }
    juce::ValueTree params() const { return processor->paramsTree; }
    juce::ValueTree globalParams() const { return processor->globalParamsTree; }
    juce::UndoManager& undoManager() const { return *processor->undoManager; }

    std::unique_ptr<Thudra3AudioProcessor> processor;
};
} // namespace testing_support
