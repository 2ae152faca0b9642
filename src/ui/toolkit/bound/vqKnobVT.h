#pragma once

#include "frame/ranges/ParameterRange.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/widgets/vqKnob.h"

namespace plvq
{
/** The knob bound to one numeric property of a node through a parameter range.

    Turning the knob or typing into its popup value editor writes the property (a double) with the
    undo manager; a change of the property moves the thumb without notification, and only when it
    lies more than 0.0001 away, so a value that lost precision through float does not make it jump
    and the knob's own write comes back only as a text refresh. While mixed (set by the multi-tree
    adapter) the value label keeps "..." and a typed value is forced through to every listener of
    the node, even when the node already holds it.

    Message thread only. */
class vqKnobVT : public vqKnob, public juce::Slider::Listener, public PluginComponent
{
public:
    explicit vqKnobVT(const juce::String& name);
    ~vqKnobVT() override;

    /** Binds (or rebinds) the knob; the range must not be null. */
    void attach(const juce::ValueTree& tree, const juce::Identifier& property, const ParameterRange* range,
                juce::UndoManager* undoManager);

    void labelTextChanged(juce::Label* label) override;
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void sliderValueChanged(juce::Slider* slider) override;
    /** Re-reads the bound node whenever the bound property's name changes (the node passed in is
        not compared: a same-named property below the node only makes the knob re-read its own). */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    /** The thumb moves only when the stored position lies further away than this. */
    static constexpr float thumbTolerance = 0.0001f;

protected:
    juce::UndoManager* undoManager = nullptr;
    juce::ValueTree boundTree;
    juce::Identifier property;
    const ParameterRange* parameterRange = nullptr;

private:
    void showStoredValue();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(vqKnobVT)
};
} // namespace plvq
