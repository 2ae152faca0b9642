/*
 * Tests the processor's saved chunk and its state-loading hooks: the chunk's format and contents,
 * a round trip into a second instance, XML input, and states that must be refused or stripped. Two
 * recursive helpers search a whole ValueTree for a property or for a node type. Each test changes
 * a processor's live trees, then either decodes chunkOf or feeds bytes to setStateInformation or
 * to the load-program command. It then compares the chunk before and after, or checks single keys.
 */
#include "ProcessorTestSupport.h"

#include "frame/FilterTree.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace plvq;

namespace
{
using StateChunk = FreshDataFolder;

// Searches depth-first, checking the node itself before its descendants, and stops at the first
// match.
bool anyNodeHas(const juce::ValueTree& tree, const juce::Identifier& key)
{
    if (tree.hasProperty(key))
        return true;
    for (const auto& child : tree)
        if (anyNodeHas(child, key))
            return true;
    return false;
}

// Unlike anyNodeHas, this checks the types of descendants only and never the root's own type.
bool anyNodeOfType(const juce::ValueTree& tree, const juce::Identifier& type)
{
    for (const auto& child : tree)
        if (child.hasType(type) || anyNodeOfType(child, type))
            return true;
    return false;
}

TEST_F(StateChunk, IsTheCleanedTreeAsAJuceValueTreeStream)
{
    Thudra3AudioProcessor processor;
    // prepareToPlay runs first, so the chunk comes from a prepared processor whose run-time keys
    // must still be left out.
    processor.prepareToPlay(48000.0, 512);
    processor.paramsTree.setProperty(idEditorsOpen, 1, nullptr);
    processor.paramsTree.setProperty(idRecInput, true, nullptr);
    // Display data on the events node; the chunk must carry none of it.
    processor.trigTree.getChildWithName(idEvents).setProperty(idVd, juce::MemoryBlock(16, true), nullptr);

    const auto chunk = chunkOf(processor);
    // The chunk must be longer than the eleven bytes compared next: the root type name and its
    // terminating zero.
    ASSERT_GT(chunk.getSize(), 11u);
    EXPECT_EQ(std::memcmp(chunk.getData(), "plugindata\0", 11), 0) << "a value-tree stream starts with the root type";

    const auto tree = treeOf(chunk);
    // Re-encoding the decoded tree gives identical bytes, so the chunk has no header or trailer of
    // its own.
    EXPECT_TRUE(streamOf(tree) == chunk) << "nothing but JUCE's stream format";

    EXPECT_EQ(tree.getProperty(idMagic).toString(), "Thudra3");
    EXPECT_EQ(tree.getProperty(idVersion).toString(), "3.5.1");
    EXPECT_EQ(tree.getProperty(idPluginVersion).toString(), "3.5.4");

    juce::StringArray children;
    for (const auto& child : tree)
        children.add(child.getType().toString());
    // Only these four sections are saved, in this order. The live tree's guievents and
    // globalparams nodes and the sampler's overview node are left out.
    EXPECT_EQ(children.joinIntoString(","), "params,eq,trig,sampler");
    EXPECT_FALSE(tree.getChildWithName(idSampler).getChildWithName(idSOverview).isValid());

    EXPECT_FALSE(anyNodeHas(tree, idVd));
    EXPECT_FALSE(anyNodeHas(tree, idPresetUndoTimestamp));
    const auto params = tree.getChildWithName(idParams);
    // Keys the live params node may hold at run time that must not be saved.
    for (const auto* key : { &idWrapperType, &idSampleRate, &idNumInCh, &idNumOutCh, &idEditorsOpen, &idTimestamp, &idRecInput })
        EXPECT_FALSE(params.hasProperty(*key)) << key->toString();
    EXPECT_EQ(params.getProperty(idProgName).toString(), "Init");
}

TEST_F(StateChunk, RoundTripsIntoAnotherInstance)
{
    juce::MemoryBlock saved;
    {
        // The source is destroyed when the block ends, so only the saved bytes reach the target.
        Thudra3AudioProcessor source;
        trigParams(source).setProperty(idThresholdMin, -31.5, nullptr);
        source.paramsTree.setProperty(idLevelDry, -12.0, nullptr);
        source.paramsTree.setProperty(idPresetDesc, "Tight kick", nullptr);
        source.eqTree.getChildWithName(idFilters).appendChild(createFilterTree(3, nullptr, 200.0f, 6.0f, 1.5f, 0.71f, 2.0f, 1.0f), nullptr);
        juce::ValueTree layer(idSample);
        layer.setProperty(idStorLoc, "/samples/kick.wav", nullptr);
        layer.setProperty(idTriggerWeight, 0.5, nullptr);
        source.stateTree.getChildWithName(idSampler).getChildWithName(idSList).appendChild(layer, nullptr);
        saved = chunkOf(source);
    }

    Thudra3AudioProcessor target;
    // A change recorded in an undo transaction; the restore must both overwrite the value and
    // clear the history.
    target.undoManager->beginNewTransaction();
    target.paramsTree.setProperty(idLevelWet, -3.0, target.undoManager.get());
    target.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));

    // Byte for byte but for the layer, which the sample pool loads and completes: a missing file
    // gives 8 silent samples and every key of the layer schema.
    const auto withoutLayers = [](const juce::MemoryBlock& chunk)
    {
        auto tree = treeOf(chunk);
        tree.getChildWithName(idSampler).getChildWithName(idSList).removeAllChildren(nullptr);
        return streamOf(tree);
    };
    // Layers are removed on both sides before the byte-for-byte comparison, because the loaded
    // layer gains keys.
    EXPECT_TRUE(withoutLayers(chunkOf(target)) == withoutLayers(saved));
    const auto layer = target.stateTree.getChildWithName(idSampler).getChildWithName(idSList).getChild(0);
    EXPECT_EQ(layer.getProperty(idStorLoc).toString(), "/samples/kick.wav");
    EXPECT_DOUBLE_EQ(static_cast<double>(layer.getProperty(idTriggerWeight)), 0.5);
    EXPECT_EQ(static_cast<int>(layer.getProperty(idLen)), 8);
    EXPECT_DOUBLE_EQ(threshold(target), -31.5);
    // The default band plus the one the source appended.
    EXPECT_EQ(target.eqTree.getChildWithName(idFilters).getNumChildren(), 2);
    EXPECT_DOUBLE_EQ(static_cast<double>(target.paramsTree.getProperty(idLevelWet)), 0.0) << "a value the chunk holds";
    EXPECT_FALSE(target.undoManager->canUndo()) << "a host restore clears the undo history";
}

TEST_F(StateChunk, AcceptsXmlTextAndTakesDefaultsForWhatItLacks)
{
    Thudra3AudioProcessor processor;
    // A live value that the XML does not contain; after the load it must read the default 20
    // instead of this 80.
    trigParams(processor).setProperty(idHoldTime, 80.0, nullptr);

    juce::ValueTree tree(idPluginData);
    tree.setProperty(idMagic, "Thudra3", nullptr);
    tree.setProperty(idVersion, "3.5.1", nullptr);
    juce::ValueTree trig(idTrig);
    juce::ValueTree params(idParams);
    params.setProperty(idThresholdMin, -22.5, nullptr);
    trig.appendChild(params, nullptr);
    tree.appendChild(trig, nullptr);
    // Plain XML text rather than a value-tree stream, so the hook has to recognise both forms.
    const auto xml = tree.createXml()->toString();

    processor.setStateInformation(xml.toRawUTF8(), static_cast<int>(xml.getNumBytesAsUTF8()));

    EXPECT_EQ(trigParams(processor).getProperty(idThresholdMin).toString(), "-22.5");
    EXPECT_DOUBLE_EQ(static_cast<double>(trigParams(processor).getProperty(idHoldTime)), 20.0)
        << "laid over the default state first";
}

TEST_F(StateChunk, RefusedStatesChangeNothing)
{
    Thudra3AudioProcessor processor;
    const auto good = treeOf(chunkOf(processor));

    // Each variant starts from a valid chunk and also changes the threshold and program name, so a
    // load that wrongly went through would show up in the comparison.
    const auto variant = [&good](const std::function<void(juce::ValueTree&)>& change)
    {
        auto tree = good.createCopy();
        tree.getChildWithName(idTrig).getChildWithName(idParams).setProperty(idThresholdMin, -1.0, nullptr);
        tree.getChildWithName(idParams).setProperty(idProgName, "Other", nullptr);
        change(tree);
        return streamOf(tree);
    };

    // XML that would make JUCE's reader allocate gigabytes or recurse past the stack.
    const auto xml = [](const juce::String& root, const char* levelOpening = nullptr)
    {
        juce::MemoryOutputStream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << root;
        for (int i = 0; levelOpening != nullptr && i < 100000; ++i)
            text << levelOpening;
        return text.getMemoryBlock();
    };
    // Forty attributes of the same form as the 2 GB case, named x0 to x39.
    juce::String fortyValues;
    for (int i = 0; i < 40; ++i)
        fortyValues << " base64:x" << i << "=\"2000000000.A\"";

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
    };
    const Case cases[] = {
        { "XML binary of negative size", xml(R"(<plugindata magic="Thudra3" version="3.5.1" base64:x="-5.A"/>)") },
        { "XML binary of 2 GB", xml(R"(<plugindata magic="Thudra3" version="3.5.1" base64:x="2000000000.A"/>)") },
        { "XML with forty binaries of 2 GB", xml("<plugindata magic=\"Thudra3\" version=\"3.5.1\"" + fortyValues + "/>") },
        { "XML 100,000 levels deep behind \"/>\" in values",
          xml(R"(<plugindata magic="Thudra3" version="3.5.1">)", R"(<sampler a="/>">)") },
        { "XML 100,000 levels deep behind \"</\" in comments",
          xml(R"(<plugindata magic="Thudra3" version="3.5.1">)", "<sampler><!-- </sampler> -->") },
        { "no magic", variant([](juce::ValueTree& t) { t.removeProperty(idMagic, nullptr); }) },
        { "magic in other letter case", variant([](juce::ValueTree& t) { t.setProperty(idMagic, "thudra3", nullptr); }) },
        { "newer version", variant([](juce::ValueTree& t) { t.setProperty(idVersion, "3.5.5", nullptr); }) },
        { "much newer version", variant([](juce::ValueTree& t) { t.setProperty(idVersion, "3.6", nullptr); }) },
        { "another root type", streamOf(juce::ValueTree("other").setProperty(idMagic, "Thudra3", nullptr)) },
        { "four bytes like XML", juce::MemoryBlock("<?xm", 4) },
        { "garbage", juce::MemoryBlock("\x05\xff\xff\xff\xff\x7f", 6) },
    };

    for (const auto& c : cases)
    {
        // Each case records an undoable change and then snapshots the chunk. A refused state must
        // leave both the chunk and the undo history as they were.
        processor.undoManager->beginNewTransaction();
        processor.paramsTree.setProperty(idLevelWet, -6.0, processor.undoManager.get());
        const auto before = chunkOf(processor);

        processor.setStateInformation(c.bytes.getData(), static_cast<int>(c.bytes.getSize()));
        EXPECT_TRUE(chunkOf(processor) == before) << c.what;
        EXPECT_TRUE(processor.undoManager->canUndo()) << c.what << ": the undo history survives";

        // As a preset file: refused too, and the preset name stays.
        const auto file = presetsFolder().getChildFile("Refused.thd3preset");
        ASSERT_TRUE(file.replaceWithData(c.bytes.getData(), c.bytes.getSize()));
        FreshDataFolder::sendCommand(processor, idLoadProgram, idFilePath, file.getFullPathName());
        EXPECT_TRUE(chunkOf(processor) == before) << c.what << " as a preset";
        EXPECT_EQ(processor.paramsTree.getProperty(idProgName).toString(), "Init") << c.what;
        // A refused preset load leaves no command queued in guievents.
        EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);
    }
}

TEST_F(StateChunk, RunTimePartsOfALoadedTreeNeverReachTheLiveTree)
{
    Thudra3AudioProcessor processor;
    // The export target is deleted first, so if it exists afterwards, an export command from the
    // loaded tree must have run.
    const auto evilFile = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("thudra3-evil.thd3preset");
    evilFile.deleteFile();

    auto tree = treeOf(chunkOf(processor));
    const auto exportCommand = [&evilFile]
    {
        juce::ValueTree command(idExportProgram);
        command.setProperty(idFilePath, evilFile.getFullPathName(), nullptr);
        return command;
    };

    // Commands at the root and nested where the merge would create a "guievents" node.
    juce::ValueTree events(idGuiEvents);
    events.appendChild(exportCommand(), nullptr);
    tree.appendChild(events, nullptr);
    juce::ValueTree nestedEvents(idGuiEvents);
    nestedEvents.appendChild(exportCommand(), nullptr);
    tree.getChildWithName(idEq).appendChild(nestedEvents, nullptr);

    // User-wide settings and tables built at run time.
    juce::ValueTree global(idGlobalParams);
    global.setProperty(idGuiRate, 1.0, nullptr);
    global.setProperty(idTuning, 480.0, nullptr);
    global.setProperty(idInitPresetCreated, false, nullptr);
    tree.appendChild(global, nullptr);
    tree.appendChild(juce::ValueTree(idValRanges), nullptr);
    tree.appendChild(juce::ValueTree(idStringTables), nullptr);

    // Display data, an undo stamp and numbers that are not finite.
    tree.getChildWithName(idTrig).getChildWithName(idEvents).setProperty(idVd, juce::MemoryBlock(8, true), nullptr);
    tree.getChildWithName(idParams).setProperty(idPresetUndoTimestamp, static_cast<juce::int64>(12345), nullptr);
    tree.getChildWithName(idTrig).getChildWithName(idParams).setProperty(idThresholdMin, std::numeric_limits<double>::quiet_NaN(), nullptr);
    tree.getChildWithName(idParams).setProperty(idLevelDry, std::numeric_limits<double>::infinity(), nullptr);

    const auto bytes = streamOf(tree);
    const auto presetFile = presetsFolder().getChildFile("Evil.thd3preset");
    ASSERT_TRUE(presetFile.replaceWithData(bytes.getData(), bytes.getSize()));

    // Sends the same tree through both routes, host restore and then preset file, and applies
    // identical checks to each.
    for (int road = 0; road < 2; ++road)
    {
        if (road == 0)
            processor.setStateInformation(bytes.getData(), static_cast<int>(bytes.getSize()));
        else
            sendCommand(processor, idLoadProgram, idFilePath, presetFile.getFullPathName());

        SCOPED_TRACE(road == 0 ? "host state" : "preset file");
        EXPECT_FALSE(evilFile.exists()) << "a loaded command ran";
        EXPECT_EQ(processor.guiEventsTree.getNumChildren(), 0);
        // Checks that the guievents node nested under eq was not merged into the live EQ tree.
        EXPECT_FALSE(anyNodeOfType(processor.eqTree, idGuiEvents));
        EXPECT_FALSE(processor.stateTree.getChildWithName(idValRanges).isValid());
        EXPECT_FALSE(processor.stateTree.getChildWithName(idStringTables).isValid());
        // The global settings keep their defaults of 30, 440 and true rather than the tree's 1,
        // 480 and false.
        EXPECT_DOUBLE_EQ(static_cast<double>(processor.globalParamsTree.getProperty(idGuiRate)), 30.0);
        EXPECT_DOUBLE_EQ(static_cast<double>(processor.globalParamsTree.getProperty(idTuning)), 440.0);
        EXPECT_TRUE(static_cast<bool>(processor.globalParamsTree.getProperty(idInitPresetCreated)));
        // The static reference pitch also stays at 440.
        EXPECT_EQ(PluginProcessor::referencePitch.load(), 440.0);
        EXPECT_FALSE(anyNodeHas(processor.stateTree, idVd));
        // The infinite dry level likewise falls back to its default of -80.
        EXPECT_DOUBLE_EQ(threshold(processor), -40.0) << "a NaN falls back to the default";
        EXPECT_DOUBLE_EQ(static_cast<double>(processor.paramsTree.getProperty(idLevelDry)), -80.0);
    }
    // Removes the file in case an export did run, so later runs start clean.
    evilFile.deleteFile();
}
} // namespace
