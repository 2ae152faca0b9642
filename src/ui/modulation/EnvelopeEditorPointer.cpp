// EnvelopeEditor: the mouse on the graph and on the handles, the keys, the curve-handle
// visibility, the edge auto-scroll and the deferred layer click of multi-envelope mode.

#include "ui/modulation/EnvelopeEditor.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/SharedTimeView.h"
#include "ui/modulation/EnvelopeEditMaths.h"
#include "ui/toolkit/PluginEditor.h"

namespace
{
// Reads the global modifier state rather than an event's mods, so the handle callbacks that get no
// event (handleDragStarted) can use it too.
bool shiftHeld()
{
    return juce::ModifierKeys::currentModifiers.isShiftDown();
}
} // namespace

// A press without Shift first clears the point selection and rebuilds the handles; with Shift the
// old selection stays and is added to. The snapshot and the band start taken here are what
// mouseDrag measures against.
void EnvelopeEditor::mouseDown(const juce::MouseEvent& e)
{
    if (!shiftHeld())
    {
        plvq::selectAllPoints(trees(), false, getUndoManager());
        updateHandles();
    }
    // Copy of the envelope as it was at the press: mouseDrag ORs its selection flags with the
    // band, so points selected before a Shift-drag stay selected.
    dragSnapshot = envelopeData.envelope.createCopy();
    dragStartBounds = selectionRect;
    // Kept in time/value units, not pixels, because mouseDrag compares it with the handles'
    // values.
    rubberBandStart = { timeAxis.toValue(e.position.x), valueAxis.toValue(e.position.y) };
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (!editable)
        return;
    // Under 3 pixels of travel a press stays a click and no band is drawn.
    if (e.getDistanceFromDragStart() >= 3)
    {
        // A drag that began within timeOnlyBandPixels of the bottom edge selects by time alone.
        rubberBandTimeOnly = juce::roundToInt(e.mouseDownPosition.y) > getHeight() - timeOnlyBandPixels;
        rubberBandActive = true;
        repaint();
        rubberBandEnd = { timeAxis.toValue(e.position.x), valueAxis.toValue(e.position.y) };
        const auto tMin = juce::jmin(rubberBandStart.x, rubberBandEnd.x);
        const auto tMax = juce::jmax(rubberBandStart.x, rubberBandEnd.x);
        auto vMin = juce::jmin(rubberBandStart.y, rubberBandEnd.y);
        auto vMax = juce::jmax(rubberBandStart.y, rubberBandEnd.y);
        if (rubberBandTimeOnly)
        {
            // Widening the value range to -1..2 lets every point with a value in that range pass
            // the value test.
            vMin = -1.0f;
            vMax = 2.0f;
        }
        const plvq::EnvelopeData snapshot(dragSnapshot);
        for (int i = 0; i < pointHandles.size(); ++i)
        {
            const auto p = pointHandles[i]->value;
            // Half-open on both axes: a point exactly at tMax or vMax is outside.
            const bool inside = tMin <= p.x && p.x < tMax && vMin <= p.y && p.y < vMax;
            // Recomputed from the snapshot each time, so shrinking the band deselects points it
            // passed over, but never a point selected before the press.
            const bool selected = snapshot.isStageSelected(i) || inside;
            // Only flags that differ are written, so each drag step does not rewrite every point.
            if (selected != isSelected(i))
                envelopeData.setStageSelected(i, selected, getUndoManager());
        }
    }
    // Runs on every drag event while editable, even below the 3-pixel threshold.
    autoScrollTimeRange(e.x);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& e)
{
    // Editable: a right click opens the menu on a 2×2 rectangle around the pointer, and a finished
    // band is ended and the handles rebuilt. Non-editable (several envelopes shown): the layer
    // click is deferred by layerClickDelayMs so a double click can cancel it.
    if (editable)
    {
        if (e.mods.isRightButtonDown())
            contextMenu(nullptr, { e.x - 1, e.y - 1, 2, 2 });
        if (rubberBandActive)
        {
            rubberBandActive = false;
            updateHandles();
            repaint();
        }
        return;
    }

    // Each release gets its own stamp, so a later release always cancels an earlier click.
    const auto now = juce::jmax(juce::Time::getMillisecondCounterHiRes(), lastClickTime + 0.001);
    lastClickTime = now;
    const int clicks = e.getNumberOfClicks();
    // The SafePointer turns the deferred call into a no-op if the editor is deleted before the
    // delay ends.
    auto deferred = [safe = juce::Component::SafePointer<EnvelopeEditor>(this), now, clicks]
    {
        if (safe != nullptr)
            safe->selectClickedLayers(now, clicks);
    };
    // Uses the plugin editor's UI services when attached, else a plain JUCE timer.
    if (pluginEditor != nullptr)
        pluginEditor->getUiServices().callAfter(layerClickDelayMs, *this, deferred);
    else
        juce::Timer::callAfterDelay(layerClickDelayMs, deferred);
}

// Acts only for a single click whose stamp is still the latest. The second release of a double
// click carries 2 clicks and a newer stamp, so both deferred calls drop. Otherwise each layer (the
// envelope tree's parent) gets selected exactly when its curve is highlighted.
void EnvelopeEditor::selectClickedLayers(double clickTime, int numberOfClicks)
{
    if (numberOfClicks != 1 || lastClickTime != clickTime)
        return;
    if (std::find(highlightedCurves.begin(), highlightedCurves.end(), true) == highlightedCurves.end())
        return; // a click away from every curve leaves the layer selection alone
    for (int i = 0; i < envelopeTrees.getNumTrees(); ++i)
    {
        // Trees past the end of highlightedCurves count as not highlighted.
        const bool flag = (size_t) i < highlightedCurves.size() && highlightedCurves[(size_t) i];
        auto layer = envelopeTrees.getTree(i).getParent();
        if (!layer.isValid())
            continue;
        layer.setProperty(plvq::idSelected, flag, getUndoManager());
        // Deselecting a layer also deselects its enclosing group, when the parent is of type
        // idSGroup.
        if (auto group = layer.getParent(); !flag && group.hasType(idSGroup))
            group.setProperty(plvq::idSelected, false, getUndoManager());
    }
}

// Editable mode only updates the curve handles. Otherwise each curve within 4 pixels of the
// pointer (squared distance under 16) is highlighted, and the editor repaints only when some flag
// changed.
void EnvelopeEditor::mouseMove(const juce::MouseEvent& e)
{
    if (editable)
    {
        updateCurveHandleVisibility(e.position);
        return;
    }
    // resize keeps the existing flags and adds false ones for new trees.
    highlightedCurves.resize((size_t) envelopeTrees.getNumTrees(), false);
    const auto zeroAtBottom = multiEnvelopeAxis(false);
    const auto zeroAtTop = multiEnvelopeAxis(true);
    const auto pointer = e.getPosition().toFloat();
    bool changed = false;
    for (int i = 0; i < envelopeTrees.getNumTrees(); ++i)
    {
        const auto tree = envelopeTrees.getTree(i);
        // A tree with "pol" 1 is drawn against the axis with zero at the top; every other value
        // uses zero at the bottom.
        const bool upsideDown = static_cast<int>(tree.getProperty(plvq::idPol, 0)) == 1;
        const auto path = createEnvelopePath(plvq::EnvelopeData(tree), false, upsideDown ? zeroAtTop : zeroAtBottom);
        const bool near = plvq::squaredDistanceToPath(path, pointer) < 16.0f;
        if (highlightedCurves[(size_t) i] != near)
        {
            highlightedCurves[(size_t) i] = near;
            changed = true;
        }
    }
    if (changed)
        repaint();
}

// Section i runs from point i-1 to point i, so index 0 has no curve handles. A handle shows when
// the pointer is within 6 pixels (squared 36) or over it, or when the pointer is inside its
// section's horizontal span.
void EnvelopeEditor::updateCurveHandleVisibility(juce::Point<float> pointer)
{
    const int n = juce::jmin(curveHandles1.size(), pointHandles.size());
    if (n <= 1)
        return;
    std::vector<bool> show1((size_t) n, false);
    std::vector<bool> show2((size_t) n, false);
    for (int i = 1; i < n; ++i)
    {
        show1[(size_t) i] = curveHandles1[i]->position.getDistanceSquaredFrom(pointer) < 36.0f
                            || curveHandles1[i]->isMouseOver();
        show2[(size_t) i] = curveHandles2[i]->position.getDistanceSquaredFrom(pointer) < 36.0f
                            || curveHandles2[i]->isMouseOver();
    }
    if (pointer.y >= 0.0f)
        for (int i = 1; i < n; ++i)
        {
            const auto x0 = pointHandles[i - 1]->position.x;
            const auto x1 = pointHandles[i]->position.x;
            const auto left = juce::jmin(x0, x1) - 3.0f;
            // The span is widened by 3 pixels each side. Example: points at x 100 and 160 give
            // left 97, width 66, covering 97 to 163.
            const auto width = juce::jmax(0.0f, std::abs(x1 - x0) + 6.0f);
            if (left <= pointer.x && pointer.x < left + width && pointer.y < (float) getHeight())
                show1[(size_t) i] = show2[(size_t) i] = true;
            // The scan stops at the first section whose left edge lies past the component's right
            // edge.
            if (left > (float) getWidth())
                break;
        }
    bool changed = false;
    // Only handles whose visibility changes are touched, followed by one repaint.
    for (int i = 1; i < n; ++i)
        for (auto [handle, show] : { std::pair { curveHandles1[i], show1[(size_t) i] }, { curveHandles2[i], show2[(size_t) i] } })
            if (handle->isVisible() != show)
            {
                handle->setVisible(show);
                changed = true;
            }
    if (changed)
        repaint();
}

// Scrolls the shared view by 5% of its span when the pointer is within autoScrollEdgePixels of
// either edge. Example: range 100..300 (span 200, step 10) becomes 110..310 at the right edge and
// 90..290 at the left.
void EnvelopeEditor::autoScrollTimeRange(int x)
{
    const int w = getWidth();
    if ((x >= autoScrollEdgePixels && x <= w - autoScrollEdgePixels) || !viewRangeTree.isValid())
        return;
    auto minimum = (float) static_cast<double>(viewRangeTree.getProperty(plvq::idMin, 0.0));
    auto maximum = (float) static_cast<double>(viewRangeTree.getProperty(plvq::idMax, 0.0));
    const auto span = maximum - minimum;
    const auto step = 0.05f * span;
    if (x > w - autoScrollEdgePixels && x >= autoScrollEdgePixels)
    {
        minimum += step;
        maximum += step;
    }
    else
    {
        // At the left edge the minimum is clamped to 0 and the span kept, so 5..205 becomes
        // 0..200.
        minimum = juce::jmax(0.0f, minimum - step);
        maximum = minimum + span;
    }
    // A non-finite range read from the tree is never written back.
    if (!std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    sharedtimeview::write(viewRangeTree, (double) minimum, (double) maximum, getUndoManager());
}

void EnvelopeEditor::mouseDoubleClick(const juce::MouseEvent& e)
{
    // Editable: a point is inserted at the clicked time and value in every bound tree, then the
    // constraints are reapplied. Otherwise the first highlighted curve is copied onto the other
    // trees, and the same trees are bound again.
    if (editable)
    {
        const auto t = timeAxis.toValue((float) e.x);
        const auto v = valueAxis.toValue((float) e.y);
        // Left of time 0 there is nothing to insert: the point would replace the start value.
        if (!(t >= 0.0f))
            return;
        for (const auto& tree : trees())
            plvq::EnvelopeData(tree).insertStageAt(t, v, getUndoManager());
        applyConstraints();
        return;
    }
    const auto first = std::find(highlightedCurves.begin(), highlightedCurves.end(), true);
    if (first == highlightedCurves.end())
        return;
    plvq::applyEnvelopeToOthers(trees(), (int) std::distance(highlightedCurves.begin(), first), getUndoManager());
    setEnvelopeTrees(envelopeTrees, referenceTrees, viewRangeTree);
}

bool EnvelopeEditor::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto code = key.getKeyCode();
    const auto letter = juce::CharacterFunctions::toUpperCase((juce::juce_wchar) code);
    // Delete or Backspace with any modifier is passed on. Without modifiers the key is consumed
    // even when not editable.
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
    {
        if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
            return false;
        if (editable)
            deleteSelectedPoints();
        return true;
    }
    // Only Command alone matches. toUpperCase makes 'a' and 'A' the same key.
    if (letter == 'A' && mods.getRawFlags() == juce::ModifierKeys::commandModifier)
    {
        if (editable)
            selectAllPoints();
        return true;
    }
    if (letter == 'R' && mods.getRawFlags() == 0)
    {
        if (editable)
            sharedtimeview::write(viewRangeTree, 0.0, juce::jmax(1.1 * envelopeData.getTotalDuration(), 50.0),
                                  getUndoManager());
        return true;
    }
    return false;
}

// An index outside the points deselects all of them. Only changed flags are written.
void EnvelopeEditor::selectOnlyPoint(int index)
{
    for (int i = 0; i < numPoints(); ++i)
        if (isSelected(i) != (i == index))
            envelopeData.setStageSelected(i, i == index, getUndoManager());
}

// For a point handle, an unselected point is selected (alone unless Shift is held). An already
// selected point keeps the group, so the whole selection drags. Box handles store the selection
// bounds in pixels. Any other handle clears the selection.
void EnvelopeEditor::handleDragStarted(plvq::GraphDragHandle* handle)
{
    pressedPointIndex = pointHandles.indexOf(handle);
    if (pressedPointIndex >= 0)
    {
        const int i = pressedPointIndex;
        dragSnapshot = envelopeData.envelope.createCopy();
        dragStartPosition = handle->value;
        if (!isSelected(i))
        {
            envelopeData.setStageSelected(i, true, getUndoManager());
            if (!shiftHeld())
                selectOnlyPoint(i);
        }
        return;
    }
    if (boxHandles.contains(handle) || handle == selectionBox.get())
    {
        dragSnapshot = envelopeData.envelope.createCopy();
        dragStartPosition = handle->value;
        const auto r = envelopeData.getSelectionBounds();
        const juce::Point<float> a { timeAxis.toPosition((float) r.getX()), valueAxis.toPosition((float) r.getY()) };
        const juce::Point<float> b { timeAxis.toPosition((float) r.getRight()), valueAxis.toPosition((float) r.getBottom()) };
        // jmin and abs put the converted corners in order, since the axis conversions can flip
        // them.
        dragStartBounds = { juce::jmin(a.x, b.x), juce::jmin(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y) };
        return;
    }
    plvq::selectAllPoints(trees(), false, getUndoManager()); // a curve handle: no snapshot
}

void EnvelopeEditor::handleDragEnded(plvq::GraphDragHandle* handle, const juce::MouseEvent& e)
{
    // Only a point handle released without dragging reaches the selection change. Narrowing a
    // group to one point waits until here, so a press on a selected point can still drag the
    // group.
    const int i = pointHandles.indexOf(handle);
    if (i < 0 || e.mouseWasDraggedSinceMouseDown())
        return;
    if (!shiftHeld())
        selectOnlyPoint(i);
    else if (plvq::EnvelopeData(dragSnapshot).isStageSelected(i))
        envelopeData.setStageSelected(i, false, getUndoManager());
}

// Double-clicking a point deletes it. On the selection box it acts like a double click on the
// graph, in the editor's coordinates.
void EnvelopeEditor::handleDoubleClicked(plvq::GraphDragHandle* handle, const juce::MouseEvent& e)
{
    if (const int i = pointHandles.indexOf(handle); i >= 0)
        deletePoint(i);
    else if (handle == selectionBox.get())
        mouseDoubleClick(e.getEventRelativeTo(this));
}

void EnvelopeEditor::handleRightClicked(plvq::GraphDragHandle* handle, const juce::MouseEvent& e)
{
    // The box gets the graph's menu at the pointer; any other handle gets its own menu.
    if (handle == selectionBox.get())
    {
        const auto p = e.getEventRelativeTo(this).getPosition();
        contextMenu(nullptr, { p.x - 1, p.y - 1, 2, 2 });
    }
    else
    {
        contextMenu(handle, {});
    }
}

// Hover events on handles are forwarded as editor moves, so the highlights and handle visibility
// keep updating while the pointer is over a handle.
void EnvelopeEditor::handleMouseEnter(plvq::GraphDragHandle*, const juce::MouseEvent& e)
{
    mouseMove(e.getEventRelativeTo(this));
}

void EnvelopeEditor::handleMouseExit(plvq::GraphDragHandle*, const juce::MouseEvent& e)
{
    mouseMove(e.getEventRelativeTo(this));
}

void EnvelopeEditor::handleMouseMove(plvq::GraphDragHandle*, const juce::MouseEvent& e)
{
    mouseMove(e.getEventRelativeTo(this));
}
