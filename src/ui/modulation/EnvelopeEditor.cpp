/*
 * Keeps the drag handles of an envelope editor in step with its data trees. setEnvelopeTrees binds
 * the first envelope, its stages and the view-range tree, sets the time axis from the view's min
 * and max and the value axis from the polarity, then places the handles. Tree listeners re-place
 * handles and repaint when stage geometry, the view range or the polarity changes; changes across
 * the whole set of trees are batched into one async update, which rebinds only when the envelopes
 * stop or start being editable together. updateHandles keeps three parallel handle lists at one
 * entry per stage and ends by framing the selection with a box and eight scaling handles.
 */
#include "ui/modulation/EnvelopeEditor.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "ui/modulation/EnvelopeEditMaths.h"
#include "ui/toolkit/PluginEditor.h"

#include <array>
#include <cmath>

namespace
{
// Pixel inset of every axis from the component's edges; the value axis normally runs from height -
// margin at the bottom to margin at the top.
constexpr float margin = 4.0f;

// Box handles clockwise from the top left: their place on the frame as fractions of its size.
constexpr std::array<std::pair<float, float>, 8> boxHandleFractions { { { 0.0f, 0.0f }, { 0.5f, 0.0f }, { 1.0f, 0.0f },
                                                                        { 1.0f, 0.5f }, { 1.0f, 1.0f }, { 0.5f, 1.0f },
                                                                        { 0.0f, 1.0f }, { 0.0f, 0.5f } } };

// Each write to an axis's range or span is followed by update, as here, so the axis recomputes its
// mapping before the next toPosition or toValue.
void setAxis(plvq::DisplayAxisLinear& axis, float minValue, float maxValue, float start, float end)
{
    axis.minValue = minValue;
    axis.maxValue = maxValue;
    axis.startPosition = start;
    axis.endPosition = end;
    axis.update();
}
} // namespace

// The pixel spans set here use the size at construction; resized sets them again for the time,
// value and reference axes.
EnvelopeEditor::EnvelopeEditor(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    backgroundColour = getSchemeColour(plvq::idDispBackground);
    gridColour = getSchemeColour(plvq::idDispRuler);
    invalidateGridCache();
    repaint();
    setOpaque(true);

    // The selection box and the eight box handles are made once and start hidden;
    // placeSelectionBox shows them only when a selection exists.
    selectionBox.reset(createHandle(0, false));
    for (int i = 0; i < 8; ++i)
        boxHandles.add(createHandle(12, false));

    setAxis(timeAxis, 0.0f, 1000.0f, margin, (float) getWidth() - margin);
    setAxis(valueAxis, 0.0f, 1.0f, (float) getHeight() - margin, margin);
    setAxis(referenceAxis, 0.0f, 1.0f, (float) getHeight() - margin, margin);
    setWantsKeyboardFocus(true);
    envelopeTrees.addListener(this);
}

// Stops listening and cancels any pending async update first, so no tree change or queued
// handleAsyncUpdate reaches an editor being destroyed.
EnvelopeEditor::~EnvelopeEditor()
{
    envelopeTrees.removeListener(this);
    cancelPendingUpdate();
    for (auto* list : { &curveHandles2, &curveHandles1, &pointHandles, &boxHandles })
        while (!list->isEmpty())
            list->removeLast();
    selectionBox.reset();
}

// The handle reports drags to this editor and may stand outside the axis ranges. With
// withSchemeColour it takes the scheme's handle colour and is shown at once; without it, it is
// added hidden.
plvq::GraphDragHandle* EnvelopeEditor::createHandle(int shape, bool withSchemeColour)
{
    auto* handle = new plvq::GraphDragHandle(&timeAxis, &valueAxis, shape);
    handle->listener = this;
    handle->clampToAxes = false;
    // The shapes used here draw inside their bounds, so the graph need not clip each one: a
    // clipped child makes JUCE look at every later sibling, and with a handle per point and curve
    // that is a pass over thousands of handles for each handle drawn.
    handle->setPaintingIsUnclipped(true);
    handle->updatePosition();
    if (withSchemeColour)
    {
        handle->colour = getSchemeColour(plvq::idHandle);
        addAndMakeVisible(handle);
    }
    else
    {
        addChildComponent(handle);
    }
    return handle;
}

void EnvelopeEditor::setEnvelopeTrees(const MultiValueTree& envelopes, const MultiValueTree& references,
                                      const juce::ValueTree& viewRange)
{
    // The address checks let handleAsyncUpdate pass the editor's own members back in without
    // assigning a tree to itself.
    if (&envelopes != &envelopeTrees)
        envelopeTrees = envelopes;
    if (&references != &referenceTrees)
        referenceTrees = references;

    // Assigned in place: the listener registration follows the handles.
    envelopeData.envelope = envelopeTrees.getTree(0);
    envelopeData.stages = envelopeData.envelope.getChildWithName(plvq::idStages);
    editable = plvq::envelopesEditableTogether(trees());
    if (&viewRange != &viewRangeTree)
        viewRangeTree = viewRange;

    // JUCE's listener lists skip a listener that is already present, so a rebind does not register
    // this editor twice.
    envelopeData.envelope.addListener(this);
    viewRangeTree.addListener(this);
    invalidateGridCache();

    setTimeRangeFromView();
    setValueAxisDirection();
    // One highlight flag per envelope in the set, all cleared on every rebind.
    highlightedCurves.assign((size_t) envelopeTrees.getNumTrees(), false);
    updateHandles();
    repaint();
}

// A non-finite min reads as 0, and a max that is not above min becomes min + 0.01. Example: min
// 200 and max 200 give 200..200.01, so the axis never has a zero or reversed span. Missing
// properties give 0..0.01.
void EnvelopeEditor::setTimeRangeFromView()
{
    auto minimum = (float) static_cast<double>(viewRangeTree.getProperty(plvq::idMin, 0.0));
    auto maximum = (float) static_cast<double>(viewRangeTree.getProperty(plvq::idMax, 0.0));
    if (!std::isfinite(minimum))
        minimum = 0.0f;
    if (!(maximum > minimum) || !std::isfinite(maximum))
        maximum = minimum + 0.01f;
    timeAxis.minValue = minimum;
    timeAxis.maxValue = maximum;
    timeAxis.update();
}

// Polarity 1 puts value 0 at the top and 1 at the bottom; 0, 2 and any other value put 0 at the
// bottom. Polarity 2 also marks the editor bipolar.
void EnvelopeEditor::setValueAxisDirection()
{
    const int polarity = static_cast<int>(envelopeData.envelope.getProperty(plvq::idPol, 0));
    const auto bottom = (float) getHeight() - margin;
    valueAxis.startPosition = polarity == 1 ? margin : bottom;
    valueAxis.endPosition = polarity == 1 ? bottom : margin;
    valueAxis.update();
    bipolar = polarity == 2;
}

void EnvelopeEditor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    using namespace plvq;
    // Stage trees are handled first and always return, so a stage change never reaches the
    // view-range or envelope branches below.
    if (tree.hasType(idStage))
    {
        // While holdingHandleUpdates is set, stage writes do not re-place handles.
        if (holdingHandleUpdates)
            return;
        if (property == idDuration || property == idTarget || property == idC1x || property == idC1y
            || property == idC2x || property == idC2y || property == idSelected)
        {
            updateHandles();
            repaint();
        }
        return;
    }
    if (tree == viewRangeTree)
    {
        setTimeRangeFromView();
        invalidateGridCache();
        updateHandles();
        repaint();
        return;
    }
    if (tree == envelopeData.envelope)
    {
        // A polarity or modfactn change flips or relabels the value axis, so handles and the
        // cached grid are redone.
        if (property == idPol || property == idModFactN)
        {
            setValueAxisDirection();
            updateHandles();
            invalidateGridCache();
            repaint();
        }
        else if (property == idLoopStart || property == idLoopEnd)
        {
            // Loop points only affect drawing, so handles are left alone.
            repaint();
        }
    }
}

// A child added, removed or reordered in a listened tree, such as a stage, resizes the handle
// lists to the new stage count.
void EnvelopeEditor::valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&)
{
    updateHandles();
    repaint();
}

void EnvelopeEditor::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int)
{
    updateHandles();
    repaint();
}

void EnvelopeEditor::valueTreeChildOrderChanged(juce::ValueTree&, int, int)
{
    updateHandles();
    repaint();
}

void EnvelopeEditor::multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier& property)
{
    // The mode ignores the point selection and the time reference.
    if (property != plvq::idSelected && property != plvq::idPitchTrack)
        triggerAsyncUpdate();
}

// triggerAsyncUpdate posts at most one pending call, so a burst of child changes across the set is
// handled once.
void EnvelopeEditor::multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&)
{
    triggerAsyncUpdate();
}

void EnvelopeEditor::multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&)
{
    triggerAsyncUpdate();
}

void EnvelopeEditor::handleAsyncUpdate()
{
    // Decided once the writes are over: an edit or an undo changes the trees one after another,
    // and half-way through they differ although they end up alike.
    if (plvq::envelopesEditableTogether(trees()) != editable)
        setEnvelopeTrees(envelopeTrees, referenceTrees, viewRangeTree);
    else if (!editable)
        repaint();
}

void EnvelopeEditor::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    timeAxis.startPosition = margin;
    timeAxis.endPosition = w - margin;
    timeAxis.update();
    // Goes through setValueAxisDirection so that polarity 1's downward value axis keeps its
    // direction at the new height.
    setValueAxisDirection();
    referenceAxis.startPosition = h - margin;
    referenceAxis.endPosition = margin;
    referenceAxis.update();
    updateHandles();
}

void EnvelopeEditor::updateViewLimit()
{
    // Equal limits return early, so a handle placement that leaves the limit unchanged sends no
    // change message to the slider.
    const auto limit = plvq::envelopeViewLimit(trees(), static_cast<double>(viewRangeTree.getProperty(plvq::idMax, 0.0)));
    if (limit == maxViewTime)
        return;
    maxViewTime = limit;
    // Tells the view-range slider that its full scale changed; no value changes.
    if (viewRangeTree.isValid())
        viewRangeTree.sendPropertyChangeMessage(plvq::idMin);
}

void EnvelopeEditor::updateHandles()
{
    // Counts every call, including those that clear the handles.
    ++handlePlacements;
    // Without valid data, or with envelopes that cannot be edited together, no per-stage handles
    // exist and the box and its handles are hidden.
    if (!envelopeData.envelope.isValid() || !envelopeData.stages.isValid() || !editable)
    {
        for (auto* list : { &pointHandles, &curveHandles1, &curveHandles2 })
            while (!list->isEmpty())
                list->removeLast();
        selectionBox->setVisible(false);
        for (auto* handle : boxHandles)
            handle->setVisible(false);
        return;
    }

    updateViewLimit();

    const int n = envelopeData.stages.getNumChildren();
    // Points lie above every curve handle. Only new handles can change that order, and bringing
    // each point forward costs a pass over all children: done only when handles were made.
    const bool madeHandles = pointHandles.size() < n;
    // Handles are made in triples, so index i in each list belongs to stage i; each point is added
    // after its curve handles.
    while (pointHandles.size() < n)
    {
        curveHandles1.add(createHandle(10, true));
        curveHandles2.add(createHandle(10, true));
        pointHandles.add(createHandle(11, true));
    }
    // Shrinks all three lists together to keep them the same length.
    while (pointHandles.size() > n)
    {
        pointHandles.removeLast();
        curveHandles1.removeLast();
        curveHandles2.removeLast();
    }
    if (madeHandles)
        for (auto* handle : pointHandles)
            handle->toFront(false);

    // On the axes of the last placing, a handle whose value stays stays where it is: a drag step
    // moves a few of many thousand handles.
    const std::array<float, 8> axes { timeAxis.minValue,  timeAxis.maxValue,  timeAxis.startPosition,  timeAxis.endPosition,
                                      valueAxis.minValue, valueAxis.maxValue, valueAxis.startPosition, valueAxis.endPosition };
    // When the axes match the last placing, only handles whose computed value differs get
    // updatePosition; any change of range or span moves all of them.
    const bool sameAxes = axes == handleAxes;
    handleAxes = axes;
    const auto place = [sameAxes](plvq::GraphDragHandle& handle, juce::Point<float> value)
    {
        if (sameAxes && handle.value == value)
            return;
        handle.value = value;
        handle.updatePosition();
    };

    const auto places = plvq::envelopeHandlePlaces(envelopeData);
    for (int i = 0; i < n; ++i)
    {
        auto* point = pointHandles[i];
        place(*point, places[(size_t) i].point);
        const bool selected = envelopeData.isStageSelected(i);
        // A handle is repainted only when its selection state actually changes.
        if (point->selected != selected)
        {
            point->selected = selected;
            point->repaint();
        }
        // Stage 0 is the start point and ends no section, so its curve handles stay hidden.
        if (i == 0)
        {
            curveHandles1[0]->setVisible(false);
            curveHandles2[0]->setVisible(false);
            continue;
        }
        place(*curveHandles1[i], places[(size_t) i].control1);
        place(*curveHandles2[i], places[(size_t) i].control2);
    }

    placeSelectionBox();
    // Curve-handle visibility depends on where the mouse is, so it is redone after every placing.
    updateCurveHandleVisibility(getMouseXYRelative().toFloat());
}

void EnvelopeEditor::placeSelectionBox()
{
    const auto r = envelopeData.getSelectionBounds();
    // A box needs a positive time width or any non-zero value height. jmin and abs below sort the
    // corners because the value axis may run either way.
    const bool boxExists = r.getWidth() > 0.0 || r.getHeight() != 0.0;
    if (boxExists)
    {
        const auto x1 = timeAxis.toPosition((float) r.getX());
        const auto x2 = timeAxis.toPosition((float) (r.getX() + r.getWidth()));
        const auto y1 = valueAxis.toPosition((float) r.getY());
        const auto y2 = valueAxis.toPosition((float) (r.getY() + r.getHeight()));
        selectionRect = { juce::jmin(x1, x2), juce::jmin(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1) };

        // The box component stands 5 px outside the selection, rounded out to whole pixels; its
        // value is taken from its centre so it follows the axes like the other handles.
        const auto box = selectionRect.expanded(5.0f).getSmallestIntegerContainer();
        selectionBox->setSize(box.getWidth(), box.getHeight());
        selectionBox->value = { timeAxis.toValue(box.toFloat().getCentreX()),
                                valueAxis.toValue(box.toFloat().getCentreY()) };
        selectionBox->updatePosition();
        // The box takes its bounds as they are: centred on its rounded middle, a box of odd size
        // would sit a pixel right of and below the points it frames.
        selectionBox->setTopLeftPosition(box.getPosition());

        // Handles sit on a frame 3.5 px outside the selection; handle 3, for example, is at the
        // frame's right edge, halfway down.
        const auto frame = selectionRect.expanded(3.5f);
        for (int k = 0; k < 8; ++k)
        {
            const auto [fx, fy] = boxHandleFractions[(size_t) k];
            const juce::Point<float> pixel { frame.getX() + frame.getWidth() * fx, frame.getY() + frame.getHeight() * fy };
            boxHandles[k]->value = { timeAxis.toValue(pixel.x), valueAxis.toValue(pixel.y) };
            boxHandles[k]->updatePosition();
        }
    }

    // A rubber band in progress hides the box even when a selection exists.
    const bool shown = boxExists && !rubberBandActive;
    selectionBox->setVisible(shown);
    for (int k = 0; k < 8; ++k)
    {
        // Side handles 3 and 7 stay visible for a flat selection, which can only be stretched in
        // time; corners and the top and bottom handles need a non-zero height. toFront keeps every
        // box handle above the points.
        const bool side = k == 3 || k == 7;
        boxHandles[k]->setVisible(shown && (side || r.getHeight() != 0.0));
        boxHandles[k]->toFront(false);
    }
    // With no selection the pixel rectangle is zeroed, so the previous box's size does not carry
    // over.
    if (!boxExists)
        selectionRect.setSize(0.0f, 0.0f);
}
