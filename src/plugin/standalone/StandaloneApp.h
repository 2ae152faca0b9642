#pragma once

#include "frame/SettingsFile.h"
#include "plugin/standalone/StandaloneWindow.h"

#include <memory>

namespace plvq
{
/** The Standalone program: JUCE's standalone application with the product's window
    (StandaloneWindow) and defaults (StandaloneDefaults). Its settings file is JUCE's, in JUCE's
    place and layout, so a user's earlier audio set-up and state carry over; it is kept by a
    SettingsFile rather than juce::PropertiesFile, whose reading parses the file straight from the
    path: a damaged or hostile file there (deep nesting, a document type naming /dev/zero or a
    FIFO) would crash or hang the program before its window appears. Such a file is set aside.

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
    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<StandaloneWindow> mainWindow;
};
} // namespace plvq
