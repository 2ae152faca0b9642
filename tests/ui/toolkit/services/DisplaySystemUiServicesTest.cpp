#include "support/MessageLoop.h"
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
} // namespace
