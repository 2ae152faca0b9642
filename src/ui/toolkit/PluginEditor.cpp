#include "ui/toolkit/PluginEditor.h"

#include "frame/ColourKeys.h"
#include "frame/GlobalSettings.h"
#include "frame/LibraryKeys.h"
#include "ui/toolkit/ColourScheme.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/services/SystemUiServices.h"

#include <algorithm>

namespace plvq
{
std::atomic<int> PluginEditor::openEditorCount { 0 };
std::unique_ptr<LookNFeel> PluginEditor::sharedLookAndFeel;
std::unique_ptr<juce::TooltipWindow> PluginEditor::sharedTooltipWindow;

PluginEditor::PluginEditor(PluginProcessor& processorToUse)
    : juce::AudioProcessorEditor(processorToUse), pluginProcessor(processorToUse)
{
    uiServices = std::make_unique<SystemUiServices>(*this);

    // The test for 0 and the creation are not atomic together: every editor is built on the
    // message thread.
    if (openEditorCount.load() == 0)
    {
        sharedLookAndFeel = std::make_unique<LookNFeel>();
        juce::Desktop::getInstance().setDefaultLookAndFeel(sharedLookAndFeel.get());
        juce::MouseEvent::setDoubleClickTimeout(doubleClickTimeoutMs);
    }
    ++openEditorCount;

    dataRoot = pluginProcessor.stateTree;
    dataRoot.addListener(this);
    globalParams = dataRoot.getChildWithName(idGlobalParams);
    globalParams.addListener(this);

    colourScheme = std::make_unique<ColourScheme>(PluginProcessor::getDataSubfolder("ColorSchemes"));
    // On a new data folder, before the stored name is looked up: the default name then finds its
    // file, which gives the very colours the table starts with.
    colourScheme->writeBuiltInSchemeIfNone();
    colourScheme->loadScheme(globalParams.getProperty(idGuiColorScheme).toString());

    countOpenEditor(+1);

    // This class's own reactions: the derived editor does not exist yet.
    PluginEditor::valueTreePropertyChanged(globalParams, idGuiRate);
    PluginEditor::valueTreePropertyChanged(globalParams, idTooltips);

    applySchemeToLookAndFeel();
}

PluginEditor::~PluginEditor()
{
    // A popup menu is a window of its own: it would stay on screen after the editor it was opened
    // from has gone, until the mouse next reached it. Its result arrives later with 0.
    juce::PopupMenu::dismissAllActiveMenus();
    countOpenEditor(-1);

    if (--openEditorCount == 0)
    {
        // The window first, while the look-and-feel it draws with still exists; then JUCE lets go
        // of the look-and-feel before it is deleted.
        sharedTooltipWindow.reset();
        juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
        sharedLookAndFeel.reset();
    }

    globalParams.removeListener(this);
    dataRoot.removeListener(this);
    globalParams = {};
    dataRoot = {};
    colourScheme.reset();
    stopTimer();
    uiServices.reset();
}

void PluginEditor::countOpenEditor(int delta)
{
    auto params = dataRoot.getChildWithName(idParams);
    if (! params.isValid())
        return;
    const int count = static_cast<int>(params.getProperty(idEditorsOpen));
    params.setProperty(idEditorsOpen, std::max(0, count + delta), nullptr);
}

void PluginEditor::applySchemeToLookAndFeel()
{
    if (sharedLookAndFeel == nullptr)
        return;
    auto& laf = *sharedLookAndFeel;
    laf.setColour(juce::PopupMenu::highlightedBackgroundColourId, getSchemeColour(idSelectionList));
    laf.setColour(juce::PopupMenu::backgroundColourId, getSchemeColour(idPopupBackground));
    laf.setColour(juce::PopupMenu::textColourId, getSchemeColour(idPopupText));
    laf.setColour(juce::PopupMenu::highlightedTextColourId, getSchemeColour(idPopupText));
    laf.setColour(juce::PopupMenu::headerTextColourId, getSchemeColour(idPopupText));
    laf.setColour(LookNFeel::tooltipTextColourId, getSchemeColour(idTooltipText));
    laf.setColour(LookNFeel::tooltipBackgroundColourId, getSchemeColour(idTooltipBackground));
}

juce::Colour PluginEditor::getSchemeColour(const juce::Identifier& key) const
{
    return colourScheme != nullptr ? colourScheme->getColour(key.toString()) : juce::Colour();
}

int PluginEditor::timerIntervalForRate(const juce::var& rateValue)
{
    const auto rate = static_cast<float>(static_cast<double>(rateValue));
    // Written so that a rate that is not a number takes the slow tick too.
    if (! (rate >= 1.0f))
        return 1000;
    return static_cast<int>(1000.0f / std::min(rate, 250.0f));
}

void PluginEditor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != globalParams)
        return;

    if (property == idTooltips)
    {
        const bool on = static_cast<bool>(tree.getProperty(property));
        if (on && sharedTooltipWindow == nullptr)
            sharedTooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr, tooltipDelayMs);
        else if (! on && sharedTooltipWindow != nullptr)
            sharedTooltipWindow.reset();
    }
    else if (property == idGuiRate)
    {
        startTimer(timerIntervalForRate(tree.getProperty(property)));
    }
}

void PluginEditor::timerCallback()
{
    undoGroupCountdown -= getTimerInterval();
    if (undoGroupCountdown < 0 && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown()
        && ! isUndoGroupingSuspended())
    {
        if (auto* undo = getUndoManager(); undo != nullptr && undo->getNumActionsInCurrentTransaction() > 0)
            undo->beginNewTransaction();
        undoGroupCountdown = undoGroupMs;
    }
    updateDisplays();

    // Where the user sees it: an editor made only to draw (the render tool) never shows it.
    if (isShowing())
        showSettingsNotice();
}

void PluginEditor::showSettingsNotice()
{
    if (const auto notice = GlobalSettings::takeNotice(); notice.isNotEmpty())
        uiServices->showMessage(GlobalSettings::noticeTitle, notice);
}

juce::ValueTree PluginEditor::getSubTree(const juce::Identifier& childType, const juce::Identifier& grandchildType) const
{
    return dataRoot.getChildWithName(childType).getChildWithName(grandchildType);
}

float PluginEditor::getSampleRate() const
{
    return static_cast<float>(static_cast<double>(dataRoot.getChildWithName(idParams).getProperty(idSampleRate)));
}

void PluginEditor::postGuiEvent(juce::ValueTree event)
{
    auto events = dataRoot.getChildWithName(idGuiEvents);
    if (events.isValid() && event.isValid() && ! event.getParent().isValid())
        events.appendChild(event, nullptr);
}

void PluginEditor::setUiServices(std::unique_ptr<UiServices> services)
{
    if (services != nullptr)
        uiServices = std::move(services);
}

int PluginEditor::getOpenEditorCount() noexcept
{
    return openEditorCount.load();
}

LookNFeel* PluginEditor::getSharedLookAndFeel() noexcept
{
    return sharedLookAndFeel.get();
}

juce::TooltipWindow* PluginEditor::getSharedTooltipWindow() noexcept
{
    return sharedTooltipWindow.get();
}
} // namespace plvq
