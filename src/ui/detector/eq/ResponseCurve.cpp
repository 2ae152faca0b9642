/*
 * Chooses the points and frequencies at which the equaliser display samples its response curves,
 * and turns dB values into a path that can be filled against the 0 dB line.
 */
#include "ui/detector/eq/ResponseCurve.h"

#include "ui/detector/eq/EQDisplay.h"

#include <cmath>

namespace responsecurve
{
int pointCount(int width) noexcept
{
    // 1 / 1.03 rounded to nearest: a width of 400 gives 388.35 + 0.5, so 388 points.
    return width > 0 ? (int) ((float) width * 0.97087383f + 0.5f) : 0;
}

void frequencies(std::vector<float>& out, int count, float lo, float hi)
{
    out.resize((size_t) juce::jmax(0, count));
    if (count <= 0)
        return;
    const auto log2Lo = std::log2(lo);
    // Example: lo 20, hi 20000, count 4 gives a step of log2(1000) / 4 ≈ 2.49 octaves, so about
    // 20, 112, 632 and 3557 Hz.
    const auto step = std::log2(hi / lo) / (float) count;
    for (int k = 0; k < count; ++k)
        out[(size_t) k] = std::exp2(log2Lo + (float) k * step);
}

void buildPath(const float* valuesDb, int count, juce::Path& path, const plvq::DisplayAxisLinear& gainAxis,
               float width)
{
    path.clear();
    if (valuesDb == nullptr || count <= 0)
        return;
    const auto y0 = gainAxis.toPosition(0.0f);
    const auto y = [&](int i)
    {
        const auto p = gainAxis.toPosition(valuesDb[i]);
        return std::isfinite(p) ? p : y0;
    };
    // Starting at x = -1 and ending at width + 1 keeps the vertical closing lines outside the
    // visible area.
    path.startNewSubPath(-1.0f, y0);
    path.lineTo(-1.0f, y(0));
    for (int i = 0; i < count; ++i)
        path.lineTo((float) i * 1.03f, y(i));
    path.lineTo(width + 1.0f, y(count - 1));
    path.lineTo(width + 1.0f, y0);
}
} // namespace responsecurve

void createResponsePath(const std::vector<float>& valuesDb, juce::Path& path, const EQDisplay& display)
{
    responsecurve::buildPath(valuesDb.data(), (int) valuesDb.size(), path, display.gainAxis, (float) display.getWidth());
}
