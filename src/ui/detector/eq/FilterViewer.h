#pragma once

#include "frame/ranges/ParameterRange.h"
#include "ui/detector/eq/BandHandleMaths.h"
#include "ui/detector/eq/GraphRotaryHandle.h"
#include "ui/toolkit/graph/GraphDragHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

class EQDisplay;

/** The view of one band of the input equaliser on the equaliser display: the band's response
    curve (computed and drawn by the display) and the handles that edit the band on the graph.
    Every band has a main handle at its frequency and gain; a selected band also gets two bandwidth
    handles with a fill between them (types with a bandwidth) and the pole knob (types whose pole
    count can change). Handle gestures write the bound "filter" node through the processor's undo
    manager; the display rebuilds the views from the tree.

    The viewer covers the display and lets clicks pass to its handles only. Selection changes that
    create or delete handles come from the display's rebuild, never from painting.
    Message thread only; frequencies in Hz, gains in dB, bandwidths in octaves. */
class FilterViewer : public juce::Component, public plvq::GraphHandleListener, public GraphRotaryHandle::Listener
{
public:
    explicit FilterViewer(EQDisplay& display);
    ~FilterViewer() override;

    void paint(juce::Graphics& g) override;

    void handleMoved(plvq::GraphDragHandle* handle, juce::Point<float>& proposedValue) override;
    void handleDragStarted(plvq::GraphDragHandle* handle) override;
    void handleDragEnded(plvq::GraphDragHandle*, const juce::MouseEvent&) override {}
    void handleMouseWheel(plvq::GraphDragHandle* handle, const juce::MouseEvent& e,
                          const juce::MouseWheelDetails& wheel) override;

    void knobDragStarted(GraphRotaryHandle* knob) override;
    void knobMoved(GraphRotaryHandle* knob, juce::Point<float>& proposedValue) override;
    void knobMouseWheel(GraphRotaryHandle* knob, const juce::MouseEvent& e,
                        const juce::MouseWheelDetails& wheel) override;

    /** Creates or deletes the bandwidth handles and the pole knob; nothing when unchanged. */
    void setSelected(bool shouldBeSelected);
    /** Places and colours the handles from the band's properties. */
    void update();
    /** Binds the view to another band; handles made for the previous band's type are dropped, so
        the next setSelected makes those of the new one. */
    void bind(const juce::ValueTree& newBand);

    /** The type flags of the bound band ("type" clamped to the factory's range); 0 without a
        factory. */
    std::uint32_t getTypeFlags() const;

    bool isSelected = false;
    juce::Path responsePath;
    std::vector<float> responseDb;
    EQDisplay& displayOwner;
    juce::ValueTree band;
    std::unique_ptr<plvq::GraphDragHandle> mainHandle;
    std::unique_ptr<plvq::GraphDragHandle> lowerBandwidthHandle;
    std::unique_ptr<plvq::GraphDragHandle> upperBandwidthHandle;
    std::unique_ptr<GraphRotaryHandle> poleHandle;
    const plvq::ParameterRange* poleRange = nullptr;

private:
    bool canWrite() const;
    void write(const juce::Identifier& property, const juce::var& value);
    float readFloat(const juce::Identifier& property, float fallback) const;
    /** Drag start of any handle: Ctrl toggles "enabled", otherwise the band becomes selected. */
    void pressed();
    /** The wheel on the main handle or the pole knob: bandwidth, poles or slope. */
    void wheelEdit(bool onPoleKnob, float delta);

    juce::Point<float> lastMainProposal; // where the previous drag step of the main handle ended
    bandhandles::PoleWheel poleWheel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterViewer)
};
