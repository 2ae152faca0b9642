// Damaged state chunks and preset files through the processor's loaders (blind byte damage, and
// XML damage aimed at binary sizes and nesting): no crash, no hang, and a refused input changes
// nothing. A failure prints the seed; THUDRA3_FUZZ_SEED repeats a run.

#include "ProcessorTestSupport.h"

#include "frame/GlobalSettings.h"
#include "frame/SettingsFile.h"
#include "frame/StateChunkReader.h"
#include "frame/TreeUtilities.h"
#include "frame/XmlFileReader.h"
#include "support/ByteMutator.h"
#include "support/FuzzWatchdog.h"
#include "support/RichState.h"
#include "support/XmlMutator.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>

using namespace plvq;

namespace
{
using StateFuzz = FreshDataFolder;

constexpr juce::int64 defaultSeed = 0x3a11f00d;
constexpr int numHostStates = 2500;
constexpr int numPresetFiles = 1000;
/** Far above any load of the corpus (well under a millisecond); only a hang gets there. */
constexpr double slowestAllowedSeconds = 2.0;
/** The whole run takes about 3 s in Release and 30 s under the sanitizers. */
constexpr auto hangLimit = std::chrono::seconds(240);
using testing_support::FuzzWatchdog;

/** A state in the layout before 3.4.0: shared layer settings, visible ranges in samples, the
    voice mode in "playbackmode" and bands without pole counts. */
juce::ValueTree olderState(const juce::ValueTree& rich, const char* version)
{
    auto tree = rich.createCopy();
    tree.setProperty(idVersion, version, nullptr);
    tree.getChildWithName(idTrig).getChildWithName(idParams).setProperty(idPlaybackMode, 2, nullptr);

    auto shared = tree.getChildWithName(idSampler).getChildWithName(idParams);
    shared.setProperty(idOutFiltType, 2, nullptr);
    shared.setProperty(idVRangeLock, false, nullptr);
    juce::ValueTree range(idVisRange);
    range.setProperty(idMin, 0, nullptr);
    range.setProperty(idMax, 44100, nullptr);
    shared.appendChild(range, nullptr);

    for (auto band : tree.getChildWithName(idEq).getChildWithName(idFilters))
        band.removeProperty(idPoles, nullptr);
    return tree;
}

/** What the loaders must do with the bytes: true when they hold a "plugindata" tree of the
    product whose version is not newer than the program's. */
bool isAcceptable(const juce::MemoryBlock& bytes)
{
    const auto tree = StateChunkReader::read(bytes.getData(), bytes.getSize());
    if (! PluginProcessor::hasMatchingMagic(tree) || ! tree.hasType(idPluginData))
        return false;
    return versionStringToNumber(tree.getProperty(idVersion).toString()) <= versionStringToNumber("3.5.4");
}

bool allNumbersFinite(const juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto& value = tree.getProperty(tree.getPropertyName(i));
        if (value.isDouble() && ! std::isfinite(static_cast<double>(value)))
            return false;
    }
    for (const auto& child : tree)
        if (! allNumbersFinite(child))
            return false;
    return true;
}

/** One 64-sample block of noise with loud hits; false when any output sample is not finite. */
bool blockIsFinite(Thudra3AudioProcessor& processor, juce::Random& random)
{
    juce::AudioBuffer<float> buffer(2, 64);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            buffer.setSample(channel, i, (i % 16 == 0 ? 0.9f : 0.05f) * (random.nextFloat() * 2.0f - 1.0f));
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 38, static_cast<juce::uint8>(100)), 10);
    processor.processBlock(buffer, midi);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            if (! std::isfinite(buffer.getSample(channel, i)))
                return false;
    return true;
}

TEST_F(StateFuzz, DamagedStatesAndPresetsLoadOrChangeNothing)
{
    const auto seed = ByteMutator::seedFromEnvironment(defaultSeed);
    SCOPED_TRACE("THUDRA3_FUZZ_SEED=" + juce::String(seed));
    juce::Random random(seed);
    ByteMutator mutator(random);

    Thudra3AudioProcessor processor;
    processor.prepareToPlay(48000.0, 64);

    const auto rich = testing_support::richState(processor, random);
    const auto xml = rich.createXml()->toString();
    const std::vector<juce::MemoryBlock> corpus = {
        chunkOf(processor),
        streamOf(rich),
        streamOf(olderState(rich, "3.3")),
        streamOf(olderState(rich, "3.2.0")),
        utf8Of(xml),
    };
    const size_t xmlIndex = corpus.size() - 1;
    XmlMutator xmlMutator(random, StateChunkReader::maxDepth);
    for (const auto& input : corpus)
        ASSERT_TRUE(isAcceptable(input)) << "the corpus itself loads";

    const auto presetFile = presetsFolder().getChildFile("Fuzz.thd3preset");
    const auto globalBefore = processor.globalParamsTree.createCopy();
    int accepted = 0;
    double slowestSeconds = 0.0;
    std::atomic<int> currentIteration { 0 };
    const FuzzWatchdog watchdog(seed, currentIteration, hangLimit);

    for (int iteration = 0; iteration < numHostStates + numPresetFiles; ++iteration)
    {
        currentIteration.store(iteration);
        const bool asPreset = iteration >= numHostStates;
        const auto which = static_cast<size_t>(random.nextInt(static_cast<int>(corpus.size())));
        const auto& original = corpus[which];
        // The XML text takes damage aimed at its binary sizes and nesting half the time.
        const auto bytes = which == xmlIndex && random.nextBool() ? utf8Of(xmlMutator.mutate(original.toString()))
                                                                   : mutator.mutate(original, corpus);
        const bool acceptable = isAcceptable(bytes);
        const auto before = processor.stateTree.createCopy();

        const auto start = std::chrono::steady_clock::now();
        if (asPreset)
        {
            ASSERT_TRUE(presetFile.replaceWithData(bytes.getData(), bytes.getSize()));
            processor.undoManager->beginNewTransaction();
            sendCommand(processor, idLoadProgram, idFilePath, presetFile.getFullPathName());
        }
        else
        {
            processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        }
        slowestSeconds = std::max(slowestSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        const auto where = "iteration " + juce::String(iteration) + (asPreset ? " (preset file)" : " (host state)");
        if (! acceptable)
        {
            ASSERT_TRUE(processor.stateTree.isEquivalentTo(before)) << where << ": a refused input changed the state";
        }
        else
        {
            ++accepted;
            ASSERT_TRUE(allNumbersFinite(processor.stateTree)) << where;
            ASSERT_EQ(processor.guiEventsTree.getNumChildren(), 0) << where;

            // A preset load is one undo step that brings back exactly the state before it.
            if (asPreset && iteration % 4 == 0)
            {
                ASSERT_TRUE(processor.undoManager->undo()) << where;
                ASSERT_TRUE(processor.stateTree.isEquivalentTo(before)) << where << ": undo of the load";
                processor.undoManager->redo();
            }
        }

        ASSERT_TRUE(processor.globalParamsTree.isEquivalentTo(globalBefore)) << where << ": user-wide settings";
        ASSERT_TRUE(blockIsFinite(processor, random)) << where;
    }

    EXPECT_LT(slowestSeconds, slowestAllowedSeconds);
    // Both outcomes must have been exercised, or the mutations say nothing.
    EXPECT_GT(accepted, (numHostStates + numPresetFiles) / 10);
    EXPECT_LT(accepted, (numHostStates + numPresetFiles) * 9 / 10);
    std::cout << "[ fuzz     ] seed " << seed << ": " << accepted << " of " << numHostStates + numPresetFiles
              << " damaged inputs loaded, slowest load " << slowestSeconds * 1000.0 << " ms\n";
}
} // namespace

namespace
{
constexpr int numSettingsFiles = 400;

juce::String settingsFileText(const juce::StringPairArray& values)
{
    juce::XmlElement root("PROPERTIES");
    for (const auto& key : values.getAllKeys())
    {
        auto* entry = root.createNewChildElement("VALUE");
        entry->setAttribute("name", key);
        entry->setAttribute("val", values[key]);
    }
    // A value kept as XML, as juce::PropertiesFile writes one.
    auto* layout = root.createNewChildElement("VALUE");
    layout->setAttribute("name", "layout");
    layout->createNewChildElement("window")->setAttribute("x", 3);
    return root.toString();
}

TEST_F(StateFuzz, DamagedSettingsFilesAreKeptAsideAndLeaveTheDefaults)
{
    const auto seed = ByteMutator::seedFromEnvironment(defaultSeed);
    SCOPED_TRACE("THUDRA3_FUZZ_SEED=" + juce::String(seed));
    juce::Random random(seed);
    ByteMutator mutator(random);
    XmlMutator xmlMutator(random, XmlFileReader::maxDepth);

    juce::StringPairArray values;
    values.set("guiscale", "150.0");
    values.set("tuning", "432.0");
    values.set("guicolorscheme", "Dark");
    const auto original = settingsFileText(values);
    const std::vector<juce::MemoryBlock> corpus = { utf8Of(original) };

    const auto path = GlobalSettings::getSettingsFile();
    const auto keptAs = SettingsFile::setAsideFileFor(path);
    ASSERT_TRUE(path.getParentDirectory().createDirectory());
    int accepted = 0;
    std::atomic<int> currentIteration { 0 };
    const FuzzWatchdog watchdog(seed, currentIteration, hangLimit);

    for (int iteration = 0; iteration < numSettingsFiles; ++iteration)
    {
        currentIteration.store(iteration);
        const auto where = "iteration " + juce::String(iteration);
        const auto bytes = random.nextBool() ? utf8Of(xmlMutator.mutate(original)) : mutator.mutate(corpus[0], corpus);
        ASSERT_TRUE(path.replaceWithData(bytes.getData(), bytes.getSize()));

        juce::ValueTree root(idPluginData);
        root.appendChild(juce::ValueTree(idGlobalParams), nullptr);
        {
            const GlobalSettings settings(root);
            const auto notice = GlobalSettings::takeNotice();
            const auto opening = GlobalSettings::getSharedSettingsFile()->getOpening();
            if (opening == SettingsFile::Opening::read)
            {
                // Accepted text was parsed as the reader scanned it: every value the parser finds
                // reached the instance.
                ++accepted;
                ASSERT_TRUE(notice.isEmpty()) << where;
                const auto xml = juce::parseXML(juce::String::createStringFromData(bytes.getData(),
                                                                                   static_cast<int>(bytes.getSize())));
                ASSERT_NE(xml, nullptr) << where;
                for (const auto* entry : xml->getChildWithTagNameIterator("VALUE"))
                    if (const auto name = entry->getStringAttribute("name"); juce::Identifier::isValidIdentifier(name))
                        ASSERT_TRUE(root.getChildWithName(idGlobalParams).hasProperty(name)) << where << " " << name;
            }
            else
            {
                ASSERT_EQ(opening, SettingsFile::Opening::setAside) << where;
                ASSERT_TRUE(notice.contains(keptAs.getFullPathName())) << where;
                juce::MemoryBlock kept;
                ASSERT_TRUE(keptAs.loadFileAsData(kept));
                ASSERT_EQ(kept, bytes) << where << ": the damaged file is kept as it was";
                ASSERT_EQ(root.getChildWithName(idGlobalParams).getNumProperties(), 0) << where;
            }
        }
        keptAs.deleteFile();
    }

    // Both outcomes must have been exercised, or the mutations say nothing.
    EXPECT_GT(accepted, numSettingsFiles / 20);
    EXPECT_LT(accepted, numSettingsFiles * 19 / 20);
    std::cout << "[ fuzz     ] seed " << seed << ": " << accepted << " of " << numSettingsFiles
              << " damaged settings files read\n";
}
} // namespace
