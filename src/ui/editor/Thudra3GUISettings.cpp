// The settings page over its overlay, and the rebuild for a new colour scheme.

#include "ui/editor/Thudra3GUI.h"

#include "ui/toolkit/ScalablePluginEditor.h"
#include "ui/toolkit/widgets/GUIBlocker.h"

void Thudra3GUI::showSettingsPage()
{
    if (modalOverlay == nullptr)
    {
        modalOverlay = std::make_unique<GUIBlocker>();
        modalOverlay->setSize(600, 400);
    }
    addAndMakeVisible(*modalOverlay);
    modalOverlay->toFront(false);
    if (settingsPage == nullptr)
        settingsPage = pages.makeSettings(this);
    addAndMakeVisible(*settingsPage);
    modalOverlay->setBounds(getLocalBounds());
    settingsPage->centreWithSize(settingsPage->getWidth(), settingsPage->getHeight());
    settingsPage->toFront(true);
}

void Thudra3GUI::hideModalOverlay()
{
    if (modalOverlay != nullptr)
        removeChildComponent(modalOverlay.get());
}

void Thudra3GUI::rebuildForNewScheme()
{
    // This runs inside the tree notification that is delivered to this editor: the wrapper
    // replaces it later, once, however often the change arrives.
    auto* wrapper = dynamic_cast<plvq::ScalablePluginEditor*>(getParentComponent());
    if (wrapper == nullptr)
        return;
    const bool showSettings = settingsPage != nullptr && settingsPage->isVisible();
    auto& owner = productProcessor;
    auto editorPages = pages;
    wrapper->replaceInnerEditorSoon([&owner, editorPages, showSettings]
    {
        auto editor = std::make_unique<Thudra3GUI>(owner, editorPages);
        if (showSettings)
            editor->showSettingsPage();
        return std::unique_ptr<juce::AudioProcessorEditor>(std::move(editor));
    });
}
