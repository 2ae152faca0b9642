#pragma once

#include "plugin/standalone/StandaloneWindow.h"

#include <memory>

namespace plvq
{
/** The Standalone program: JUCE's standalone application with the product's window
    (StandaloneWindow) and defaults (StandaloneDefaults). Its settings file is JUCE's, so a
    user's earlier audio set-up and state carry over.

    Message thread only. */
class StandaloneApp : public juce::JUCEApplication
{
public:
    StandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StandaloneWindow> mainWindow;
};
} // namespace plvq
