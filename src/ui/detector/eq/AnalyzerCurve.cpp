/*
 * Turns published spectrum blobs into point records and outlines a pixel curve as a chain of
 * closed segment shapes. decode copies the raw bytes of the block, so the record layout must match
 * what the processor wrote.
 */
#include "ui/detector/eq/AnalyzerCurve.h"

#include <cmath>
#include <cstring>

namespace analyzercurve
{
void decode(const juce::var& vd, std::vector<AnalyzerPoint>& out)
{
    out.clear();
    const auto* block = vd.getBinaryData();
    if (block == nullptr)
        return;
    // The count rounds down: a 100-byte block of 12-byte records would give 8 records.
    const auto count = block->getSize() / sizeof(AnalyzerPoint);
    out.resize(count);
    if (count > 0)
        std::memcpy(out.data(), block->getData(), count * sizeof(AnalyzerPoint));
}

float safeY(float y) noexcept
{
    return std::isnormal(y) ? y : 0.0f;
}

void addOutline(juce::Path& path, const float* xs, const float* ys, int count)
{
    if (xs == nullptr || ys == nullptr || count < 2)
        return;
    juce::Point<float> s { juce::jmin(xs[0], 0.0f), safeY(ys[0]) };
    for (int i = 1; i < count; ++i)
    {
        const juce::Point<float> e { xs[i], safeY(ys[i]) };
        const auto length = s.getDistanceFrom(e);
        if (length >= 0.1f && std::isfinite(length))
        {
            // Each outline is built from the unit direction u and its normal n. Its corners lie
            // 1/2 and 1/6 px out from the end points, which makes the bevels.
            const auto u = (e - s) / length;
            const juce::Point<float> n { -u.y, u.x };
            path.startNewSubPath(s - u / 6.0f + n / 2.0f);
            path.lineTo(s - u / 2.0f + n / 6.0f);
            path.lineTo(s - u / 2.0f - n / 6.0f);
            path.lineTo(s - u / 6.0f - n / 2.0f);
            path.lineTo(e + u / 6.0f - n / 2.0f);
            path.lineTo(e + u / 2.0f - n / 6.0f);
            path.lineTo(e + u / 2.0f + n / 6.0f);
            path.lineTo(e + u / 6.0f + n / 2.0f);
            path.closeSubPath();
        }
        // The next segment starts at this point even when this segment was skipped, so a run of
        // tiny steps still joins up.
        s = e;
    }
}
} // namespace analyzercurve
