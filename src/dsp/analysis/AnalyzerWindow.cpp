#include "dsp/analysis/AnalyzerWindow.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void AnalyzerWindow::build()
{
    // Cosine-sum windows: w(n) = a0 - a1 cos phi + a2 cos 2 phi - a3 cos 3 phi.
    struct Terms
    {
        double a0, a1, a2, a3;
    };
    static constexpr Terms terms[] = {
        { 0.5, 0.5, 0.0, 0.0 },                              // Hann
        { 0.53836, 0.46164, 0.0, 0.0 },                      // Hamming
        { 0.42, 0.5, 0.08, 0.0 },                            // Blackman
        { 0.35875, 0.48829, 0.14128, 0.01168 },              // Blackman-Harris
        { 0.3635819, 0.4891775, 0.1365995, 0.0106411 },      // Blackman-Nuttall
    };

    if (kind < 0 || kind >= (int) std::size (terms))
        return;

    const int n = std::max (0, size);
    values.resize ((size_t) n);

    if (n == 1)
    {
        values[0] = 1.0f; // 2 pi n / (size - 1) has no value for one point
        return;
    }

    const auto& t = terms[kind];
    const double twoPi = 6.283185307179586476925286766559;

    for (int i = 0; i < n; ++i)
    {
        const double phi = twoPi * i / (n - 1);
        values[(size_t) i] = (float) (t.a0 - t.a1 * std::cos (phi) + t.a2 * std::cos (2.0 * phi) - t.a3 * std::cos (3.0 * phi));
    }
}
