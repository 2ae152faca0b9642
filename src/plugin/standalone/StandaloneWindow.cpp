/*
 * The standalone program's main window. It owns a StandalonePluginHolder that runs the processor
 * and the audio device, shows StandaloneContent, puts an options menu in the title bar and stores
 * its position in the holder's settings. Construction creates the holder, retries the saved device
 * when none opened, then builds the content. Destruction and reset stop audio and drop the content
 * before the plug-in goes.
 */
#include "plugin/standalone/StandaloneWindow.h"

#include "ui/standalone/StandaloneContent.h"

namespace plvq
{
namespace
{
// Items start at 1 because the menu reports 0 when it is dismissed without a choice.
enum MenuItem
{
    audioSettings = 1,
    saveState,
    loadState,
    resetState
};

constexpr const char* windowXKey = "windowX";
constexpr const char* windowYKey = "windowY";
} // namespace

StandaloneWindow::StandaloneWindow(const juce::String& title, juce::Colour background, juce::PropertySet* settings)
    : juce::DocumentWindow(title, background, juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
{
    // false keeps minimise and close on the right, clear of the options button at the left edge.
    setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);
    juce::Component::addAndMakeVisible(optionsButton);
    optionsButton.addListener(this);
    optionsButton.setTriggeredOnMouseDown(true);

    // false leaves the settings owned by the application, which saves them after this window is
    // gone.
    holder = std::make_unique<juce::StandalonePluginHolder>(settings, false);
    if (holder->deviceManager.getCurrentAudioDevice() == nullptr)
        openError = retryOpeningDevice();

    makeContent();
    setBoundsConstrained(placeOnScreen());
}

StandaloneWindow::~StandaloneWindow()
{
    if (auto* settings = holder->settings.get())
    {
        settings->setValue(windowXKey, getX());
        settings->setValue(windowYKey, getY());
    }
    holder->stopPlaying();
    clearContentComponent();
    holder.reset();
}

juce::String StandaloneWindow::retryOpeningDevice()
{
    auto& devices = holder->deviceManager;
    const auto setup = devices.getAudioDeviceSetup();
    if (setup.inputDeviceName.isEmpty() && setup.outputDeviceName.isEmpty())
        return {};
    // Returns an error message, empty when the device opened.
    return devices.setAudioDeviceSetup(setup, true);
}

void StandaloneWindow::makeContent()
{
    // The callback can outlive the window; once the window is deleted it does nothing.
    juce::Component::SafePointer<StandaloneWindow> self(this);
    auto content = std::make_unique<StandaloneContent>(*holder->processor, holder->deviceManager,
                                                       holder->getMuteInputValue(), [self]
                                                       {
                                                           if (self != nullptr)
                                                               self->holder->showAudioSettingsDialog();
                                                       });
    content->setOpenError(openError);
    setContentOwned(content.release(), true);
}

juce::Rectangle<int> StandaloneWindow::placeOnScreen() const
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (auto* settings = holder->settings.get())
    {
        constexpr int unset = -100;
        const auto x = settings->getIntValue(windowXKey, unset);
        const auto y = settings->getIntValue(windowYKey, unset);
        if (x != unset && y != unset)
        {
            // Worked example: with a user area from 0 to 1920, a width of 800 and a saved x of
            // 1500, x becomes jlimit (0, 1120, 1500) = 1120; jmax keeps the range valid for a
            // window wider than the display, which then sits at the area's left edge.
            const auto limits = displays.getDisplayForRect({ x, y, width, height })->userArea;
            return { juce::jlimit(limits.getX(), juce::jmax(limits.getX(), limits.getRight() - width), x),
                     juce::jlimit(limits.getY(), juce::jmax(limits.getY(), limits.getBottom() - height), y), width,
                     height };
        }
    }
    // With no saved position, the window is centred on the primary display.
    const auto area = displays.getPrimaryDisplay()->userArea;
    return { area.getCentreX() - width / 2, area.getCentreY() - height / 2, width, height };
}

void StandaloneWindow::closeButtonPressed()
{
    // State is saved before quitting so it is restored at the next start.
    holder->savePluginState();
    juce::JUCEApplicationBase::quit();
}

void StandaloneWindow::resized()
{
    juce::DocumentWindow::resized();
    // Sits 6 pixels from the top and fits inside the title bar.
    optionsButton.setBounds(8, 6, 60, getTitleBarHeight() - 8);
}

void StandaloneWindow::buttonClicked(juce::Button*)
{
    juce::PopupMenu menu;
    menu.addItem(audioSettings, TRANS("Audio/MIDI Settings..."));
    menu.addSeparator();
    menu.addItem(saveState, TRANS("Save current state..."));
    menu.addItem(loadState, TRANS("Load a saved state..."));
    menu.addSeparator();
    menu.addItem(resetState, TRANS("Reset to default state"));

    juce::Component::SafePointer<StandaloneWindow> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&optionsButton), [self](int result)
    {
        if (self != nullptr)
            self->handleMenuResult(result);
    });
}

void StandaloneWindow::handleMenuResult(int result)
{
    switch (result)
    {
        case audioSettings:
            holder->showAudioSettingsDialog();
            break;
        case saveState:
            holder->askUserToSaveState();
            break;
        case loadState:
            holder->askUserToLoadState();
            break;
        case resetState:
            resetToDefaultState();
            break;
        default:
            break;
    }
}

void StandaloneWindow::resetToDefaultState()
{
    // Audio stops and the content, which refers to the processor, is dropped before the plug-in is
    // deleted.
    holder->stopPlaying();
    clearContentComponent();
    holder->deletePlugin();
    if (auto* settings = holder->settings.get())
        settings->removeValue("filterState");
    holder->createPlugin();
    makeContent();
    // Audio restarts with the fresh plug-in only after its content exists.
    holder->startPlaying();
}
} // namespace plvq
