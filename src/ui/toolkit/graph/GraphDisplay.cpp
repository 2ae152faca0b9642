/*
 * Builds a graph's grid of filled rectangles and text labels and keeps it as one opaque image in
 * device pixels. paintGrid either rebuilds and draws directly or refills the cache. It draws
 * directly when the cache is off, during a PDF snapshot or during a text-fit probe. It refills the
 * cache only when the cache is missing, its device size changed, or the widgets near the labels
 * moved. A rebuild clears the lists, lets the subclass's buildGrid add lines through addGridLine,
 * and then placeLabels shifts each label clear of edges, lines, other labels and the pixels that
 * overlapping widgets actually draw. drawGrid paints the background, then lines, then labels.
 */
#include "ui/toolkit/graph/GraphDisplay.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/ComponentsInFront.h"
#include "ui/toolkit/PdfSnapshotContext.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/graph/GraphMaths.h"
#include "ui/toolkit/graph/GridLabelPlacement.h"
#include "ui/toolkit/TextFit.h"

#include <algorithm>
#include <cmath>

GraphDisplay::GraphDisplay()
{
    // A host known to mis-draw the cached image gets the grid drawn directly every time.
    if (juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFullPathName().contains("AU Lab"))
        useImageCache = false;
    setSize(600, 400);
    setOpaque(true);
}

GraphDisplay::~GraphDisplay() = default;

void GraphDisplay::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Whichever wheel axis moved more picks the target, and a tie goes to the vertical target. If
    // the chosen target has been deleted, the SafePointer is null and the event is dropped.
    auto* target = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? horizontalWheelTarget.getComponent()
                                                                    : verticalWheelTarget.getComponent();
    if (target != nullptr)
        target->mouseWheelMove(e, wheel);
}

void GraphDisplay::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
}

void GraphDisplay::paintBackground(juce::Graphics& g)
{
    g.fillAll(backgroundColour);
}

void GraphDisplay::buildGrid(juce::Graphics&) {}

void GraphDisplay::rebuildGrid(juce::Graphics& g)
{
    // Labels are placed only after buildGrid has added every line, since placement keeps them off
    // the lines.
    gridLines.clear();
    gridLabels.clear();
    buildGrid(g);
    placeLabels();
}

std::vector<const juce::Component*> GraphDisplay::findLabelObstacles() const
{
    std::vector<const juce::Component*> obstacles;
    const auto whole = getLocalBounds().toFloat();
    plvq::forEachWidgetInFront(*this, true, [&](const juce::Component& front)
    {
        const auto area = getLocalArea(&front, front.getLocalBounds().toFloat());
        // A widget spanning the whole width or the whole height is left out, since no label could
        // ever get clear of it.
        const auto across = area.getX() <= whole.getX() && area.getRight() >= whole.getRight();
        const auto upright = area.getY() <= whole.getY() && area.getBottom() >= whole.getBottom();
        if (!across && !upright && area.intersects(whole))
            obstacles.push_back(&front);
    });
    return obstacles;
}

bool GraphDisplay::isNearALabel(juce::Rectangle<float> area) const
{
    return std::any_of(labelInks.begin(), labelInks.end(), [&area](const auto& ink) {
        // first is the label's usual ink, grown by how far it may move. second is where the label
        // was last placed.
        return area.intersects(ink.first.expanded(plvq::GridLabelPlacement::reachPx)) || area.intersects(ink.second);
    });
}

std::vector<juce::Rectangle<float>>
GraphDisplay::obstaclesNearLabels(const std::vector<const juce::Component*>& obstacles) const
{
    std::vector<juce::Rectangle<float>> near;
    for (const auto* obstacle : obstacles)
        if (const auto area = getLocalArea(obstacle, obstacle->getLocalBounds().toFloat()); isNearALabel(area))
            near.push_back(area);
    return near;
}

namespace
{
/** What a widget draws over a graph, in the graph's pixels: one rectangle per run of pixels it
    covers (at least a quarter opaque) along each row, so that a label may stand in the empty
    corner of a handle's bounds but not under its disc or its arc. */
std::vector<juce::Rectangle<float>> drawnArea(const juce::Component& graph, const juce::Component& widget)
{
    std::vector<juce::Rectangle<float>> runs;
    const auto bounds = widget.getLocalBounds();
    if (bounds.isEmpty())
        return runs;
    // The widget is rendered at twice the size, so each graph pixel is sampled over a 2x2 block. A
    // pixel counts as covered when any of its four samples has alpha of at least 64.
    constexpr int scale = 2;
    juce::Image image(juce::Image::ARGB, bounds.getWidth() * scale, bounds.getHeight() * scale, true);
    {
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale((float) scale));
        const plvq::TextFit::ScopedPause paused;
        // Drawing changes nothing the widget shows; JUCE only offers it on a mutable one.
        const_cast<juce::Component&>(widget).paintEntireComponent(g, true);
    }
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    const auto covered = [&pixels](int x, int y)
    {
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                if (pixels.getPixelColour(x * scale + dx, y * scale + dy).getAlpha() >= 64)
                    return true;
        return false;
    };
    // The widget's origin in the graph's coordinates, so the runs come out in graph pixels.
    const auto origin = graph.getLocalPoint(&widget, juce::Point<float>());
    for (int y = 0; y < bounds.getHeight(); ++y)
    {
        // Each maximal run of covered pixels in a row becomes one rectangle 1 px high. For
        // example, covered columns 3 to 7 in row 2 give {origin.x + 3, origin.y + 2, 5, 1}.
        for (int x = 0; x < bounds.getWidth();)
        {
            if (!covered(x, y))
            {
                ++x;
                continue;
            }
            const auto start = x;
            while (x < bounds.getWidth() && covered(x, y))
                ++x;
            runs.emplace_back(origin.x + (float) start, origin.y + (float) y, (float) (x - start), 1.0f);
        }
    }
    return runs;
}
} // namespace

void GraphDisplay::placeLabels()
{
    // labelInks is rebuilt in the same order as gridLabels, so index i pairs a label with its ink.
    labelInks.clear();
    const juce::Font font("NQBook", 10.0f, juce::Font::plain);
    for (auto& label : gridLabels)
    {
        // Drawn in whole pixels (drawGrid): placed from where they are drawn, by whole pixels.
        label.x = std::trunc(label.x);
        label.y = std::trunc(label.y);
        juce::GlyphArrangement glyphs;
        // The ink is the bounds of the glyph outlines, which are tighter than the label's box.
        // Both halves of the pair start at the usual place.
        glyphs.addFittedText(font, label.text, label.x, label.y, label.width, label.height,
                             juce::Justification(label.justification), 1, 1.0f);
        juce::Path outlines;
        glyphs.createPath(outlines);
        labelInks.emplace_back(outlines.getBounds(), outlines.getBounds());
    }

    // Only the widgets within a label's reach are drawn to see what they cover.
    const auto obstacles = findLabelObstacles();
    std::vector<juce::Rectangle<float>> drawn;
    for (const auto* obstacle : obstacles)
    {
        // Only obstacles near a label are rasterised. Each covered run is widened sideways by the
        // widget clearance.
        if (isNearALabel(getLocalArea(obstacle, obstacle->getLocalBounds().toFloat())))
            for (const auto& run : drawnArea(*this, *obstacle))
                drawn.push_back(run.expanded(plvq::TextFit::widgetClearancePx, 0.0f));
    }

    plvq::GridLabelPlacement placement;
    // Labels must stay inside the bounds inset by the edge margin, and they must stay off every
    // grid line.
    placement.room = getLocalBounds().toFloat().reduced(plvq::GridLabelPlacement::edgeMarginPx);
    for (const auto& line : gridLines)
        placement.marks.emplace_back(line.x, line.y, line.width, line.height);

    for (size_t i = 0; i < gridLabels.size(); ++i)
    {
        auto& label = gridLabels[i];
        placement.ink = labelInks[i].first;
        placement.movesAlongX = label.movesAlongX;
        placement.tickPosition = label.tickPosition;
        // Labels keep clear of each other as texts do: more than 2.5 px apart along a line.
        placement.keepClear = drawn;
        // Inks of labels before i are already at their placed spots, while later ones are still at
        // their usual places.
        for (size_t j = 0; j < labelInks.size(); ++j)
            if (j != i)
                placement.keepClear.push_back(labelInks[j].second.expanded(2.5f, 0.0f));
        const auto shift = placement.findShift();
        label.x += shift.x;
        label.y += shift.y;
        // The placed ink is recorded at once, so later labels keep clear of where this one now
        // stands.
        labelInks[i].second = labelInks[i].first + shift;
    }
    // paintGrid compares this against a fresh list to notice that a widget moved near a label.
    obstaclesAtBuild = obstaclesNearLabels(obstacles);
}

void GraphDisplay::paintGrid(juce::Graphics& g)
{
    // An empty component draws nothing and keeps no cache.
    if (getLocalBounds().isEmpty())
        return;
    // A probe of the fit report draws without texts: the cache must not keep that picture.
    if (!useImageCache || plvq::pdfSnapshotContext != nullptr || plvq::TextFit::isProbing())
    {
        // Direct drawing rebuilds the lists on every paint.
        rebuildGrid(g);
        drawGrid(g);
        return;
    }

    // k is device pixels per logical pixel. A zero, negative or non-finite scale draws nothing.
    const auto k = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!(k > 0.0f) || !std::isfinite(k))
        return;
    const auto local = getLocalBounds().toFloat();
    // The display's area in the enclosing editor's coordinates, or in screen coordinates when no
    // editor encloses it. deviceRectangle turns this area into device pixels at scale k.
    const auto area = [this, &local]
    {
        if (auto* editor = findParentComponentOfClass<plvq::PluginEditor>())
            return editor->getLocalArea(this, local);
        return localAreaToGlobal(local);
    }();
    const auto device = plvq::deviceRectangle(area, k);
    if (device.isEmpty())
        return; // a zero-sized display has no grid to draw

    // A handle or a button moved onto or off a label: the labels are placed anew.
    if (cachedGrid != nullptr && obstaclesNearLabels(findLabelObstacles()) != obstaclesAtBuild)
        cachedGrid.reset();

    // The image is rebuilt when it is missing or was dropped, or when the device size changed. For
    // example, moving to a 2x screen doubles both sides.
    if (cachedGrid == nullptr || cachedGrid->getWidth() != device.getWidth()
        || cachedGrid->getHeight() != device.getHeight())
    {
        cachedGrid = std::make_unique<juce::Image>(juce::Image::RGB, device.getWidth(), device.getHeight(), false);
        juce::Graphics imageContext(*cachedGrid);
        // Maps component coordinates into the image: scale by k, then shift so the device
        // rectangle's corner lands at image (0, 0). For example, area.x 10.25 with k 2 and
        // device.x 20 shifts by 0.5.
        imageContext.addTransform(juce::AffineTransform::scale(k).translated(area.getX() * k - (float) device.getX(),
                                                                             area.getY() * k - (float) device.getY()));
        // The RGB image is created uninitialised, so it is filled before anything is drawn on it.
        imageContext.fillAll(backgroundColour);
        rebuildGrid(imageContext);
        drawGrid(imageContext);
    }

    if (!cachedGrid->isValid() || g.getClipBounds().isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.setOpacity(1.0f);
    // The inverse mapping, 1/k and the opposite shift, puts each image pixel on one device pixel.
    // Low resampling quality keeps the pixels unsmoothed.
    g.drawImageTransformed(*cachedGrid,
                           juce::AffineTransform::scale(1.0f / k).translated((float) device.getX() / k - area.getX(),
                                                                              (float) device.getY() / k - area.getY()));
}

void GraphDisplay::drawGrid(juce::Graphics& g)
{
    paintBackground(g);
    for (const auto& line : gridLines)
    {
        g.setColour(line.colour);
        g.fillRect(line.x, line.y, line.width, line.height);
    }
    g.setFont(juce::Font("NQBook", 10.0f, juce::Font::plain));
    std::vector<juce::Rectangle<float>> marks;
    // The line rectangles are handed to TextFit only while it is recording.
    if (plvq::TextFit::isRecording())
        for (const auto& line : gridLines)
            marks.emplace_back(line.x, line.y, line.width, line.height);
    const plvq::TextFit::ScopedMarks marked(*this, std::move(marks));
    for (const auto& label : gridLabels)
    {
        g.setColour(label.colour);
        // Label boxes are cut to whole pixels, matching the truncation in placeLabels.
        plvq::TextFit::drawFittedText(g, *this, label.text, { (int) label.x, (int) label.y, (int) label.width, (int) label.height },
                                juce::Justification(label.justification), 1, 1.0f);
    }
}

void GraphDisplay::addGridLine(float value, juce::Graphics& g, const plvq::DisplayAxis& axis, const juce::String& label,
                               float tickLength, int style, juce::Colour colour)
{
    // The axis position, snapped to device pixels at this context's scale.
    const auto p = plvq::snapToDevicePixels(axis.toPosition(value), g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // An across line stands upright at x = p and its label moves along x, so p is checked against
    // the width. Otherwise p is checked against the height.
    const bool across = style == tickTop || style == tickBottom || style == fullHeight || style == tickBottomLow;
    const auto extent = across ? w : h;
    // Requires 1 < p < extent - 1. For example, on a 200 px axis the positions 0.5 and 199.5 add
    // nothing. A NaN p fails every comparison.
    if (w <= 0.0f || h <= 0.0f || !(p > 1.0f && p < extent - 1.0f))
        return; // an empty display has no grid; also drops positions that are not numbers

    const auto m = labelColumnWidth;
    const auto t = tickLength;
    // Full-length lines are blended 60% toward the display's background colour.
    const auto faded = [this, colour]
    { return colour.interpolatedWith(plvq::getSchemeColour(this, plvq::idDispBackground), 0.6f); };

    GridLine line;
    GridLabel text { 0.0f, 0.0f, 0.0f, 0.0f, label, juce::Justification::left, colour };
    switch (style)
    {
        case tickLeft:
            // A tick 0.5 px high and t long from the left edge. Its label is right-aligned in the
            // m-wide column, half a pixel below the line.
            line = { 0.0f, p, t, 0.5f, colour };
            text = { 0.0f, p + 0.5f, m, 10.0f, label, juce::Justification::right, colour };
            break;
        case tickRight:
            line = { w - t, p, t, 0.5f, colour };
            text = { w - m, p + 0.5f, m, 10.0f, label, juce::Justification::left, colour };
            break;
        case tickTop:
            line = { p, 0.0f, 0.5f, t, colour };
            text = { p + 1.0f, 5.0f, 32.0f, 10.0f, label, juce::Justification::left, colour };
            break;
        case tickBottom:
            line = { p, h - t, 0.5f, t, colour };
            text = { p + 2.0f, h - 14.0f, 32.0f, 10.0f, label, juce::Justification::left, colour };
            break;
        case fullHeight:
            // Full-height lines stay out of both label columns. For example, with m = 14 a line at
            // p = 15 is dropped, because it needs p > 16.
            if (!(p > m + 2.0f && p < w - m))
                return;
            line = { p, 0.0f, 0.75f, h - t, faded() };
            text = { p + 2.0f, h - 10.0f, 32.0f, 10.0f, label, juce::Justification::left, colour };
            break;
        case fullWidth:
            // Lines within 12 px of the bottom are dropped.
            if (!(p < h - 12.0f))
                return;
            // The line runs from just right of the left column to t short of the right column.
            // floor(p - 0.5) puts the 0.75 px line on a whole pixel.
            line = { m + 2.0f, std::floor(p - 0.5f), w - 2.0f - m - t, 0.75f, faded() };
            text = { w - m, p + 0.5f, m, 10.0f, label, juce::Justification::right, colour };
            break;
        case tickBottomLow:
            line = { p, h - t, 0.5f, t, colour };
            text = { p + 2.0f, h - 10.0f, 32.0f, 10.0f, label, juce::Justification::left, colour };
            break;
        default:
            return;
    }
    gridLines.push_back(line);
    // The placement uses these to keep the label beside its line.
    text.tickPosition = p;
    text.movesAlongX = across;
    // An empty label still adds its line, but no label.
    if (label.isNotEmpty())
        gridLabels.push_back(text);
}

void GraphDisplay::addLinearGridLines(juce::Graphics& g, const plvq::DisplayAxis& axis, int style, bool majorsOnly)
{
    // The entries depend on the axis range and the component's height. For example, FreqDisplay
    // passes its -80..0 level axis.
    for (const auto& entry : plvq::linearGridEntries(axis.minValue, axis.maxValue, (float) getHeight(), majorsOnly))
        addGridLine(entry.value, g, axis, entry.label, entry.tickLength, style, gridColour);
}

void GraphDisplay::invalidateGridCache()
{
    cachedGrid.reset();
}
