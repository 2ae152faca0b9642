#pragma once

#include "ui/toolkit/widgets/AxisRulerSlider.h"

namespace plvq
{
/** The peak-value ruler beside a lane of the sample page's waveform: ticks of the lane's
    amplitude axis, the shared vertical zoom as "1x" .. "8x" in its bottom strip (where the page
    asks for it), and a click opens the "Waveform Zoom" menu, which sets "wvzoom" of
    "sampler"/"params" for all sample layers. The zoom is a view setting: it is written without
    undo. Message thread. */
class SampleValueAxis : public AxisRulerSlider, public juce::Value::Listener
{
public:
    SampleValueAxis();
    ~SampleValueAxis() override;

    /** Opens the zoom menu at the mouse, drawn inside this ruler's parent. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Shows the zoom text (when zoomTextShown) and repaints the ticks. */
    void valueChanged (juce::Value& value) override;

    /** The zoom text of a stored zoom: its integer part and "x" (1.5 shows "1x"). */
    static juce::String zoomText (const juce::var& zoom);
    /** The "Waveform Zoom" menu: items "1x", "2x", "4x", "8x" whose ids are the zoom factors. */
    static juce::PopupMenu createZoomMenu();
    /** What a closed menu does: a chosen id becomes the zoom; 0 (dismissed) changes nothing. */
    void applyZoomMenuResult (int result);

    bool zoomTextShown = true;
    /** Refers to "wvzoom" (the page makes it so). */
    juce::Value zoomValue;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleValueAxis)
};
} // namespace plvq
