#pragma once

#include <vector>

/** A window table for spectrum frames.

    Kinds: 0 Hann, 1 Hamming, 2 Blackman, 3 Blackman-Harris, 4 Blackman-Nuttall; `build` leaves
    the values untouched for any other kind. Values are computed in double precision at
    phi = 2 pi n / (size - 1) and stored as float.

    Threads: message thread (build allocates); the values are then read by the audio thread.
*/
class AnalyzerWindow
{
public:
    enum Kind
    {
        hann = 0,
        hamming = 1,
        blackman = 2,
        blackmanHarris = 3,
        blackmanNuttall = 4
    };

    AnalyzerWindow() = default;
    AnalyzerWindow (int windowKind, int windowSize) : kind (windowKind), size (windowSize) {}

    /** Fills the values for the stored kind and size (a size below 1 gives no values; a
        one-point window is 1). */
    void build();

    std::vector<float> values;
    int kind = blackmanHarris;
    int size = 0;
};
