#pragma once

#include "processor/display/PreTriggerPoint.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>
#include <vector>

/** The detector signal of the last ~10 s as min/max points at several resolutions: level 0 takes
    about 400 points per second from the samples, every further level folds two points of the
    level below into one. The reader takes the coarsest level that still gives at least the
    points-per-second count over the displayed range, so a range of 0.1 s and one of 10 s both
    come out as a few hundred points.

    Threads: configure on the message thread while no block is processed (prepare); addBlock on
    the audio thread (no allocation); getPoints on the message thread, skipped by the caller while
    isBusy(). No lock: a block fed during a read may tear the points read, and the next publish
    replaces them. Times in seconds on the processor's running clock, values linear.
*/
class SignalHistory
{
public:
    /** One resolution: two rings of N points (lower and upper values). */
    struct Level
    {
        Level* next = nullptr;
        juce::AudioBuffer<float> lowerRing;
        juce::AudioBuffer<float> upperRing;
        int inputsPerPoint = 2;
        int factor = 1;  ///< input samples per point
        double lastTime = -1.0;
        int writeSlot = 0;
        int countdown = 2;
        float runningMin = 1e8f;
        float runningMax = -1e8f;

        int getSize() const noexcept { return lowerRing.getNumSamples(); }
    };

    /** Sample rate 44100, no levels. */
    SignalHistory() = default;

    /** Builds the levels that do not exist yet for p points per second over s seconds at rate r
        (at least 1000 Hz). Message thread, no block running. */
    void configure (int pointsPerSecond, float seconds, double sampleRate);
    /** Prepare: a different rate deletes every level and builds them anew (empty); an equal rate
        keeps the history. */
    void setSampleRate (double sampleRate);

    /** Feeds one block of the detector signal whose first sample lies at startTime. Audio thread. */
    void addBlock (const float* samples, int count, double startTime) noexcept;

    /** Appends to out the points from runningTime + rangeStart to runningTime + rangeEnd, oldest
        first; nothing when the range does not lie within the history. Message thread. */
    void getPoints (std::vector<PreTriggerPoint>& out, double rangeStart, double rangeEnd, double runningTime) const;

    bool hasNewData() const noexcept { return newData.load (std::memory_order_acquire); }
    void clearNewData() noexcept { newData.store (false, std::memory_order_release); }
    bool isBusy() const noexcept { return busy.load (std::memory_order_acquire); }

    int getNumLevels() const noexcept { return (int) levels.size(); }
    const Level& getLevel (int index) const noexcept { return *levels[(size_t) index]; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getLatestTime() const noexcept { return latestTime.load(); }

private:
    /** Completes the point being built on level 0 at time t and cascades it. */
    void completeLevelZeroPoint (double t) noexcept;
    /** Folds a completed point of the level below into level and on, as far as points complete. */
    static void addMinMax (Level* level, float lower, float upper, double t) noexcept;
    static void storePoint (Level& level, double t) noexcept;

    double sampleRate = 44100.0;
    double inverseRate = 1.0 / 44100.0;
    int pointsPerSecond = 400;
    std::vector<std::unique_ptr<Level>> levels;
    std::atomic<bool> newData { false };
    float seconds = 10.1f;
    std::atomic<double> latestTime { 0.0 };
    std::atomic<bool> busy { false };
};
