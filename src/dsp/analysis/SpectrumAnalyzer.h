#pragma once

#include "dsp/analysis/AnalyzerWindow.h"
#include "dsp/analysis/HeldSpectrumExchange.h"
#include "dsp/analysis/RealFft.h"

#include <array>
#include <memory>
#include <vector>

/** Turns a stream of mono samples into a power spectrum with decaying peak hold and hands it
    out as log-spaced (frequency, level) points for the equaliser display.

    Every hop of (int) (sampleRate / frameRate) samples the last N samples are windowed
    (Blackman-Harris), transformed, and their power per bin, (re^2 + im^2) / (N/2)^2, is merged
    into the held spectrum: held = max (held * g^2 + 1e-18, power) with
    g = 10^(-0.1 * hop * decayRate / sampleRate). Bin 0 carries DC and Nyquist together.

    Threads: construction and destruction on the message thread (all buffers and the four FFT
    plans are made here, for the largest size). `setFftSize`, `setRates`, `setDecay`,
    `takeFramePhaseFrom` and `pushSamples` run on the thread that feeds samples (the audio
    thread, or the message thread while audio is stopped); none of them allocates, locks or
    resizes a buffer. `getSpectrumPoints` runs on one reader thread (the message thread's timer)
    and reads the latest complete held spectrum through a lock-free hand-over.

    Units: sample and frame rates in Hz, decay as set by the display (0 holds peaks for ever),
    decay rate in dB per second, point levels in dB.
*/
class SpectrumAnalyzer
{
public:
    struct Point
    {
        double frequencyHz;
        float levelDb;
    };

    static constexpr std::array<int, 4> fftSizes { 4096, 8192, 16384, 32768 };
    static constexpr int maxFftSize = 32768;
    static constexpr float silentHeldValue = 1.0e-16f;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();

    /** Takes the FFT size: one of fftSizes, other values rounded up to the next of them (and
        down to the largest). A new size restarts the frames and clears the held spectrum. */
    void setFftSize (int n) noexcept;

    /** Takes the sample rate (44100 when not above 0) and frame rate (1 frame per second when
        not above 0). A change restarts the frames and clears the held spectrum. */
    void setRates (double sampleRate, double frameRate) noexcept;

    /** Takes the decay setting (0 holds peaks for ever; negative or NaN is taken as 0) and
        recomputes the decay rate. The held spectrum is kept. */
    void setDecay (float decay) noexcept;

    /** Continues the other analyser's frame counting, so both produce frames at the same
        samples (one analyser fed before the input filter chain, one after it). */
    void takeFramePhaseFrom (const SpectrumAnalyzer& other) noexcept;

    /** Feeds count samples; runs one frame per completed hop. Non-finite samples enter as 0 and
        magnitudes beyond 1e8 are clipped, so one bad sample cannot freeze the display. */
    void pushSamples (const float* samples, int count) noexcept;

    /** Clears points and fills it with log-spaced points from minFrequency to maxFrequency:
        one per bin while the log step is finer than a bin, then one per log step carrying the
        loudest bin of its interval. Nothing is produced unless 0 < minFrequency < maxFrequency
        and numPoints >= 2. */
    void getSpectrumPoints (std::vector<Point>& points, float minFrequency, float maxFrequency, float numPoints);

    int getFftSize() const noexcept { return fftSize; }
    int getHopSamples() const noexcept { return hopSamples; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getFrameRate() const noexcept { return frameRate; }
    float getDecay() const noexcept { return decay; }
    float getDecayRate() const noexcept { return decayRate; }

    /** True once a frame's largest held value has reached 1e-15. */
    bool hasSignal() const noexcept { return signalFlag != 0; }

    /** The held spectrum as the feeding thread sees it (fftSize / 2 values); for tests. */
    const float* getHeldSpectrum() const noexcept { return held.data(); }

    /** The power of the latest frame (fftSize / 2 values); for tests. */
    const float* getFramePower() const noexcept { return framePower.data(); }

private:
    static int sizeIndexFor (int n) noexcept;
    void updateDecayRate() noexcept;
    void restart() noexcept;
    void runFrame() noexcept;
    void publishHeld() noexcept;

    int samplesSinceFrame = 0;
    int writePosition = 0;
    int fftSize = 0;
    int sizeIndex = 0;
    int hopSamples = 1;
    double frameRate = 0.0;
    int signalFlag = 0;

    std::vector<float> inputRing;  // maxFftSize; fftSize in use
    std::vector<float> framePower; // maxFftSize / 2; fftSize / 2 in use
    std::vector<float> held;       // maxFftSize / 2; fftSize / 2 in use
    std::array<AnalyzerWindow, fftSizes.size()> windows;
    std::array<std::unique_ptr<plvq::RealFft>, fftSizes.size()> ffts;

    double sampleRate = 0.0;
    float decay = 20.0f;
    float decayRate = 0.0f;

    HeldSpectrumExchange exchange { maxFftSize / 2 };
};
