/*
 * Builds rounded-box outlines in a juce::Path. addRoundedBox appends one closed clockwise sub-path
 * whose chosen corners are cubic curves. drawRoundedFrame adds an outer and an inner box and fills
 * only the band between them.
 */
#include "ui/toolkit/RoundedBox.h"

namespace plvq
{
void addRoundedBox (juce::Path& path, bool curveTopLeft, bool curveTopRight, bool curveBottomLeft,
                    bool curveBottomRight, float x, float y, float w, float h, float cx, float cy,
                    float controlFactor)
{
    const auto k = controlFactor;

    if (curveTopLeft)
    {
        path.startNewSubPath (x, y + cy);
        // The curve runs from (x, y + cy) on the left edge to (x + cx, y) on the top; with x = y =
        // 0, cx = cy = 10 and k = 0.5, its control points are (0, 5) and (5, 0).
        path.cubicTo (x, y + k * cy, x + k * cx, y, x + cx, y);
    }
    else
    {
        path.startNewSubPath (x, y);
    }

    if (curveTopRight)
    {
        path.lineTo (x + w - cx, y);
        path.cubicTo (x + w - k * cx, y, x + w, y + k * cy, x + w, y + cy);
    }
    else
    {
        path.lineTo (x + w, y);
    }

    if (curveBottomRight)
    {
        path.lineTo (x + w, y + h - cy);
        path.cubicTo (x + w, y + h - k * cy, x + w - k * cx, y + h, x + w - cx, y + h);
    }
    else
    {
        path.lineTo (x + w, y + h);
    }

    if (curveBottomLeft)
    {
        path.lineTo (x + cx, y + h);
        path.cubicTo (x + k * cx, y + h, x, y + h - k * cy, x, y + h - cy);
    }
    else
    {
        path.lineTo (x, y + h);
    }

    path.closeSubPath();
}

void drawRoundedFrame (juce::Graphics& g, juce::Rectangle<float> r, const float& cornerSize, const float& thickness)
{
    const auto t = thickness;
    const auto a = t * 0.5f;
    juce::Path frame;

    addRoundedBox (frame, true, true, true, true, r.getX() - a, r.getY() - a, juce::jmax (r.getWidth() + t, 0.0f),
                   juce::jmax (r.getHeight() + t, 0.0f), cornerSize + a, cornerSize + a);
    addRoundedBox (frame, true, true, true, true, r.getX() + a, r.getY() + a, juce::jmax (r.getWidth() - t, 0.0f),
                   juce::jmax (r.getHeight() - t, 0.0f), cornerSize - a, cornerSize - a);
    // Both boxes run clockwise, so with non-zero winding the inner one would be filled too;
    // even-odd filling turns it into a hole.
    frame.setUsingNonZeroWinding (false);
    g.fillPath (frame);
}
} // namespace plvq
