/*
 * Hosts the processor's editor below the notice bar, which is shown only when needed. The
 * constructor makes the editor (a generic one when the processor has none) and starts listening.
 * Each device change, mute change or editor resize runs update, which reads the device state, sets
 * the bar and sizes this to the editor plus the bar.
 */
#include "ui/standalone/StandaloneContent.h"

#include "ui/standalone/StandaloneAudioStatus.h"

namespace plvq
{
StandaloneContent::StandaloneContent(juce::AudioProcessor& owner, juce::AudioDeviceManager& deviceManager,
                                     juce::Value& inputMutedSwitch, std::function<void()> openSettings)
    : processor(owner), devices(deviceManager)
{
    // referTo shares the holder's value, so a mute change made in the audio settings reaches
    // valueChanged.
    inputMuted.referTo(inputMutedSwitch);
    noticeBar.onSettings = std::move(openSettings);
    addChildComponent(noticeBar);

    editor.reset(processor.hasEditor() ? processor.createEditorIfNeeded()
                                       : new juce::GenericAudioProcessorEditor(processor));
    if (editor != nullptr)
    {
        addAndMakeVisible(*editor);
        editor->addComponentListener(this);
    }

    devices.addChangeListener(this);
    inputMuted.addListener(this);
    update();
}

StandaloneContent::~StandaloneContent()
{
    inputMuted.removeListener(this);
    devices.removeChangeListener(this);
    if (editor != nullptr)
    {
        editor->removeComponentListener(this);
        processor.editorBeingDeleted(editor.get());
        editor.reset();
    }
}

void StandaloneContent::setOpenError(const juce::String& error)
{
    openError = error;
    update();
}

void StandaloneContent::update()
{
    const auto state = StandaloneAudioStatus::read(devices, static_cast<bool>(inputMuted.getValue()), openError);
    // Once a device opens, the old failure is cleared, so a later closed device with no new error
    // reports "none was found".
    if (state.deviceOpen)
        openError.clear();
    const auto notice = StandaloneAudioStatus::noticeFor(state);
    noticeBar.setText(notice);
    noticeBar.setVisible(notice.isNotEmpty());

    // The editor's bounds in this component's coordinates, so a scale transform on the editor is
    // included in the size.
    const auto editorArea = editor != nullptr ? getLocalArea(editor.get(), editor->getLocalBounds())
                                              : juce::Rectangle<int>();
    const int lineHeight = noticeBar.isVisible() ? StandaloneNoticeBar::heightPx : 0;
    setSize(editorArea.getWidth(), editorArea.getHeight() + lineHeight);
    resized();
}

void StandaloneContent::resized()
{
    auto area = getLocalBounds();
    if (noticeBar.isVisible())
        noticeBar.setBounds(area.removeFromTop(StandaloneNoticeBar::heightPx));
    // The top left is mapped back through the inverse of the editor's transform, because
    // setTopLeftPosition takes a position before that transform.
    if (editor != nullptr)
        editor->setTopLeftPosition(area.getTopLeft()
                                       .toFloat()
                                       .transformedBy(editor->getTransform().inverted())
                                       .roundToInt());
}

void StandaloneContent::changeListenerCallback(juce::ChangeBroadcaster*)
{
    update();
}

void StandaloneContent::valueChanged(juce::Value&)
{
    update();
}

void StandaloneContent::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        update();
}
} // namespace plvq
