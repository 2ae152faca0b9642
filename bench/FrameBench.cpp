// Figures for state loading: the tree merge of a state with 100,000 empty sibling nodes (of the
// kind a damaged or hostile song can hold), into a tree without them (every node appended,
// through an undo manager as the live merge does) and into one that has them (every node
// matched), and the whole host restore of such a state through setStateInformation, as a stream
// (400 KB) and as XML text (1 MB). A merge that looks each node up among its siblings takes
// minutes here; the figures should stay well under a second. Figures go into issue notes, never
// into tests.
//
// Run: ./build/bench/bench_frame
// The processor writes its Init preset into the data folder: the program runs with HOME and the
// XDG folders pointed at a temporary folder that it removes at the end.

#include "BenchMain.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/TreeUtilities.h"
#include "processor/Thudra3AudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
constexpr int numSiblings = 100000;
const juce::Identifier siblingType("x");

/** A "plugindata" root whose "sampler" node holds count empty nodes. */
juce::ValueTree stateWithSiblings(int count)
{
    juce::ValueTree root(plvq::idPluginData);
    juce::ValueTree sampler(idSampler);
    for (int i = 0; i < count; ++i)
        sampler.appendChild(juce::ValueTree(siblingType), nullptr);
    root.appendChild(sampler, nullptr);
    return root;
}

/** Argument: 1 when the target already holds the siblings, 0 when each one is appended. */
void mergeEmptySiblings(benchmark::State& state)
{
    const auto source = stateWithSiblings(numSiblings);
    const auto targetBefore = stateWithSiblings(state.range(0) != 0 ? numSiblings : 0);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto target = targetBefore.createCopy();
        auto undoManager = std::make_unique<juce::UndoManager>();
        undoManager->beginNewTransaction();
        state.ResumeTiming();

        plvq::mergeValueTree(target, source, undoManager.get());

        // Freeing the trees and the undo steps is not part of the merge.
        state.PauseTiming();
        if (target.getChild(0).getNumChildren() != numSiblings)
            state.SkipWithError("the merge lost nodes");
        undoManager.reset();
        target = {};
        state.ResumeTiming();
    }
    state.counters["nodes"] = numSiblings;
}
BENCHMARK(mergeEmptySiblings)->ArgName("matched")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/** The host restore of a chunk with the siblings into a fresh processor. Argument: 1 for XML
    text, 0 for the stream the plug-in writes. */
void restoreStateWithEmptySiblings(benchmark::State& state)
{
    juce::MemoryBlock chunk;
    {
        Thudra3AudioProcessor processor;
        processor.getStateInformation(chunk);
    }
    auto tree = juce::ValueTree::readFromData(chunk.getData(), chunk.getSize());
    auto sampler = tree.getChildWithName(idSampler);
    for (int i = 0; i < numSiblings; ++i)
        sampler.appendChild(juce::ValueTree(siblingType), nullptr);

    if (state.range(0) != 0)
    {
        const auto text = tree.createXml()->toString();
        chunk.replaceAll(text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
    else
    {
        juce::MemoryOutputStream out;
        tree.writeToStream(out);
        chunk = out.getMemoryBlock();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        auto processor = std::make_unique<Thudra3AudioProcessor>();
        state.ResumeTiming();

        processor->setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));

        state.PauseTiming();
        if (processor->stateTree.getChildWithName(idSampler).getNumChildren() < numSiblings)
            state.SkipWithError("the state was not loaded");
        processor.reset();
        state.ResumeTiming();
    }
    state.counters["chunk_kB"] = static_cast<double>(chunk.getSize()) / 1000.0;
}
BENCHMARK(restoreStateWithEmptySiblings)->ArgName("xml")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const PrivateBenchHome home;
    if (! home.isValid())
        return 1;

    // The calling thread is the message thread, as in the tests.
    juce::MessageManager::getInstance();
    const int result = runSelectedBenchmarks(argc, argv);
    juce::MessageManager::deleteInstance();
    return result;
}
