#include "ui/toolkit/ScalablePluginEditor.h"

#include "frame/LibraryKeys.h"
#include "ui/toolkit/services/XConnectionErrors.h"
#include "ui/toolkit/services/XEventWake.h"

namespace plvq
{
ScalablePluginEditor::ScalablePluginEditor(PluginProcessor& pluginProcessor,
                                           std::unique_ptr<juce::AudioProcessorEditor> productEditor)
    : juce::AudioProcessorEditor(pluginProcessor), innerEditor(std::move(productEditor)),
      openedAtMs(juce::Time::getMillisecondCounter())
{
    jassert(innerEditor != nullptr);
    baseWidth = innerEditor->getWidth();
    baseHeight = innerEditor->getHeight();
    innerEditor->setTopLeftPosition(0, 0);

    globalParams = pluginProcessor.globalParamsTree;
    applyScale(true);
    addAndMakeVisible(*innerEditor);
    globalParams.addListener(this);
    startTimer(reassertDelayMs);
}

void ScalablePluginEditor::parentHierarchyChanged()
{
    // On a window now (the host's, or one of its own): from here on the host reports focus changes
    // and JUCE asks the server about the host's windows.
    if (getPeer() == nullptr)
        return;
    XConnectionErrors::keepVanishedWindowsFromHost();
    // Events JUCE's connection has read but not dispatched are handed on while the editor shows.
    if (eventWake == nullptr)
        eventWake = std::make_unique<juce::SharedResourcePointer<XEventWake>>();
}

ScalablePluginEditor::~ScalablePluginEditor()
{
    eventWake.reset();
    innerEditor.reset();
    globalParams.removeListener(this);
    stopTimer();
}

void ScalablePluginEditor::replaceInnerEditor(std::unique_ptr<juce::AudioProcessorEditor> productEditor)
{
    if (productEditor == nullptr)
        return;
    innerEditor = std::move(productEditor);
    innerEditor->setTopLeftPosition(0, 0);
    addAndMakeVisible(*innerEditor);
    resized();
}

void ScalablePluginEditor::replaceInnerEditorSoon(EditorFactory factory)
{
    const bool alreadyPosted = pendingEditor != nullptr;
    pendingEditor = std::move(factory);
    if (alreadyPosted || pendingEditor == nullptr)
        return;

    juce::Component::SafePointer<ScalablePluginEditor> self(this);
    juce::MessageManager::callAsync([self]
    {
        if (self == nullptr || self->pendingEditor == nullptr)
            return;
        const auto make = std::move(self->pendingEditor);
        self->pendingEditor = nullptr;
        self->replaceInnerEditor(make());
    });
}

float ScalablePluginEditor::factorForSetting(const juce::var& guiScale)
{
    const float percent = guiScale.isVoid() ? 100.0f : static_cast<float>(static_cast<double>(guiScale));
    const float factor = percent * 0.01f;
    // Written so that a factor that is not a number falls outside as well.
    return factor >= 0.25f && factor <= 8.0f ? factor : 1.0f;
}

void ScalablePluginEditor::applyScale(bool force)
{
    const float factor = factorForSetting(globalParams.getProperty(idGuiScale));
    if (! force && factor == scaleFactor)
        return;
    scaleFactor = factor;
    setScaledSize();
}

void ScalablePluginEditor::setScaledSize()
{
    setBounds(getX(), getY(), static_cast<int>(static_cast<float>(baseWidth) * scaleFactor + 0.5f),
              static_cast<int>(static_cast<float>(baseHeight) * scaleFactor + 0.5f));
}

void ScalablePluginEditor::resized()
{
    if (innerEditor == nullptr)
        return;
    innerEditor->setTransform(juce::AffineTransform::scale(getCurrentScale()));
}

float ScalablePluginEditor::getCurrentScale() const
{
    return baseWidth > 0 ? static_cast<float>(getWidth()) / static_cast<float>(baseWidth) : 1.0f;
}

void ScalablePluginEditor::valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& property)
{
    if (property == idGuiScale)
        applyScale(false);
}

void ScalablePluginEditor::timerCallback()
{
    // JUCE's timer thread counts a new timer's first period from its own last round, so the first
    // call may come up to a whole period early: wait out the rest of the delay.
    const auto elapsed = juce::Time::getMillisecondCounter() - openedAtMs;
    if (elapsed < static_cast<juce::uint32>(reassertDelayMs))
    {
        startTimer(reassertDelayMs - static_cast<int>(elapsed));
        return;
    }
    stopTimer();
    setScaledSize();
}
} // namespace plvq
