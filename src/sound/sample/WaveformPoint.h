#pragma once

/** One point of a waveform overview: the smallest and largest sample value of a run of samples
    that starts at position (in samples of the sample). A point outside the audio is 0, 0. */
struct WaveformPoint
{
    double position = 0.0;
    float minimum = 0.0f;
    float maximum = 0.0f;
};
