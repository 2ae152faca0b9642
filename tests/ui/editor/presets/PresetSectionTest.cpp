/*
 * Tests of the preset section: stepping to the next or previous preset file, reporting a file that
 * fails to load, renaming through the name label, left-ellipsised name display, the description
 * call-out and the menu button. Each test drives the section or the processor's parameter tree,
 * then checks the commands appended to the "guievents" node, tree properties, the scripted
 * services' messages or painted pixels. Button clicks are followed by message-loop pumping because
 * JUCE delivers triggerClick asynchronously. Direct calls such as stepPresetFile are checked at
 * once.
 */
#include "ui/editor/presets/PresetSection.h"

#include "frame/ColourKeys.h"
#include "support/MessageLoop.h"
#include "ui/editor/presets/PresetInfoCallOut.h"
#include "ui/editor/presets/PresetInfoEditor.h"
#include "ui/editor/presets/PresetTestSupport.h"
#include "ui/support/ComponentImages.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::CommandRecorder;
using Commands = std::vector<CommandRecorder::Command>;

// Builds a section on the scripted editor from EditorWithCommands; its destructor releases the
// section before the base class destroys the recorder and editor.
class PresetSectionTest : public testing_support::EditorWithCommands
{
protected:
    PresetSectionTest()
    {
        editor->addAndMakeVisible(*section);
        // A 276 by 20 area, the width the Looks test derives its expected child bounds from.
        section->setBounds(137, 3, 276, 20);
        // Drops any commands recorded while the section was created and shown, so each test sees
        // only the commands it causes.
        recorder->commands.clear();
    }

    ~PresetSectionTest() override
    {
        // Dismisses an open call-out first; descriptionBox returns nullptr when a test has already
        // reset the editor.
        closeDescription();
        section.reset();
    }

    juce::File preset(const juce::String& relativePath) const
    {
        // Paths are relative to the Presets data folder and may contain subfolders, which are
        // created on demand.
        const auto file = presets.getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText("not a preset"); // the processor refuses it, so nothing changes
        return file;
    }

    // Finds the first CallOutBox among the editor's direct children, where the section's
    // description call-out is expected to appear.
    juce::CallOutBox* descriptionBox() const
    {
        // Needed when the destructor runs after a test has destroyed the editor itself.
        if (editor == nullptr)
            return nullptr;
        for (auto* child : editor->getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*>(child))
                return box;
        return nullptr;
    }

    PresetInfoEditor* descriptionEditor() const
    {
        if (auto* box = descriptionBox())
            for (auto* child : box->getChildren())
                if (auto* info = dynamic_cast<PresetInfoEditor*>(child))
                    return info;
        return nullptr;
    }

    void closeDescription()
    {
        if (auto* box = descriptionBox())
        {
            box->dismiss();
            // Pumps the message loop for up to 2000 ms until the box is no longer among the
            // editor's children.
            testing_support::runMessageLoopUntil([this] { return descriptionBox() == nullptr; }, 2000);
        }
    }

    juce::File presets = plvq::PluginProcessor::getDataSubfolder("Presets");
    // Initialised after the base class, so the editor already exists when the section takes its
    // pointer.
    std::unique_ptr<PresetSection> section = std::make_unique<PresetSection>(editor.get());
};

TEST_F(PresetSectionTest, StepsThroughTheCurrentPresetsFolder)
{
    const auto a = preset("Kits/A.thd3preset");
    const auto b = preset("Kits/B.thd3preset");
    const auto z = preset("Kits/Z.thd3preset");
    preset("Kits/Notes.txt");
    // Decoys. The expected steps (B to Z, then Z wrapping to A) show that a file of another
    // extension, though "Notes" sorts between B and Z, and a preset outside the current name's
    // folder are both skipped.
    preset("Other.thd3preset");

    // Each row sets the current name, presses next or previous, and names the file expected to
    // load; the last two rows check wrap-around at both ends.
    const struct
    {
        const char* current;
        bool next;
        juce::File loaded;
    } steps[] = { { "Kits/B", true, z }, { "Kits/B", false, a }, { "Kits/Z", true, a }, { "Kits/A", false, z } };
    for (const auto& s : steps)
    {
        recorder->commands.clear();
        params().setProperty(plvq::idProgName, s.current, nullptr);
        (s.next ? section->getNextButton() : section->getPreviousButton()).triggerClick();
        // triggerClick posts the click asynchronously, so the loop runs until a command arrives or
        // 1000 ms pass.
        testing_support::runMessageLoopUntil([this] { return ! commands().empty(); }, 1000);
        EXPECT_EQ(commands(), (Commands { { "loadprogram", s.loaded.getFullPathName() } })) << s.current;
    }
    // b exists only so that B lies between A and Z.
    juce::ignoreUnused(b);

    // A name reaching outside the preset folder (an absolute one, or one through "..") steps
    // through that folder: stepping only reads.
    const auto elsewhere = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("elsewhere");
    const auto one = elsewhere.getChildFile("One.thd3preset");
    const auto two = elsewhere.getChildFile("Two.thd3preset");
    elsewhere.createDirectory();
    one.replaceWithText("x");
    two.replaceWithText("x");
    // Both the absolute name and a "../" name relative to the Presets folder resolve to One in a
    // folder under the home directory; each must step to Two there.
    for (const auto& name : { elsewhere.getChildFile("One").getFullPathName(),
                              "../" + elsewhere.getRelativePathFrom(presets.getParentDirectory()) + "/One" })
    {
        recorder->commands.clear();
        params().setProperty(plvq::idProgName, name, nullptr);
        section->stepPresetFile(true);
        EXPECT_EQ(commands(), (Commands { { "loadprogram", two.getFullPathName() } })) << name;
    }
    elsewhere.deleteRecursively();
}

// In "Snare v1.5" the ".5" belongs to the name, and the step from it must land on v2, the file
// after its own.
TEST_F(PresetSectionTest, SteppingFromANameWithADotStartsFromItsOwnFile)
{
    preset("Snare v1.thd3preset");
    const auto own = preset("Snare v1.5.thd3preset");
    const auto after = preset("Snare v2.thd3preset");
    params().setProperty(plvq::idProgName, "Snare v1.5", nullptr);
    section->stepPresetFile(true);
    EXPECT_EQ(commands(), (Commands { { "loadprogram", after.getFullPathName() } }));

    // A name whose file is missing, or the only preset of its folder, steps nowhere.
    for (const auto* name : { "Snare v1.7", "Solo/Only", "" })
    {
        recorder->commands.clear();
        // Recreated each round so the "Solo/Only" name always has a file that is alone in its
        // folder.
        preset("Solo/Only.thd3preset");
        params().setProperty(plvq::idProgName, name, nullptr);
        section->stepPresetFile(true);
        section->stepPresetFile(false);
        // Both directions together must post nothing for a missing file, a lone preset or an empty
        // name.
        EXPECT_TRUE(commands().empty()) << name;
    }
    juce::ignoreUnused(own);
}

TEST_F(PresetSectionTest, AStepOntoAPresetThatCannotBeLoadedSaysSo)
{
    preset("Steps/A.thd3preset");
    const auto damaged = preset("Steps/B.thd3preset");
    params().setProperty(plvq::idProgName, "Steps/A", nullptr);

    // B holds "not a preset" from preset(). The load command and the failure message are checked
    // straight after the call, so both must happen synchronously.
    section->stepPresetFile(true);
    ASSERT_EQ(commands(), (Commands { { "loadprogram", damaged.getFullPathName() } }));
    ASSERT_EQ(services().messages.size(), 1u);
    EXPECT_EQ(services().messages.front().request.title, "File cannot be loaded.");
    EXPECT_EQ(services().messages.front().request.message, "Thudra3 cannot read this file.");
    // A refused load leaves the current name as it was.
    EXPECT_EQ(params()[plvq::idProgName].toString(), "Steps/A") << "nothing else changed";
}

TEST_F(PresetSectionTest, TheNameFollowsTheTreeAndARenameIsOneUndoStep)
{
    params().setProperty(plvq::idProgName, "Kits/Rock", nullptr);
    // Allows up to 1000 ms of message loop for the label to show the new name.
    testing_support::runMessageLoopUntil([this] { return section->getNameLabel().getText() == "Kits/Rock"; }, 1000);
    EXPECT_EQ(section->getNameLabel().getText(), "Kits/Rock");

    // An empty history and a fresh transaction make the single undo below revert exactly the
    // rename; the earlier setProperty passed no undo manager.
    undoManager().clearUndoHistory();
    undoManager().beginNewTransaction();
    // A synchronous notification lets the label write idProgName before the next line reads it.
    section->getNameLabel().setText("Kits/Jazz", juce::sendNotificationSync);
    EXPECT_EQ(params()[plvq::idProgName].toString(), "Kits/Jazz");
    EXPECT_TRUE(commands().empty()); // renaming touches no file
    undoManager().undo();
    EXPECT_EQ(params()[plvq::idProgName].toString(), "Kits/Rock");
}

TEST_F(PresetSectionTest, LongNamesKeepTheirEndFlushRight)
{
    const juce::Font font(juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f);
    bool shortened = false;
    EXPECT_EQ(LabelLeftEllipses::fitText("Init", font, 200.0f, shortened), "Init");
    EXPECT_FALSE(shortened);
    // A single character that does not fit is still returned whole and not marked shortened.
    EXPECT_EQ(LabelLeftEllipses::fitText("W", font, 1.0f, shortened), "W");
    EXPECT_FALSE(shortened);

    const juce::String name("Drum Kits/Acoustic/Very Long Preset Name 12");
    const float available = 120.0f;
    const auto shown = LabelLeftEllipses::fitText(name, font, available, shortened);
    ASSERT_TRUE(shortened);
    ASSERT_TRUE(shown.startsWith(".."));
    const auto tail = shown.substring(2);
    EXPECT_TRUE(name.endsWith(tail));
    // The width budget for "..", with half a pixel of slack, that fitText is expected to reserve.
    const auto dots = font.getStringWidthFloat("..") + 0.5f;
    EXPECT_LE(font.getStringWidthFloat(tail) + dots, available);
    // One more character on the tail overflows, so the tail is the longest suffix that fits.
    EXPECT_GT(font.getStringWidthFloat(name.substring(name.length() - tail.length() - 1)) + dots, available);

    // Drawn: text reaches the right end of the label, a short name stays at the left.
    auto& label = section->getNameLabel();
    const auto textColour = juce::Colours::black;
    label.setColour(juce::Label::textColourId, textColour);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::white);
    // Points the label's text at a new value holding text, paints it, and counts dark pixels
    // (brightness under 0.5) in columns fromX up to but not including toX, over the full height.
    const auto inkInColumns = [&](const juce::String& text, int fromX, int toX)
    {
        label.getTextValue().referTo(juce::Value(juce::var(text)));
        const auto image = testing_support::paintToImage(label);
        int ink = 0;
        for (int x = fromX; x < toX; ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                ink += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
        return ink;
    };
    const int w = label.getWidth();
    // A shortened name ends near the right edge and shows its dots at the left.
    EXPECT_GT(inkInColumns(name, w - 12, w - 2), 0);
    EXPECT_GT(inkInColumns(name, 2, 12), 0);                // the dots
    // A short name leaves the rightmost columns blank but inks the left.
    EXPECT_EQ(inkInColumns("Init", w - 40, w - 2), 0);
    EXPECT_GT(inkInColumns("Init", 2, 12), 0);
}

TEST_F(PresetSectionTest, DescriptionEditorWritesEveryChangeAndIsTheButtonsTooltip)
{
    params().setProperty(plvq::idPresetDesc, "Dry room", nullptr);
    // The tooltip follows the tree at once, with no message loop run.
    EXPECT_EQ(section->getDescriptionButton().getTooltip(), "Dry room");

    section->getDescriptionButton().triggerClick();
    // Waits for the call-out that the asynchronous click opens.
    testing_support::runMessageLoopUntil([this] { return descriptionEditor() != nullptr; }, 1000);
    auto* info = descriptionEditor();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getBounds().getWidth(), 300);
    EXPECT_EQ(info->getBounds().getHeight(), 180);
    EXPECT_EQ(info->getTextEditor().getText(), "Dry room");
    EXPECT_TRUE(info->getTextEditor().isMultiLine());

    info->getTextEditor().moveCaretToEnd();
    for (const auto* typed : { ",", " close", " mics" })
    {
        info->getTextEditor().insertTextAtCaret(typed);
        // Each fragment is awaited separately, so every edit, not just the final text, must reach
        // idPresetDesc.
        testing_support::runMessageLoopUntil(
            [&] { return params()[plvq::idPresetDesc].toString() == info->getTextEditor().getText(); }, 1000);
    }
    EXPECT_EQ(params()[plvq::idPresetDesc].toString(), "Dry room, close mics");
    EXPECT_EQ(section->getDescriptionButton().getTooltip(), "Dry room, close mics");

    // Clearing the text must empty both the property and the tooltip.
    info->getTextEditor().setText({}, true);
    testing_support::runMessageLoopUntil([this] { return params()[plvq::idPresetDesc].toString().isEmpty(); }, 1000);
    EXPECT_EQ(section->getDescriptionButton().getTooltip(), "");
}

TEST_F(PresetSectionTest, DescriptionBoxStaysUntilTheHostGoesBehindAndGoesWithTheEditor)
{
    // Called directly, the box exists at once, unlike after a click.
    section->showDescriptionEditor(&section->getDescriptionButton());
    ASSERT_NE(descriptionBox(), nullptr);
    // Three foreground-check periods pass while the scripted host is in the foreground.
    testing_support::runMessageLoopFor(3 * PresetInfoCallOut::foregroundCheckMs);
    ASSERT_NE(descriptionBox(), nullptr); // JUCE's own box would have closed by now on Linux

    // With the host in the background, the call-out must close itself within 2000 ms.
    services().hostInForeground = false;
    EXPECT_TRUE(testing_support::runMessageLoopUntil([this] { return descriptionBox() == nullptr; }, 2000));

    services().hostInForeground = true;
    section->showDescriptionEditor(&section->getDescriptionButton());
    // A SafePointer turns null when the box is deleted, which the last wait detects after the
    // section and editor are destroyed.
    juce::Component::SafePointer<juce::Component> box(descriptionBox());
    ASSERT_NE(box, nullptr);
    // Once the editor is reset, descriptionBox returns nullptr, so the fixture's destructor closes
    // nothing.
    section.reset();
    editor.reset();
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return box == nullptr; }, 2000));
}

TEST_F(PresetSectionTest, MenuButtonAsksForTheMenuAtItself)
{
    section->getMenuButton().triggerClick();
    // The click is asynchronous; the scripted editor records each anchor passed to showPresetMenu.
    testing_support::runMessageLoopUntil([this] { return ! editor->presetMenuAnchors.empty(); }, 1000);
    // Exactly one request, anchored at the menu button itself.
    EXPECT_EQ(editor->presetMenuAnchors, std::vector<juce::Component*> { &section->getMenuButton() });
}

TEST_F(PresetSectionTest, Looks)
{
    params().setProperty(plvq::idProgName, "Drum Kits/Acoustic/A very long preset name", nullptr);
    testing_support::runMessageLoopUntil([this] { return section->getNameLabel().getText().startsWith("Drum"); },
                                         1000);
    // Painted at scale 2, so logical point (x, y) is read at pixel (2x, 2y).
    const auto image = testing_support::paintToImage(*section, 2.0f);
    // The rounded background from x 44 on, the strip left of it untouched.
    EXPECT_EQ(image.getPixelAt(2 * 100, 2 * 1), editor->getSchemeColour(plvq::idPresetBackground));
    EXPECT_EQ(image.getPixelAt(2 * 20, 2 * 10).getAlpha(), 0);
    // The previous button sits 53 px from the right edge of the 276 px section.
    EXPECT_EQ(section->getPreviousButton().getBounds(), juce::Rectangle<int>(276 - 53, 1, 16, 18));
    // The name label runs from x 60 for 160 px, ending 56 px short of the right edge.
    EXPECT_EQ(section->getNameLabel().getBounds(), juce::Rectangle<int>(60, 2, 276 - 116, 16));
    testing_support::savePictureIfAsked(image, "PresetSection");
}
} // namespace
