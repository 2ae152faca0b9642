/*
 * Draws the sample page's waveform display. paint fills the background and walks the bound layers,
 * and paintLayer draws each drawable layer with alpha shares, so that several overlaid layers stay
 * readable. For each layer, paintLayer shades the inactive areas left and right of the active
 * range. It then fills one outline per channel lane from createSampleWaveformPath and lays fade
 * triangles over the active edges. timeAxis maps ms from the layer's active start to pixels.
 * paintLayer leaves the last painted layer's active and fade pixels in the member fields.
 */
#include "ui/sound/SampleWaveformDisplay.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/sound/SampleWaveformPath.h"
#include "ui/toolkit/TextFit.h"

#include <cmath>

using namespace plvq;

namespace
{
// One channel's band of the display, derived from its vertical axis.
struct Lane
{
    const DisplayAxis* axis;
    // zeroY is the pixel where amplitude 0 lies.
    float top, height, zeroY;
};

Lane laneOf (const DisplayAxis& axis)
{
    // An axis may run either way, so the smaller end pixel is the top and the height is the
    // distance between the ends.
    return { &axis, std::min (axis.startPosition, axis.endPosition), std::abs (axis.startPosition - axis.endPosition),
             axis.toPosition (0.0f) };
}
} // namespace

void SampleWaveformDisplay::paint (juce::Graphics& g)
{
    g.fillAll (getSchemeColour (idDispBackground));

    const int numLayers = selectedLayers.getNumTrees();
    for (int i = 0; i < numLayers; ++i)
    {
        const auto layer = selectedLayers.getTree (i);
        if (! layer.hasProperty (idStorage))
            continue;

        // A missing file's message is drawn only when it is the only layer; among several layers,
        // a missing one is just left out.
        if ((bool) layer.getProperty (idSampleNotFound, false))
        {
            if (numLayers == 1)
            {
                g.setColour (juce::Colours::red);
                g.setFont (juce::Font ("NQBook", 15.0f, juce::Font::plain));
                plvq::TextFit::drawFittedText (g, *this, missingFileMessage(), getLocalBounds(),
                                               juce::Justification::centred, 2, 0.0f);
            }
            continue;
        }

        // A zero length ends the loop, so neither this layer nor any layer after it is drawn.
        if ((int) layer.getProperty (idLen, 0) == 0)
            break;

        paintLayer (g, layer, numLayers);
    }
}

void SampleWaveformDisplay::paintLayer (juce::Graphics& g, const juce::ValueTree& layer, int numLayers)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Each waveform gets a 1/n share of alpha, e.g. three overlaid layers at one third each.
    const float layerAlpha = 1.0f / (float) numLayers;
    const float inactiveAlpha = inactiveAlphaFactor (numLayers);

    const auto activeMs = getSampleActiveRangeMs (layer);
    const double startMs = activeMs.getStart();
    const auto lengthMs = (float) activeMs.getLength();
    const auto finiteMs = [&layer] (const juce::Identifier& key) {
        const auto v = (float) (double) layer.getProperty (key, 0.0);
        return std::isfinite (v) ? v : 0.0f;
    };
    const float fadeInMs = finiteMs (idFadeInTime);
    const float fadeOutMs = finiteMs (idFadeOutTime);
    // The time axis counts ms from the active start, so 0 and lengthMs are the active edges; e.g.
    // a 500 ms range with 100 ms fades puts fadeInEndX at 100 ms and fadeOutStartX at 400 ms.
    activeStartX = timeAxis.toPosition (0.0f);
    activeEndX = timeAxis.toPosition (lengthMs);
    fadeInEndX = timeAxis.toPosition (fadeInMs);
    fadeOutStartX = timeAxis.toPosition (lengthMs - fadeOutMs);

    g.setColour (getSchemeColour (idWaveformBackgroundInactive).withMultipliedAlpha (inactiveAlpha));
    if (activeStartX > 0.0f)
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, activeStartX, h));
    if (w > activeEndX)
        g.fillRect (juce::Rectangle<float> (activeEndX, 0.0f, w - activeEndX, h));

    // One lane for one channel, two for two; the generator has no points beyond two channels,
    // so such a sample gets two empty lanes rather than a third.
    const int numChannels = juce::jlimit (1, 2, (int) layer.getProperty (idNumChannels, 1));
    const Lane lanes[2] = { laneOf (numChannels == 1 ? monoLaneAxis : upperLaneAxis), laneOf (lowerLaneAxis) };

    // Frames per ms from the stored rate, e.g. 48000 gives 48; a missing or non-positive rate
    // falls back to 44.1.
    const double framesPerMs = (double) layer.getProperty (idSampleRate, 0.0) > 0.0
                                   ? (double) layer.getProperty (idSampleRate, 0.0) * 0.001
                                   : 44.1;
    // Maps a pixel back to an absolute frame as (ms from the active start + startMs) × rate; e.g.
    // x at 10 ms with startMs 5 at 48 frames/ms gives frame 720.
    const auto frameAt = [&] (float x) { return juce::roundToInt ((timeAxis.toValue (x) + startMs) * framesPerMs); };
    const auto framesOf = [&] (float xa, float wa) {
        const int first = frameAt (xa);
        // The end is held at or after the first frame, so rounding never yields a reversed range.
        return juce::Range<int> (first, std::max (first, frameAt (xa + wa)));
    };
    auto* editor = getPluginEditor();
    // Outlines are drawn without silencing outside the active range, so the inactive parts still
    // show the sample, in the inactive colour.
    const auto fillOutline = [&] (const Lane& lane, int channel, float xa, float wa, bool fades, juce::Colour colour) {
        const juce::Rectangle<float> area (xa, lane.top, wa, lane.height);
        g.setColour (colour);
        g.fillPath (createSampleWaveformPath (layer, editor, area, framesOf (xa, wa), channel, false, fades));
    };

    const auto waveformInactive = getSchemeColour (idWaveformFillInactive).withMultipliedAlpha (layerAlpha);
    const auto waveformActive = getSchemeColour (idWaveformFill).withMultipliedAlpha (layerAlpha);
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto& lane = lanes[channel];
        g.setColour (juce::Colours::grey.withMultipliedAlpha (layerAlpha));
        g.drawLine (0.0f, lane.zeroY, w, lane.zeroY, 0.75f);

        // Order of the fills: the part left of the active start, clipped to the width; then the
        // part right of the active end; then the active part with its fades shaped.
        const float xl = std::min (w, activeStartX);
        if (xl > 0.0f)
            fillOutline (lane, channel, 0.0f, xl, false, waveformInactive);
        if (w - activeEndX > 0.0f)
            fillOutline (lane, channel, std::max (activeEndX, 0.0f), w - activeEndX, false, waveformInactive);
        const float xa = std::max (activeStartX, 0.0f);
        const float xb = std::min (w, activeEndX);
        if (xb - xa > 0.0f)
            fillOutline (lane, channel, xa, xb - xa, true, waveformActive);

        if (channel > 0)
        {
            // The separator snaps to a pixel centre: a top of 60.3 gives 59.5, so the 1 px line
            // covers one row instead of blurring over two.
            const float y = std::floor (lane.top + 0.5f) - 0.5f;
            g.setColour (juce::Colours::darkgrey.withMultipliedAlpha (layerAlpha));
            g.drawLine (0.0f, y, w, y, 1.0f);
        }
    }

    // What each fade removes between the zero lines and the lane edges.
    const auto fadeTriangles = [&] (float edgeX, float fadeX) {
        juce::Path triangles;
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto& lane = lanes[channel];
            // For each lane, one triangle per lane edge runs from the active edge's zero point to
            // that edge and over to the fade's pixel. This is the wedge the fade takes off a full
            // bar.
            for (const float edge : { lane.top + lane.height, lane.top })
                triangles.addTriangle (edgeX, lane.zeroY, edgeX, edge, fadeX, edge);
        }
        return triangles;
    };
    g.setColour (getSchemeColour (idWaveformFadeFill).withMultipliedAlpha (inactiveAlpha));
    // A fade shorter than one pixel is not drawn, and its stored pixel collapses onto the active
    // start.
    if (activeStartX + 1.0f > fadeInEndX)
        fadeInEndX = activeStartX;
    else
        g.fillPath (fadeTriangles (activeStartX, fadeInEndX));
    // The same rule for the fade out, measured back from the active end.
    if (activeEndX - 1.0f < fadeOutStartX)
        fadeOutStartX = activeEndX;
    else
        g.fillPath (fadeTriangles (activeEndX, fadeOutStartX));
}
