#pragma once

#include "frame/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace plvq
{
class XEventWake;

/** The editor object the host receives. It owns the product's editor, which keeps its own fixed
    size and lays out in unscaled pixels, and shows it magnified or reduced by the user-wide
    setting "globalparams" "guiscale" (percent): the wrapper's size is the product editor's size
    times the factor, and the product editor is drawn through a uniform scale transform.

    Factors outside 0.25 to 8 (and a missing, non-numeric or zero setting) give 100 %. A host that
    scales the editor itself (JUCE calls setScaleFactor under VST3 and LV2) sets a transform on
    this wrapper; the wrapper's own size and its child's transform stay in the wrapper's units,
    so the two compose. Tooltips take both from JUCE, which shows the tooltip window at the scale
    of the component under the mouse.

    Message thread only. */
class ScalablePluginEditor : public juce::AudioProcessorEditor,
                             public juce::ValueTree::Listener,
                             private juce::Timer
{
public:
    /** Takes ownership of the product's editor, whose current size is the unscaled size. */
    ScalablePluginEditor(PluginProcessor& pluginProcessor, std::unique_ptr<juce::AudioProcessorEditor> productEditor);
    ~ScalablePluginEditor() override;

    /** Puts a new product editor in the place of the current one, which is deleted; the unscaled
        size stays the one taken at construction. Never call it from inside the current editor's
        own callbacks (it is deleted here): defer the call. */
    void replaceInnerEditor(std::unique_ptr<juce::AudioProcessorEditor> productEditor);

    using EditorFactory = std::function<std::unique_ptr<juce::AudioProcessorEditor>()>;

    /** Replaces the product editor with one the factory makes, later on the message thread and
        once however often it is asked before then (the last factory wins); safe to call from the
        current editor's own callbacks, and nothing happens when the wrapper is gone by then. */
    void replaceInnerEditorSoon(EditorFactory factory);

    juce::AudioProcessorEditor* getInnerEditor() const noexcept { return innerEditor.get(); }
    /** The factor in use, 0.25 to 8. */
    float getGuiScaleFactor() const noexcept { return scaleFactor; }

    /** The factor a "guiscale" value stands for: 1.0 when missing, not a number or outside
        25 to 800 percent. */
    static float factorForSetting(const juce::var& guiScale);

    /** Re-asserted once, this long after construction, whatever the host did meanwhile. */
    static constexpr int reassertDelayMs = 100;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void parentHierarchyChanged() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}

private:
    void timerCallback() override;
    /** Takes the factor from "guiscale" and sizes the wrapper; skipped when the factor is the
        one in use, unless forced (at construction, where nothing is in use yet). */
    void applyScale(bool force);
    void setScaledSize();
    /** The product editor's transform: the wrapper's width over the unscaled width. */
    float getCurrentScale() const;

    juce::ValueTree globalParams;
    std::unique_ptr<juce::AudioProcessorEditor> innerEditor;
    int baseWidth = 0;
    int baseHeight = 0;
    float scaleFactor = 0.0f;
    EditorFactory pendingEditor;
    /** The millisecond counter at construction, which the re-assert waits out. */
    juce::uint32 openedAtMs = 0;
    /** Held from the first time the wrapper is on a window. */
    std::unique_ptr<juce::SharedResourcePointer<XEventWake>> eventWake;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScalablePluginEditor)
};
} // namespace plvq
