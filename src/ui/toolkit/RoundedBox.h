#pragma once

#include <juce_graphics/juce_graphics.h>

/*  Rounded boxes and frames for badges and list markers. Any thread that owns the path or graphics
    context; no state.
*/
namespace plvq
{
/** Control-point factor of the quarter-ellipse corners (the float with bit pattern 0x3EE56B64). */
inline constexpr float roundedBoxCornerFactor = 0.44808495f;
/** The flatter corner of the pages' side panels: control points half way along the radius. */
inline constexpr float panelCornerFactor = 0.5f;

/** Adds one closed sub-path: the box (x, y, w, h) whose chosen corners are quarter ellipses with the
    radii cx and cy, taken as given (no clamping), the others square. It starts at the top-left
    corner and runs clockwise. A corner curve's control points lie controlFactor of the radius from
    its corner's edges' ends. */
void addRoundedBox (juce::Path& path, bool curveTopLeft, bool curveTopRight, bool curveBottomLeft,
                    bool curveBottomRight, float x, float y, float w, float h, float cx, float cy,
                    float controlFactor = roundedBoxCornerFactor);

/** Fills, in the current colour, a rounded outline of the given thickness centred on the edge of r:
    the band between r grown by half the thickness (corners cornerSize + half) and r shrunk by half
    the thickness (corners cornerSize - half), sizes below 0 taken as 0. */
void drawRoundedFrame (juce::Graphics& g, juce::Rectangle<float> r, const float& cornerSize, const float& thickness);
} // namespace plvq
