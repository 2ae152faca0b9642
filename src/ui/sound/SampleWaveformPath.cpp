/*
 * Turns a sample layer's overview points into a fillable min/max outline. createSampleWaveformPath
 * asks the generator for one channel's points over the visible frames. It gathers the active
 * range, fades in frames and an amplitude factor into a SampleOutlineShape, then hands both to
 * buildSampleWaveformOutline. That function shapes the points in place with applyShape and maps
 * them to pixels. It then traces the bar bottoms left to right and the bar tops back, as a
 * staircase or a polygon depending on how many points there are per pixel.
 */
#include "ui/sound/SampleWaveformPath.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/ThudraGenerator.h"
#include "processor/Thudra3AudioProcessor.h"
#include "sound/modulation/FastExp2.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/toolkit/PluginEditor.h"

#include <cmath>

using namespace plvq;

namespace
{
/** Overview points asked for per pixel of width: between one and two come back per point. */
constexpr float pointsPerPixel = 1.317f;

// std::isnormal is false for 0, NaN, infinities and subnormals, so each of those comes out as 0.
float normalOrZero (float v) noexcept
{
    return std::isnormal (v) ? v : 0.0f;
}

/** Scales a point's bar by a fade gain, keeping minimum <= maximum. */
void scalePoint (WaveformPoint& point, double gain) noexcept
{
    point.minimum = (float) (point.minimum * gain);
    point.maximum = std::max ((float) (point.maximum * gain), point.minimum);
}

void applyShape (std::vector<WaveformPoint>& points, const SampleOutlineShape& shape)
{
    const double s = shape.activeRange.getStart();
    const double e = shape.activeRange.getEnd();

    if (shape.silenceOutsideActiveRange)
        for (auto& point : points)
        {
            // Positions are still frames here; after truncation a point is inside only for s <=
            // frame < e.
            const auto frame = (juce::int64) point.position;
            if (frame < (juce::int64) s || frame >= (juce::int64) e)
                point.minimum = point.maximum = 0.0f;
        }

    const double fadeIn = shape.fadeInFrames;
    if (fadeIn > 0.0 && std::isfinite (fadeIn))
        for (auto& point : points)
            if (point.position < s + fadeIn)
                scalePoint (point, 1.0 - std::min (1.0, (s + fadeIn - point.position) / fadeIn));

    const double fadeOut = shape.fadeOutFrames;
    if (fadeOut > 0.0 && std::isfinite (fadeOut))
        for (auto& point : points)
            if (point.position > e - fadeOut)
                scalePoint (point, 1.0 - std::min (1.0, (point.position - (e - fadeOut)) / fadeOut));
}

Thudra3AudioProcessor* productProcessor (PluginEditor* editor)
{
    // Null when there is no editor or when its processor is not a Thudra3AudioProcessor.
    return editor != nullptr ? dynamic_cast<Thudra3AudioProcessor*> (&editor->getPluginProcessor()) : nullptr;
}
} // namespace

juce::Path buildSampleWaveformOutline (std::vector<WaveformPoint>& points, juce::Rectangle<float> area,
                                       juce::Range<int> visibleFrames, const SampleOutlineShape& shape)
{
    const float top = area.getY();
    const float bottom = area.getBottom();
    const float height = area.getHeight();
    const float yMid = area.getY() + height * 0.5f;

    juce::Path path;
    // Returns before applyShape, so for an empty range the points stay untouched.
    if (visibleFrames.isEmpty())
        return path;

    applyShape (points, shape);

    const auto count = (int) points.size();
    const int wholeWidth = (int) area.getWidth();
    // With fewer points than whole pixels, a staircase holds each level flat up to the next point
    // instead of drawing slopes between sparse points.
    const bool staircase = count < wholeWidth;
    // Each lineTo takes three floats: four per point for the staircase, two for the polygon, plus
    // room for the start and the close.
    path.preallocateSpace (3 * (staircase ? 4 * count : 2 * count) + 10);

    const double rangeStart = visibleFrames.getStart();
    // Both ends count as frames; e.g. frames 0..999 over 500 px give 1000 frames at 0.5 px each,
    // so frame 400 lands 200 px from the left.
    const double framesPerWidth = (double) visibleFrames.getEnd() - rangeStart + 1.0;
    const double pixelsPerFrame = (double) area.getWidth() / framesPerWidth;
    const float factor = shape.verticalFactor;

    for (auto& point : points)
    {
        const float a = normalOrZero (point.minimum * factor);
        const float b = normalOrZero (point.maximum * factor);
        // Amplitude +1 maps to the top and -1 to the bottom; a negative factor swaps ya and yb,
        // which the min/max below undoes.
        const float ya = bottom - (a + 1.0f) * height / 2.0f;
        const float yb = bottom - (b + 1.0f) * height / 2.0f;
        point.position = area.getX() + (point.position - rangeStart) * pixelsPerFrame;
        // Each end is clamped to its own half, so every bar touches the middle line even when both
        // values lie on one side of zero.
        point.minimum = juce::jlimit (top, yMid, std::min (ya, yb)); // the bar's top
        point.maximum = juce::jlimit (yMid, bottom, std::max (ya, yb)); // its bottom
    }

    path.startNewSubPath (area.getX(), yMid);
    if (staircase)
    {
        for (const auto& point : points)
        {
            const auto x = (float) point.position;
            // Across at the previous level to this point's x, then vertically to this point's bar
            // bottom.
            path.lineTo (x, path.getCurrentPosition().y);
            path.lineTo (x, point.maximum);
        }
        for (auto i = points.rbegin(); i != points.rend(); ++i)
        {
            // Vertically at the later point's x to this point's top, then across to its own x, so
            // each top level also holds up to the next point.
            path.lineTo (path.getCurrentPosition().x, i->minimum);
            path.lineTo ((float) i->position, i->minimum);
        }
    }
    else
    {
        for (const auto& point : points)
            path.lineTo ((float) point.position, point.maximum);
        for (auto i = points.rbegin(); i != points.rend(); ++i)
            path.lineTo ((float) i->position, i->minimum);
    }
    path.closeSubPath();
    return path;
}

juce::Path createSampleWaveformPath (const juce::ValueTree& layer, PluginEditor* editor, juce::Rectangle<float> area,
                                     juce::Range<int> visibleRange, int channel, bool silenceOutsideActiveRange,
                                     bool applyFades)
{
    if (visibleRange.isEmpty())
        return {};

    std::vector<WaveformPoint> first, second;
    int numChannels = 1;
    if (auto* processor = productProcessor (editor))
    {
        // Never negative; e.g. 300 px asks for about 395 points.
        const int wanted = std::max (0, juce::roundToInt (area.getWidth() * pointsPerPixel));
        // Without a processor the lists stay empty and numChannels stays 1, so the outline holds
        // only its start point.
        numChannels = processor->getGenerator().getSampleOverview (layer.getProperty (idStorage, -1), first, second,
                                                                   visibleRange, wanted);
    }
    // A channel above 0 takes the second list only when two channels came back; otherwise the
    // first list is used.
    auto& points = channel > 0 && numChannels == 2 ? second : first;

    SampleOutlineShape shape;
    shape.activeRange = getSampleActiveRange (layer);
    shape.silenceOutsideActiveRange = silenceOutsideActiveRange;
    if (applyFades)
    {
        // Fades are shaped only from a stored rate: no default rate here.
        const double framesPerMs = (double) layer.getProperty (idSampleRate, 0.0) * 0.001;
        // NaN or infinite rates also fail this test, leaving both fades at 0.
        if (framesPerMs > 0.0 && std::isfinite (framesPerMs))
        {
            shape.fadeInFrames = (double) layer.getProperty (idFadeInTime, 0.0) * framesPerMs;
            shape.fadeOutFrames = (double) layer.getProperty (idFadeOutTime, 0.0) * framesPerMs;
        }
    }

    // The layer's gain becomes an amplitude factor through fastExp2; a gain of 0 gives 1. Phase
    // inversion only flips the sign, which the outline's min/max absorbs.
    float factor = fastExp2 ((float) (double) layer.getProperty (idGain, 0.0) * 0.1660964f);
    if ((bool) layer.getProperty (idPhaseInv, false))
        factor = -factor;
    float zoom = 1.0f;
    if (editor != nullptr)
        zoom = (float) (double) editor->getSubTree (idSampler, idParams).getProperty (idWvZoom, 1.0);
    // Zoom values below 1 count as 1, so the view can enlarge the waveform but never shrink it.
    shape.verticalFactor = factor * std::max (1.0f, zoom);

    return buildSampleWaveformOutline (points, area, visibleRange, shape);
}
