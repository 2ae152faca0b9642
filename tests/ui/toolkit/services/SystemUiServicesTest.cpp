/*
 * Tests the parts of the system UI services that need no real window: which targets may be handed
 * to the desktop opener, which folders a reveal opens, detached launches, the pictures folder, the
 * text input dialog and deferred calls. The FakeOpener fixture puts a script named like the opener
 * first in PATH. Any call that starts the opener therefore leaves a file of the arguments it got,
 * which the tests read back. The dialog fixture hosts the dialog in a plain component and collects
 * every answer the callback gives.
 */
#include "support/MessageLoop.h"
#include "ui/toolkit/services/DetachedProcess.h"
#include "ui/toolkit/services/SystemUiServices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
using plvq::SystemUiServices;

// Absolute paths and http, https, mailto and file addresses pass, whatever the case of the scheme.
// Empty, relative, option-like, other-scheme and multi-line targets are refused.
TEST(SystemUiServicesTargets, OnlyAbsolutePathsAndPlainAddressesReachTheOpener)
{
    const struct
    {
        const char* target;
        bool accepted;
    } cases[] = {
        { "/home/user/Thudra3 Manual.pdf", true },
        { "/tmp/a;b $(touch x) 'q'", true }, // handed over as one argument, never to a shell
        { "https://vorquil.com/thudra3", true },
        { "HTTP://vorquil.com", true },
        { "mailto:support@vorquil.com", true },
        { "file:///tmp/x", true },
        { "", false },
        { "relative/path.pdf", false },
        { "-h", false },
        { "--help", false },
        { "javascript:alert(1)", false },
        { "ftp://host/file", false },
        { "/tmp/line\nbreak", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SystemUiServices::isAcceptableTarget(c.target), c.accepted) << c.target;
}

TEST(SystemUiServicesReveal, EachFolderOnceAndAFolderStandsForItself)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const auto a = home.getChildFile("reveal/a");
    const auto b = home.getChildFile("reveal/b");
    ASSERT_TRUE(a.createDirectory());
    ASSERT_TRUE(b.createDirectory());
    // The two files in a give a once, and b stands for itself. The empty File adds nothing, and
    // the folder of 3.wav is b, which is already listed. The result is a then b, in first-seen
    // order.
    const auto folders = SystemUiServices::foldersToReveal(
        { a.getChildFile("1.wav"), a.getChildFile("2.wav"), b, juce::File(), b.getChildFile("3.wav") });
    EXPECT_EQ(folders, juce::Array<juce::File>({ a, b }));
    home.getChildFile("reveal").deleteRecursively();
}

/** A stand-in for the desktop's opener, first in PATH: it writes the arguments it got, one per
    line, into a file. */
class FakeOpener : public ::testing::Test
{
protected:
    FakeOpener()
    {
        // The folder and the PATH change last only as long as the fixture, so each test that
        // starts the opener sees only its own output.
        folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("fake-bin");
        folder.createDirectory();
        const auto script = folder.getChildFile(SystemUiServices::opener);
        // The script writes to a .part file and renames it when done. arguments.txt therefore
        // appears only with every line in it, and argumentsSeen() never reads a half-written list.
        script.replaceWithText("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + output().getFullPathName()
                               + ".part\" && mv \"" + output().getFullPathName() + ".part\" \"" + output().getFullPathName()
                               + "\"\n",
                               false, false, "\n");
        script.setExecutePermission(true);
        const auto* path = std::getenv("PATH");
        savedPath = path != nullptr ? path : "";
        // Prepending puts the script ahead of any real opener of the same name.
        setenv("PATH", (folder.getFullPathName() + ":" + savedPath).toRawUTF8(), 1);
    }

    ~FakeOpener() override
    {
        // PATH is restored before the folder is removed, leaving the environment as the fixture
        // found it.
        setenv("PATH", savedPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File output() const { return folder.getChildFile("arguments.txt"); }

    juce::StringArray argumentsSeen() const
    {
        // Waits up to 5 seconds for the renamed file; the wait's result is not checked here, only
        // the comparison in the test is.
        testing_support::runMessageLoopUntil([this] { return output().existsAsFile(); }, 5000);
        juce::StringArray lines;
        output().readLines(lines);
        // The newline after the last argument leaves an empty line, which is dropped here.
        lines.removeEmptyStrings(false);
        return lines;
    }

    juce::File folder;
    juce::String savedPath;
};

TEST_F(FakeOpener, TargetArrivesAsOneUninterpretedArgument)
{
    juce::Component host;
    SystemUiServices services(host);
    const auto marker = folder.getChildFile("ran");
    // If any shell took the target apart, the semicolon or the $( ) would run touch and create the
    // marker file.
    const auto target = "/tmp/a b;touch " + marker.getFullPathName() + " $(touch " + marker.getFullPathName() + ") 'q'";

    ASSERT_TRUE(services.openWithDefaultApp(target));
    // A single line equal to the whole target means the opener got it as one argument.
    EXPECT_EQ(argumentsSeen(), juce::StringArray(target));
    EXPECT_FALSE(marker.exists());
}

TEST_F(FakeOpener, RefusedTargetStartsNothing)
{
    juce::Component host;
    SystemUiServices services(host);
    EXPECT_FALSE(services.openWithDefaultApp("--help"));
    // Gives any opener that was wrongly started time to write its file.
    juce::Thread::sleep(200);
    EXPECT_FALSE(output().exists());
}

TEST_F(FakeOpener, RevealOpensTheFolderOfAFile)
{
    juce::Component host;
    SystemUiServices services(host);
    // x.wav does not exist, yet its folder is still what the opener receives.
    services.revealInFileBrowser({ folder.getChildFile("x.wav") });
    EXPECT_EQ(argumentsSeen(), juce::StringArray(folder.getFullPathName()));
}

TEST(DetachedProcessLaunch, FailsForAProgramThatCannotRun)
{
    const auto notExecutable = juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("plain.txt");
    ASSERT_TRUE(notExecutable.replaceWithText("#!/bin/sh\n"));
    // A file without execute permission, an unknown program name and an empty argument list all
    // fail, while a program found through PATH succeeds.
    EXPECT_FALSE(plvq::DetachedProcess::launch({ notExecutable.getFullPathName() }));
    EXPECT_FALSE(plvq::DetachedProcess::launch({ "thudra3-no-such-program" }));
    EXPECT_FALSE(plvq::DetachedProcess::launch({}));
    EXPECT_TRUE(plvq::DetachedProcess::launch({ "true" }));
    notExecutable.deleteFile();
}

TEST(SystemUiServicesPictures, FolderIsCreatedWhenMissing)
{
    juce::Component host;
    SystemUiServices services(host);
    const auto expected = juce::File::getSpecialLocation(juce::File::userPicturesDirectory);
    // The folder is deleted first, so the call must create it again.
    expected.deleteRecursively();
    EXPECT_EQ(services.picturesFolder(), expected);
    EXPECT_TRUE(expected.isDirectory());
}

/** The text dialog inside a host component, answered through its fields and keys. */
class TextInputDialogTest : public ::testing::Test
{
protected:
    TextInputDialogTest() { host.setSize(640, 270); }

    plvq::TextInputDialog* openDialog(bool twoFields)
    {
        plvq::UiServices::TextInputRequest request;
        request.title = "Save preset";
        request.prompt = "Name of the preset:";
        request.text1 = "Init";
        request.twoFields = twoFields;
        request.label1 = twoFields ? "Name" : "";
        request.label2 = twoFields ? "Folder" : "";
        // The second text is set even in one-field mode, where its field is hidden.
        request.text2 = "Drums";
        services->showTextInput(request, [this](const plvq::UiServices::TextInputResult& r)
        {
            results.push_back(r);
        });
        // The dialog is taken to be the host's newest child; null when nothing was added.
        return host.getNumChildComponents() > 0
                   ? dynamic_cast<plvq::TextInputDialog*>(host.getChildComponent(host.getNumChildComponents() - 1))
                   : nullptr;
    }

    juce::Component host;
    // Declared after host, so the services are destroyed before the host component they were built
    // on.
    std::unique_ptr<SystemUiServices> services = std::make_unique<SystemUiServices>(host);
    std::vector<plvq::UiServices::TextInputResult> results;
};

TEST_F(TextInputDialogTest, ReturnAcceptsTheEditedTextsAndTheDialogGoes)
{
    auto* dialog = openDialog(true);
    ASSERT_NE(dialog, nullptr);
    // Two fields select the wide layout, and one field the narrow one.
    EXPECT_EQ(dialog->getWidth(), plvq::TextInputDialog::wideWidth);
    dialog->getField(0).setText("Snare");
    dialog->getField(1).setText("Kits");
    dialog->getField(0).keyPressed(juce::KeyPress(juce::KeyPress::returnKey)); // answered from the queue
    testing_support::runMessageLoopUntil([this] { return ! results.empty(); }, 2000);

    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].cancelled);
    EXPECT_EQ(results[0].text1, "Snare");
    EXPECT_EQ(results[0].text2, "Kits");
    // After answering, the dialog removes itself from the host.
    EXPECT_TRUE(testing_support::runMessageLoopUntil([this] { return host.getNumChildComponents() == 0; }, 2000));
}

TEST_F(TextInputDialogTest, EscapeOrCancelKeepsTheTextsAndAnswersOnce)
{
    auto* dialog = openDialog(false);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getWidth(), plvq::TextInputDialog::narrowWidth);
    EXPECT_FALSE(dialog->getField(1).isVisible());
    dialog->getField(0).setText("Changed");
    dialog->getField(0).keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    dialog->getOkButton().triggerClick(); // too late: already answered
    testing_support::runMessageLoopFor(20);

    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].cancelled);
    // Cancelling reports the opening text, not the edited one.
    EXPECT_EQ(results[0].text1, "Init");
}

TEST_F(TextInputDialogTest, ClosingTheEditorWithTheDialogOpenAnswersNothing)
{
    ASSERT_NE(openDialog(false), nullptr);
    services.reset();
    // Destroying the services removes the dialog at once, and no answer arrives afterwards.
    EXPECT_EQ(host.getNumChildComponents(), 0);
    testing_support::runMessageLoopFor(20);
    EXPECT_TRUE(results.empty());
}

TEST(SystemUiServicesDeferred, RunsLaterOnlyWhileTheGuardExists)
{
    juce::Component host;
    SystemUiServices services(host);
    auto kept = std::make_unique<juce::Component>();
    auto dropped = std::make_unique<juce::Component>();
    int keptRan = 0, droppedRan = 0;
    // Each call is tied to a guard component. Even the call with a zero delay has not run by the
    // time its guard is deleted, so it never runs.
    services.callAfter(30, *kept, [&] { ++keptRan; });
    services.callAfter(0, *dropped, [&] { ++droppedRan; });
    EXPECT_EQ(keptRan, 0); // never at once
    dropped.reset();

    // The kept call runs once; the extra 20 ms give the dropped call a chance to run if it were
    // still queued.
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return keptRan == 1; }, 2000));
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(droppedRan, 0);
}
} // namespace
