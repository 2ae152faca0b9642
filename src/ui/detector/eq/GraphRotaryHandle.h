#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The round pole knob of a selected equaliser band, 36 x 36 px around the band's main handle:
    an arc of radius 11 from -108 to +108 degrees, orange up to the value, with a dot at the value.
    Dragging right or up raises the value by 1/150 per pixel (a twentieth with Ctrl), unclamped;
    every step is reported to the listener as the value point (value, value), and the press, the
    release and the wheel as on a graph drag handle. Message thread; value 0..1 along the arc. */
class GraphRotaryHandle : public juce::Component
{
public:
    /** The calls of a graph drag handle's listener, for the knob; all empty by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void knobDragStarted(GraphRotaryHandle*) {}
        virtual void knobMoved(GraphRotaryHandle*, juce::Point<float>& proposedValue) { juce::ignoreUnused(proposedValue); }
        virtual void knobDragEnded(GraphRotaryHandle*, const juce::MouseEvent&) {}
        virtual void knobMouseWheel(GraphRotaryHandle*, const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
    };

    GraphRotaryHandle();
    ~GraphRotaryHandle() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    /** Centres the knob on the point (parent coordinates): bounds (x - 17.5, y - 17.5, 36, 36)
        truncated. */
    void setCentre(juce::Point<float> centreInParent);

    static constexpr int size = 36;
    static constexpr float radius = 11.0f;
    static constexpr float pixelsPerArc = 150.0f;
    static constexpr float fineFactor = 0.05f;

    juce::Time lastWheelTime;
    juce::Colour colour { 0xff000000 };
    juce::Point<int> lastMousePosition;
    juce::Point<float> accumulatedDrag;
    float valueAtDragStart = 0.0f;
    bool dragging = false;
    float startAngle = -1.8849556f;
    float endAngle = 1.8849556f;
    Listener* listener = nullptr;
    float value = 0.5f;
    juce::Point<float> centre;

private:
    juce::Point<int> inParent(const juce::MouseEvent& e) const { return e.getPosition() + getPosition(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GraphRotaryHandle)
};
