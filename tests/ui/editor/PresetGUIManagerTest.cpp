/*
 * Checks that loadPresetFile posts a "loadprogram" child holding the path into the state's
 * "guievents" node only for an existing file with the preset extension, compared
 * case-insensitively. Each test gets a fresh folder under the temp directory, which is removed
 * when the test ends.
 */
#include "frame/LibraryKeys.h"
#include "ui/editor/presets/PresetGUIManager.h"
#include "ui/support/UiTestFixture.h"

namespace
{
class PresetGUIManagerTest : public testing_support::ProcessorTest
{
protected:
    PresetGUIManagerTest()
    {
        // getNonexistentChildFile picks a name that is not yet taken, so files left over from
        // another run cannot change the results.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("presets", "");
        folder.createDirectory();
    }
    ~PresetGUIManagerTest() override { folder.deleteRecursively(); }

    /** The "filepath" of every load command the manager posts for path. */
    juce::StringArray loadsFor(plvq::PresetGUIManager& manager, const juce::String& path)
    {
        // The listener is attached only for the duration of the call, so it catches only posts
        // made synchronously inside loadPresetFile.
        struct Events : juce::ValueTree::Listener
        {
            juce::StringArray loads;
            void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
            {
                if (child.hasType(plvq::idLoadProgram))
                    loads.add(child[plvq::idFilePath].toString());
            }
        } events;
        auto guiEvents = root().getChildWithName(plvq::idGuiEvents);
        guiEvents.addListener(&events);
        manager.loadPresetFile(path, nullptr);
        guiEvents.removeListener(&events);
        return events.loads;
    }

    juce::File folder;
};

TEST_F(PresetGUIManagerTest, LoadsOnlyExistingFilesWithItsExtension)
{
    plvq::PresetGUIManager manager(root(), {}, "thd3preset", false, folder, "loadprogram", "exportprogram");
    const auto preset = folder.getChildFile("Kit.thd3preset");
    const auto upper = folder.getChildFile("LOUD.THD3PRESET");
    const auto other = folder.getChildFile("Kit.xml");
    const auto directory = folder.getChildFile("Folder.thd3preset");
    for (const auto& file : { preset, upper, other })
        file.replaceWithText("<plugindata/>");
    directory.createDirectory();

    struct Case
    {
        juce::String path;
        bool loads;
    };
    // A relative name, an empty path, a directory with the extension, a wrong extension and a
    // missing file must all post nothing. An upper-case extension still loads.
    const Case cases[] = {
        { preset.getFullPathName(), true },
        { upper.getFullPathName(), true },
        { other.getFullPathName(), false },
        { directory.getFullPathName(), false },
        { folder.getChildFile("Missing.thd3preset").getFullPathName(), false },
        { "Kit.thd3preset", false },
        { {}, false },
    };
    // The expected list is either the single path or empty, so a duplicate post would also fail
    // the check.
    for (const auto& c : cases)
        EXPECT_EQ(loadsFor(manager, c.path), c.loads ? juce::StringArray(c.path) : juce::StringArray())
            << c.path;

    // Without "guievents" nothing is posted (and nothing fails).
    plvq::PresetGUIManager detached(juce::ValueTree("plugindata"), {}, "thd3preset", false, folder, "loadprogram",
                                    "exportprogram");
    // This root has no "guievents" child, so the listener attaches to an invalid tree and the call
    // must post nothing without failing.
    EXPECT_TRUE(loadsFor(detached, preset.getFullPathName()).isEmpty());
}
} // namespace
