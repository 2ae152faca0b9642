/*
 * Moves each edge of a closed polygon sideways by the distance into the segments work vector, then
 * joins each moved segment to the next one into the corners vector, which grow returns and toPath
 * turns into a path. Both vectors are members that are cleared and refilled on every call, so
 * toPath draws the corners of the latest grow, and the reference grow returns changes with the
 * next call.
 */
#include "ui/detector/BandOutline.h"

#include <cmath>

const std::vector<juce::Point<float>>& BandOutline::grow(const std::vector<juce::Point<float>>& points,
                                                        float distance)
{
    // clear keeps the capacity, so later calls with the same or fewer points reuse the storage.
    segments.clear();
    corners.clear();
    const auto n = points.size();
    for (size_t i = 0; i < n; ++i)
    {
        const auto a = points[i];
        // The modulo joins the last point back to the first, closing the polygon; a single point
        // gives one zero-length segment, which is dropped below.
        const auto b = points[(i + 1) % n];
        const auto dx = b.x - a.x;
        const auto dy = b.y - a.y;
        const auto length = std::sqrt(dx * dx + dy * dy);
        // The negated test also drops a NaN length, not only zero.
        if (!(length > 0.0f))
            continue;
        // Example: an edge from (0,0) to (10,0) with distance 2 gives the offset (0,2), so the
        // moved segment runs from (0,2) to (10,2).
        const juce::Point<float> offset { -dy / length * distance, dx / length * distance };
        segments.push_back({ a + offset, b + offset });
    }
    // corners is already empty here, so fewer than two segments yield no outline.
    if (segments.size() < 2)
        return corners;

    const auto m = segments.size();
    for (size_t i = 0; i < m; ++i)
    {
        const auto& s = segments[i];
        const auto& t = segments[(i + 1) % m];
        const auto r = s.end - s.start;
        const auto q = t.end - t.start;
        const auto cross = r.x * q.y - r.y * q.x;
        if (cross == 0.0f)
        {
            // Running on: one corner between the moved ends. Turning back (the band's ends, where
            // the lower edge meets the upper one): both ends, so a flat band keeps its full height
            // up to its end instead of tapering to a point.
            if (r.x * q.x + r.y * q.y >= 0.0f)
                corners.push_back((s.end + t.start) * 0.5f);
            else
            {
                corners.push_back(s.end);
                corners.push_back(t.start);
            }
            continue;
        }
        // s.start + u r = t.start + v q
        const auto w = t.start - s.start;
        // Cramer's rule: u is the position of the crossing along s and v along t, with 0 and 1 at
        // their ends.
        const auto u = (w.x * q.y - w.y * q.x) / cross;
        const auto v = (w.x * r.y - w.y * r.x) / cross;
        const auto crossing = s.start + r * u;
        const auto lengthS = std::sqrt(r.x * r.x + r.y * r.y);
        const bool withinBoth = u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
        // Example: lengthS 10 and distance 2; u = 1.15 lies 1.5 beyond s.end and is accepted,
        // while u = 1.3 lies 3 beyond and falls back to the bevel.
        const bool nearEnd = u >= 0.0f && (u - 1.0f) * lengthS <= distance;
        // A nearly parallel pair can give a huge or infinite crossing, which is bevelled instead.
        if ((withinBoth || nearEnd) && std::isfinite(crossing.x) && std::isfinite(crossing.y))
            corners.push_back(crossing);
        else
        {
            corners.push_back(s.end);
            corners.push_back(t.start);
        }
    }
    return corners;
}

void BandOutline::toPath(juce::Path& path) const
{
    path.clear();
    if (corners.empty())
        return;
    // Reserves about three path values per corner plus spare room, so the lineTo loop does not
    // grow the path.
    path.preallocateSpace(static_cast<int>(corners.size()) * 3 + 4);
    path.startNewSubPath(corners.front());
    for (size_t i = 1; i < corners.size(); ++i)
        path.lineTo(corners[i]);
    path.closeSubPath();
}
