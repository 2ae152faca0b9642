/*
 * Builds the frame around the trigger display and lays out the display, two range sliders and two
 * buttons. The vertical slider is bound to the "trig" tree's value-range child and the horizontal
 * one to its time-range child, both through the editor's undo manager. The display is given the
 * value slider as its vertical wheel target. The two buttons call back through SafePointer
 * lambdas: pause only forwards its toggle state to the display, and match rewrites the value range
 * from the threshold parameters.
 */
#include "ui/detector/TriggerPane.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "ui/toolkit/PluginEditor.h"

#include <cmath>

namespace
{
void setUpRangeSlider(plvq::GrabRangeSliderVT& slider, const plvq::PluginComponent& pane, bool horizontal,
                      const juce::String& tooltip)
{
    slider.setTooltip(tooltip);
    // The sliders run on a normalised 0..1 scale. attach pairs each one with its parameter range.
    slider.setRange(0.0, 1.0);
    slider.setSliderStyle(horizontal ? juce::Slider::TwoValueHorizontal : juce::Slider::TwoValueVertical);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    slider.horizontal = horizontal;
    slider.railColour = pane.getSchemeColour(plvq::idScrollbarRail);
    slider.handleColour = pane.getSchemeColour(plvq::idScrollbarHandle);
    slider.selectedColour = pane.getSchemeColour(plvq::idScrollbarHandleSelected);
}

float readFloat(const juce::ValueTree& tree, const juce::Identifier& property, float fallback)
{
    // The fallback is used when the property is absent (passed as the getProperty default) and
    // also when the stored value is not finite.
    const auto v = static_cast<float>(static_cast<double>(tree.getProperty(property, fallback)));
    return std::isfinite(v) ? v : fallback;
}
} // namespace

TriggerPane::TriggerPane(plvq::PluginEditor* editor) : plvq::PluginComponent(editor), display(editor)
{
    addAndMakeVisible(display);
    display.setName("Trigger Display");

    addAndMakeVisible(valueSlider);
    setUpRangeSlider(valueSlider, *this, false, "Drag here to adjust the visible dB range of the signal.");

    pauseButton.setButtonText("||");
    pauseButton.setClickingTogglesState(true);
    pauseButton.setTooltip(
        "Stops the signal graph from updating. Using the slider past events can be magnified and analyzed.");
    pauseButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0xffffffff));
    addAndMakeVisible(pauseButton);

    addAndMakeVisible(timeSlider);
    setUpRangeSlider(timeSlider, *this, true,
                     "The range of the signal to display. If the graph is paused, the slider can be dragged to the past.");
    timeSlider.hasMaxHandle = false; // the right end of the time range stays where it is

    matchButton.setButtonText("m");
    matchButton.setTooltip("Match the view to the threshold range. \nThis sets the viewed dB range to show the whole "
                           "dynamic range between max threshold and min threshold - hysteresis.");
    matchButton.setColour(juce::TextButton::buttonColourId, juce::Colour(0x00ffffff));
    matchButton.setColour(juce::TextButton::textColourOnId, getSchemeColour(plvq::idTextMain));
    matchButton.setColour(juce::TextButton::textColourOffId, getSchemeColour(plvq::idTextMain));
    addAndMakeVisible(matchButton);

    setOpaque(true);

    auto* undo = getUndoManager();
    const auto trig = getPluginTree(idTrig);
    valueSlider.attach(trig.getChildWithName(idDispValueRange), &rangeTriggerLevel, undo);
    timeSlider.attach(trig.getChildWithName(idDispTimeRange), &rangeDisplayTime, undo);

    // The lambdas check the SafePointer, so a click that arrives after the pane is gone does
    // nothing.
    juce::Component::SafePointer<TriggerPane> safeThis(this);
    matchButton.onClick = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->matchViewToThresholds();
    };
    display.verticalWheelTarget = &valueSlider;
    pauseButton.onClick = [safeThis]
    {
        if (safeThis != nullptr)
            safeThis->pauseClicked();
    };

    // Setting the size last runs resized once every child exists.
    setSize(initialWidth, initialHeight);
}

TriggerPane::~TriggerPane() = default;

void TriggerPane::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The value slider takes a 10 px strip on the left and the time slider a 10 px strip along the
    // bottom. At 276 × 220 the display gets 266 × 210 at (10, 0).
    display.setBounds(sliderThickness, 0, w - sliderThickness, h - sliderThickness);
    valueSlider.setBounds(0, 0, sliderThickness, h - sliderThickness);
    pauseButton.setBounds(w - pauseWidth - 3, 2, pauseWidth, pauseHeight);
    timeSlider.setBounds(sliderThickness, h - sliderThickness, w - sliderThickness, sliderThickness);
    // The match button sits in the bottom-left corner, 2 px past the left edge.
    matchButton.setBounds(-2, h - matchButtonSize, matchButtonSize, matchButtonSize);

    outlinePath.clear();
    // The pane is opaque, so the outline covers the whole bounds and is filled in paint.
    outlinePath.addRectangle(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
}

void TriggerPane::paint(juce::Graphics& g)
{
    const int h = getHeight();
    g.setColour(getSchemeColour(plvq::idBackgroundBottom));
    g.fillRect(0, h - 8, 8, 8);
    g.setColour(getSchemeColour(plvq::idBackgroundTop));
    g.fillPath(outlinePath);
}

void TriggerPane::setDisplayMode(int mode)
{
    // Out-of-range modes are clamped: 5 becomes 2 (recording, match button hidden) and -1 becomes
    // 0.
    mode = juce::jlimit(0, 2, mode);
    matchButton.setVisible(mode != TriggerDisplay::recordingMode);
    display.setDisplayMode(mode);
}

void TriggerPane::pauseClicked()
{
    // The button toggles its own state on click, so the state read here is already the new one.
    display.setPaused(pauseButton.getToggleState());
}

void TriggerPane::matchViewToThresholds()
{
    const auto trigParams = getPluginSubTree(idTrig, plvq::idParams);
    auto valueRange = getPluginTree(idTrig).getChildWithName(idDispValueRange);
    if (!trigParams.isValid() || !valueRange.isValid())
        return;
    // Absent or non-finite parameters fall back to -40 dB minimum, 0 dB maximum and 0 hysteresis.
    // With min -40, hysteresis 6 and max 0, the span is 46 and the view becomes -50.14 to 4.14
    // before clamping.
    const float low = readFloat(trigParams, idThresholdMin, -40.0f) - readFloat(trigParams, idHysteresis, 0.0f);
    const float high = readFloat(trigParams, idThresholdMax, 0.0f);
    const float span = high - low;
    const float newMin = rangeTriggerLevel.clampValue(low - 0.09f * span);
    const float newMax = rangeTriggerLevel.clampValue(high + 0.09f * span);

    auto* undo = getUndoManager();
    // Opening a transaction keeps both range writes as one undo step. Without an undo manager the
    // writes are made directly.
    if (undo != nullptr)
        undo->beginNewTransaction("db viewrange match");
    valueRange.setProperty(plvq::idMin, static_cast<double>(newMin), undo);
    valueRange.setProperty(plvq::idMax, static_cast<double>(newMax), undo);
}
