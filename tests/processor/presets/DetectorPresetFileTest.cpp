/*
 * Tests saving and loading detector presets, XML files that carry only the eq and trig settings of
 * a value tree. The fixture builds a live tree with run-time data (analysis blobs, events, editor
 * visibility, playback mode) beside the settings, a sampler node that no preset may reach, and an
 * empty Detector folder under the home directory that is wiped before and after each test. save
 * writes the file and stores its name relative to the folder in the root params' detectorpreset.
 * load reads a file back into the tree as one undoable change, and relativeName turns a file into
 * that stored name, or an empty string outside the folder.
 */
#include "processor/presets/DetectorPresetFile.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <gtest/gtest.h>

using namespace plvq;

namespace
{
/** A live tree with the detector's nodes, run-time parts in them and a sampler, a private
    "Detector" folder (under the test main's private home) and an undo manager. */
struct PresetRig : ::testing::Test
{
    juce::ValueTree root { idPluginData };
    juce::UndoManager undo;
    juce::File folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory)
                            .getChildFile("DetectorPresetFileTest")
                            .getChildFile("Detector");

    PresetRig()
    {
        // Wiping the parent first means files from an earlier run never count; the Detector folder
        // is then recreated empty.
        folder.getParentDirectory().deleteRecursively();
        folder.createDirectory();

        root.appendChild(juce::ValueTree(idParams, { { idDetectorPreset, "Old.xml" } }), nullptr);
        juce::ValueTree eq(idEq);
        eq.appendChild(juce::ValueTree(idParams, { { idVisible, true }, { idListen, 0 } }), nullptr);
        eq.appendChild(juce::ValueTree(idFreqRange, { { idMin, 20.0 }, { idMax, 20000.0 } }), nullptr);
        eq.appendChild(juce::ValueTree(idFilters), nullptr);
        eq.appendChild(juce::ValueTree(idAnlzDataPre, { { idVd, juce::var(juce::MemoryBlock(16, true)) } }), nullptr);
        root.appendChild(eq, nullptr);
        juce::ValueTree trig(idTrig);
        trig.appendChild(juce::ValueTree(idParams, { { idThresholdMin, -30.5 }, { idPlaybackMode, 1 } }), nullptr);
        trig.appendChild(juce::ValueTree(idEvents, { { idVd, juce::var(juce::MemoryBlock(24, true)) } }), nullptr);
        root.appendChild(trig, nullptr);
        root.appendChild(juce::ValueTree(idSampler, { { "marker", 7 } }), nullptr);
        // Three bands of type 3 at frequencies 100, 2000 and 8000 are the state each save in these
        // tests writes.
        setBands({ 100.0, 2000.0, 8000.0 });
    }

    ~PresetRig() override { folder.getParentDirectory().deleteRecursively(); }

    juce::ValueTree filters() { return root.getChildWithName(idEq).getChildWithName(idFilters); }

    void setBands(std::initializer_list<double> frequencies)
    {
        auto list = filters();
        list.removeAllChildren(nullptr);
        for (double f : frequencies)
            list.appendChild(juce::ValueTree(idFilter, { { idType, 3 }, { idFreq, f }, { idEnabled, true } }), nullptr);
    }

    std::vector<double> bandFrequencies()
    {
        std::vector<double> result;
        for (const auto& band : filters())
            result.push_back(static_cast<double>(band.getProperty(idFreq)));
        return result;
    }

    juce::String detectorPreset() { return root.getChildWithName(idParams)[idDetectorPreset].toString(); }
};
} // namespace

TEST_F(PresetRig, SavedFileHoldsOnlyTheDetectorNodesWithCrLfLines)
{
    const auto target = folder.getChildFile("Kick").getChildFile("Tight.xml");
    ASSERT_TRUE(target.getParentDirectory().createDirectory());
    const auto before = root.createCopy();
    ASSERT_TRUE(DetectorPresetFile::save(root, target, folder, &undo));

    const auto text = target.loadFileAsString();
    // The declaration must end in CR LF, and the loop below checks that each LF in the file
    // follows a CR.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n')
        {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lone line feed at " << i;
        }
    // Run-time properties and nodes never reach the file, nor does the preset name; the root
    // element keeps its name with no attributes and only the eq and trig children.
    for (const char* absent : { "vd=", "playbackmode", "visible", "sampler", "detectorpreset=" })
        EXPECT_FALSE(text.contains(absent)) << absent;

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("plugindata"));
    EXPECT_EQ(xml->getNumAttributes(), 0);
    ASSERT_EQ(xml->getNumChildElements(), 2);
    EXPECT_TRUE(xml->getChildElement(0)->hasTagName("eq"));
    EXPECT_TRUE(xml->getChildElement(1)->hasTagName("trig"));
    // The wildcard .* matches only names that begin with a dot, so this checks that no such file
    // is left beside Tight.xml.
    EXPECT_FALSE(target.getParentDirectory().findChildFiles(juce::File::findFiles, false, ".*").size() > 0)
        << "no temporary file left behind";

    // The stored name joins folders with a forward slash; with it removed from both trees, the
    // comparison shows the save changed nothing else.
    EXPECT_EQ(detectorPreset(), "Kick/Tight.xml");
    root.getChildWithName(idParams).removeProperty(idDetectorPreset, nullptr);
    auto expected = before.createCopy();
    expected.getChildWithName(idParams).removeProperty(idDetectorPreset, nullptr);
    EXPECT_TRUE(root.isEquivalentTo(expected)) << "a save changes only \"detectorpreset\"";
}

TEST_F(PresetRig, RoundTripReplacesTheBandsInOrderAndOneUndoRestores)
{
    const auto target = folder.getChildFile("Three.xml");
    ASSERT_TRUE(DetectorPresetFile::save(root, target, folder, &undo));

    setBands({ 50.0, 60.0, 70.0, 80.0, 90.0 });
    // These changes bypass the undo manager, so the load is the only undoable step; threshold,
    // name, bands and visibility all differ from the saved file.
    root.getChildWithName(idTrig).getChildWithName(idParams).setProperty(idThresholdMin, -12.0, nullptr);
    root.getChildWithName(idParams).setProperty(idDetectorPreset, "Other.xml", nullptr);
    root.getChildWithName(idEq).getChildWithName(idParams).setProperty(idVisible, false, nullptr);
    const auto beforeLoad = root.createCopy();

    undo.beginNewTransaction();
    ASSERT_TRUE(DetectorPresetFile::load(root, target, folder, &undo));
    EXPECT_EQ(bandFrequencies(), (std::vector<double> { 100.0, 2000.0, 8000.0 }));
    EXPECT_DOUBLE_EQ(static_cast<double>(root.getChildWithName(idTrig).getChildWithName(idParams)[idThresholdMin]), -30.5);
    // Values come back typed: the threshold read from text is a double and the filter type an int.
    EXPECT_TRUE(root.getChildWithName(idTrig).getChildWithName(idParams)[idThresholdMin].isDouble());
    EXPECT_EQ(static_cast<int>(filters().getChild(0)[idType]), 3);
    EXPECT_EQ(detectorPreset(), "Three.xml");
    EXPECT_FALSE(static_cast<bool>(root.getChildWithName(idEq).getChildWithName(idParams)[idVisible]))
        << "loading never switches the editor's page";
    EXPECT_EQ(static_cast<int>(root.getChildWithName(idSampler)["marker"]), 7);

    // The new transaction closes the load's, and one undo brings back the five bands, the -12
    // threshold, Other.xml and the rest of the tree.
    undo.beginNewTransaction();
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(root.isEquivalentTo(beforeLoad));
}

TEST_F(PresetRig, RefusedFilesLeaveEverythingAsItWas)
{
    struct Case
    {
        const char* name;
        const char* text; // nullptr: no file at all
    };
    // Each text must be refused before anything changes: a missing or empty file, a lacking or
    // upper-case declaration, broken markup, a wrong root, a root without eq or trig, and a binary
    // attribute with a negative size.
    const Case cases[] = {
        { "missing", nullptr },
        { "empty", "" },
        { "no declaration", "<plugindata><eq/></plugindata>" },
        { "declaration in capitals", "<?XML version=\"1.0\"?><plugindata><eq/></plugindata>" },
        { "not well formed", "<?xml version=\"1.0\"?><plugindata><eq><filters>" },
        { "other root", "<?xml version=\"1.0\"?><other><eq/><trig/></other>" },
        { "no detector node", "<?xml version=\"1.0\"?><plugindata><sampler marker=\"1\"/></plugindata>" },
        { "binary of negative size", "<?xml version=\"1.0\"?><plugindata><eq base64:x=\"-5.A\"/><trig/></plugindata>" },
    };
    const auto before = root.createCopy();
    for (const auto& c : cases)
    {
        // Spaces in the case name become underscores in the file name.
        const auto file = folder.getChildFile(juce::String(c.name).replaceCharacter(' ', '_') + ".xml");
        if (c.text != nullptr)
        {
            ASSERT_TRUE(file.replaceWithText(c.text));
        }
        EXPECT_FALSE(DetectorPresetFile::load(root, file, folder, &undo)) << c.name;
        EXPECT_TRUE(root.isEquivalentTo(before)) << c.name;
    }
    // A directory and a default-constructed File are refused the same way.
    EXPECT_FALSE(DetectorPresetFile::load(root, folder, folder, &undo)) << "a folder";
    EXPECT_FALSE(DetectorPresetFile::load(root, juce::File(), folder, &undo)) << "an empty path";
    EXPECT_TRUE(root.isEquivalentTo(before));
}

TEST_F(PresetRig, ACraftedFileReachesOnlyTheDetectorSettings)
{
    const auto file = folder.getChildFile("Crafted.xml");
    // Beside one band and a trig threshold, the file brings root and params attributes, guievents
    // at two levels, a sampler and an analysis text; only the band list and the threshold are
    // taken.
    ASSERT_TRUE(file.replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<plugindata magic=\"x\">\r\n"
        "  <params detectorpreset=\"../../escape.xml\" recinput=\"1\"/>\r\n"
        "  <guievents><exportsample filepath=\"/tmp/x.wav\"/></guievents>\r\n"
        "  <sampler marker=\"99\"/>\r\n"
        "  <eq><params visible=\"1\"/><guievents><exportsample/></guievents>\r\n"
        "    <anlzdatapre vd=\"junk\"/><filters><filter freq=\"440\"/></filters></eq>\r\n"
        "  <trig><params thresholdmin=\"-20\"/></trig>\r\n"
        "</plugindata>\r\n"));

    ASSERT_TRUE(DetectorPresetFile::load(root, file, folder, &undo));
    EXPECT_EQ(bandFrequencies(), (std::vector<double> { 440.0 }));
    EXPECT_EQ(static_cast<int>(root.getChildWithName(idTrig).getChildWithName(idParams)[idThresholdMin]), -20);
    EXPECT_FALSE(root.hasProperty(idMagic));
    EXPECT_EQ(static_cast<int>(root.getChildWithName(idSampler)["marker"]), 7);
    EXPECT_FALSE(root.getChildWithName(idParams).hasProperty(idRecInput));
    // The stored name comes from where the file lies, not from the detectorpreset text inside it.
    EXPECT_EQ(detectorPreset(), "Crafted.xml");
    EXPECT_FALSE(root.getChildWithName(idGuiEvents).isValid());
    EXPECT_FALSE(root.getChildWithName(idEq).getChildWithName(idGuiEvents).isValid());
    EXPECT_TRUE(static_cast<bool>(root.getChildWithName(idEq).getChildWithName(idParams)[idVisible]));
    EXPECT_TRUE(root.getChildWithName(idEq).getChildWithName(idAnlzDataPre)[idVd].isBinaryData())
        << "the live blob stays; the file's text never replaces it";
}

TEST_F(PresetRig, NamesStayInsideTheFolder)
{
    const auto outside = folder.getParentDirectory().getChildFile("Outside.xml");
    // A file outside the folder is still written and read, but detectorpreset keeps Old.xml both
    // times because the file has no relative name.
    ASSERT_TRUE(DetectorPresetFile::save(root, outside, folder, &undo));
    EXPECT_TRUE(outside.existsAsFile());
    EXPECT_EQ(detectorPreset(), "Old.xml");

    ASSERT_TRUE(DetectorPresetFile::load(root, outside, folder, &undo));
    EXPECT_EQ(detectorPreset(), "Old.xml") << "no path that climbs out of the folder";

    struct Case
    {
        juce::File file;
        const char* expected;
    };
    // Names are the path below the folder with / separators; ../C.xml climbs out, the folder
    // itself has no name, and DetectorX starts with the folder's name yet lies beside it, so all
    // three give an empty string.
    const Case cases[] = {
        { folder.getChildFile("A.xml"), "A.xml" },
        { folder.getChildFile("Kick/Deep/B.xml"), "Kick/Deep/B.xml" },
        { folder.getChildFile("../C.xml"), "" },
        { folder, "" },
        { folder.getParentDirectory().getChildFile("DetectorX/D.xml"), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DetectorPresetFile::relativeName(c.file, folder), juce::String(c.expected)) << c.file.getFullPathName();
}

TEST_F(PresetRig, AFailedSaveReportsAndKeepsTheName)
{
    // A plain file stands where a directory would be needed, so the save cannot create P.xml
    // beneath it.
    const auto blocker = folder.getChildFile("NotAFolder");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    EXPECT_FALSE(DetectorPresetFile::save(root, blocker.getChildFile("P.xml"), folder, &undo));
    EXPECT_FALSE(DetectorPresetFile::save(root, folder, folder, &undo)) << "a folder as target";
    // Neither failed save changes detectorpreset or overwrites the blocking file.
    EXPECT_EQ(detectorPreset(), "Old.xml");
    EXPECT_EQ(blocker.loadFileAsString(), "x");
}
