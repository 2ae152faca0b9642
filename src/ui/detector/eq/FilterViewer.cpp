/*
 * Places one equaliser band's handles on the display and turns gestures on them into writes to the
 * band. bind stores the band and calls update, which reads frequency, gain, bandwidth, poles and
 * "enabled" and moves and colours every handle that exists. setSelected creates or destroys the
 * bandwidth handles and the pole knob, which update then places. Drags, knob turns and the wheel
 * pass through canWrite and write, which set the property with the display's undo manager, then
 * call update so the handles follow at once. lastMainProposal is set at each press; poleWheel is
 * cleared at each press and on rebinding.
 */
#include "ui/detector/eq/FilterViewer.h"

#include "dsp/filters/FilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/StandardRanges.h"
#include "ui/detector/eq/EQDisplay.h"
#include "ui/toolkit/PluginEditor.h"

#include <cmath>

using namespace bandhandles;

FilterViewer::FilterViewer(EQDisplay& display) : displayOwner(display)
{
    // The viewer spans the display but takes no clicks itself, so presses between handles reach
    // the components beneath, while its child handles still receive theirs.
    setInterceptsMouseClicks(false, true);
    mainHandle = std::make_unique<plvq::GraphDragHandle>(&displayOwner.frequencyAxis, &displayOwner.gainAxis, 1);
    mainHandle->setVisible(true);
    addAndMakeVisible(*mainHandle);
    mainHandle->listener = this;
    // The general pole range holds until a selection picks the even-only range for a type that
    // needs it.
    poleRange = &plvq::rangeFilterPoles;
}

FilterViewer::~FilterViewer()
{
    // The optional handles, which were placed behind the main handle, go before it.
    poleHandle.reset();
    lowerBandwidthHandle.reset();
    upperBandwidthHandle.reset();
    mainHandle.reset();
}

std::uint32_t FilterViewer::getTypeFlags() const
{
    auto* editor = displayOwner.getPluginEditor();
    auto* factory = editor != nullptr ? editor->getFilterFactory() : nullptr;
    if (factory == nullptr || factory->getNumPrototypes() == 0)
        return 0;
    // The type is clamped to the prototypes, so type 7 with three prototypes reads as prototype 2.
    const auto type = juce::jlimit(0, factory->getNumPrototypes() - 1, (int) band.getProperty(plvq::idType, 0));
    return factory->getPrototype(type)->getTypeFlags();
}

bool FilterViewer::canWrite() const
{
    return band.isValid() && displayOwner.getPluginEditor() != nullptr;
}

void FilterViewer::write(const juce::Identifier& property, const juce::var& value)
{
    if (canWrite())
        band.setProperty(property, value, displayOwner.getUndoManager());
}

float FilterViewer::readFloat(const juce::Identifier& property, float fallback) const
{
    // A stored NaN or infinity is replaced by the fallback, so handle positions are always
    // computed from finite numbers.
    const auto v = (float) (double) band.getProperty(property, fallback);
    return std::isfinite(v) ? v : fallback;
}

void FilterViewer::bind(const juce::ValueTree& newBand)
{
    // Rebinding the same band keeps its selection and handles. A different band first loses the
    // extra handles made for the old type, and the pole wheel state is cleared so nothing carries
    // over.
    if (band == newBand)
        return;
    setSelected(false);
    band = newBand;
    poleWheel.clear();
    update();
}

void FilterViewer::setSelected(bool shouldBeSelected)
{
    // Repeating the current state does nothing, so handles are neither duplicated nor rebuilt.
    if (shouldBeSelected == isSelected)
        return;
    isSelected = shouldBeSelected;
    if (!isSelected)
    {
        // Handles are detached from this component before their owners destroy them.
        for (auto* handle : { lowerBandwidthHandle.get(), upperBandwidthHandle.get() })
            if (handle != nullptr)
                removeChildComponent(handle);
        if (poleHandle != nullptr)
            removeChildComponent(poleHandle.get());
        lowerBandwidthHandle.reset();
        upperBandwidthHandle.reset();
        poleHandle.reset();
        repaint();
        return;
    }

    const auto typeFlags = getTypeFlags();
    bool created = false;
    if ((typeFlags & flags::bandwidth) != 0)
    {
        // Each bandwidth handle is an 8 px strip of full height that moves only sideways, behind
        // the main handle, in half-transparent black until update recolours it.
        for (auto* slot : { &lowerBandwidthHandle, &upperBandwidthHandle })
        {
            *slot = std::make_unique<plvq::GraphDragHandle>(&displayOwner.frequencyAxis, &displayOwner.gainAxis, 3);
            auto& handle = **slot;
            addAndMakeVisible(handle);
            handle.xDraggable = true;
            handle.yDraggable = false;
            handle.listener = this;
            handle.setBounds(handle.getX(), handle.getY(), 8, getHeight());
            handle.toBehind(mainHandle.get());
            handle.colour = juce::Colour(0x7f000000);
            handle.repaint();
        }
        created = true;
    }
    if ((typeFlags & flags::poles) != 0)
    {
        // The range is chosen again at each selection because the band's type may have changed
        // since the last one.
        poleRange = (typeFlags & flags::evenPoles) != 0 ? static_cast<const plvq::ParameterRange*>(&plvq::rangeFilterPolesEven)
                                                        : static_cast<const plvq::ParameterRange*>(&plvq::rangeFilterPoles);
        poleHandle = std::make_unique<GraphRotaryHandle>();
        poleHandle->value = 0.5f;
        poleHandle->colour = juce::Colours::black;
        // The knob goes in at z-order 0 and is centred on the main handle's clamped position.
        addChildComponent(*poleHandle, 0);
        poleHandle->setVisible(true);
        poleHandle->setCentre(mainHandle->clampedPosition);
        poleHandle->listener = this;
        poleHandle->toBehind(mainHandle.get());
        created = true;
    }
    // update runs only when new handles exist, so they get their positions and colours before the
    // next paint.
    if (created)
        update();
}

void FilterViewer::update()
{
    // Missing properties read as 1000 Hz, 0 dB and enabled.
    const auto freq = readFloat(plvq::idFreq, 1000.0f);
    const auto gain = readFloat(plvq::idGain, 0.0f);
    const auto enabled = (bool) band.getProperty(plvq::idEnabled, true);
    const auto typeFlags = getTypeFlags();

    const auto& fAxis = displayOwner.frequencyAxis;
    const bool noFrequency = (typeFlags & flags::noFrequency) != 0;
    const bool hasGain = (typeFlags & flags::gain) != 0;
    // A band without a frequency sits 5 px before the end of the frequency axis; a band without
    // gain sits on 0 dB.
    mainHandle->value = { noFrequency ? fAxis.toValue(fAxis.endPosition - 5.0f) : freq, hasGain ? gain : 0.0f };
    // A band without a frequency (the master gain) moves only vertically: a sideways drag would
    // otherwise store the frequency under the pointer in a property nothing shows.
    mainHandle->xDraggable = !noFrequency;
    mainHandle->yDraggable = hasGain;
    mainHandle->updatePosition();

    const auto colours = handleColours(displayOwner.getSchemeColour(plvq::idHandle), enabled);
    if (mainHandle->colour != colours.main)
    {
        mainHandle->colour = colours.main;
        mainHandle->repaint();
    }

    if (lowerBandwidthHandle != nullptr && upperBandwidthHandle != nullptr)
    {
        // k is 2 raised to half the bandwidth: at 1000 Hz with 2 octaves, k is 2, so the handles
        // sit at 500 and 2000 Hz, each at half the band's gain.
        const auto k = std::exp2(readFloat(plvq::idBw, 1.0f) * 0.5f);
        lowerBandwidthHandle->value = { freq / k, gain * 0.5f };
        upperBandwidthHandle->value = { freq * k, gain * 0.5f };
        const auto colour = bandwidthHandleColour(colours, enabled);
        for (auto* handle : { lowerBandwidthHandle.get(), upperBandwidthHandle.get() })
        {
            handle->updatePosition();
            if (handle->colour != colour)
            {
                handle->colour = colour;
                handle->repaint();
            }
        }
        repaint();
    }

    if (poleHandle != nullptr)
    {
        poleHandle->setCentre(mainHandle->clampedPosition);
        // The knob shows the pole count normalised through the current range, with 2 used when
        // "poles" is missing.
        poleHandle->value = poleRange->convertTo0to1(readFloat(plvq::idPoles, 2.0f));
        if (poleHandle->colour != colours.main)
            poleHandle->colour = colours.main;
        poleHandle->repaint();
    }
}

void FilterViewer::pressed()
{
    if (!canWrite())
        return;
    // Recording the handle's value at the press makes the first Shift-drag step measure from here
    // rather than from an earlier gesture.
    lastMainProposal = mainHandle->value;
    poleWheel.clear();
    // A Ctrl-press toggles "enabled" without selecting the band.
    if (juce::ModifierKeys::currentModifiers.isCtrlDown())
        write(plvq::idEnabled, !(bool) band.getProperty(plvq::idEnabled, true));
    else
        write(plvq::idSelected, true);
}

void FilterViewer::handleDragStarted(plvq::GraphDragHandle*)
{
    pressed();
}

void FilterViewer::knobDragStarted(GraphRotaryHandle*)
{
    pressed();
}

void FilterViewer::handleMoved(plvq::GraphDragHandle* handle, juce::Point<float>& proposed)
{
    if (!canWrite())
        return;
    const auto typeFlags = getTypeFlags();
    if (handle == mainHandle.get())
    {
        if (juce::ModifierKeys::currentModifiers.isShiftDown())
        {
            // Only this step's movement counts: the proposal is measured from the press, and the
            // handle does not move while Shift is held.
            write(plvq::idBw, (double) shiftDragBandwidth(readFloat(plvq::idBw, 1.0f), lastMainProposal, proposed,
                                                          displayOwner.gainAxis.pixelsPerUnit,
                                                          displayOwner.frequencyAxis.pixelsPerOctave));
        }
        else
        {
            auto* editor = displayOwner.getPluginEditor();
            // Frequency is written only for types that have one, clamped to the processor's range;
            // gain is always clamped to the filter gain range.
            if ((typeFlags & flags::noFrequency) == 0)
                write(plvq::idFreq, (double) editor->getPluginProcessor().frequencyRange.clampValue(proposed.x));
            write(plvq::idGain, (double) plvq::rangeFilterGain.clampValue(proposed.y));
        }
        lastMainProposal = proposed;
    }
    else if (handle != nullptr && (handle == lowerBandwidthHandle.get() || handle == upperBandwidthHandle.get()))
    {
        // When the result reports a crossing, the two handle pointers swap, so the lower and upper
        // names follow the sides the handles are now on.
        const auto drag = bandwidthFromHandle(mainHandle->value.x, proposed.x, handle == lowerBandwidthHandle.get());
        if (drag.crossed)
            std::swap(lowerBandwidthHandle, upperBandwidthHandle);
        write(plvq::idBw, (double) drag.bw);
    }
    else
    {
        // Any other handle is ignored and nothing is updated.
        return;
    }
    update();
}

void FilterViewer::knobMoved(GraphRotaryHandle* knob, juce::Point<float>& proposed)
{
    if (!canWrite() || knob != poleHandle.get())
        return;
    // The knob's proposed x is read as a 0..1 position, clamped, then mapped back to a pole count
    // through the current range.
    write(plvq::idPoles, (double) poleRange->convertFrom0to1(juce::jlimit(0.0f, 1.0f, proposed.x)));
    update();
}

void FilterViewer::wheelEdit(bool onPoleKnob, float delta)
{
    if (!canWrite())
        return;
    const auto typeFlags = getTypeFlags();
    // On the main handle the wheel edits bandwidth when the type has one; on the knob, or without
    // a bandwidth, it edits poles, otherwise slope. A delta of 0.05 adds 0.5 octave before
    // clamping.
    if (!onPoleKnob && (typeFlags & flags::bandwidth) != 0)
        write(plvq::idBw, (double) plvq::rangeFilterBandwidth.clampValue((double) readFloat(plvq::idBw, 1.0f) + 10.0 * delta));
    else if ((typeFlags & flags::poles) != 0)
        write(plvq::idPoles, (double) poleWheel.step(readFloat(plvq::idPoles, 2.0f), delta, *poleRange,
                                                     (typeFlags & flags::evenPoles) != 0));
    else if ((typeFlags & flags::slope) != 0)
        write(plvq::idSlope,
              (double) plvq::rangeFilterSlope.clampValue((double) readFloat(plvq::idSlope, 1.0f) + 10.0 * delta));
    else
        return;
    update();
}

void FilterViewer::handleMouseWheel(plvq::GraphDragHandle* handle, const juce::MouseEvent& e,
                                    const juce::MouseWheelDetails& wheel)
{
    // The qualified call uses GraphDisplay's own wheel handling, not any EQDisplay override, for
    // wheels over the bandwidth handles.
    if (handle != mainHandle.get())
    {
        displayOwner.GraphDisplay::mouseWheelMove(e, wheel);
        return;
    }
    wheelEdit(false, wheelDelta(wheel, e.mods.isCtrlDown()));
    // A mostly horizontal gesture also reaches the display after the edit, so both happen.
    if (std::abs(wheel.deltaX) >= std::abs(wheel.deltaY))
        displayOwner.GraphDisplay::mouseWheelMove(e, wheel);
}

void FilterViewer::knobMouseWheel(GraphRotaryHandle*, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    wheelEdit(true, wheelDelta(wheel, e.mods.isCtrlDown()));
    if (std::abs(wheel.deltaX) >= std::abs(wheel.deltaY))
        displayOwner.GraphDisplay::mouseWheelMove(e, wheel);
}

void FilterViewer::paint(juce::Graphics& g)
{
    if (lowerBandwidthHandle == nullptr || upperBandwidthHandle == nullptr)
        return;
    // jmin and abs keep the fill correct in whichever order the two handles currently sit.
    const auto a = lowerBandwidthHandle->clampedPosition.x;
    const auto b = upperBandwidthHandle->clampedPosition.x;
    const bool enabled = (bool) band.getProperty(plvq::idEnabled, true);
    g.setColour(displayOwner.getSchemeColour(enabled ? plvq::idBandwidthFill : plvq::idBandwithFillDisabled));
    g.fillRect(juce::Rectangle<float>(juce::jmin(a, b), 0.0f, std::abs(b - a), (float) getHeight()));
}
