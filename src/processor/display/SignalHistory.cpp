/*
 * Keeps a chain of min/max rings for the detector signal. configure sizes and links the levels;
 * addBlock folds samples into level-0 points, and addMinMax carries each completed point up the
 * chain. getPoints picks one level and reads a time span out of its ring. Ring slots and running
 * values are shared between the audio-thread writer and the message-thread reader without a lock,
 * guarded only by the busy and new-data flags.
 */
#include "processor/display/SignalHistory.h"

#include <algorithm>
#include <cmath>
#include <limits>

void SignalHistory::configure (int newPointsPerSecond, float newSeconds, double newSampleRate)
{
    sampleRate = std::max (newSampleRate, 1000.0);
    inverseRate = 1.0 / sampleRate;
    seconds = newSeconds;
    pointsPerSecond = std::max (1, newPointsPerSecond);

    // 1/p in single precision times the rate: 110 samples per point at 44100 Hz.
    const int levelZeroFactor = std::max (1, (int) ((double) (1.0f / (float) pointsPerSecond) * sampleRate + 0.5));
    // Ring size for the requested span: 10.1 s at 44100 Hz with factor 110 gives 4049 + 1 = 4050
    // points.
    int n = (int) ((double) seconds * sampleRate / levelZeroFactor) + 1;
    // A history too short to hold one second of points builds no level at all.
    if (n < pointsPerSecond)
        return;

    // Each further level halves the ring (plus one) and doubles the factor, so all cover about the
    // same span: 4050, 2026, 1014 and 508 points at factors 110, 220, 440 and 880; 255 would fall
    // below 400, so four levels.
    for (size_t k = 0;; ++k)
    {
        if (levels.size() < k + 1)
        {
            auto level = std::make_unique<Level>();
            level->lowerRing.setSize (1, n);
            level->upperRing.setSize (1, n);
            level->lowerRing.clear();
            level->upperRing.clear();
            level->inputsPerPoint = k == 0 ? levelZeroFactor : 2;
            level->factor = levelZeroFactor << k;
            level->countdown = level->inputsPerPoint;
            levels.push_back (std::move (level));
        }
        if (k > 0)
            levels[k - 1]->next = levels[k].get();

        if (n / 2 + 1 < pointsPerSecond)
            break;
        n = n / 2 + 1;
    }
}

void SignalHistory::setSampleRate (double newSampleRate)
{
    if (newSampleRate == sampleRate)
        return;
    levels.clear();
    configure (pointsPerSecond, seconds, newSampleRate);
}

void SignalHistory::storePoint (Level& level, double t) noexcept
{
    level.lowerRing.setSample (0, level.writeSlot, level.runningMin);
    level.upperRing.setSample (0, level.writeSlot, level.runningMax);
    level.lastTime = t;
    level.writeSlot = level.writeSlot + 1 < level.getSize() ? level.writeSlot + 1 : 0;
}

void SignalHistory::completeLevelZeroPoint (double t) noexcept
{
    auto& level = *levels.front();
    storePoint (level, t);
    if (level.next != nullptr)
        addMinMax (level.next, level.runningMin, std::max (level.runningMax, level.runningMin), t);
}

void SignalHistory::addMinMax (Level* level, float lower, float upper, double t) noexcept
{
    for (; level != nullptr; level = level->next)
    {
        level->runningMin = std::min (lower, level->runningMin);
        level->runningMax = std::max (upper, level->runningMax);
        // Post-decrement: with inputsPerPoint 2, the first input leaves countdown at 1 and
        // returns; the second reaches 0 and completes the point.
        if (level->countdown-- > 1)
            return;

        storePoint (*level, t);
        lower = level->runningMin;
        upper = std::max (level->runningMax, level->runningMin);
        level->runningMin = 1e8f;
        level->runningMax = -1e8f;
        level->countdown = level->inputsPerPoint;
    }
}

void SignalHistory::addBlock (const float* samples, int count, double startTime) noexcept
{
    // Raised for the whole block, so the reader's isBusy check skips reading while the rings
    // change.
    busy.store (true, std::memory_order_release);
    const double endTime = count * inverseRate + startTime;

    if (! levels.empty() && count > 0)
    {
        auto& level = *levels.front();
        const int m = level.inputsPerPoint;
        bool completed = false;
        int i = 0;
        double t = startTime;

        // A countdown strictly between 0 and m means the previous block left a point unfinished; 0
        // (just completed) and m (fresh) both start a clean point.
        if (level.countdown > 0 && level.countdown < m)
        {
            const int k = std::min (level.countdown, count);
            const auto range = juce::FloatVectorOperations::findMinAndMax (samples, k);
            level.runningMin = std::min (level.runningMin, range.getStart());
            level.runningMax = std::max (level.runningMax, range.getEnd());
            level.countdown -= k;
            if (level.countdown == 0)
            {
                t = startTime + k * inverseRate;
                completeLevelZeroPoint (t);
                completed = true;
                i = k;
            }
            else
            {
                // The whole block fits inside the pending point, so the loop and the tail below
                // are skipped.
                i = count;
            }
        }

        // With m 110 and a 512-sample block and nothing pending, points complete at 0, 110, 220
        // and 330; the 72 samples left go to the tail, which sets countdown to 38 for the next
        // block.
        for (; i <= count - m; i += m)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (samples + i, m);
            level.runningMin = range.getStart();
            level.runningMax = range.getEnd();
            t = t + m * inverseRate;
            completeLevelZeroPoint (t);
            completed = true;
        }

        if (i < count)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (samples + i, count - i);
            level.runningMin = range.getStart();
            level.runningMax = range.getEnd();
            level.countdown = m - (count - i);
        }

        // The flag is raised only when a level-0 point completed, while latestTime advances on
        // every call.
        if (completed)
            newData.store (true, std::memory_order_release);
    }

    latestTime.store (endTime, std::memory_order_release);
    busy.store (false, std::memory_order_release);
}

namespace
{
/** trunc (x) as an int, or false when x is not finite or beyond the int range (a display range
    from a tree value far outside the history). */
bool truncateToInt (double x, int& result) noexcept
{
    // Half the int range keeps writeSlot - back, and the later + size, inside int.
    if (! std::isfinite (x) || std::abs (x) > (double) std::numeric_limits<int>::max() / 2)
        return false;
    result = (int) x;
    return true;
}
} // namespace

void SignalHistory::getPoints (std::vector<PreTriggerPoint>& out, double a, double b, double runningTime) const
{
    if (levels.empty() || ! std::isfinite (a) || ! std::isfinite (b) || ! std::isfinite (runningTime))
        return;

    b = std::max (b, a);
    // Samples per point that give pointsPerSecond points over the range; the chosen level is the
    // last whose factor does not exceed it. A 2 s range at 44100 Hz with 400 gives q 221, so level
    // 1 (factor 220) and about 400 points.
    const double q = std::floor ((b - a) * sampleRate / pointsPerSecond + 0.5);

    size_t chosen = levels.size() - 1;
    for (size_t k = 0; k < levels.size(); ++k)
    {
        if ((double) levels[k]->factor > q)
        {
            // Level 0 is kept even when its factor exceeds q, so very short ranges give fewer
            // points.
            chosen = k == 0 ? 0 : k - 1;
            break;
        }
    }

    const auto& level = *levels[chosen];
    if (level.lastTime < 0.0)
        return;

    const double pointsPerSecondHere = sampleRate / level.factor;
    const int size = level.getSize();
    const int writeSlot = level.writeSlot;
    const double latest = latestTime.load (std::memory_order_acquire);

    // The ring slot of time runningTime + x; false when it lies outside the ring.
    auto slotAt = [&] (double x, int& slot)
    {
        int back = 0;
        if (! truncateToInt ((latest - (runningTime + x)) * pointsPerSecondHere, back))
            return false;
        slot = writeSlot - back;
        if (slot < 0)
            slot += size;
        // A time more than one ring length back stays negative after the single wrap and is
        // rejected.
        return slot >= 0 && slot < size;
    };

    int s = 0, e = 0;
    if (! slotAt (a, s) || ! slotAt (b, e))
        return;
    // c counts the points from slot s up to the newest; it is a full ring when s equals writeSlot.
    int c = writeSlot - s;
    if (c <= 0)
        c += size;

    const double d = level.factor * inverseRate;
    // Stored times are completion times, so lastTime - c * d is the start of slot s's interval,
    // which is what each record's time holds.
    double t = level.lastTime - c * d;
    const float* lower = level.lowerRing.getReadPointer (0);
    const float* upper = level.upperRing.getReadPointer (0);

    auto append = [&] (int slot)
    {
        out.push_back ({ t, lower[slot], std::max (upper[slot], lower[slot]) });
        t += d;
    };

    if (e > s)
    {
        for (int slot = s; slot < e; ++slot)
            append (slot);
    }
    else if (e < s)
    {
        for (int slot = s; slot < size; ++slot)
            append (slot);
        for (int slot = 0; slot < e; ++slot)
            append (slot);
    }
}
