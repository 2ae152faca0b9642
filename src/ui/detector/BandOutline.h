#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Grows a closed polygon outwards by a fixed distance, so that a band whose two edges meet (a
    constant detector signal) still covers a strip of twice the distance.

    Each segment, in order and with zero-length ones dropped, is moved along its normal (-dy, dx)
    / length (outwards for the trigger display's band, whose points run left to right along the
    lower edge and back along the upper one). Each corner becomes: the crossing of the two moved
    segments when it lies within both; for segments running on in one direction the midpoint of
    their moved ends, for segments that turn back both moved ends (a flat band keeps its height
    to its very end);
    else the crossing of their extensions when it lies no further than the distance beyond the end
    of the first segment (and not behind its start); else both moved ends (a bevel).

    Message thread (the trigger display's paint); no allocation once the work vectors have grown. */
class BandOutline
{
public:
    /** The grown corners of the closed polygon points (the last point joins the first); empty
        when fewer than two segments remain. Every input coordinate must be finite. */
    const std::vector<juce::Point<float>>& grow(const std::vector<juce::Point<float>>& points, float distance);

    /** The grown corners as a closed path (cleared first); nothing when there are none. */
    void toPath(juce::Path& path) const;

private:
    struct Segment
    {
        juce::Point<float> start, end;
    };

    std::vector<Segment> segments;
    std::vector<juce::Point<float>> corners;
};
