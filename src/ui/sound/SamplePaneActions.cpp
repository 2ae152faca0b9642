#include "ui/sound/SamplePane.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/SharedTimeView.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/sound/SampleRangeEdits.h"

#include <cmath>
#include <utility>

using namespace plvq;

namespace
{
constexpr float gainMinimumDb = -60.0f;
constexpr float gainMaximumDb = 36.0f;
} // namespace

bool SamplePane::keyPressed (const juce::KeyPress& key)
{
    if (! key.getModifiers().withoutMouseButtons().isAnyModifierKeyDown())
    {
        auto code = key.getKeyCode();
        if (code < 256)
            code = (int) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) code);
        if (code == 'r')
            buttonClicked (showRangeButton.get());
        else if (code == 's')
            buttonClicked (showStartButton.get());
        else if (code == 'e')
            buttonClicked (showEndButton.get());
        else
            return false;
        return true;
    }
    return false;
}

void SamplePane::buttonClicked (juce::Button* button)
{
    if (button == normButton.get())
        normalise();
    else if (button == actionsButton.get())
        actionsMenu();
    else if (button == previousFileButton.get())
        loadNeighbourFile (false);
    else if (button == nextFileButton.get())
        loadNeighbourFile (true);
    else if (button == replaceFileButton.get())
        replaceSampleFile ({});
    else if (button == showStartButton.get())
        showStart();
    else if (button == showEndButton.get())
        showEnd();
    else if (button == showRangeButton.get())
        showRange();
    else if (button == phaseInvertButton.get())
    {
        bool mixed = false;
        const bool inverted = selectedLayers.getProperty (idPhaseInv, mixed);
        selectedLayers.setProperty (idPhaseInv, ! inverted, getUndoManager());
    }
    else if (button == msUnitButton.get() || button == smpUnitButton.get())
    {
        if (globalParams.isValid())
            globalParams.setProperty (idSampleRangeInSmp, ! (bool) globalParams.getProperty (idSampleRangeInSmp, false),
                                      getUndoManager());
    }
}

void SamplePane::normalise()
{
    for (int i = 0; i < selectedLayers.getNumTrees(); ++i)
    {
        auto layer = selectedLayers.getTree (i);
        if (! layer.isValid())
            continue;
        // A silent range (-1000 dB) gets the largest gain; a missing peak counts as 0 dB.
        const auto peak = (float) (double) layer.getProperty (idMaxPeakGain, 0.0);
        const float gain = std::isnan (peak) ? 0.0f : juce::jlimit (gainMinimumDb, gainMaximumDb, -peak);
        layer.setProperty (idGain, (double) gain, getUndoManager());
    }
}

void SamplePane::showStart()
{
    if (! visibleRangeTree.isValid())
        return;
    const double width = (double) visibleRangeTree.getProperty (idMax, 0.0) - (double) visibleRangeTree.getProperty (idMin, 0.0);
    sharedtimeview::write (visibleRangeTree, -0.25 * width, 0.75 * width, getUndoManager());
}

double SamplePane::longestActiveLengthMs()
{
    double longest = 0.0;
    for (int i = 0; i < selectedLayers.getNumTrees(); ++i)
        longest = std::max (longest, getSampleActiveRangeMs (selectedLayers.getTree (i)).getLength());
    return longest;
}

void SamplePane::showEnd()
{
    const double longest = longestActiveLengthMs();
    if (! (longest > 0.0) || ! visibleRangeTree.isValid())
        return;
    const double width = (double) visibleRangeTree.getProperty (idMax, 0.0) - (double) visibleRangeTree.getProperty (idMin, 0.0);
    const double max = longest + 0.25 * width;
    sharedtimeview::write (visibleRangeTree, max - width, max, getUndoManager());
}

void SamplePane::showRange()
{
    // With every active range empty there is no range to show: the view stays, as for E (a view
    // of no width is one a saved state would not keep).
    const double longest = longestActiveLengthMs();
    sharedtimeview::write (visibleRangeTree, -0.1 * longest, 1.1 * longest, getUndoManager());
}

void SamplePane::sliderValueChanged (juce::Slider* slider)
{
    if (slider == sampleTimeSlider.get())
    {
        // The slider reports asynchronously, also what the page set from the tree (and its own
        // start-up position): writing such an echo back would add an undo step after an undo and
        // wipe the redo, or move the view when the page opens.
        const double a = sampleTimeSlider->getMinValue();
        const double b = sampleTimeSlider->getMaxValue();
        if (! visibleRangeTree.isValid() || (a == shownSliderMin && b == shownSliderMax))
            return;
        shownSliderMin = a;
        shownSliderMax = b;

        const auto extent = getTimeExtent (selectedLayers);
        const double min = extent.getStart() + a * extent.getLength();
        const double max = extent.getStart() + b * extent.getLength();
        const double oldMin = visibleRangeTree.getProperty (idMin, 0.0);
        const double oldMax = visibleRangeTree.getProperty (idMax, 0.0);
        const double tolerance = 1.0e-6 * std::max (1.0, extent.getLength());
        if (std::abs (min - oldMin) <= tolerance && std::abs (max - oldMax) <= tolerance)
            return;
        // Layers without frames have no time span to scroll through: such a view is not written.
        sharedtimeview::write (visibleRangeTree, min, max, getUndoManager());
    }
    else if (slider == startField.get() || slider == endField.get() || slider == lengthField.get())
        positionFieldChanged (slider);
}

void SamplePane::mouseDown (const juce::MouseEvent&)
{
    positionGesture.end();
}

void SamplePane::mouseExit (const juce::MouseEvent&)
{
    positionGesture.end();
}

void SamplePane::positionFieldChanged (juce::Slider* field)
{
    using namespace SampleRangeEdits;
    if (selectedLayers.getNumTrees() == 0)
        return;
    // Positions are measured through the shown layer's length, and only the movement is applied:
    // each layer moves from where it stood at the press, within its own length, rather than every
    // layer being set to the shown layer's new position. Moving from the press rather than from the
    // last step keeps what a layer's bound took from it: a gesture that comes back leaves it as it was.
    const auto frames = [this] (double position) {
        return std::nearbyint ((double) positionFieldRange.convertFrom0to1 ((float) position));
    };
    const double position = field->getValue();
    const double previous = std::exchange (positionFieldOrigins[field], position);
    if (positionGesture.goOnOrBegin (field, selectedLayers, visibleRangeTree))
    {
        positionGestureOrigin = previous;
        positionGestureMovementFrames = 0;
    }
    const int movement = toFrames (frames (position) - frames (positionGestureOrigin));
    if (movement == std::exchange (positionGestureMovementFrames, movement))
        return;

    const juce::ScopedValueSetter<const juce::Slider*> nudging (nudgedField, field);
    // Back at the gesture's start every layer gets its range at the press again, also one that the
    // field would hold (an end at the sample's end, which the end field stops one frame short of).
    if (movement == 0)
        applyPositionField (field, positionGesture.press(), nullptr);
    else
        applyPositionField (field, positionGesture.press(),
                            [movement] (int atPress) { return toFrames ((double) atPress + movement); });
    positionGesture.stepTaken (selectedLayers, visibleRangeTree);
}

void SamplePane::positionFieldTyped (const juce::Slider* field, double frames)
{
    positionGesture.end();
    if (selectedLayers.getNumTrees() == 0)
        return;
    const int value = SampleRangeEdits::toFrames (std::nearbyint (frames));
    applyPositionField (field, SampleRangeEdits::Snapshot::of (selectedLayers, visibleRangeTree),
                        [value] (int) { return value; });
}

void SamplePane::applyPositionField (const juce::Slider* field, const SampleRangeEdits::Snapshot& press,
                                     const std::function<int (int framesAtPress)>& target)
{
    using namespace SampleRangeEdits;
    const juce::ScopedValueSetter<bool> applying (applyingPositionField, true);
    std::function<Result (const LayerFrames&)> edit;
    if (target == nullptr)
        edit = [] (const LayerFrames& l) { return Result { l.active.getStart(), l.active.getEnd() }; };
    else if (field == startField.get())
        edit = [&] (const LayerFrames& l) { return startFieldTo (l, target (l.active.getStart())); };
    else if (field == endField.get())
        edit = [&] (const LayerFrames& l) { return endFieldTo (l, target (l.active.getEnd())); };
    else
        edit = [&] (const LayerFrames& l) { return lengthFieldTo (l, target (l.active.getLength())); };
    // The length field leaves the start, so the waveform stays where it is without a view shift.
    applyFromPress (press, edit, visibleRangeTree, field != lengthField.get(), getUndoManager());
}
