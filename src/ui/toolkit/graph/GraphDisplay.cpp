#include "ui/toolkit/graph/GraphDisplay.h"

#include "frame/ColourKeys.h"
#include "ui/toolkit/PdfSnapshotContext.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/SchemeColour.h"
#include "ui/toolkit/graph/GraphMaths.h"
#include "ui/toolkit/TextFit.h"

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
    gridLines.clear();
    gridLabels.clear();
    buildGrid(g);
}

void GraphDisplay::paintGrid(juce::Graphics& g)
{
    if (getLocalBounds().isEmpty())
        return;
    // A probe of the fit report draws without texts: the cache must not keep that picture.
    if (!useImageCache || plvq::pdfSnapshotContext != nullptr || plvq::TextFit::isProbing())
    {
        rebuildGrid(g);
        drawGrid(g);
        return;
    }

    const auto k = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!(k > 0.0f) || !std::isfinite(k))
        return;
    const auto local = getLocalBounds().toFloat();
    const auto area = [this, &local]
    {
        if (auto* editor = findParentComponentOfClass<plvq::PluginEditor>())
            return editor->getLocalArea(this, local);
        return localAreaToGlobal(local);
    }();
    const auto device = plvq::deviceRectangle(area, k);
    if (device.isEmpty())
        return; // a zero-sized display has no grid to draw

    if (cachedGrid == nullptr || cachedGrid->getWidth() != device.getWidth()
        || cachedGrid->getHeight() != device.getHeight())
    {
        cachedGrid = std::make_unique<juce::Image>(juce::Image::RGB, device.getWidth(), device.getHeight(), false);
        juce::Graphics imageContext(*cachedGrid);
        imageContext.addTransform(juce::AffineTransform::scale(k).translated(area.getX() * k - (float) device.getX(),
                                                                             area.getY() * k - (float) device.getY()));
        imageContext.fillAll(backgroundColour);
        rebuildGrid(imageContext);
        drawGrid(imageContext);
    }

    if (!cachedGrid->isValid() || g.getClipBounds().isEmpty())
        return;
    juce::Graphics::ScopedSaveState saved(g);
    g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
    g.setOpacity(1.0f);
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
    if (plvq::TextFit::isRecording())
        for (const auto& line : gridLines)
            marks.emplace_back(line.x, line.y, line.width, line.height);
    const plvq::TextFit::ScopedMarks marked(*this, std::move(marks));
    for (const auto& label : gridLabels)
    {
        g.setColour(label.colour);
        plvq::TextFit::drawFittedText(g, *this, label.text, { (int) label.x, (int) label.y, (int) label.width, (int) label.height },
                                juce::Justification(label.justification), 1, 1.0f);
    }
}

void GraphDisplay::addGridLine(float value, juce::Graphics& g, const plvq::DisplayAxis& axis, const juce::String& label,
                               float tickLength, int style, juce::Colour colour)
{
    const auto p = plvq::snapToDevicePixels(axis.toPosition(value), g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const bool across = style == tickTop || style == tickBottom || style == fullHeight || style == tickBottomLow;
    const auto extent = across ? w : h;
    if (w <= 0.0f || h <= 0.0f || !(p > 1.0f && p < extent - 1.0f))
        return; // an empty display has no grid; also drops positions that are not numbers

    const auto m = labelColumnWidth;
    const auto t = tickLength;
    const auto faded = [this, colour]
    { return colour.interpolatedWith(plvq::getSchemeColour(this, plvq::idDispBackground), 0.6f); };

    GridLine line;
    GridLabel text { 0.0f, 0.0f, 0.0f, 0.0f, label, juce::Justification::left, colour };
    switch (style)
    {
        case tickLeft:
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
            if (!(p > m + 2.0f && p < w - m))
                return;
            line = { p, 0.0f, 0.75f, h - t, faded() };
            text = { p + 2.0f, h - 10.0f, 32.0f, 10.0f, label, juce::Justification::left, colour };
            break;
        case fullWidth:
            if (!(p < h - 12.0f))
                return;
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
    if (label.isNotEmpty())
        gridLabels.push_back(text);
}

void GraphDisplay::addLinearGridLines(juce::Graphics& g, const plvq::DisplayAxis& axis, int style, bool majorsOnly)
{
    for (const auto& entry : plvq::linearGridEntries(axis.minValue, axis.maxValue, (float) getHeight(), majorsOnly))
        addGridLine(entry.value, g, axis, entry.label, entry.tickLength, style, gridColour);
}

void GraphDisplay::invalidateGridCache()
{
    cachedGrid.reset();
}
