// EnvelopeEditor: the grid, the reference drawing behind the curve, the multi-envelope overview
// and the editable drawing (loop, curve-handle lines, curve, numbers, selection box, rubber band).

#include "ui/modulation/EnvelopeEditor.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/modulation/EnvelopeEditMaths.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/sound/SampleWaveformPath.h"
#include "ui/toolkit/graph/GraphMaths.h"
#include "ui/toolkit/TextFit.h"

#include <cmath>

namespace
{
// The hint texts drawn over the graph in multi-envelope mode and for an envelope with one point or
// none.
const juce::String multiEnvelopeHint { "multiple envelopes shown\nclick to select layer(s)\ndouble-click to apply one\n"
                                       "envelope to selection" };
const juce::String emptyEnvelopeHint { "double-click to\nadd/remove breakpoints" };

juce::Font hintFont()
{
    return juce::Font("NQBook", 13.0f, juce::Font::plain);
}

// The height is clamped, so a zero or negative size computed in paintNumbers never reaches the
// Font.
juce::Font numberFont(float height)
{
    return juce::Font(juce::jlimit(0.1f, 10000.0f, height));
}

// The three strokes are built once. A width of 2 or more picks the highlighted stroke, 1.5 up to 2
// the editable one, and anything less the thin one (0.9 gives thin).
const juce::PathStrokeType& curveStroke(float width)
{
    static const juce::PathStrokeType thin(0.9f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    static const juce::PathStrokeType editable(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    static const juce::PathStrokeType highlighted(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    return width >= 2.0f ? highlighted : (width >= 1.5f ? editable : thin);
}

/** The line from a point towards its curve handle, ending min(d, 2.5) px before the handle. */
void drawLineTowards(juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    const auto d = from.getDistanceFrom(to);
    // The negated test also catches NaN.
    if (!(d > 0.0f))
        return; // a handle on its point has no direction
    // The line stops 2.5 px short of the handle, or at the point itself when they are closer. With
    // d = 10 the line is 7.5 px long; with d = 1 it has zero length.
    const auto end = to + (from - to) * (juce::jmin(d, 2.5f) / d);
    g.drawLine({ from, end }, 0.5f);
}
} // namespace

juce::Path EnvelopeEditor::createEnvelopePath(const plvq::EnvelopeData& envelope, bool closed,
                                              const plvq::DisplayAxis& axis) const
{
    return plvq::envelopePath(envelope, closed, timeAxis, axis, pinEnds, (float) getWidth(), (float) getHeight());
}

void EnvelopeEditor::buildGrid(juce::Graphics& g)
{
    // The value ticks depend on the envelope node, so each envelope kind can have its own ruler.
    for (const auto& tick : plvq::envelopeValueTicks(envelopeData.envelope))
        addGridLine((float) tick.position, g, valueAxis, tick.label, tick.length, tickRight, gridColour);
    // pixelsPerUnit is in pixels per ms, so times 1000 gives pixels per second; for example 0.2
    // px/ms is 200 px/s. This density lets the tick helper choose a spacing.
    const auto pixelsPerSecond = (double) std::abs(timeAxis.pixelsPerUnit) * 1000.0;
    for (const auto& tick : plvq::envelopeTimeTicks(timeAxis.minValue, timeAxis.maxValue, pixelsPerSecond))
        addGridLine((float) tick.position, g, timeAxis, tick.label, tick.length, tickBottom, gridColour);
}

void EnvelopeEditor::paint(juce::Graphics& g)
{
    // Order: the grid first, then the reference behind the curve, then either the read-only
    // overview or the editable curve on top.
    paintGrid(g);
    if (envelopeTrees.getNumTrees() == 0)
        return; // no layer selected: only the grid
    if (showReference)
        paintReference(g);
    if (!editable)
        paintMultiEnvelopes(g);
    else
        paintEditable(g);
}

void EnvelopeEditor::paintHint(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box)
{
    g.setColour(getSchemeColour(plvq::idDispHintText));
    g.setFont(hintFont());
    plvq::TextFit::drawFittedText(g, *this, text, box, juce::Justification::centred, 1, 0.0f);
}

void EnvelopeEditor::paintReference(juce::Graphics& g)
{
    // The alpha depends on how many layers overlap. At most 16 layers draw a reference.
    const int n = envelopeTrees.getNumTrees();
    g.setColour(getSchemeColour(plvq::idDispRuler).withAlpha(plvq::referenceAlpha(n)));
    for (int i = 0; i < juce::jmin(n, 16); ++i)
    {
        const auto layer = envelopeTrees.getTree(i).getParent();
        // A sample layer draws its waveform behind the curve. Other layers draw the reference
        // envelope at the same index, if there is one.
        if (layer.hasType(idSample))
            paintSampleReference(g, layer);
        else if (i < referenceTrees.getNumTrees())
            g.fillPath(createEnvelopePath(plvq::EnvelopeData(referenceTrees.getTree(i)), true, referenceAxis));
    }
}

void EnvelopeEditor::paintSampleReference(juce::Graphics& g, const juce::ValueTree& layer)
{
    // Frames per ms; for example, 48000 Hz gives 48.
    const auto perMs = getSampleRateOrDefault(layer) * 0.001;
    const auto active = getSampleActiveRange(layer);
    const int start = active.getStart();
    const int end = active.getEnd();

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // The waveform starts at envelope time 0 or at the left edge, whichever is further right.
    const auto xLeft = juce::jmax(timeAxis.toPosition(0.0f), 0.0f);
    // Frame counts are clamped to about ±2e9 so the int conversion cannot overflow at extreme zoom
    // or sample rate.
    const auto toFrames = [perMs](float ms) { return (int) juce::jlimit(-2.0e9, 2.0e9, (double) ms * perMs); };
    const int s0 = toFrames(timeAxis.toValue(xLeft));
    const int s1 = juce::jmax(s0, toFrames(timeAxis.toValue(width)));
    // The first frame of the active range lies at envelope time 0.
    const auto shown = juce::Range<int>((int) juce::jlimit(-2.0e9, 2.0e9, (double) start + s0),
                                        (int) juce::jlimit(-2.0e9, 2.0e9, (double) start + s1));
    // The pixel positions of the active range's start (time 0) and its end; the end is the range
    // length divided by frames per ms.
    const auto xs = timeAxis.toPosition(0.0f);
    const auto xe = timeAxis.toPosition((float) ((double) (end - start) / perMs));
    // Each channel gets its own lane of equal height. The count is clamped to 1..64, so a missing
    // or zero value still draws one lane.
    const int channels = juce::jlimit(1, 64, static_cast<int>(layer.getProperty(idNumChannels, 1)));
    const auto laneHeight = height / (float) channels;

    for (int j = 0; j < channels; ++j)
    {
        // A 2 px gap at the top and bottom of each lane.
        const juce::Rectangle<float> area { xLeft, (float) j * laneHeight + 2.0f, width - xLeft, laneHeight - 4.0f };
        g.fillPath(createSampleWaveformPath(layer, pluginEditor, area, shown, j, true, true));
        const auto middle = area.getCentreY();
        // The centre line covers only the active range, clipped to one pixel beyond either side of
        // the view.
        g.drawLine(juce::jmax(xs, -1.0f), middle, juce::jmin(width + 1.0f, xe), middle, 1.0f);
    }
    // The boundary lines are drawn only when the active range overlaps the view, and only for the
    // ends that fall inside it.
    if (xe >= 0.0f && xs <= width)
    {
        if (xs >= 0.0f)
            g.drawLine(xs, -1.0f, xs, height + 2.0f, 1.0f);
        if (xe <= width)
            g.drawLine(xe, -1.0f, xe, height + 2.0f, 1.0f);
    }
}

// Both axes keep the value axis's range and only swap its pixel ends. Bottom is the larger y,
// because y grows downwards.
plvq::DisplayAxisLinear EnvelopeEditor::multiEnvelopeAxis(bool zeroAtTop) const
{
    const auto bottom = juce::jmax(valueAxis.startPosition, valueAxis.endPosition);
    const auto top = juce::jmin(valueAxis.startPosition, valueAxis.endPosition);
    plvq::DisplayAxisLinear axis(valueAxis.minValue, valueAxis.maxValue, zeroAtTop ? top : bottom,
                                 zeroAtTop ? bottom : top);
    axis.update();
    return axis;
}

void EnvelopeEditor::paintMultiEnvelopes(juce::Graphics& g)
{
    // The hint is centred and placed at about 38 % of the height.
    paintHint(g, multiEnvelopeHint, { getWidth() / 2 - 140, (int) ((float) getHeight() * 0.382f) - 8, 280, 16 });
    const int n = envelopeTrees.getNumTrees();
    g.setColour(getSchemeColour(plvq::idDispSignal).withAlpha(plvq::multiEnvelopeAlpha(n)));
    const auto zeroAtBottom = multiEnvelopeAxis(false);
    const auto zeroAtTop = multiEnvelopeAxis(true);
    for (int i = 0; i < n; ++i)
    {
        const auto tree = envelopeTrees.getTree(i);
        // A tree with "pol" equal to 1 is drawn on the flipped axis, with 0 at the top.
        const bool upsideDown = static_cast<int>(tree.getProperty(plvq::idPol, 0)) == 1;
        const auto path = createEnvelopePath(plvq::EnvelopeData(tree), false, upsideDown ? zeroAtTop : zeroAtBottom);
        // highlightedCurves may be shorter than the tree list; missing entries count as not
        // highlighted.
        const bool highlighted = (size_t) i < highlightedCurves.size() && highlightedCurves[(size_t) i];
        g.strokePath(path, curveStroke(highlighted ? 2.0f : 0.9f));
    }
}

void EnvelopeEditor::paintEditable(juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    if (bipolar)
    {
        // The centre line at value 0.5 is snapped to device pixels, so it stays sharp at any
        // display scale.
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto y = plvq::snapToDevicePixels(valueAxis.toPosition(0.5f), scale) + 0.25f;
        g.setColour(getSchemeColour(plvq::idDispRuler));
        g.drawLine(0.0f, y, width - 16.0f, y, 0.375f);
    }
    // The hint also shows over a single point, because only a second point makes a section to
    // edit.
    if (!envelopeData.stages.isValid() || numPoints() <= 1)
        paintHint(g, emptyEnvelopeHint, { getWidth() / 2 - 80, (int) (height * 0.382f) - 16, 160, 32 });
    if (showNumbers)
        paintNumbers(g);

    const auto handleColour = getSchemeColour(plvq::idHandle);
    const auto [loopStart, loopEnd] = envelopeData.getLoop();
    // Handles can lag behind the tree, so indices are clamped to the smaller count. The loop is
    // shaded only when at least two handles exist.
    const int last = juce::jmin(numPoints(), pointHandles.size()) - 1;
    if (loopStart >= 0 && loopEnd > loopStart && last >= 1)
    {
        const auto s = pointHandles[juce::jmin(loopStart, last)]->position;
        const auto e = pointHandles[juce::jmin(loopEnd, last)]->position;
        g.setColour(getSchemeColour(plvq::idDispRuler).withAlpha((juce::uint8) 25));
        // The shaded band spans the full height between the loop ends. The line joining them is
        // drawn at the start point's height.
        g.fillRect(juce::Rectangle<float>::leftTopRightBottom(juce::jmin(s.x, e.x), 0.0f, juce::jmax(s.x, e.x), height));
        g.setColour(handleColour);
        g.drawLine(s.x, s.y, e.x, s.y, 0.5f);
    }

    g.setColour(handleColour);
    // Section i runs from point i - 1 to point i. Its first control point is drawn from the
    // section start and its second from the section end. Section 0 has none.
    for (int i = 1; i < curveHandles1.size() && i < pointHandles.size(); ++i)
    {
        if (curveHandles1[i]->isVisible())
            drawLineTowards(g, pointHandles[i - 1]->position, curveHandles1[i]->position);
        if (curveHandles2[i]->isVisible())
            drawLineTowards(g, pointHandles[i]->position, curveHandles2[i]->position);
    }

    g.setColour(getSchemeColour(plvq::idDispSignal));
    g.strokePath(createEnvelopePath(envelopeData, false, valueAxis), curveStroke(1.5f));

    // The dashed outline sits 5 px outside the selection box. It is hidden while the rubber band
    // is drawn, and it shows when only one side has extent, for example all points at one time.
    if (!rubberBandActive && (selectionRect.getWidth() > 0.0f || selectionRect.getHeight() > 0.0f))
    {
        juce::Path outline;
        outline.addRectangle(selectionRect.expanded(5.0f));
        juce::Path dashes;
        const float pattern[] = { 5.0f, 3.0f };
        juce::PathStrokeType(0.5f).createDashedStroke(dashes, outline, pattern, 2);
        g.setColour(handleColour);
        g.fillPath(dashes);
    }

    if (rubberBandActive)
    {
        // The band corners are kept as time and value, so the band follows the view when it
        // scrolls during the drag.
        const juce::Point<float> a { timeAxis.toPosition(rubberBandStart.x), valueAxis.toPosition(rubberBandStart.y) };
        const juce::Point<float> b { timeAxis.toPosition(rubberBandEnd.x), valueAxis.toPosition(rubberBandEnd.y) };
        auto band = juce::Rectangle<float>(a, b);
        // A time-only band covers the full height plus 5 px on each side.
        if (rubberBandTimeOnly)
            band = band.withY(-5.0f).withHeight(height + 10.0f);
        g.setColour(getSchemeColour(plvq::idDisplayDragRect));
        g.fillRect(band);
        g.setColour(getSchemeColour(plvq::idDisplayDragRectFrame));
        g.drawRect(band, 0.75f);
    }
}

void EnvelopeEditor::paintNumbers(juce::Graphics& g)
{
    g.setColour(getSchemeColour(plvq::idHandle));
    for (int i = 0; i < pointHandles.size(); ++i)
    {
        const auto p = pointHandles[i]->position;
        const juce::String text(i);
        g.setFont(numberFont(text.length() == 1 ? 10.2f : 9.0f));
        // A point's index goes above it, or below it when the point is within 30 px of the top.
        const juce::Rectangle<float> box { p.x - 6.0f, p.y < 30.0f ? p.y + 4.0f : p.y - 16.0f, 12.0f, 12.0f };
        plvq::TextFit::drawText(g, *this, text, box, juce::Justification::centred, true);
    }

    if (numPoints() < 2)
        return;
    g.setColour(getSchemeColour(plvq::idDispSignal));
    const auto& stages = envelopeData.stages;
    const auto quarterDown = (float) getHeight() / 4.0f;
    double tStart = 0.0;
    // readFiniteNumber is used for every stored number, so the layout arithmetic below gets finite
    // values.
    double vPrev = plvq::readFiniteNumber(stages.getChild(0), plvq::idTarget);
    for (int i = 1; i < stages.getNumChildren(); ++i)
    {
        const auto stage = stages.getChild(i);
        const auto d = plvq::readFiniteNumber(stage, plvq::idDuration);
        const auto v = plvq::readFiniteNumber(stage, plvq::idTarget);
        const juce::Point<float> p0 { timeAxis.toPosition((float) tStart), valueAxis.toPosition((float) vPrev) };
        const juce::Point<float> p1 { timeAxis.toPosition((float) (tStart + d)), valueAxis.toPosition((float) v) };
        tStart += d;
        vPrev = v;
        // Control points are stored as fractions of the section's span in x and y. For example c1x
        // = 0.25 with p0.x = 100 and p1.x = 200 gives x = 125.
        const auto along = [&](const juce::Identifier& x, const juce::Identifier& y)
        {
            return juce::Point<float> { p0.x + (float) plvq::readFiniteNumber(stage, x) * (p1.x - p0.x),
                                        p0.y + (float) plvq::readFiniteNumber(stage, y) * (p1.y - p0.y) };
        };
        juce::Path section;
        section.startNewSubPath(p0);
        section.cubicTo(along(plvq::idC1x, plvq::idC1y), along(plvq::idC2x, plvq::idC2y), p1);
        // Sections shorter than 4 px get no number.
        const auto length = section.getLength();
        if (length > 4.0f)
        {
            const auto p = section.getPointAlongPath(length / 2.0f);
            // Two points 0.6 px apart at the middle of the curve give its direction. u is the unit
            // tangent, and (-u.y, u.x) and (u.y, -u.x) are its two normals.
            const auto q = section.getPointAlongPath(length / 2.0f + 0.6f);
            const auto distance = p.getDistanceFrom(q);
            if (distance > 0.0f)
            {
                const auto u = (q - p) / distance;
                // The label radius grows with the section up to 6 px. For example, a 10 px section
                // gives r = 3.
                const auto r = juce::jmin(0.3f * length, 6.0f);
                const auto a = p + juce::Point<float>(-u.y, u.x) * (r + 0.5f);
                const auto b = p + juce::Point<float>(u.y, -u.x) * (r + 0.5f);
                const juce::Point<float> z { (p0.x + p1.x) / 2.0f, quarterDown };
                // The label goes on the side nearer a point a quarter down at the section's mid
                // time. a wins unless b is more than 0.5 px nearer, so near-ties stay on one side.
                const auto c = a.getDistanceFrom(z) > b.getDistanceFrom(z) + 0.5f ? b : a;
                const juce::String text(i);
                g.setFont(numberFont(r * (text.length() == 1 ? 1.7f : 1.5f)));
                plvq::TextFit::drawText(g, *this, text, juce::Rectangle<float>(c.x - r, c.y - r, 2.0f * r, 2.0f * r),
                                        juce::Justification::centred, true);
            }
        }
        // Sections are laid out left to right, so after one ends past the right edge no later one
        // can be visible.
        if (p1.x > (float) getWidth())
            break;
    }
}
