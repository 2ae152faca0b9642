#pragma once

#include "frame/ranges/ParameterRange.h"
#include "ui/toolkit/widgets/GrabRangeSlider.h"

namespace plvq
{
/** The range slider bound to the "min" and "max" properties of one node (values in the range's
    units), with the node's "minwidth" (already normalised) as the smallest span at attach.

    A drag writes both ends with the undo manager; a change of the node sets both thumbs without
    notification, and a thumb within 0.0001 of the stored position stays exactly where it is.
    attach ignores a node that is invalid or lacks "min" or "max" and keeps the previous binding.

    Message thread only. Drags and pages notify asynchronously, the wheel synchronously. */
class GrabRangeSliderVT : public GrabRangeSlider, public juce::Slider::Listener, public juce::ValueTree::Listener
{
public:
    explicit GrabRangeSliderVT(const juce::String& name);
    ~GrabRangeSliderVT() override;

    void attach(const juce::ValueTree& tree, const ParameterRange* range, juce::UndoManager* undoManager);

    /** Another listener of the slider, so that a pane can follow the range while it is dragged. */
    virtual void addListener(juce::Slider::Listener* listener);
    void sliderValueChanged(juce::Slider* slider) override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}

    static constexpr float thumbTolerance = 0.0001f;
    static constexpr float defaultMinimumWidth = 0.1f;

private:
    /** The stored ends as positions, each replaced by its thumb's when within the tolerance. */
    std::pair<double, double> storedPositions() const;

    juce::ValueTree boundTree;
    const ParameterRange* parameterRange = nullptr;
    juce::UndoManager* undoManager = nullptr;
    bool writing = false; ///< true while the slider writes its own ends

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GrabRangeSliderVT)
};
} // namespace plvq
