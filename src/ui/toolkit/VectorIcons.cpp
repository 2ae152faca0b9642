/*
 * Builds the editor's icons as single-colour juce::Path drawables and paints round text badges.
 * Each public builder assembles one path from the helpers: addBacking optionally lays down a disc,
 * addStroke turns a centre line into its filled outline so that strokes follow the same fill rule
 * as shapes, and makeIcon wraps the result in a DrawablePath with the chosen winding rule. The
 * four group-mode icons share one stroke style and pass through makeGroupModeIcon, which pins
 * their common bounds. drawTextBadge paints straight onto a Graphics and routes its text through
 * TextFit when an owner is given.
 */
#include "ui/toolkit/VectorIcons.h"

#include "ui/toolkit/RoundedBox.h"
#include "ui/toolkit/TextFit.h"

namespace plvq
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Winding is non-zero unless evenOdd is set. Under even-odd, a symbol lying inside the backing
// disc punches a hole in it, while overlapping parts of a non-zero path stay filled.
std::unique_ptr<juce::DrawablePath> makeIcon (juce::Path path, juce::Colour colour, bool evenOdd)
{
    path.setUsingNonZeroWinding (! evenOdd);
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (path);
    icon->setFill (juce::FillType (colour));
    return icon;
}

/** A circle of four cubic quarter-arcs from its top, clockwise, with the control points
    controlOffset away from each end point. */
void addDisc (juce::Path& path, float cx, float cy, float radius, float controlOffset)
{
    // A control offset of 0.55 × radius (5.5 for radius 10, 0.825 for radius 1.5) makes each cubic
    // quarter a close match for a circular arc.
    const auto r = radius;
    const auto c = controlOffset;
    path.startNewSubPath (cx, cy - r);
    path.cubicTo (cx + c, cy - r, cx + r, cy - c, cx + r, cy);
    path.cubicTo (cx + r, cy + c, cx + c, cy + r, cx, cy + r);
    path.cubicTo (cx - c, cy + r, cx - r, cy + c, cx - r, cy);
    path.cubicTo (cx - r, cy - c, cx - c, cy - r, cx, cy - r);
    path.closeSubPath();
}

// The disc spans 0..20 on both axes. With withBackground false nothing is added, and the icon is
// the bare symbol.
void addBacking (juce::Path& path, bool withBackground)
{
    if (withBackground)
        addDisc (path, 10.0f, 10.0f, 10.0f, 5.5f);
}

/** Adds the filled outline of a stroke, with optional end arrowheads (width × length). */
void addStroke (juce::Path& dest, const juce::Path& source, const juce::PathStrokeType& stroke, float accuracy,
                float arrowWidth = 0.0f, float arrowLength = 0.0f)
{
    // Stroking into a filled outline lets the stroke share the icon's fill rule: under even-odd, a
    // stroke over the disc is cut out of it like any other shape.
    juce::Path outline;

    // The start width and length are passed as 0, so an arrowhead appears only at the end of each
    // stroked line. accuracy is the extra flattening precision for curves.
    if (arrowWidth > 0.0f)
        stroke.createStrokeWithArrowheads (outline, source, 0.0f, 0.0f, arrowWidth, arrowLength, {}, accuracy);
    else
        stroke.createStrokedPath (outline, source, {}, accuracy);

    dest.addPath (outline);
}

// All four group-mode icons use this stroke. At 1.5 wide its ink reaches 0.75 past each centre
// line, which is why the common box starts at -0.75.
const juce::PathStrokeType groupModeStroke { 1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
constexpr float groupModeAccuracy = 2.0f;
constexpr float groupModeArrow = 5.0f;

/** Four tiny squares at the corners of the common box, so that every group-mode icon has the
    bounds (-0.75, -0.75) to (18.751, 12.751). */
std::unique_ptr<juce::DrawablePath> makeGroupModeIcon (juce::Path path)
{
    // Each square is 0.001 across, too small to show, but it widens the path's bounds to the
    // common box even when the drawn ink is narrower.
    for (const auto& corner : { juce::Point<float> (-0.75f, -0.75f), juce::Point<float> (18.75f, -0.75f),
                                juce::Point<float> (-0.75f, 12.75f), juce::Point<float> (18.75f, 12.75f) })
        path.addRectangle (corner.x, corner.y, 0.001f, 0.001f);

    // Non-zero winding keeps crossing stroke outlines filled where they overlap.
    return makeIcon (path, juce::Colours::black, false);
}

// The path needs at least one point, because the first is dereferenced before the loop. It is left
// open for the caller to close or stroke.
juce::Path polyline (std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    auto it = points.begin();
    path.startNewSubPath (*it);

    while (++it != points.end())
        path.lineTo (*it);

    return path;
}
} // namespace

std::unique_ptr<juce::DrawablePath> createMenuIcon (juce::Colour colour, bool withBackground)
{
    juce::Path path;
    addBacking (path, withBackground);

    // Three 14 × 3 bars with 2.5 gaps span x and y 3..17, centred in the 20-unit disc.
    for (const auto y : { 3.0f, 8.5f, 14.0f })
        path.addRoundedRectangle (3.0f, y, 14.0f, 3.0f, 2.0f);

    return makeIcon (path, colour, true);
}

std::unique_ptr<juce::DrawablePath> createCloseIcon (juce::Colour colour)
{
    juce::Path bars;
    // Two 4-wide bars run corner to corner. With non-zero winding their crossing stays filled, and
    // the rounded corners soften the bar ends.
    bars.addLineSegment ({ 0.0f, 0.0f, 20.0f, 20.0f }, 4.0f);
    bars.addLineSegment ({ 0.0f, 20.0f, 20.0f, 0.0f }, 4.0f);
    return makeIcon (bars.createPathWithRoundedCorners (1.5f), colour, false);
}

std::unique_ptr<juce::DrawablePath> createTriangleUpIcon (juce::Colour colour)
{
    juce::Path triangle;
    // 4.330127 is 5·√3/2, so the triangle is equilateral with side 10, spanning x −5..5 and y
    // ±4.33. The down triangle mirrors it in y.
    triangle.addTriangle (-5.0f, 4.330127f, 5.0f, 4.330127f, 0.0f, -4.330127f);
    return makeIcon (triangle.createPathWithRoundedCorners (1.0f), colour, false);
}

std::unique_ptr<juce::DrawablePath> createTriangleDownIcon (juce::Colour colour)
{
    juce::Path triangle;
    triangle.addTriangle (-5.0f, -4.330127f, 5.0f, -4.330127f, 0.0f, 4.330127f);
    return makeIcon (triangle.createPathWithRoundedCorners (1.0f), colour, false);
}

std::unique_ptr<juce::DrawablePath> createPowerIcon (juce::Colour colour, bool withBackground)
{
    juce::Path path;
    addBacking (path, withBackground);

    juce::Path arc;
    // Measured clockwise from 12 o'clock, π/4 to 7π/4 leaves a 90° gap at the top. The bar at x
    // 9..11 rises through that gap from y 2 to y 12.
    arc.addCentredArc (10.0f, 10.0f, 6.0f, 6.0f, 0.0f, pi / 4.0f, 7.0f * pi / 4.0f, true);
    addStroke (path, arc, { 2.0f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded }, 1.0f);

    path.addRoundedRectangle (9.0f, 2.0f, 2.0f, 10.0f, 2.0f);
    return makeIcon (path, colour, true);
}

std::unique_ptr<juce::DrawablePath> createSpeakerIcon (juce::Colour colour, bool withBackground)
{
    juce::Path path;
    addBacking (path, withBackground);

    for (const auto radius : { 7.2f, 4.8f })
    {
        juce::Path arc;
        // π/4 to 3π/4 is a quarter arc facing right, centred at (8, 10). The radii 7.2 and 4.8
        // give two sound waves.
        arc.addCentredArc (8.0f, 10.0f, radius, radius, 0.0f, pi / 4.0f, 3.0f * pi / 4.0f, true);
        addStroke (path, arc, { 1.2f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded }, 1.0f);
    }

    // The speaker's cone runs from x 10 to its neck at x 6.8, then its box runs to x 3.6. The path
    // is closed before rounding so that the closing corner is rounded by 0.4 too.
    auto body = polyline ({ { 10.0f, 4.4f }, { 10.0f, 15.6f }, { 6.8f, 12.4f }, { 3.6f, 12.4f }, { 3.6f, 7.6f },
                            { 6.8f, 7.6f } });
    body.closeSubPath();
    path.addPath (body.createPathWithRoundedCorners (0.4f));
    return makeIcon (path, colour, true);
}

std::unique_ptr<juce::Drawable> createUndoRedoIcon (bool redo, juce::Colour colour)
{
    juce::Path arrow;
    // The arrow is a U-turn: a line right along y 28, then a half arc from 6 o'clock round the
    // right side through (31, 20) to (23, 12), then a line left to (5, 12), where the arrowhead
    // goes. The arc joins the line rather than starting a new subpath.
    arrow.startNewSubPath (15.0f, 28.0f);
    arrow.lineTo (20.0f, 28.0f);
    arrow.addCentredArc (23.0f, 20.0f, 8.0f, 8.0f, 0.0f, pi, 0.0f, false);
    arrow.lineTo (5.0f, 12.0f);

    // The rotation tilts the U by 45° about (20, 20). For redo, the extra matrix maps x to 40 − x,
    // mirroring the tilted arrow about x = 20.
    auto transform = juce::AffineTransform::rotation (-pi / 4.0f, 20.0f, 20.0f);

    if (redo)
        transform = transform.followedBy (juce::AffineTransform (-1.0f, 0.0f, 40.0f, 0.0f, 1.0f, 0.0f));

    arrow.applyTransform (transform);

    juce::Path outline;
    // The arrowhead is 14 wide and 12.124356 (14·√3/2) long, making it equilateral.
    addStroke (outline, arrow, { 3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded }, 1.0f, 14.0f,
               12.124356f);
    return makeIcon (outline, colour, false);
}

std::unique_ptr<juce::DrawablePath> createGroupModeRandomIcon()
{
    juce::Path frame;
    // The die's face is stroked with extra accuracy 4 for its rounded corners. It spans x 3..15,
    // so its ink stays inside the common box.
    frame.addRoundedRectangle (3.0f, 0.0f, 12.0f, 12.0f, 2.0f);

    juce::Path path;
    addStroke (path, frame, groupModeStroke, 4.0f);

    // The five pips sit in the pattern of a five: the centre (9, 6) and four points 3 off it
    // diagonally.
    for (const auto& pip : { juce::Point<float> (9.0f, 6.0f), juce::Point<float> (6.0f, 3.0f),
                             juce::Point<float> (12.0f, 3.0f), juce::Point<float> (6.0f, 9.0f),
                             juce::Point<float> (12.0f, 9.0f) })
        addDisc (path, pip.x, pip.y, 1.5f, 0.825f);

    return makeGroupModeIcon (path);
}

std::unique_ptr<juce::DrawablePath> createGroupModeRandomNoRepeatIcon()
{
    juce::Path path;
    // This is the tail of the arrow running from top left to bottom right. The arrow breaks
    // between (6, 4) and (10, 8), where the other arrow crosses at (8, 6), so it reads as passing
    // beneath.
    addStroke (path, polyline ({ { 0.0f, 2.0f }, { 4.0f, 2.0f }, { 6.0f, 4.0f } }), groupModeStroke, groupModeAccuracy);

    // Both arrow paths end at x 18 and get their arrowheads there, at y 10 and y 2.
    auto arrows = polyline ({ { 10.0f, 8.0f }, { 12.0f, 10.0f }, { 18.0f, 10.0f } });
    arrows.addPath (polyline ({ { 0.0f, 10.0f }, { 4.0f, 10.0f }, { 12.0f, 2.0f }, { 18.0f, 2.0f } }));
    addStroke (path, arrows, groupModeStroke, groupModeAccuracy, groupModeArrow, groupModeArrow);

    return makeGroupModeIcon (path);
}

std::unique_ptr<juce::DrawablePath> createGroupModeSequenceIcon()
{
    juce::Path loop;
    // The loop is two open halves, each ending in an arrowhead. The first runs round the left end
    // (centre (4, 6), radius 4) to (10, 2); the second runs round the right end (centre (14, 6))
    // to (8, 10). The gaps at x 10..12 and 8..6 leave room for the tips, and 2.2076607 is the
    // control offset of a radius-4 quarter arc.
    loop.startNewSubPath (6.0f, 10.0f);
    loop.lineTo (4.0f, 10.0f);
    loop.cubicTo (1.7923398f, 10.0f, 0.0f, 8.2076607f, 0.0f, 6.0f);
    loop.cubicTo (0.0f, 3.7923398f, 1.7923398f, 2.0f, 4.0f, 2.0f);
    loop.lineTo (10.0f, 2.0f);

    loop.startNewSubPath (12.0f, 2.0f);
    loop.lineTo (14.0f, 2.0f);
    loop.cubicTo (16.207661f, 2.0f, 18.0f, 3.7923398f, 18.0f, 6.0f);
    loop.cubicTo (18.0f, 8.2076607f, 16.207661f, 10.0f, 14.0f, 10.0f);
    loop.lineTo (8.0f, 10.0f);

    juce::Path path;
    addStroke (path, loop, groupModeStroke, groupModeAccuracy, groupModeArrow, groupModeArrow);
    return makeGroupModeIcon (path);
}

std::unique_ptr<juce::DrawablePath> createGroupModeStackIcon()
{
    juce::Path lines;
    // Each of the two parallel lines has a 5-wide arrowhead at x 18, so the heads span y 0..5 and
    // y 7..12.
    lines.startNewSubPath (0.0f, 2.5f);
    lines.lineTo (18.0f, 2.5f);
    lines.startNewSubPath (0.0f, 9.5f);
    lines.lineTo (18.0f, 9.5f);

    juce::Path path;
    addStroke (path, lines, groupModeStroke, groupModeAccuracy, groupModeArrow, groupModeArrow);
    return makeGroupModeIcon (path);
}

void drawTextBadge (juce::Graphics& g, const juce::String& text, juce::Colour fill, juce::Point<float> centre,
                    float radius, float outlineThickness, const juce::Component* owner)
{
    // jmax leaves the box empty rather than inverted when the radius is negative.
    const auto side = juce::jmax (0.0f, 2.0f * radius);
    const auto area = juce::Rectangle<float> (side, side).withCentre (centre);

    if (fill.getAlpha() > 0)
    {
        // The fill colour is set inside a saved state so that the caller's current colour returns
        // for the frame and the text.
        const juce::Graphics::ScopedSaveState saved (g);
        g.setColour (fill);
        g.fillRoundedRectangle (area, radius);
    }

    drawRoundedFrame (g, area, radius, outlineThickness);

    if (radius > 2.0f)
    {
        // For example, radius 6 gives a font 10.2 high for one character and 9 high for two or
        // more. The font set here stays on g after return.
        const auto factor = text.length() < 2 ? 1.7f : 1.5f;
        g.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, radius * factor)));

        // TextFit::drawText lays out and draws as Graphics::drawText does, and also notes misfits
        // while recording. Both paths cut an over-wide text with an ellipsis.
        if (owner != nullptr)
            TextFit::drawText (g, *owner, text, area, juce::Justification::centred, true);
        else
            g.drawText (text, area, juce::Justification::centred, true);
    }
}
} // namespace plvq
