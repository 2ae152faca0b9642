#pragma once

#include "sound/sample/WaveformPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plvq
{
class PluginEditor;
}

/** How the outline of one channel is shaped besides the overview points themselves. Frames are
    those of the stored sample. */
struct SampleOutlineShape
{
    /** The layer's active range. */
    juce::Range<int> activeRange;
    /** Points whose frame lies outside the active range become silent. */
    bool silenceOutsideActiveRange = false;
    /** Fade lengths in frames from the active start and back from the active end; 0 is none. */
    double fadeInFrames = 0.0;
    double fadeOutFrames = 0.0;
    /** Amplitude factor: the layer's gain, negated for phase inversion, times the zoom. */
    float verticalFactor = 1.0f;
};

/** The closed min/max outline of overview points inside area: the visible frames span the
    area's width and amplitudes -1 .. +1 its height, every bar reaching the middle line. With
    fewer points than whole pixels of width the outline is a staircase (each point's level holds
    up to the next point), otherwise a polygon through the points. Values that are NaN, infinite
    or subnormal count as 0, and bars are clamped to the area. An empty visible range gives an
    empty path; no points give a path holding only its start point, at the middle of the area's
    left edge, which fills nothing.
    The points are rewritten in place (x and y pixels). Message thread; pure. */
juce::Path buildSampleWaveformOutline (std::vector<WaveformPoint>& points, juce::Rectangle<float> area,
                                       juce::Range<int> visibleFrames, const SampleOutlineShape& shape);

/** The outline of one channel of a sample layer over the visible frames inside area, from the
    generator's overview at about 1.317 points per pixel, with the layer's gain, "phaseinv" and the
    page's "wvzoom" (values below 1 count as 1) applied, and optionally the fades (shaped only
    when the layer's stored "samplerate" is above 0) and silence outside the active range. A
    channel above 0 of a two-channel sample draws its second channel, otherwise the first.
    An empty path when the visible range is empty, and no lines when the generator has no points
    for the layer (no editor, no such sound, no frames). The sample page's waveform display and
    the envelope editor's reference curve draw with it. Message thread. */
juce::Path createSampleWaveformPath (const juce::ValueTree& layer, plvq::PluginEditor* editor,
                                     juce::Rectangle<float> area, juce::Range<int> visibleRange, int channel,
                                     bool silenceOutsideActiveRange, bool applyFades);
