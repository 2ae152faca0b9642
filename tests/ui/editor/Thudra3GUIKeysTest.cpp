/*
 * Tests the editor's key handling in two layers: the free functions in editorKeys directly as
 * tables, then the whole editor through a helper that observes outcomes from outside. The helper
 * primes the undo manager with two edits of the detector preset, one of them undone, so the
 * preset's final value shows whether undo or redo ran. It counts new files in the pictures folder
 * as snapshots and specific GUI events as test hits. It reads the generator page's offered counter
 * as keys passed to that page. A table then sets the visible page and whether the page takes the
 * key, and compares every count.
 */
#include "ui/editor/EditorKeyCommands.h"
#include "ui/editor/MainEditorFixture.h"

#include <cmath>

namespace
{
using testing_support::MainEditorTest;
using Command = editorKeys::Command;

// The modifier flags are kept as plain ints so the cases can combine them with | before building
// ModifierKeys.
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

TEST(EditorKeyCommands, TableOfKeysBeforeTheGeneratorPage)
{
    struct Case
    {
        int code, modifiers;
        Command expected;
    };
    // Only ctrl without shift or alt turns s into a snapshot, in either letter case; ctrl-z
    // undoes, while ctrl-shift-z and ctrl-y redo; ctrl-shift-Y gives none; a code of 0x1000 + 's'
    // is not taken as s.
    const Case cases[] = {
        { 's', ctrl, Command::pdfSnapshot },  { 'S', ctrl, Command::pdfSnapshot }, { 's', ctrl | shift, Command::none },
        { 's', 0, Command::none },            { 's', alt | ctrl, Command::none },  { 'z', ctrl, Command::undo },
        { 'Z', ctrl, Command::undo },         { 'z', ctrl | shift, Command::redo }, { 'y', ctrl, Command::redo },
        { 'Y', ctrl | shift, Command::none }, { 'z', 0, Command::none },            { 'a', ctrl, Command::none },
        { 0x1000 + 's', ctrl, Command::none },
    };
    for (const auto& c : cases)
        EXPECT_EQ(editorKeys::commandBeforePage(juce::KeyPress(c.code, juce::ModifierKeys(c.modifiers), 0)),
                  c.expected)
            << "key " << c.code << " modifiers " << c.modifiers;

    // A test hit is a plain a with no modifiers, whatever the case of the code; adding shift or
    // ctrl stops it being one.
    EXPECT_TRUE(editorKeys::isTestHitKey(juce::KeyPress('a')));
    EXPECT_TRUE(editorKeys::isTestHitKey(juce::KeyPress('A')));
    EXPECT_FALSE(editorKeys::isTestHitKey(juce::KeyPress('A', juce::ModifierKeys(shift), 'A')));
    EXPECT_FALSE(editorKeys::isTestHitKey(juce::KeyPress('a', juce::ModifierKeys(ctrl), 0)));
}

TEST(EditorKeyCommands, TestHitGainFromTheUpperThreshold)
{
    // The threshold is in decibels: 10^(-6/20) ≈ 0.501187, and 0 dB gives 1. A missing,
    // non-numeric or NaN threshold falls back to 1, and a huge value must still yield a finite
    // gain.
    EXPECT_NEAR(editorKeys::testHitGain(-6.0), 0.501187f, 1e-6f);
    EXPECT_EQ(editorKeys::testHitGain(juce::var()), 1.0f);
    EXPECT_EQ(editorKeys::testHitGain("loud"), 1.0f);
    EXPECT_EQ(editorKeys::testHitGain(std::nan("")), 1.0f);
    EXPECT_TRUE(std::isfinite(editorKeys::testHitGain(1.0e9)));
    EXPECT_NEAR(editorKeys::testHitGain(0.0), 1.0f, 0.0f);
}

/** The editor's answers to keys: what each key did, seen from outside. */
class MainEditorKeysTest : public MainEditorTest
{
protected:
    struct Seen
    {
        // Each count is 0 or 1 per press, except snapshots and offered, which are differences of
        // counters taken before and after.
        bool handled = false;
        int snapshots = 0, undos = 0, redos = 0, hits = 0, offered = 0;
    };

    Seen press(const juce::KeyPress& key)
    {
        // Two undoable edits, one undone, so undo and redo each have something to do.
        undoManager().clearUndoHistory();
        // Removing the property first makes the next set a real change, so an undoable action is
        // recorded even if the preset already held "a".
        params().removeProperty(idDetectorPreset, nullptr);
        params().setProperty(idDetectorPreset, "a", &undoManager());
        undoManager().beginNewTransaction();
        params().setProperty(idDetectorPreset, "b", &undoManager());
        undoManager().beginNewTransaction();
        // After this undo the preset is "a", with one action left to undo and one to redo.
        undoManager().undo();

        struct Events : juce::ValueTree::Listener
        {
            juce::StringArray types;
            void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
            {
                types.add(child.getType().toString() + (child.hasProperty(plvq::idGain) ? "+gain" : ""));
            }
        } events;
        auto guiEvents = root().getChildWithName(plvq::idGuiEvents);
        guiEvents.addListener(&events);
        const auto pictures = services->picturesFolder();
        // The counts before the press are subtracted afterwards, so files or offers left by
        // earlier presses do not count.
        const int filesBefore = pictures.getNumberOfChildFiles(juce::File::findFiles);
        const int offeredBefore = generatorPage().offered;

        Seen seen;
        seen.handled = editor().keyPressed(key);
        guiEvents.removeListener(&events);

        const auto preset = params()[idDetectorPreset].toString();
        seen.snapshots = pictures.getNumberOfChildFiles(juce::File::findFiles) - filesBefore;
        // Snapshot PDFs are removed after counting, so each press starts from the same pictures
        // folder.
        for (const auto& pdf : pictures.findChildFiles(juce::File::findFiles, false, "Thudra3*.pdf"))
            pdf.deleteFile();
        // From "a", an undo leaves no preset (an empty string) and a redo restores "b", so the
        // final value tells which of them ran.
        seen.undos = preset.isEmpty() ? 1 : 0;
        seen.redos = preset == "b" ? 1 : 0;
        // A hit counts only when exactly a mouse-down carrying a gain and then a mouse-up were
        // posted; the next check fails on any other non-empty sequence.
        seen.hits = events.types.joinIntoString(",") == "tdmousedown+gain,tdmouseup" ? 1 : 0;
        EXPECT_TRUE(events.types.isEmpty() || seen.hits == 1) << events.types.joinIntoString(",");
        seen.offered = generatorPage().offered - offeredBefore;
        return seen;
    }
};

TEST_F(MainEditorKeysTest, KeysAsATableOnBothPages)
{
    struct Case
    {
        const char* name;
        int code, modifiers;
        bool generatorShown;
        bool pageTakes;
        bool handled;
        int snapshots, undos, redos, hits, offered;
    };
    // Ctrl-s and ctrl-z act even when the generator page takes the key, so they are handled before
    // the page. When that page is shown, plain a is offered to it first. It counts as a test hit
    // only if the page does not take it. Unhandled keys on the generator page are still offered to
    // it.
    const Case cases[] = {
        { "ctrl-s", 's', ctrl, true, true, true, 1, 0, 0, 0, 0 },
        { "ctrl-z", 'z', ctrl, true, true, true, 0, 1, 0, 0, 0 },
        { "shift-ctrl-z", 'Z', ctrl | shift, false, false, true, 0, 0, 1, 0, 0 },
        { "ctrl-y", 'y', ctrl, false, false, true, 0, 0, 1, 0, 0 },
        { "a on the detector page", 'a', 0, false, false, true, 0, 0, 0, 1, 0 },
        { "a not taken by the generator page", 'a', 0, true, false, true, 0, 0, 0, 1, 1 },
        { "a taken by the generator page", 'a', 0, true, true, true, 0, 0, 0, 0, 1 },
        { "shift-a", 'A', shift, false, false, false, 0, 0, 0, 0, 0 },
        { "plain s on the generator page", 's', 0, true, false, false, 0, 0, 0, 0, 1 },
        { "ctrl-shift-s", 's', ctrl | shift, true, false, false, 0, 0, 0, 0, 1 },
        { "shift-ctrl-y", 'y', ctrl | shift, false, false, false, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The generator page counts as shown exactly when the detector's eq params are not
        // visible.
        eqParams().setProperty(plvq::idVisible, ! c.generatorShown, nullptr);
        generatorPage().takes.clearQuick();
        if (c.pageTakes)
            generatorPage().takes.add(c.code);

        const auto seen = press(juce::KeyPress(c.code, juce::ModifierKeys(c.modifiers), 0));
        EXPECT_EQ(seen.handled, c.handled);
        EXPECT_EQ(seen.snapshots, c.snapshots);
        EXPECT_EQ(seen.undos, c.undos);
        EXPECT_EQ(seen.redos, c.redos);
        EXPECT_EQ(seen.hits, c.hits);
        EXPECT_EQ(seen.offered, c.offered);
    }
}

TEST_F(MainEditorKeysTest, TestHitPostsTheUpperThresholdsGainThenTheRelease)
{
    eqParams().setProperty(plvq::idVisible, true, nullptr);
    auto trigParams = root().getChildWithName(idTrig).getChildWithName(plvq::idParams);
    // A threshold of -6 dB must post a gain of 0.501187; with the threshold removed, the posted
    // gain is 1.
    for (const auto& [threshold, gain] : { std::pair<juce::var, double>(-6.0, 0.501187), { juce::var(), 1.0 } })
    {
        if (threshold.isVoid())
            trigParams.removeProperty(idThresholdMax, nullptr);
        else
            trigParams.setProperty(idThresholdMax, threshold, nullptr);

        struct Events : juce::ValueTree::Listener
        {
            juce::Array<juce::ValueTree> added;
            void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override { added.add(child); }
        } events;
        auto guiEvents = root().getChildWithName(plvq::idGuiEvents);
        guiEvents.addListener(&events);
        EXPECT_TRUE(editor().keyPressed(juce::KeyPress('a')));
        guiEvents.removeListener(&events);

        ASSERT_EQ(events.added.size(), 2);
        EXPECT_TRUE(events.added[0].hasType(idTdMouseDown));
        EXPECT_NEAR(static_cast<double>(events.added[0][plvq::idGain]), gain, 1e-6);
        EXPECT_TRUE(events.added[1].hasType(idTdMouseUp));
        // The release event carries no properties, unlike the press, which carries the gain.
        EXPECT_EQ(events.added[1].getNumProperties(), 0);
    }
}
} // namespace
