/*
 * Tests the settings file shared by every processor instance in the process. GlobalSettings keeps
 * one shared file object while at least one instance mirrors it into its globalParamsTree, and
 * counts these users. A tree edit is written into the shared file at once. The file's asynchronous
 * change broadcast, delivered by running the message loop, then replaces the other mirrors' values
 * with the file's text. Disk saves come about three seconds after a change or when the last
 * instance closes, and damaged files are reported in one notice.
 */
#include "BaseTestProcessor.h"
#include "support/MessageLoop.h"

#include "frame/GlobalSettings.h"
#include "frame/LibraryKeys.h"

#include <gtest/gtest.h>

namespace
{
using plvq::GlobalSettings;

/** Every test starts with no settings file and no living mirror; the file lies under the test
    binary's private home. */
class GlobalSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These assert rather than reset, because a mirror or shared object left over from an
        // earlier test would make every result here depend on test order.
        ASSERT_EQ(GlobalSettings::getNumUsers(), 0);
        ASSERT_EQ(GlobalSettings::getSharedSettingsFile(), nullptr);
        settingsFile().deleteFile();
    }

    void TearDown() override { settingsFile().deleteFile(); }

    static juce::File settingsFile() { return GlobalSettings::getSettingsFile(); }

    /** Writes a settings file the way JUCE stores one, before any instance exists. */
    static void writeSettingsFile(const juce::StringPairArray& values)
    {
        // Each key becomes a VALUE child with name and val attributes under a PROPERTIES root.
        juce::XmlElement root("PROPERTIES");
        for (const auto& key : values.getAllKeys())
        {
            auto* element = root.createNewChildElement("VALUE");
            element->setAttribute("name", key);
            element->setAttribute("val", values[key]);
        }
        ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE(root.writeTo(settingsFile()));
    }

    /** The values the file on disk holds, read with a fresh reader. */
    static juce::StringPairArray readSettingsFile()
    {
        juce::StringPairArray values;
        // A missing or unparsable file gives an empty array, so every lookup in it gives an empty
        // string.
        if (const auto root = juce::parseXML(settingsFile()))
            for (auto* element : root->getChildWithTagNameIterator("VALUE"))
                values.set(element->getStringAttribute("name"), element->getStringAttribute("val"));
        return values;
    }

    /** Lets the shared file's asynchronous change broadcast reach every mirror. */
    static void deliverBroadcasts() { testing_support::runMessageLoopFor(50); }
};

TEST_F(GlobalSettingsTest, TheFileLiesInTheDataFolderUnderXdgConfigHome)
{
    const auto configHome = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    // The test runner must point XDG_CONFIG_HOME under /tmp; otherwise the path checked below
    // would be the user's real settings file.
    ASSERT_TRUE(configHome.startsWith("/tmp/")) << "tests must never reach the real home folder";
    EXPECT_EQ(settingsFile().getFullPathName(), configHome + "/Vorquil/com.vorquil.thudra3/Thudra3.settings");
}

TEST_F(GlobalSettingsTest, FirstStartWritesTheDefaultsAndSavesThemAbout3000msLater)
{
    BaseTestProcessor processor;
    const auto constructed = juce::Time::getMillisecondCounter();

    auto* file = GlobalSettings::getSharedSettingsFile();
    ASSERT_NE(file, nullptr);
    // Straight after construction, the tree still holds the typed default double, the shared file
    // already holds the text, and nothing is on disk yet.
    EXPECT_TRUE(processor.globalParamsTree.getProperty(plvq::idGuiScale).isDouble()) << "typed before the broadcast";
    EXPECT_EQ(file->getValue(plvq::idTooltips.toString()), "1");
    EXPECT_EQ(file->getValue(plvq::idGuiScale.toString()), "100.0");
    EXPECT_EQ(file->getValue(plvq::idTuning.toString()), "440.0");
    EXPECT_EQ(file->getValue(plvq::idGuiColorScheme.toString()), "Bright");
    EXPECT_EQ(file->getValue(plvq::idGuiRate.toString()), "30.0");
    EXPECT_FALSE(settingsFile().exists());

    deliverBroadcasts();
    const auto guiScale = processor.globalParamsTree.getProperty(plvq::idGuiScale);
    // Once the broadcast arrives, the node holds the file's string, so code reading these
    // properties must accept text as well as numbers.
    EXPECT_TRUE(guiScale.isString()) << "the file's text replaces the typed default once";
    EXPECT_EQ(guiScale.toString(), "100.0");
    // The rate 30 gives 1000 / 30 = 33.3, and the rate 60 in later tests gives 16.7, which becomes
    // 16; the interval is truncated, not rounded.
    EXPECT_EQ(processor.getTimerInterval(), 33) << "a text rate reads as its number";

    // Runs the message loop for up to 10 s until the delayed save lands on disk.
    ASSERT_TRUE(testing_support::runMessageLoopUntil([] { return settingsFile().exists(); }, 10000));
    const auto savedAfterMs = static_cast<int>(juce::Time::getMillisecondCounter() - constructed);
    // The lower bound is the behaviour; the upper one only catches a save that never comes due,
    // with room for a busy test machine that runs its timers late.
    EXPECT_GE(savedAfterMs, 2950);
    EXPECT_LE(savedAfterMs, 7500);
    EXPECT_EQ(readSettingsFile()[plvq::idGuiColorScheme.toString()], "Bright");
}

TEST_F(GlobalSettingsTest, FileValuesWinOverDefaultsAndUnknownKeysStay)
{
    juce::StringPairArray stored;
    stored.set(plvq::idTuning.toString(), "432.0");
    stored.set(plvq::idGuiRate.toString(), "60");
    // A key the product does not know and a key that is not a valid property name must both
    // survive the round trip unchanged.
    stored.set("somefuturekey", "kept");
    stored.set("not a property name", "x");
    writeSettingsFile(stored);

    {
        BaseTestProcessor processor;
        const auto& global = processor.globalParamsTree;
        EXPECT_EQ(global.getProperty(plvq::idTuning).toString(), "432.0");
        EXPECT_TRUE(global.getProperty(plvq::idTuning).isString());
        // The file's tuning also reaches the static referencePitch, which outlives the processor,
        // so the test resets it at the end.
        EXPECT_EQ(plvq::PluginProcessor::referencePitch.load(), 432.0);
        EXPECT_EQ(processor.getTimerInterval(), 16);
        EXPECT_EQ(global.getProperty(juce::Identifier("somefuturekey")).toString(), "kept");
        EXPECT_EQ(static_cast<double>(global.getProperty(plvq::idGuiScale)), 100.0) << "missing keys get defaults";
    }

    // The last instance wrote its pending defaults; the file's own keys are all still there.
    const auto onDisk = readSettingsFile();
    EXPECT_EQ(onDisk[plvq::idTuning.toString()], "432.0");
    EXPECT_EQ(onDisk[plvq::idGuiRate.toString()], "60");
    EXPECT_EQ(onDisk["somefuturekey"], "kept");
    EXPECT_EQ(onDisk["not a property name"], "x");
    // idGuiScale was absent from the file; its default was added and then written out when the
    // last instance closed.
    EXPECT_EQ(onDisk[plvq::idGuiScale.toString()], "100.0");

    // referencePitch is static, so 432 would otherwise carry over into later tests.
    plvq::PluginProcessor::referencePitch = 440.0;
}

TEST_F(GlobalSettingsTest, TwoInstancesShareOneFileAndFollowEachOther)
{
    BaseTestProcessor first;
    BaseTestProcessor second;
    EXPECT_EQ(GlobalSettings::getNumUsers(), 2);
    deliverBroadcasts();

    first.globalParamsTree.setProperty(plvq::idGuiScale, 150.0, nullptr);
    // The write into the shared file is synchronous; only the other mirror has to wait for the
    // broadcast.
    EXPECT_EQ(GlobalSettings::getSharedSettingsFile()->getValue(plvq::idGuiScale.toString()), "150.0");
    deliverBroadcasts();
    EXPECT_EQ(second.globalParamsTree.getProperty(plvq::idGuiScale).toString(), "150.0");
    EXPECT_TRUE(second.globalParamsTree.getProperty(plvq::idGuiScale).isString());

    // A rate chosen in one instance restarts the other's timer.
    second.globalParamsTree.setProperty(plvq::idGuiRate, 60.0, nullptr);
    deliverBroadcasts();
    EXPECT_EQ(first.getTimerInterval(), 16);
    EXPECT_EQ(first.globalParamsTree.getProperty(plvq::idGuiRate).toString(), "60.0");
}

TEST_F(GlobalSettingsTest, ClosingTheLastInstanceWritesPendingChangesAndTheNextOneReadsThem)
{
    {
        BaseTestProcessor processor;
        processor.globalParamsTree.setProperty(plvq::idGuiColorScheme, "Dark", nullptr);
        // The change is pending in memory only and is not yet on disk.
        EXPECT_FALSE(settingsFile().exists());
    }
    // With the last user gone, the shared object is deleted, and its pending change has been
    // written to disk.
    EXPECT_EQ(GlobalSettings::getSharedSettingsFile(), nullptr);
    EXPECT_EQ(readSettingsFile()[plvq::idGuiColorScheme.toString()], "Dark");

    BaseTestProcessor next;
    EXPECT_EQ(next.globalParamsTree.getProperty(plvq::idGuiColorScheme).toString(), "Dark");
}

TEST_F(GlobalSettingsTest, AnUnchangedTextStartsNoSave)
{
    BaseTestProcessor processor;
    deliverBroadcasts();
    auto* file = GlobalSettings::getSharedSettingsFile();
    // Forces a save so that needsToBeSaved below reflects only the edits that follow.
    ASSERT_TRUE(file->saveIfNeeded());
    ASSERT_FALSE(file->needsToBeSaved());

    // The node holds the text "100.0"; a typed 100.0 has the same text.
    processor.globalParamsTree.setProperty(plvq::idGuiScale, 100.0, nullptr);
    EXPECT_FALSE(file->needsToBeSaved());

    processor.globalParamsTree.setProperty(plvq::idGuiScale, 125.0, nullptr);
    EXPECT_TRUE(file->needsToBeSaved());
}

TEST_F(GlobalSettingsTest, TheSharedObjectLivesFromTheFirstMirrorToTheLast)
{
    auto first = std::make_unique<BaseTestProcessor>();
    auto* shared = GlobalSettings::getSharedSettingsFile();
    auto second = std::make_unique<BaseTestProcessor>();
    // A second instance joins the existing object rather than making a new one.
    EXPECT_EQ(GlobalSettings::getSharedSettingsFile(), shared);

    first.reset();
    EXPECT_EQ(GlobalSettings::getNumUsers(), 1);
    EXPECT_EQ(GlobalSettings::getSharedSettingsFile(), shared);

    // The survivor still mirrors in both directions.
    second->globalParamsTree.setProperty(plvq::idTooltips, false, nullptr);
    // The tree's bool false is stored in the file as the text "0".
    EXPECT_EQ(shared->getValue(plvq::idTooltips.toString()), "0");

    second.reset();
    EXPECT_EQ(GlobalSettings::getNumUsers(), 0);
    EXPECT_EQ(GlobalSettings::getSharedSettingsFile(), nullptr);
    EXPECT_EQ(readSettingsFile()[plvq::idTooltips.toString()], "0");
}

TEST_F(GlobalSettingsTest, EveryDamagedSettingsFileIsToldOnceInOneNotice)
{
    // The Standalone reads a settings file of its own before its instance reads the shared one.
    const auto windowFile = settingsFile().getSiblingFile("window.settings");
    ASSERT_TRUE(settingsFile().getParentDirectory().createDirectory());
    for (const auto& damaged : { windowFile, settingsFile() })
        ASSERT_TRUE(damaged.replaceWithText("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\""));
    // Empties any notice left by earlier tests, so the notice read below covers only these two
    // files.
    GlobalSettings::takeNotice();

    {
        plvq::SettingsFile window(windowFile, 0);
        // The window file is registered by hand; constructing the processor then adds the shared
        // file's failure to the same notice.
        GlobalSettings::addNoticeFor(window);
        BaseTestProcessor processor;

        const auto notice = GlobalSettings::takeNotice();
        for (const auto& damaged : { windowFile, settingsFile() })
            EXPECT_TRUE(notice.contains(plvq::SettingsFile::setAsideFileFor(damaged).getFullPathName())) << notice;
        // takeNotice empties the notice, so a second call returns an empty string.
        EXPECT_EQ(GlobalSettings::takeNotice(), juce::String());
    }
    // Deletes the set-aside copies and the window file so they do not reach later tests.
    for (const auto& damaged : { windowFile, settingsFile() })
        plvq::SettingsFile::setAsideFileFor(damaged).deleteFile();
    windowFile.deleteFile();
}
} // namespace
