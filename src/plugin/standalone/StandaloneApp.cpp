#include "plugin/standalone/StandaloneApp.h"

#include "frame/GlobalSettings.h"
#include "ui/standalone/StandaloneDefaults.h"

namespace plvq
{
StandaloneApp::StandaloneApp()
{
    // Where JUCE's own standalone application keeps its settings (~/.config/Thudra3.settings).
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
    options.folderName = "~/.config";
    settings = std::make_unique<SettingsFile>(options.getDefaultFile(), options.millisecondsBeforeSaving);
}

const juce::String StandaloneApp::getApplicationName()
{
    return juce::CharPointer_UTF8(JucePlugin_Name);
}

const juce::String StandaloneApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void StandaloneApp::initialise(const juce::String&)
{
    // A damaged file was set aside: the editor says so, with the plug-in's own settings notice.
    GlobalSettings::addNoticeFor(*settings);
    StandaloneDefaults::applyTo(*settings);
    mainWindow = std::make_unique<StandaloneWindow>(
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId),
        settings.get());
    mainWindow->setVisible(true);
}

void StandaloneApp::shutdown()
{
    mainWindow = nullptr;
    settings->saveIfNeeded();
}

void StandaloneApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder().savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // A dialog was open: it closes first, then the request comes round again.
        juce::Timer::callAfterDelay(100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}
} // namespace plvq

// JUCE's standalone entry point asks for the application here (JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP).
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new plvq::StandaloneApp();
}
