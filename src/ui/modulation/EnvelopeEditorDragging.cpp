// EnvelopeEditor: dragging points, the selection box, its scaling handles and curve handles, and
// the constraints pass that every structural edit ends with.

#include "ui/modulation/EnvelopeEditor.h"

#include "frame/LibraryKeys.h"
#include "ui/modulation/EnvelopeEditMaths.h"

// Sorts the moved handle by the pool it belongs to. Point handles and the selection box move the
// selected points (box index -1). Box handles scale them, passing their index in boxHandles. Curve
// handles set one control point of the section their pool index names. proposedValue is passed on
// by value and is not changed here.
void EnvelopeEditor::handleMoved(plvq::GraphDragHandle* handle, juce::Point<float>& proposedValue)
{
    if (pointHandles.contains(handle) || handle == selectionBox.get())
    {
        dragPoints(handle, proposedValue, -1);
        return;
    }
    if (const int k = boxHandles.indexOf(handle); k >= 0)
    {
        dragPoints(handle, proposedValue, k);
        return;
    }
    // Both curve-handle pools are indexed by section, so i names the section whichever pool the
    // handle is found in.
    for (int i = 0; i < curveHandles1.size(); ++i)
    {
        if (curveHandles1[i] == handle)
            return dragCurveHandle(i, true, proposedValue);
        if (curveHandles2[i] == handle)
            return dragCurveHandle(i, false, proposedValue);
    }
}

void EnvelopeEditor::dragPoints(plvq::GraphDragHandle* handle, juce::Point<float> proposedValue, int boxHandle)
{
    // With no points there is no snapshot to rebuild from and no ends to pin.
    const int n = numPoints();
    if (n == 0)
        return;
    // Every step starts again from the envelope as it was at the press.
    if (!dragStep.isFor(dragSnapshot, n))
    {
        // The selection is read once, at the first step of a drag, so every later step moves the
        // same set of points even if the selection changes meanwhile.
        std::vector<bool> selectedAtStart((size_t) n);
        for (int i = 0; i < n; ++i)
            selectedAtStart[(size_t) i] = isSelected(i);
        const auto [loopStart, loopEnd] = envelopeData.getLoop();
        dragStep.begin(dragSnapshot, std::move(selectedAtStart), { 0, n - 1, loopStart, loopEnd });
    }
    // A copy of the points at the press. Delta is always the whole offset since the press, not
    // since the previous step, so steps do not add up errors.
    auto points = dragStep.getStartPoints();
    const auto& selected = dragStep.getSelected();
    const auto delta = proposedValue - dragStartPosition;

    if (boxHandle < 0)
        plvq::movePoints(points, selected, delta.x, delta.y);
    else
        plvq::scalePoints(points, selected, plvq::boxScaling(boxHandle, dragStartBounds, delta, timeAxis, valueAxis),
                          timeAxis, valueAxis);

    // With pinned ends, the first and last values are forced to 0 after the move or scale,
    // whatever the drag proposed.
    if (pinEnds)
    {
        points.front().value = 0.0;
        points.back().value = 0.0;
    }
    // Durations are worked out again from the moved points. The flag is true for a drag to the
    // right or no horizontal move, so the two directions can be resolved differently.
    const auto durations = plvq::rewrittenDurations(points, delta.x >= 0.0f);
    {
        // The handles are placed once for the whole step rather than once per write.
        const juce::ScopedValueSetter<bool> holding(holdingHandleUpdates, true);
        auto* undo = getUndoManager();
        const auto& stages = dragStep.stagesToWrite(durations, points);
        // The same stage indices go to every bound tree, which in editable mode are alike.
        for (const auto& tree : trees())
        {
            plvq::EnvelopeData envelope(tree);
            for (const int i : stages)
            {
                envelope.setStageDuration(i, durations[(size_t) i], undo);
                envelope.setStageTarget(i, points[(size_t) i].value, undo);
            }
        }
        // The constraints run inside the hold, so their writes do not place the handles either.
        applyConstraints();
    }
    // The hold has ended here, so the handles are placed once for the whole step.
    updateHandles();
    repaint();
    autoScrollTimeRange((int) handle->position.x);
}

// The section starts at the sum of the durations of stages 1 up to section - 1. For example,
// durations of 100 and 50 ms for stages 1 and 2 put section 3 at 150 ms. Section 0 is rejected
// because it has no previous point to run from.
void EnvelopeEditor::dragCurveHandle(int section, bool firstControl, juce::Point<float> proposedValue)
{
    const auto& stages = envelopeData.stages;
    if (section < 1 || section >= stages.getNumChildren())
        return;
    float sectionStart = 0.0f;
    for (int k = 1; k < section; ++k)
        sectionStart += (float) static_cast<double>(stages.getChild(k).getProperty(plvq::idDuration, 0.0));
    const auto stage = stages.getChild(section);
    const auto read = [](const juce::ValueTree& node, const juce::Identifier& key)
    { return static_cast<double>(node.getProperty(key, 0.0)); };
    // Turns the pointer into the control point, using the section's start time, its duration, the
    // previous and own target, and the current control y.
    const auto control = plvq::curveControlPoint(proposedValue.x, proposedValue.y, sectionStart,
                                                 read(stage, plvq::idDuration),
                                                 read(stages.getChild(section - 1), plvq::idTarget),
                                                 read(stage, plvq::idTarget),
                                                 read(stage, firstControl ? plvq::idC1y : plvq::idC2y));
    for (const auto& tree : trees())
    {
        plvq::EnvelopeData envelope(tree);
        if (firstControl)
            envelope.setStageControlPoint1(section, control.x, control.y, getUndoManager());
        else
            envelope.setStageControlPoint2(section, control.x, control.y, getUndoManager());
    }
    // operator[] on an OwnedArray gives nullptr past the end, so a pool shorter than the stage
    // list skips the scroll.
    auto* handle = (firstControl ? curveHandles1 : curveHandles2)[section];
    if (handle != nullptr)
        autoScrollTimeRange((int) handle->position.x);
}

void EnvelopeEditor::applyConstraints()
{
    // In multi-envelope mode the trees differ, so no constraints are written into any of them.
    if (!editable)
        return;
    plvq::applyEnvelopeConstraints(trees(), pinEnds, pressedPointIndex, getUndoManager());
}
