/*
 * Binds the sample page's knobs, fields, labels and visible-range slider to the sample layers
 * picked from a layer list, and keeps them in step with the state. bindToLayers gathers the layers
 * into selectedLayers, attaches the controls to them and fills every display. The listener
 * callbacks then send each changed property to one update method. Those methods read merged values
 * from the selected layers, and a flag passed with each read marks layers that disagree.
 * getTimeExtent turns the layers' lengths and active-range starts into a millisecond span that
 * places the slider.
 */
#include "ui/sound/SamplePane.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "generator/layers/LayerList.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/sound/SamplePaneTexts.h"
#include "ui/toolkit/PluginEditor.h"

#include <cmath>

using namespace plvq;

// The listener moves only when the list differs, so calling this again with the same list (as
// valueTreePropertyChanged does) keeps the one registration it has.
void SamplePane::bindToLayers (const juce::ValueTree& layerListToBind)
{
    if (layerListToBind != layerList)
    {
        layerList.removeListener (this);
        layerList = layerListToBind;
        layerList.addListener (this);
    }

    // The fields are set anew from the layers below: a gesture's next step begins a new one.
    positionGesture.end();
    std::vector<juce::ValueTree> gathered;
    // The layers collectLayers finds with its flag true are used; only when that finds none is the
    // call repeated with false, so the page still has layers to show.
    if (collectLayers (layerList, gathered, true) == 0)
        collectLayers (layerList, gathered, false);
    selectedLayers.clear();
    for (const auto& layer : gathered)
        if (layer.hasType (idSample))
            selectedLayers.addTree (layer);
    selectedLayers.addListener (this);

    auto* undo = getUndoManager();
    gainKnob->attach (selectedLayers, idGain, &rangeLayerGain, undo);
    transKnob->attach (selectedLayers, idPitch, &rangeTuning, undo);
    panKnob->attach (selectedLayers, idPan, &rangePan, undo);
    // Pan is disabled only when the output channel count is exactly 1; a missing property counts
    // as 2 and leaves it enabled.
    panKnob->setEnabled ((int) getPluginTree (idParams).getProperty (idNumOutCh, 2) != 1);

    fadeInField->attach (selectedLayers, idFadeInTime, undo);
    fadeOutField->attach (selectedLayers, idFadeOutTime, undo);
    for (auto* field : { fadeInField.get(), fadeOutField.get() })
    {
        // The width is set before resized() so that the field lays out with the new title width.
        field->titleWidth = 33;
        field->resized();
        field->titleLabel.setText ("fade", juce::dontSendNotification);
    }
    fadeInField->titleText = "Fade-In";
    fadeOutField->titleText = "Fade-Out";

    updateFileName();
    updateInfoLabels();
    waveformDisplay->bindToLayers (selectedLayers);

    // While a tree is still bound, the slider is refreshed from it once more before the page moves
    // to the new visible-range child.
    if (visibleRangeTree.isValid())
        updateVisibleRangeSlider();
    visibleRangeTree.removeListener (this);
    // The child may be invalid, and then updateVisibleRangeSlider returns without touching the
    // slider.
    visibleRangeTree = samplerParams.getChildWithName (idVisRange);
    // Also at the first binding, so that the slider shows the view at once.
    updateVisibleRangeSlider();

    // These fields are attached to no tree: updatePositionFields writes their values by hand, and
    // positionFieldRange is their normalised scale.
    startField->attach ({}, {}, &positionFieldRange, "start", undo, 33, "Start");
    endField->attach ({}, {}, &positionFieldRange, "end", undo, 33, "End");
    lengthField->attach ({}, {}, &positionFieldRange, "len", undo, 33, "Length");

    // Units go first, so the position text written next already uses the new positionFactor.
    applyUnitMode();
    // The fields follow the first selected layer's active range; with no layers they keep what
    // they showed.
    if (selectedLayers.getNumTrees() > 0)
        updatePositionFields (selectedLayers.getTree (0).getChildWithName (idActRange));

    updatePhaseButton();
    updateFileName();
    // Replacing a file is offered only for exactly one layer, the only count applyNewSampleFile
    // acts on.
    replaceFileButton->setEnabled (selectedLayers.getNumTrees() == 1);
    resized();
}

void SamplePane::applyUnitMode()
{
    bool ratesDiffer = false;
    const double rate = selectedLayers.getProperty (idSampleRate, ratesDiffer);
    const bool inSamples = globalParams.getProperty (idSampleRangeInSmp, false);
    const auto mode = SamplePaneTexts::unitMode (rate, ratesDiffer, inSamples);

    // Both buttons come from the one global flag, so exactly one of them is on.
    msUnitButton->setToggleState (! inSamples, juce::dontSendNotification);
    smpUnitButton->setToggleState (inSamples, juce::dontSendNotification);
    // Stored for updatePositionFields, which multiplies frame counts by it to make the shown text.
    positionFactor = mode.positionFactor;
    for (auto* field : { startField.get(), endField.get(), lengthField.get() })
    {
        field->setIntegerOnly (mode.positionsIntegerOnly);
        field->setUnitAndDisplayFactor (mode.positionUnit, mode.positionFactor);
        field->setEnabled (mode.positionsEnabled);
    }
    for (auto* field : { fadeInField.get(), fadeOutField.get() })
    {
        field->setUnitAndDisplayFactor (mode.fadeUnit, mode.fadeFactor);
        field->setEnabled (mode.fadesEnabled);
    }
}

// A change of the unit flag rebuilds the whole page, so units, fields and labels change together;
// a change to the visible range only moves the slider.
void SamplePane::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == globalParams && property == idSampleRangeInSmp)
        bindToLayers (layerList);
    else if (visibleRangeTree.isValid() && tree == visibleRangeTree)
        updateVisibleRangeSlider();
}

void SamplePane::multiValueTreePropertyChanged (MultiValueTree&, juce::ValueTree& tree, const juce::Identifier& property)
{
    // Any change inside an active-range child refreshes the fields from that child, whatever the
    // property; other properties each go to the one display that shows them.
    if (tree.isValid() && tree.hasType (idActRange))
        updatePositionFields (tree);
    else if (property == idPhaseInv)
        updatePhaseButton();
    else if (property == idMaxPeakGain || property == idLen)
        updateInfoLabels();
    else if (property == idFilePath || property == idStorLoc)
        updateFileName();
}

void SamplePane::updatePositionFields (const juce::ValueTree& activeRange)
{
    // The info labels refresh even when the range passed in is invalid.
    updateInfoLabels();
    if (! activeRange.isValid())
        return;
    // While the page applies a field to every layer, the fields keep to the layer they show, so
    // that every step of one drag goes through the same length.
    const auto layer = activeRange.getParent();
    if (applyingPositionField && layer != positionFieldsLayer)
        return;
    positionFieldsLayer = layer;
    // Example: a layer of 44100 frames gives a scale of 0 to 44100, so a start at 11025 sits at
    // 0.25.
    positionFieldRange.setRange (0.0f, (float) positionFieldFrames (layer));

    const int min = activeRange.getProperty (idMin, 0);
    const int max = activeRange.getProperty (idMax, 0);
    const std::pair<DragLabelVT*, int> shown[] = { { startField.get(), min },
                                                   { endField.get(), max },
                                                   { lengthField.get(), max - min } };
    for (auto [field, value] : shown)
    {
        // The field being dragged stays where the gesture put it: its next step is measured from
        // there, also where the layer stopped at its bounds.
        if (field != nudgedField)
        {
            field->setValue (positionFieldRange.convertTo0to1 ((float) value), juce::dontSendNotification);
            // positionFieldOrigins keeps the normalised value each field now shows, except for the
            // field being nudged.
            positionFieldOrigins[field] = field->getValue();
        }
        // The text is the frame count times positionFactor, so the unit mode changes the text but
        // not the slider value.
        field->setValueText (field->getTextForValue ((float) value * positionFactor));
    }
    upperValueAxis->repaint();
}

int SamplePane::positionFieldFrames (const juce::ValueTree& layer) const
{
    // A layer without frames (its file is missing) lends the fields the longest bound layer's
    // length, so that they still step the others.
    int frames = layer.getProperty (idLen, 0);
    // The loop runs only while frames is not positive, so it stops at the first selected layer
    // with a positive length. Example: lengths 0, 500 and 900 give 500.
    for (int i = 0; frames <= 0 && i < selectedLayers.getNumTrees(); ++i)
        frames = std::max (frames, (int) selectedLayers.getTree (i).getProperty (idLen, 0));
    // At least 1, so the field scale never collapses to zero width.
    return std::max (frames, 1);
}

void SamplePane::updatePhaseButton()
{
    bool mixed = false;
    const bool inverted = selectedLayers.getProperty (idPhaseInv, mixed);
    auto colour = getSchemeColour (idBackgroundTopmost);
    // Mixed inversion shows a colour halfway between the background and the selection colour and
    // leaves the button off.
    if (mixed)
        colour = colour.interpolatedWith (getSchemeColour (idSelectionMain), 0.5f);
    phaseInvertButton->setColour (juce::TextButton::buttonColourId, colour);
    phaseInvertButton->setToggleState (inverted && ! mixed, juce::dontSendNotification);
}

void SamplePane::updateFileName()
{
    bool storageMixed = false;
    const int storage = selectedLayers.getProperty (idStorLoc, storageMixed);
    bool pathMixed = false;
    // The path is read only when every layer shares one nonzero storage; otherwise the label gets
    // an empty path.
    const auto path = storage != 0 && ! storageMixed ? selectedLayers.getProperty (idFilePath, pathMixed).toString()
                                                     : juce::String();
    fileNameLabel->setText (SamplePaneTexts::fileNameText (storage, storageMixed, path, pathMixed),
                            juce::dontSendNotification);
    // Stepping to a neighbour file needs one layer with a known, non-empty path.
    const bool neighbours = ! storageMixed && storage != 0 && ! pathMixed && selectedLayers.getNumTrees() == 1
                            && path.isNotEmpty();
    previousFileButton->setEnabled (neighbours);
    nextFileButton->setEnabled (neighbours);
}

void SamplePane::updateInfoLabels()
{
    bool rateMixed = false;
    const double rate = selectedLayers.getProperty (idSampleRate, rateMixed);
    rateValueLabel->setText (SamplePaneTexts::rateText (rate, rateMixed), juce::dontSendNotification);
    bool peakMixed = false;
    const auto peak = (float) (double) selectedLayers.getProperty (idMaxPeakGain, peakMixed);
    peakValueLabel->setText (SamplePaneTexts::peakText (peak, peakMixed), juce::dontSendNotification);
}

void SamplePane::visibilityChanged()
{
    // The slider follows the view only while the page shows, and other pages share the view.
    if (isVisible())
        updateVisibleRangeSlider();
}

void SamplePane::updateVisibleRangeSlider()
{
    // Hidden pages skip the update; visibilityChanged catches up when the page shows again.
    if (! isVisible() || ! visibleRangeTree.isValid())
        return;

    const double vmin = visibleRangeTree.getProperty (idMin, 0.0);
    // The upper end is kept at or above the lower one.
    const double vmax = std::max ((double) visibleRangeTree.getProperty (idMax, 0.0), vmin);
    const auto extent = getTimeExtent (selectedLayers);
    const double span = extent.getLength();
    // Layers that span no time leave the slider over its whole width rather than at NaN.
    const double low = span > 0.0 ? (vmin - extent.getStart()) / span : 0.0;
    // Example: an extent of -200 to 800 ms (span 1000) and a view of 0 to 500 ms give slider
    // values 0.2 and 0.7.
    const double high = span > 0.0 ? (vmax - extent.getStart()) / span : 1.0;
    if (std::isfinite (low) && std::isfinite (high))
    {
        sampleTimeSlider->setMinAndMaxValues (low, std::max (low, high), juce::sendNotificationAsync);
        shownSliderMin = sampleTimeSlider->getMinValue();
        shownSliderMax = sampleTimeSlider->getMaxValue();
    }
    // With span in ms, 1000 ms gives a minimum width of 0.003; spans under 1 ms give 3.
    sampleTimeSlider->minimumWidth = (float) (3.0 / std::max (span, 1.0));
}

// Every layer is aligned so that its active-range start sits at 0: it reaches back by that start
// and forward by its remaining length.
juce::Range<double> SamplePane::getTimeExtent (const MultiValueTree& layers)
{
    // Starting both ends at 0 keeps 0 inside the extent, and an empty selection gives the empty
    // range 0 to 0.
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < layers.getNumTrees(); ++i)
    {
        const auto layer = layers.getTree (i);
        const double startMs = getSampleActiveRangeMs (layer).getStart();
        // Frames to ms: 48000 frames at 48000 Hz give 1000 ms; with a start of 200 ms this layer
        // spans -200 to 800.
        const double lengthMs = (double) layer.getProperty (idLen, 0.0) * 1000.0 / getSampleRateOrDefault (layer);
        lo = std::min (lo, -startMs);
        hi = std::max (hi, lengthMs - startMs);
    }
    return { lo, std::max (hi, lo) };
}
