/*
 * Tests the make-portable event on the processor. It should replace the tuned detector, equaliser
 * and display settings with those of the Init preset file, and reset each layer's view range and
 * selection, all as one undoable step. When that file is missing or unreadable, the processor's
 * start-up state is the source. Commands and non-finite numbers in the file must not reach the
 * live tree. The fixture writes the Init preset from the processor's untuned chunk before
 * tuneToOneTrack alters the live trees, and makePortable then triggers the conversion by appending
 * an event node.
 */
#include "processor/ProcessorTestSupport.h"

#include "frame/LibraryKeys.h"
#include "frame/TreeUtilities.h"
#include "processor/presets/PortablePreset.h"

using namespace plvq;

namespace
{
/** A processor whose live state was tuned to one track: five input bands, its own thresholds,
    display value range and zoom, and two layers (one in a group) with view ranges and selection. */
class PortablePresets : public FreshDataFolder
{
protected:
    // Empties the filter list, then appends count bands of type 3 at 200, 400, … Hz. For count 5
    // the last band is at 1000 Hz. Every band gets the same gainDb, so a test can tell whose bands
    // survived. The edit lands in the caller's tree because juce::ValueTree copies share their
    // data.
    static void setBands(juce::ValueTree eq, int count, double gainDb)
    {
        auto list = eq.getChildWithName(plvq::idFilters);
        // Removes index 0 until the list is empty, because a removal shifts the later children
        // down.
        while (list.getNumChildren() > 0)
            list.removeChild(0, nullptr);
        for (int i = 0; i < count; ++i)
        {
            juce::ValueTree band(plvq::idFilter);
            band.setProperty(plvq::idType, 3, nullptr);
            band.setProperty(plvq::idFreq, 200.0 * (i + 1), nullptr);
            band.setProperty(plvq::idGain, gainDb, nullptr);
            list.appendChild(band, nullptr);
        }
    }

    /** A sample layer node of 2000 ms at 44100 Hz with active range 500 .. 1500 ms; no sound. */
    static juce::ValueTree layer(int activeMin, int activeMax)
    {
        // With 88200 samples at 44100 Hz the layer lasts 2000 ms. For example, layer(22050, 66150)
        // gives an active range of 500 .. 1500 ms, and layer(0, 88200) covers the whole sample.
        juce::ValueTree node(idSample);
        node.setProperty(idLen, 88200, nullptr);
        node.setProperty(plvq::idSampleRate, 44100.0, nullptr);
        node.setProperty(plvq::idSelected, true, nullptr);
        juce::ValueTree active(idActRange);
        active.setProperty(plvq::idMin, activeMin, nullptr);
        active.setProperty(plvq::idMax, activeMax, nullptr);
        node.appendChild(active, nullptr);
        juce::ValueTree view(plvq::idVisRange);
        // A view range of 123 .. 456 matches neither expected result, so the test can see the
        // range being replaced.
        view.setProperty(plvq::idMin, 123.0, nullptr);
        view.setProperty(plvq::idMax, 456.0, nullptr);
        node.appendChild(view, nullptr);
        return node;
    }

    // Each value set here differs from the Init preset written by writeInitPreset. The pairs are
    // five bands at -9 dB against two at +4, decay 3 against 1, thresholds -21/-3 against -44/-6,
    // hold 7.5 against 30, display minimum -30 against -66, and zoom 4 against 1. The method also
    // adds a top-level layer and a selected group holding a second layer.
    void tuneToOneTrack(Thudra3AudioProcessor& processor)
    {
        setBands(processor.eqTree, 5, -9.0);
        processor.eqTree.getChildWithName(plvq::idParams).setProperty(plvq::idAnalyzerDecay, 3, nullptr);
        trigParams(processor).setProperty(idThresholdMin, -21.0, nullptr);
        trigParams(processor).setProperty(idThresholdMax, -3.0, nullptr);
        trigParams(processor).setProperty(idHoldTime, 7.5, nullptr);
        auto valueRange = processor.trigTree.getChildWithName(idDispValueRange);
        valueRange.setProperty(plvq::idMin, -30.0, nullptr);
        valueRange.setProperty(plvq::idMax, -1.0, nullptr);
        samplerParams(processor).setProperty(idWvZoom, 4.0, nullptr);

        auto list = processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
        list.appendChild(layer(22050, 66150), nullptr);
        juce::ValueTree group(idSGroup);
        group.setProperty(plvq::idSelected, true, nullptr);
        group.appendChild(layer(0, 88200), nullptr);
        list.appendChild(group, nullptr);
    }

    static juce::ValueTree samplerParams(Thudra3AudioProcessor& processor)
    {
        return processor.stateTree.getChildWithName(idSampler).getChildWithName(plvq::idParams);
    }

    static juce::ValueTree list(Thudra3AudioProcessor& processor)
    {
        return processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    }

    /** An Init preset: the processor's state with two bands of +4 dB and its own settings. */
    static juce::ValueTree writeInitPreset(Thudra3AudioProcessor& processor)
    {
        // Starts from the processor's own state, so the file differs only in the properties
        // changed below.
        auto tree = treeOf(chunkOf(processor));
        setBands(tree.getChildWithName(idEq), 2, 4.0);
        tree.getChildWithName(idEq).getChildWithName(plvq::idParams).setProperty(plvq::idAnalyzerDecay, 1, nullptr);
        tree.getChildWithName(idTrig).getChildWithName(plvq::idParams).setProperty(idThresholdMin, -44.0, nullptr);
        tree.getChildWithName(idTrig).getChildWithName(plvq::idParams).setProperty(idThresholdMax, -6.0, nullptr);
        // The hold time differs here too, so the first test can show that it is not taken over.
        tree.getChildWithName(idTrig).getChildWithName(plvq::idParams).setProperty(idHoldTime, 30.0, nullptr);
        tree.getChildWithName(idTrig).getChildWithName(idDispValueRange).setProperty(plvq::idMin, -66.0, nullptr);
        tree.getChildWithName(idSampler).getChildWithName(plvq::idParams).setProperty(idWvZoom, 1.0, nullptr);
        const auto bytes = streamOf(tree);
        // The tree is returned so callers can alter it and write it again, as the fallback cases
        // do.
        EXPECT_TRUE(initPreset().replaceWithData(bytes.getData(), bytes.getSize()));
        return tree;
    }

    static void makePortable(Thudra3AudioProcessor& processor)
    {
        // The tests read the results right after this call, so they rely on the processor reacting
        // to the append at once.
        processor.guiEventsTree.appendChild(juce::ValueTree(plvq::idMakePresetPortable), nullptr);
    }

    static double viewEnd(const juce::ValueTree& layerNode, const juce::Identifier& end)
    {
        return static_cast<double>(layerNode.getChildWithName(plvq::idVisRange).getProperty(end));
    }
};

TEST_F(PortablePresets, TakesTheInitDetectorSettingsAndResetsViewsAndSelection)
{
    Thudra3AudioProcessor processor;
    writeInitPreset(processor);
    tuneToOneTrack(processor);
    const auto layersBefore = list(processor).createCopy();
    const auto before = processor.stateTree.createCopy();
    // Clearing the history and opening a transaction lets the single undo at the end reverse
    // exactly the conversion.
    processor.undoManager->clearUndoHistory();
    processor.undoManager->beginNewTransaction();

    makePortable(processor);

    const auto bands = processor.eqTree.getChildWithName(plvq::idFilters);
    // The two +4 dB bands from the Init preset replace the five tuned -9 dB bands.
    ASSERT_EQ(bands.getNumChildren(), 2);
    for (const auto& band : bands)
        EXPECT_DOUBLE_EQ(static_cast<double>(band.getProperty(plvq::idGain)), 4.0);
    EXPECT_EQ(static_cast<int>(processor.eqTree.getChildWithName(plvq::idParams).getProperty(plvq::idAnalyzerDecay)), 1);
    EXPECT_DOUBLE_EQ(threshold(processor), -44.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(trigParams(processor).getProperty(idThresholdMax)), -6.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(processor.trigTree.getChildWithName(idDispValueRange).getProperty(plvq::idMin)),
                     -66.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(samplerParams(processor).getProperty(idWvZoom)), 1.0);
    EXPECT_DOUBLE_EQ(static_cast<double>(trigParams(processor).getProperty(idHoldTime)), 7.5) << "not a tuned part";

    // 2000 ms with active range 500 .. 1500 ms: -100 .. 1100; the whole sample: cut at both ends.
    const auto first = list(processor).getChild(0);
    // The second child of the list is the group, and this is the layer inside it.
    const auto grouped = list(processor).getChild(1).getChild(0);
    EXPECT_DOUBLE_EQ(viewEnd(first, plvq::idMin), -100.0);
    EXPECT_DOUBLE_EQ(viewEnd(first, plvq::idMax), 1100.0);
    EXPECT_DOUBLE_EQ(viewEnd(grouped, plvq::idMin), 0.0);
    EXPECT_DOUBLE_EQ(viewEnd(grouped, plvq::idMax), 2000.0);
    // The selection is cleared on both layers and on the group that holds one of them.
    for (const auto& node : { first, list(processor).getChild(1), grouped })
        EXPECT_FALSE(static_cast<bool>(node.getProperty(plvq::idSelected)));

    // Apart from views and selection the layers are as they were.
    auto layersAfter = list(processor).createCopy();
    auto expected = layersBefore.createCopy();
    // Both copies lose their selection flags and the two layers' view ranges, so the comparison
    // covers everything else.
    for (auto* tree : { &layersAfter, &expected })
    {
        plvq::removePropertyRecursive(*tree, plvq::idSelected, nullptr);
        for (int i = 0; i < 2; ++i)
        {
            // Index 0 is the top-level layer, and index 1 reaches the layer through its group.
            auto node = i == 0 ? tree->getChild(0) : tree->getChild(1).getChild(0);
            node.removeChild(node.getChildWithName(plvq::idVisRange), nullptr);
        }
    }
    EXPECT_TRUE(layersAfter.isEquivalentTo(expected));

    // Closes the conversion's transaction, so undo() has a complete step to reverse and returns
    // true.
    processor.undoManager->beginNewTransaction();
    ASSERT_TRUE(processor.undoManager->undo());
    EXPECT_TRUE(processor.stateTree.isEquivalentTo(before));
}

TEST_F(PortablePresets, WithoutAUsableInitPresetTheStartUpStateIsTheSource)
{
    struct Case
    {
        const char* name;
        std::function<void(Thudra3AudioProcessor&)> prepare;
    };
    const Case cases[] = {
        { "deleted", [](Thudra3AudioProcessor&) { initPreset().deleteFile(); } },
        { "another product's",
          [](Thudra3AudioProcessor& processor)
          {
              // A different magic property marks the file as belonging to another product.
              auto tree = writeInitPreset(processor);
              tree.setProperty(plvq::idMagic, "Something else", nullptr);
              const auto bytes = streamOf(tree);
              initPreset().replaceWithData(bytes.getData(), bytes.getSize());
          } },
        { "XML text",
          [](Thudra3AudioProcessor& processor)
          { initPreset().replaceWithText(writeInitPreset(processor).createXml()->toString()); } },
        { "truncated",
          [](Thudra3AudioProcessor& processor)
          {
              const auto bytes = streamOf(writeInitPreset(processor));
              // Keeps only the first half of the stream, so parsing it has to fail.
              initPreset().replaceWithData(bytes.getData(), bytes.getSize() / 2);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        wipe();
        Thudra3AudioProcessor processor; // starts from the built-in default: -40 dB, no bands
        // The band count is captured before prepare and tuning change the trees, because the
        // expected result is the start-up state.
        const auto startUpBands = processor.eqTree.getChildWithName(plvq::idFilters).getNumChildren();
        // The cases that write a file read the processor's chunk, so they must run before
        // tuneToOneTrack.
        c.prepare(processor);
        tuneToOneTrack(processor);

        makePortable(processor);

        EXPECT_EQ(processor.eqTree.getChildWithName(plvq::idFilters).getNumChildren(), startUpBands);
        EXPECT_DOUBLE_EQ(threshold(processor), -40.0);
        // The expected zoom is read from initialState rather than written as a literal.
        EXPECT_EQ(static_cast<double>(samplerParams(processor).getProperty(idWvZoom)),
                  static_cast<double>(processor.initialState.getChildWithName(idSampler)
                                          .getChildWithName(plvq::idParams)
                                          .getProperty(idWvZoom)));
    }
}

TEST_F(PortablePresets, CommandsAndBadNumbersInTheInitPresetNeverReachTheLiveTree)
{
    Thudra3AudioProcessor processor;
    const auto target = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("thudra3-portable-export", ".wav", false);
    juce::ValueTree command(idExportSample);
    command.setProperty(idStorage, 0, nullptr);
    command.setProperty(plvq::idFilePath, target.getFullPathName(), nullptr);
    juce::ValueTree events(plvq::idGuiEvents);
    events.appendChild(command, nullptr);

    auto tree = writeInitPreset(processor);
    // Each append uses a fresh copy because a ValueTree node can have only one parent. One copy
    // sits at the eq level and another sits inside the filter list.
    tree.getChildWithName(idEq).appendChild(events.createCopy(), nullptr);
    tree.getChildWithName(idEq).getChildWithName(plvq::idFilters).appendChild(events.createCopy(), nullptr);
    tree.getChildWithName(idTrig).getChildWithName(plvq::idParams)
        .setProperty(idThresholdMin, std::numeric_limits<double>::quiet_NaN(), nullptr);
    // The value is stored as text rather than as a number.
    tree.getChildWithName(idTrig).getChildWithName(plvq::idParams).setProperty(idThresholdMax, "-inf", nullptr);
    tree.getChildWithName(idEq).getChildWithName(plvq::idFilters).getChild(0)
        .setProperty(plvq::idGain, std::numeric_limits<double>::infinity(), nullptr);
    const auto bytes = streamOf(tree);
    ASSERT_TRUE(initPreset().replaceWithData(bytes.getData(), bytes.getSize()));

    // A sound in slot 0 that the command could export.
    juce::ValueTree synth(idSynth1);
    // A sound in slot 0 means the export would have something to write, so a missing file shows
    // the command did not run.
    list(processor).appendChild(synth, nullptr);
    processor.getSamplePool().syncSounds(false);
    // Live thresholds of -33 and -2 match neither the preset nor the default, so the checks show
    // which value was kept.
    trigParams(processor).setProperty(idThresholdMin, -33.0, nullptr);
    trigParams(processor).setProperty(idThresholdMax, -2.0, nullptr);

    makePortable(processor);

    EXPECT_FALSE(target.exists());
    EXPECT_FALSE(processor.eqTree.getChildWithName(plvq::idGuiEvents).isValid());
    EXPECT_FALSE(processor.eqTree.getChildWithName(plvq::idFilters).getChildWithName(plvq::idGuiEvents).isValid());
    EXPECT_DOUBLE_EQ(threshold(processor), -33.0) << "a threshold that is not a number is not taken";
    EXPECT_DOUBLE_EQ(static_cast<double>(trigParams(processor).getProperty(idThresholdMax)), -2.0) << "nor its text";
    const auto firstBand = processor.eqTree.getChildWithName(plvq::idFilters).getChild(0);
    ASSERT_TRUE(firstBand.isValid());
    // The band itself comes from the preset, and only the infinite gain property is left out.
    EXPECT_FALSE(firstBand.hasProperty(plvq::idGain)) << "the infinite gain is not taken";
    target.deleteFile();
}

TEST(PortableViewRange, EdgesOfTheActiveRangeAndBadValues)
{
    struct Case
    {
        const char* name;
        // juce::var lets the cases mix int lengths, double rates and NaN.
        juce::var len, rate, min, max;
        double viewMin, viewMax;
    };
    const Case cases[] = {
        { "middle", 88200, 44100.0, 22050, 66150, -100.0, 1100.0 },
        { "whole sample", 88200, 44100.0, 0, 88200, 0.0, 2000.0 },
        { "no rate counts 44100", 44100, 0.0, 0, 44100, 0.0, 1000.0 },
        { "max below min is an empty range", 44100, 44100.0, 4410, 0, 0.0, 0.0 },
        { "rate not a number", 44100, std::numeric_limits<double>::quiet_NaN(), 0, 44100, 0.0, 1000.0 },
        // The formula's end (2.27 - 100 ms) would lie before its start: the view is cut to nothing.
        { "length shorter than the range", 100, 44100.0, 4410, 8820, -10.0, -10.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::ValueTree node(idSample);
        node.setProperty(idLen, c.len, nullptr);
        node.setProperty(plvq::idSampleRate, c.rate, nullptr);
        juce::ValueTree active(idActRange);
        active.setProperty(plvq::idMin, c.min, nullptr);
        active.setProperty(plvq::idMax, c.max, nullptr);
        node.appendChild(active, nullptr);
        // portableViewRangeMs returns the view's two ends in milliseconds, computed from the
        // node's length, rate and active range.
        const auto [viewMin, viewMax] = PortablePreset::portableViewRangeMs(node);
        EXPECT_NEAR(viewMin, c.viewMin, 1e-9);
        EXPECT_NEAR(viewMax, c.viewMax, 1e-9);
        // No case may give an end before its start, not even the degenerate ones.
        EXPECT_GE(viewMax, viewMin);
    }
}
} // namespace
