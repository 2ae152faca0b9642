#pragma once

#include "ui/toolkit/graph/DisplayAxisLinear.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

class EQDisplay;

/*  The response curves of the equaliser display: where the display samples a band's response and
    how a response in dB becomes the drawn curve. Plain functions, message thread; pixels and dB. */
namespace responsecurve
{
/** One response point per 1.03 px of the display's width. */
int pointCount(int width) noexcept;

/** count frequencies log-spaced from lo upwards, one step of log2(hi / lo) / count apart (the last
    one a step short of hi). */
void frequencies(std::vector<float>& out, int count, float lo, float hi);

/** The curve of values (dB) on the gain axis over a display of the width: from the 0 dB line at
    x = -1 up to the first value, one point per 1.03 px, on to x = width + 1 and back down to the
    0 dB line; left open, so filling closes it along the 0 dB line. A value whose pixel is not
    finite is drawn on the 0 dB line. No values give an empty path. */
void buildPath(const float* valuesDb, int count, juce::Path& path, const plvq::DisplayAxisLinear& gainAxis,
               float width);
} // namespace responsecurve

/** The curve of a band's (or the summed) response on the display: responsecurve::buildPath with
    the display's gain axis and width. */
void createResponsePath(const std::vector<float>& valuesDb, juce::Path& path, const EQDisplay& display);
