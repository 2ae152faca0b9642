#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

typedef struct _cairo cairo_t;

namespace plvq
{
/** A JUCE drawing context that draws onto a cairo context, so that juce::Graphics can paint into
    any cairo surface as vector graphics; the PDF snapshot paints the editor through it.

    Paths, rectangles and lines are filled as paths (JUCE strokes by filling the stroke outline),
    text is drawn as the glyph outlines of the font's typeface, solid colours and linear and radial
    gradients become cairo sources, images are embedded as image surfaces, transparency layers
    become cairo groups. Transforms and clipping are cairo's own, so the clip follows rotated and
    scaled paths exactly.

    Approximations, fine for a snapshot on a fresh page:
    - clipToImageAlpha clips to the transformed bounds of the image, not to its alpha;
    - fillRect with replaceExistingContents draws over what is there instead of replacing it;
    - the clip bounds that JUCE asks for (getClipBounds, clipRegionIntersects) are the bounding box
      of the clip, so a component outside an excluded rectangle may be painted and then clipped.

    Message thread (any one thread at a time). The cairo context is not owned and must outlive
    this object; states saved here are all restored on destruction. Coordinates are cairo's user
    units (points on a PDF surface). */
class CairoGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    explicit CairoGraphicsContext(cairo_t* context);
    ~CairoGraphicsContext() override;

    bool isVectorDevice() const override { return true; }

    void setOrigin(juce::Point<int> origin) override;
    void addTransform(const juce::AffineTransform& transform) override;
    float getPhysicalPixelScaleFactor() override;

    bool clipToRectangle(const juce::Rectangle<int>& area) override;
    bool clipToRectangleList(const juce::RectangleList<int>& areas) override;
    void excludeClipRectangle(const juce::Rectangle<int>& area) override;
    void clipToPath(const juce::Path& path, const juce::AffineTransform& transform) override;
    void clipToImageAlpha(const juce::Image& image, const juce::AffineTransform& transform) override;

    bool clipRegionIntersects(const juce::Rectangle<int>& area) override;
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override;

    void saveState() override;
    void restoreState() override;

    void beginTransparencyLayer(float opacity) override;
    void endTransparencyLayer() override;

    void setFill(const juce::FillType& fill) override;
    void setOpacity(float opacity) override;
    void setInterpolationQuality(juce::Graphics::ResamplingQuality quality) override;

    void fillRect(const juce::Rectangle<int>& area, bool replaceExistingContents) override;
    void fillRect(const juce::Rectangle<float>& area) override;
    void fillRectList(const juce::RectangleList<float>& areas) override;
    void fillPath(const juce::Path& path, const juce::AffineTransform& transform) override;
    void drawImage(const juce::Image& image, const juce::AffineTransform& transform) override;
    void drawLine(const juce::Line<float>& line) override;

    void setFont(const juce::Font& font) override;
    const juce::Font& getFont() override;
    void drawGlyph(int glyphNumber, const juce::AffineTransform& transform) override;

private:
    /** What JUCE keeps per saved state beside cairo's own transform and clip. */
    struct State
    {
        juce::FillType fill { juce::Colours::black };
        juce::Font font;
        juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
        float layerOpacity = 1.0f;
        bool isLayer = false;
    };

    void appendPath(const juce::Path& path, const juce::AffineTransform& transform);
    void fillCurrentPath(bool nonZeroWinding);
    juce::Rectangle<float> clipExtents() const;

    cairo_t* cairo;
    State state;
    std::vector<State> saved;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CairoGraphicsContext)
};
} // namespace plvq
