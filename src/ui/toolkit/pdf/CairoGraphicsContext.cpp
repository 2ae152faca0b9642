/*
 * Carries out JUCE drawing calls on a cairo context it is given. The destructor closes any levels
 * still open but leaves the context itself alive. Clips and transforms go straight to cairo, while
 * fill, font and resampling quality live in a state value. saveState and beginTransparencyLayer
 * push that state onto a stack alongside cairo_save or cairo_push_group; restoreState and
 * endTransparencyLayer pop it, and each refuses to close the other kind of level. Every fill first
 * builds a cairo path from rectangles or appendPath, then fillCurrentPath installs a colour,
 * gradient or tiled-image source. Images are copied into a temporary ARGB32 surface for each draw.
 */
#include "ui/toolkit/pdf/CairoGraphicsContext.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace plvq
{
namespace
{
cairo_matrix_t toCairo(const juce::AffineTransform& t)
{
    cairo_matrix_t m;
    // cairo_matrix_init takes xx, yx, xy, yy, x0, y0, so JUCE's mat10 is cairo's yx and mat01 its
    // xy.
    cairo_matrix_init(&m, t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12);
    return m;
}

/** An ARGB32 cairo surface holding a copy of the image (JUCE's ARGB pixels are premultiplied
    native-endian 32-bit words, as cairo's are); null when cairo could not allocate one. */
cairo_surface_t* createSurface(const juce::Image& image)
{
    // Converting to ARGB first lets the copy below assume one 32-bit word per pixel.
    const auto argb = image.getFormat() == juce::Image::ARGB ? image : image.convertedToFormat(juce::Image::ARGB);
    const int width = argb.getWidth();
    const int height = argb.getHeight();
    auto* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // cairo requires a flush before its pixel data is written directly, and mark_dirty afterwards
    // so it rereads the data.
    cairo_surface_flush(surface);
    auto* target = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const juce::Image::BitmapData source(argb, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        // Rows are addressed by cairo's stride, which can be larger than width * 4.
        auto* row = target + static_cast<size_t>(y) * static_cast<size_t>(stride);
        // Whole rows are copied when JUCE's pixels are packed 4 bytes apart; otherwise each pixel
        // is repacked as a premultiplied native-endian word.
        if (source.pixelStride == 4)
            std::memcpy(row, source.getLinePointer(y), static_cast<size_t>(width) * 4);
        else
            for (int x = 0; x < width; ++x)
            {
                const auto pixel = source.getPixelColour(x, y).getPixelARGB().getNativeARGB();
                std::memcpy(row + x * 4, &pixel, 4);
            }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

cairo_filter_t toFilter(juce::Graphics::ResamplingQuality quality)
{
    switch (quality)
    {
        case juce::Graphics::lowResamplingQuality: return CAIRO_FILTER_FAST;
        case juce::Graphics::highResamplingQuality: return CAIRO_FILTER_BEST;
        case juce::Graphics::mediumResamplingQuality:
        // Medium quality and any other value map to CAIRO_FILTER_GOOD.
        default: return CAIRO_FILTER_GOOD;
    }
}

/** A cairo pattern for a gradient fill with every stop's alpha multiplied by opacity. */
cairo_pattern_t* createGradient(const juce::ColourGradient& gradient, float opacity)
{
    const auto p1 = gradient.point1.toDouble();
    const auto p2 = gradient.point2.toDouble();
    // A radial gradient runs from point1 as its centre (radius 0) out to a circle through point2.
    auto* pattern = gradient.isRadial ? cairo_pattern_create_radial(p1.x, p1.y, 0.0, p1.x, p1.y, p1.getDistanceFrom(p2))
                                      : cairo_pattern_create_linear(p1.x, p1.y, p2.x, p2.y);
    for (int i = 0; i < gradient.getNumColours(); ++i)
    {
        const auto c = gradient.getColour(i);
        cairo_pattern_add_color_stop_rgba(pattern, gradient.getColourPosition(i), c.getFloatRed(), c.getFloatGreen(),
                                          c.getFloatBlue(), c.getFloatAlpha() * opacity);
    }
    // PAD extends the end colours beyond the gradient's ends instead of leaving those areas
    // transparent.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    return pattern;
}

/** Sets the pattern's matrix to the inverse of the fill's transform (cairo maps user space to
    pattern space); false when the transform cannot be inverted. */
bool setPatternTransform(cairo_pattern_t* pattern, const juce::AffineTransform& fillTransform)
{
    auto m = toCairo(fillTransform);
    // A singular transform, such as a scale by 0, returns false; the caller then sets no source
    // and draws nothing.
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_pattern_set_matrix(pattern, &m);
    return true;
}
} // namespace

CairoGraphicsContext::CairoGraphicsContext(cairo_t* context) : cairo(context)
{
    jassert(cairo != nullptr);
}

CairoGraphicsContext::~CairoGraphicsContext()
{
    // state.isLayer tells which kind of level is innermost, so each level is closed by the call
    // that matches the one that opened it.
    while (! saved.empty())
    {
        if (state.isLayer)
            endTransparencyLayer();
        else
            restoreState();
    }
}

void CairoGraphicsContext::setOrigin(juce::Point<int> origin)
{
    cairo_translate(cairo, origin.x, origin.y);
}

void CairoGraphicsContext::addTransform(const juce::AffineTransform& transform)
{
    const auto m = toCairo(transform);
    cairo_transform(cairo, &m);
}

float CairoGraphicsContext::getPhysicalPixelScaleFactor()
{
    cairo_matrix_t m;
    cairo_get_matrix(cairo, &m);
    // The square root of the determinant's magnitude is the mean scale of the two axes: scale(2,
    // 3) reports sqrt(6), about 2.45. A degenerate or non-finite matrix reports 1.
    const auto scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    return std::isfinite(scale) && scale > 1.0e-6 ? static_cast<float>(scale) : 1.0f;
}

bool CairoGraphicsContext::clipToRectangle(const juce::Rectangle<int>& area)
{
    // Starts a fresh path so that leftover segments do not become part of the clip.
    cairo_new_path(cairo);
    cairo_rectangle(cairo, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    cairo_clip(cairo);
    return ! isClipEmpty();
}

bool CairoGraphicsContext::clipToRectangleList(const juce::RectangleList<int>& areas)
{
    cairo_new_path(cairo);
    for (const auto& r : areas)
        cairo_rectangle(cairo, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    // Winding makes overlapping rectangles add together; under even-odd they would cancel.
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cairo);
    return ! isClipEmpty();
}

void CairoGraphicsContext::excludeClipRectangle(const juce::Rectangle<int>& area)
{
    // The clip's box joined with the area, minus the area (even-odd), intersected with the clip.
    const auto outer = clipExtents().getUnion(area.toFloat());
    cairo_new_path(cairo);
    cairo_rectangle(cairo, outer.getX(), outer.getY(), outer.getWidth(), outer.getHeight());
    cairo_rectangle(cairo, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    cairo_set_fill_rule(cairo, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cairo);
}

void CairoGraphicsContext::clipToPath(const juce::Path& path, const juce::AffineTransform& transform)
{
    appendPath(path, transform);
    cairo_set_fill_rule(cairo, path.isUsingNonZeroWinding() ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cairo);
}

void CairoGraphicsContext::clipToImageAlpha(const juce::Image& image, const juce::AffineTransform& transform)
{
    // Approximated by the image's bounds: a PDF clip is a path, and masks drawn later cannot be
    // bound to a clip without rasterising.
    juce::Path bounds;
    // The whole image rectangle clips, whatever the alpha of its pixels.
    bounds.addRectangle(image.getBounds().toFloat());
    clipToPath(bounds, transform);
}

bool CairoGraphicsContext::clipRegionIntersects(const juce::Rectangle<int>& area)
{
    // The test uses the clip's bounding box rather than its exact shape.
    return clipExtents().intersects(area.toFloat());
}

juce::Rectangle<int> CairoGraphicsContext::getClipBounds() const
{
    return clipExtents().getSmallestIntegerContainer();
}

bool CairoGraphicsContext::isClipEmpty() const
{
    return clipExtents().isEmpty();
}

juce::Rectangle<float> CairoGraphicsContext::clipExtents() const
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // cairo reports the extents in user space, so these results follow the current transform.
    cairo_clip_extents(cairo, &x1, &y1, &x2, &y2);
    return juce::Rectangle<double>::leftTopRightBottom(x1, y1, x2, y2).toFloat();
}

void CairoGraphicsContext::saveState()
{
    saved.push_back(state);
    // The new level is a plain save, even when the level that encloses it is a layer.
    state.isLayer = false;
    cairo_save(cairo);
}

void CairoGraphicsContext::restoreState()
{
    // Refusing when the innermost level is a layer keeps cairo_save and cairo_restore paired, and
    // likewise push_group and pop_group.
    if (saved.empty() || state.isLayer)
    {
        jassertfalse; // unbalanced restore
        return;
    }
    cairo_restore(cairo);
    state = saved.back();
    saved.pop_back();
}

void CairoGraphicsContext::beginTransparencyLayer(float opacity)
{
    saved.push_back(state);
    state.isLayer = true;
    state.layerOpacity = juce::jlimit(0.0f, 1.0f, opacity);
    // cairo_push_group also saves cairo's state; the matching pop restores it, so clips and
    // transforms set inside the layer end with it.
    cairo_push_group(cairo);
}

void CairoGraphicsContext::endTransparencyLayer()
{
    if (saved.empty() || ! state.isLayer)
    {
        jassertfalse; // no layer open at this level
        return;
    }
    cairo_pop_group_to_source(cairo);
    // The layer's opacity is applied once, when the whole group is composited.
    cairo_paint_with_alpha(cairo, state.layerOpacity);
    state = saved.back();
    saved.pop_back();
}

void CairoGraphicsContext::setFill(const juce::FillType& fill)
{
    // The fill is only stored here; it is applied when something is filled.
    state.fill = fill;
}

void CairoGraphicsContext::setOpacity(float opacity)
{
    // As JUCE's own renderers: the opacity replaces the fill's alpha.
    state.fill.setOpacity(opacity);
}

void CairoGraphicsContext::setInterpolationQuality(juce::Graphics::ResamplingQuality quality)
{
    state.quality = quality;
}

void CairoGraphicsContext::fillRect(const juce::Rectangle<int>& area, bool /*replaceExistingContents*/)
{
    // replaceExistingContents is ignored: the rectangle is composited with the fill like any
    // other.
    fillRect(area.toFloat());
}

void CairoGraphicsContext::fillRect(const juce::Rectangle<float>& area)
{
    cairo_new_path(cairo);
    cairo_rectangle(cairo, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    fillCurrentPath(true);
}

void CairoGraphicsContext::fillRectList(const juce::RectangleList<float>& areas)
{
    cairo_new_path(cairo);
    for (const auto& r : areas)
        cairo_rectangle(cairo, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    fillCurrentPath(true);
}

void CairoGraphicsContext::fillPath(const juce::Path& path, const juce::AffineTransform& transform)
{
    appendPath(path, transform);
    fillCurrentPath(path.isUsingNonZeroWinding());
}

void CairoGraphicsContext::drawImage(const juce::Image& image, const juce::AffineTransform& transform)
{
    // JUCE draws an image with the alpha of the current colour.
    const float opacity = state.fill.colour.getFloatAlpha();
    if (! image.isValid() || opacity <= 0.0f)
        return;
    auto* surface = createSurface(image);
    if (surface == nullptr)
        return;
    // The save and restore confine the image's transform and clip to this draw.
    cairo_save(cairo);
    addTransform(transform);
    cairo_set_source_surface(cairo, surface, 0.0, 0.0);
    cairo_pattern_set_filter(cairo_get_source(cairo), toFilter(state.quality));
    cairo_new_path(cairo);
    // Clipping to the image rectangle limits the paint to the image's own area.
    cairo_rectangle(cairo, 0.0, 0.0, image.getWidth(), image.getHeight());
    cairo_clip(cairo);
    cairo_paint_with_alpha(cairo, opacity);
    cairo_restore(cairo);
    // cairo keeps its own reference while the surface is a source, and the restore above drops
    // that reference, so the surface is freed here.
    cairo_surface_destroy(surface);
}

void CairoGraphicsContext::drawLine(const juce::Line<float>& line)
{
    juce::Path p;
    // A line is filled as the outline of a segment 1 unit thick.
    p.addLineSegment(line, 1.0f);
    fillPath(p, {});
}

void CairoGraphicsContext::setFont(const juce::Font& font)
{
    state.font = font;
}

const juce::Font& CairoGraphicsContext::getFont()
{
    return state.font;
}

void CairoGraphicsContext::drawGlyph(int glyphNumber, const juce::AffineTransform& transform)
{
    // Glyph outlines come at a height of 1; the font's height and horizontal scale size them.
    juce::Path outline;
    const auto& font = state.font;
    font.getTypefacePtr()->getOutlineForGlyph(glyphNumber, outline);
    if (outline.isEmpty())
        return;
    // Example: height 14 with horizontal scale 0.9 scales the outline by 12.6 across and 14 down,
    // and then applies the glyph's transform.
    fillPath(outline, juce::AffineTransform::scale(font.getHeight() * font.getHorizontalScale(), font.getHeight())
                          .followedBy(transform));
}

void CairoGraphicsContext::appendPath(const juce::Path& path, const juce::AffineTransform& transform)
{
    // Replaces any current path; every caller then fills or clips it.
    cairo_new_path(cairo);
    juce::Path::Iterator it(path);
    // lastX and lastY track the transformed current point, which the quadratic conversion needs as
    // its start.
    double lastX = 0, lastY = 0;
    const auto point = [&transform](float x, float y)
    {
        transform.transformPoint(x, y);
        return juce::Point<double>(x, y);
    };
    while (it.next())
    {
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath:
            {
                const auto p = point(it.x1, it.y1);
                cairo_move_to(cairo, p.x, p.y);
                lastX = p.x;
                lastY = p.y;
                break;
            }
            case juce::Path::Iterator::lineTo:
            {
                const auto p = point(it.x1, it.y1);
                cairo_line_to(cairo, p.x, p.y);
                lastX = p.x;
                lastY = p.y;
                break;
            }
            case juce::Path::Iterator::quadraticTo:
            {
                // The quadratic as the cubic with control points two thirds of the way to the middle one.
                const auto c = point(it.x1, it.y1);
                const auto e = point(it.x2, it.y2);
                // Example: from (0,0) with control (3,3) to (6,0), the cubic's controls are (2,2)
                // and (4,2).
                cairo_curve_to(cairo, lastX + (c.x - lastX) * 2.0 / 3.0, lastY + (c.y - lastY) * 2.0 / 3.0,
                               e.x + (c.x - e.x) * 2.0 / 3.0, e.y + (c.y - e.y) * 2.0 / 3.0, e.x, e.y);
                lastX = e.x;
                lastY = e.y;
                break;
            }
            case juce::Path::Iterator::cubicTo:
            {
                const auto c1 = point(it.x1, it.y1);
                const auto c2 = point(it.x2, it.y2);
                const auto e = point(it.x3, it.y3);
                cairo_curve_to(cairo, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
                lastX = e.x;
                lastY = e.y;
                break;
            }
            case juce::Path::Iterator::closePath:
            {
                cairo_close_path(cairo);
                // After a close, cairo's current point is the start of the subpath, so a following
                // curve starts from there.
                if (cairo_has_current_point(cairo))
                    cairo_get_current_point(cairo, &lastX, &lastY);
                break;
            }
        }
    }
}

void CairoGraphicsContext::fillCurrentPath(bool nonZeroWinding)
{
    const auto& fill = state.fill;
    // Every branch consumes or clears the path, so nothing carries over into the next clip or
    // fill.
    cairo_set_fill_rule(cairo, nonZeroWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    if (fill.isInvisible())
    {
        cairo_new_path(cairo);
        return;
    }
    if (fill.isColour())
    {
        const auto c = fill.colour;
        // The colour's alpha carries the opacity that setOpacity set.
        cairo_set_source_rgba(cairo, c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
        cairo_fill(cairo);
        return;
    }
    if (fill.isGradient())
    {
        auto* pattern = createGradient(*fill.gradient, fill.getOpacity());
        if (setPatternTransform(pattern, fill.transform))
        {
            cairo_set_source(cairo, pattern);
            cairo_fill(cairo);
        }
        // Needed when the transform could not be inverted, because cairo_fill did not consume the
        // path in that case.
        cairo_new_path(cairo);
        cairo_pattern_destroy(pattern);
        return;
    }
    // A tiled image: the path clips the repeated image, painted with the fill's opacity.
    auto* surface = createSurface(fill.image);
    if (surface == nullptr)
    {
        cairo_new_path(cairo);
        return;
    }
    auto* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, toFilter(state.quality));
    cairo_save(cairo);
    // The path becomes the clip inside the save, so the clip ends at the restore.
    cairo_clip(cairo);
    if (setPatternTransform(pattern, fill.transform))
    {
        cairo_set_source(cairo, pattern);
        cairo_paint_with_alpha(cairo, fill.getOpacity());
    }
    cairo_restore(cairo);
    cairo_new_path(cairo);
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}
} // namespace plvq
