#pragma once

#include "ui/toolkit/graph/DisplayAxis.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** Base of every graph of the editor: a background and a grid of thin filled rectangles with
    labels, rebuilt by the subclass hook buildGrid and cached as an opaque image in device pixels,
    so that a repaint only draws the image. The cache is rebuilt when its device size changes or
    after invalidateGridCache; while the PDF snapshot draws, the grid is drawn as vectors. Mouse
    wheel movement goes to a horizontal or a vertical target chosen by the owner.

    A subclass's paint calls paintGrid first and draws its curves over it. Message thread. */
class GraphDisplay : public juce::Component
{
public:
    /** A filled rectangle in component coordinates. */
    struct GridLine
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        juce::Colour colour;
    };

    struct GridLabel
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        juce::String text;
        int justification = juce::Justification::left;
        juce::Colour colour;
        float tickPosition = 0.0f; ///< where its line stands along its axis
        bool movesAlongX = false;  ///< the label of an axis across the graph (its line stands upright)
    };

    /** Where a grid line stands and where its label goes. */
    enum GridStyle
    {
        tickLeft = 0,
        tickRight = 1,
        tickTop = 2,
        tickBottom = 3,
        fullHeight = 4,
        fullWidth = 5,
        tickBottomLow = 6
    };

    GraphDisplay();
    ~GraphDisplay() override;

    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    /** Opaque white; every subclass replaces it. */
    void paint(juce::Graphics& g) override;
    void resized() override {}

    /** Fills the component with backgroundColour. */
    virtual void paintBackground(juce::Graphics& g);
    /** Adds the grid's lines and labels; the lists are empty when it is called. */
    virtual void buildGrid(juce::Graphics& g);

    /** Makes sure the grid is current and draws it: from the cached image, or directly without the
        cache and while the PDF snapshot draws. */
    void paintGrid(juce::Graphics& g);
    /** Clears both lists and calls buildGrid. */
    void rebuildGrid(juce::Graphics& g);
    /** The background, then every line and label. */
    void drawGrid(juce::Graphics& g);

    /** At most one line and one label for the value on the axis, placed by style; the context only
        gives its device scale, to which the position is snapped. Positions within 1 pixel of the
        ends of the extent add nothing, and so does every value while the display is empty. */
    void addGridLine(float value, juce::Graphics& g, const plvq::DisplayAxis& axis, const juce::String& label,
                     float tickLength, int style, juce::Colour colour);
    /** The grid of a vertical linear value axis over the component's height (GraphMaths'
        linearGridEntries): nothing for an axis whose span per 24 pixels has no step. */
    void addLinearGridLines(juce::Graphics& g, const plvq::DisplayAxis& axis, int style, bool majorsOnly);

    /** Drops the cached image; the next paintGrid rebuilds the grid. */
    void invalidateGridCache();

    const std::vector<GridLine>& getGridLines() const noexcept { return gridLines; }
    const std::vector<GridLabel>& getGridLabels() const noexcept { return gridLabels; }
    const juce::Image* getCachedGrid() const noexcept { return cachedGrid.get(); }

    juce::Component::SafePointer<juce::Component> horizontalWheelTarget;
    juce::Component::SafePointer<juce::Component> verticalWheelTarget;
    bool useImageCache = true;
    float labelColumnWidth = 14.0f;
    juce::Colour backgroundColour { 0xffffffff };
    juce::Colour gridColour { 0xff000000 };

private:
    /** The widgets drawn over the graph that its labels keep clear of (plvq::forEachWidgetInFront:
        a layer such as a band's view counts through its children), except those running across
        it (a threshold line). */
    std::vector<const juce::Component*> findLabelObstacles() const;
    /** Whether a widget over that area (in this display's pixels) bears on a label's place: it
        lies within a label's reach of its usual place, or on its current one. */
    bool isNearALabel(juce::Rectangle<float> area) const;
    /** The bounds, in this display's pixels, of the obstacles near a label (isNearALabel). */
    std::vector<juce::Rectangle<float>> obstaclesNearLabels(const std::vector<const juce::Component*>& obstacles) const;
    /** Moves every label that does not show whole and clear at its usual place (GridLabelPlacement:
        past the edge, across a line, under a widget's drawing); remembers the obstacles near the
        labels, so that the cached grid is rebuilt when one of them moves. */
    void placeLabels();

    std::vector<GridLabel> gridLabels;
    std::vector<GridLine> gridLines;
    std::unique_ptr<juce::Image> cachedGrid;
    /** Each label's ink at its usual place and where it was placed, in this display's pixels. */
    std::vector<std::pair<juce::Rectangle<float>, juce::Rectangle<float>>> labelInks;
    std::vector<juce::Rectangle<float>> obstaclesAtBuild;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GraphDisplay)
};
