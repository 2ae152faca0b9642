#include "frame/GlobalSettings.h"
#include "support/MessageLoop.h"
#include "ui/toolkit/services/FittedAlertWindow.h"
#include "ui/toolkit/services/SystemUiServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
/** Alert windows are real windows: these run under Xvfb only. */
juce::AlertWindow* openAlert()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(0)) : nullptr;
}

TEST(DisplaySystemUiServices, OkCancelAnswersWithTheButtonPressed)
{
    juce::Component host;
    host.setSize(640, 270);
    plvq::SystemUiServices services(host);

    for (const bool ok : { true, false })
    {
        std::optional<bool> answer;
        services.showOkCancel("Delete", "Delete the preset?", [&](bool result) { answer = result; });
        auto* alert = openAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getNumButtons(), 2);
        alert->triggerButtonClick(ok ? "OK" : "Cancel");
        ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return answer.has_value() && openAlert() == nullptr; }, 5000));
        EXPECT_EQ(*answer, ok);
    }
}

TEST(DisplaySystemUiServices, AlertClosesWithTheServicesAndAnswersNothing)
{
    juce::Component host;
    auto services = std::make_unique<plvq::SystemUiServices>(host);
    bool answered = false;
    services->showMessage("Export", "Done.", [&] { answered = true; });
    ASSERT_NE(openAlert(), nullptr);

    services.reset();
    EXPECT_EQ(openAlert(), nullptr);
    testing_support::runMessageLoopFor(50);
    EXPECT_FALSE(answered);
}

/** The notice a start with damaged settings files shows, with the paths a user's home folder
    gives. */
juce::String damagedSettingsNotice(const juce::Array<juce::File>& files)
{
    plvq::GlobalSettings::takeNotice();
    for (const auto& file : files)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText("not settings <");
        const plvq::SettingsFile damaged(file, 0);
        plvq::GlobalSettings::addNoticeFor(damaged);
        plvq::SettingsFile::setAsideFileFor(file).deleteFile();
    }
    return plvq::GlobalSettings::takeNotice();
}

TEST(DisplaySystemUiServices, MessageBoxFitsInsideTheEditorAtEveryScale)
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const std::pair<const char*, juce::Array<juce::File>> notices[] = {
        // The Standalone's own settings file and the one the plug-in shares.
        { "both files", { home.getChildFile(".config/Thudra3.settings"), plvq::GlobalSettings::getSettingsFile() } },
        // A path wider than the box: it breaks between folders, and the text scrolls.
        { "a deep path",
          { home.getChildFile("studio-sessions-of-the-whole-band/rehearsal-room-number-two/backups-from-the-old-laptop/"
                              "settings-as-they-were/Thudra3.settings"),
            plvq::GlobalSettings::getSettingsFile(), home.getChildFile(".config/Thudra3.settings") } },
    };

    for (const auto& [name, files] : notices)
    {
        const auto notice = damagedSettingsNotice(files);
        ASSERT_TRUE(notice.contains("could not be read")) << notice;

        for (const auto scale : { 1.0f, 2.0f })
        {
            // The editor inside the scaling wrapper that sizes it, as the Standalone's window holds it.
            juce::Component wrapper;
            juce::Component editor;
            editor.setSize(640, 270);
            wrapper.addAndMakeVisible(editor);
            wrapper.setSize(640, 270);
            wrapper.setTransform(juce::AffineTransform::scale(scale).translated(0.0f, 100.0f));
            plvq::SystemUiServices system(editor);
            plvq::UiServices& services = system; // as the editor calls it

            services.showMessage(plvq::GlobalSettings::noticeTitle, notice);
            auto* alert = openAlert();
            ASSERT_NE(alert, nullptr);
            const auto editorArea = editor.getScreenBounds();
            const auto box = alert->getScreenBounds();
            EXPECT_TRUE(editorArea.contains(box)) << name << " at " << scale << ": the box " << box.toString()
                                                  << ", the editor " << editorArea.toString();

            // Nothing of the text is cut: no line runs out of its view, and a text taller than the
            // view scrolls.
            auto* fitted = dynamic_cast<plvq::FittedAlertWindow*>(alert);
            ASSERT_NE(fitted, nullptr);
            auto& view = fitted->getTextView();
            const auto& layout = fitted->getTextLayout();
            EXPECT_LE(layout.getWidth(), (float) (view.getWidth() - view.getScrollBarThickness())) << name;
            EXPECT_TRUE(layout.getHeight() <= (float) view.getHeight() || view.getVerticalScrollBar().isVisible())
                << name << " at " << scale;

            alert->triggerButtonClick("OK");
            ASSERT_TRUE(testing_support::runMessageLoopUntil([] { return openAlert() == nullptr; }, 5000));
        }
    }
}
} // namespace
