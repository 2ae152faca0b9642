#pragma once

#include "processor/display/SpectrumPoint.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** One point of a published spectrum: the processor's own record (frequency in Hz, level in dB). */
using AnalyzerPoint = SpectrumPoint;

/*  The analyser curves of the equaliser display: reading the spectra the processor publishes and
    outlining a curve through pixel points. Plain functions, message thread; pixels. */
namespace analyzercurve
{
/** The whole records of a "vd" value, in order; empty when it holds no memory block. Trailing
    bytes that make no whole record are ignored. */
void decode(const juce::var& vd, std::vector<AnalyzerPoint>& out);

/** A pixel y that is NaN, infinite or subnormal counts as 0 (the top edge). */
float safeY(float y) noexcept;

/** Adds the curve through the points (xs[i], ys[i]) to path as one closed eight-cornered outline
    per segment, a 1 px stroke with bevelled ends half a pixel beyond both points; the first point
    is pulled left to x = 0 when it lies right of it, a segment shorter than 0.1 px is skipped and
    the next one starts where it ended. Fewer than 2 points add nothing. */
void addOutline(juce::Path& path, const float* xs, const float* ys, int count);
} // namespace analyzercurve
