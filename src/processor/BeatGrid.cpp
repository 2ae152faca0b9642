/*
 * Advances the host's musical position sample by sample and reports where it crosses each grid
 * line. beginBlock clamps the line count, places the position at the chunk's first sample and sets
 * the step, or rests the grid. findLines then steps the position and writes the lines into the
 * caller's buffer.
 */
#include "processor/BeatGrid.h"

#include <algorithm>
#include <cmath>

void BeatGrid::reset() noexcept
{
    gridPosition = -1.0;
    stepPerSample = 0.0;
}

void BeatGrid::beginBlock(double requestedLinesPerBeat, bool hasPosition, double bpm, double ppqPosition,
                          int chunkOffset, double sampleRate) noexcept
{
    float lines = static_cast<float>(requestedLinesPerBeat);
    // The negated comparison also catches NaN, which compares false with everything.
    if (! (lines > 0.0f)) // negative or not a number
        lines = 0.0f;
    lines = std::min(lines, maxLinesPerBeat);

    linesPerBeat = static_cast<double>(lines);
    lineStep = lines > 0.0f ? static_cast<double>(1.0f / lines) : 0.0;

    // A line count of 0 also forgets gridPosition, unlike the rest below, which keeps it.
    if (lines == 0.0f)
    {
        gridPosition = -1.0;
        position = -1.0;
        stepPerSample = 0.0;
        return;
    }

    if (! hasPosition || ! std::isfinite(bpm) || ! std::isfinite(ppqPosition) || ! (sampleRate > 0.0))
    {
        position = -1.0;
        stepPerSample = 0.0;
        return;
    }

    const double beatsPerSecond = bpm / 60.0;
    position = ppqPosition + beatsPerSecond * static_cast<double>(chunkOffset) / sampleRate;
    stepPerSample = beatsPerSecond / sampleRate;

    // For example, position 2.3 at L = 4 gives floor(9.2) = 9, which is 2.25. Lowering
    // gridPosition after a backward jump avoids silence until the old line is reached again.
    const double lineAtOrBefore = std::floor(position * linesPerBeat) * lineStep;
    if (gridPosition == -1.0 || lineAtOrBefore < gridPosition)
        gridPosition = lineAtOrBefore;
}

int BeatGrid::findLines(int numSamples, double blockTimeSeconds, double sampleRate, Line* lines,
                        int capacity) noexcept
{
    // A resting grid writes nothing and leaves the position where it was.
    if (stepPerSample == 0.0)
        return 0;

    int count = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        // The test of sample i uses the position after i + 1 steps.
        position += stepPerSample;
        const double next = gridPosition + lineStep;
        if (position > next)
        {
            if (count < capacity)
            {
                const float nextSingle = static_cast<float>(next);
                // Whole beat when the single-precision position lies less than 0.01 beats above an
                // integer.
                const bool onBeat = nextSingle - std::floor(nextSingle) < 0.01f;
                lines[count++] = { blockTimeSeconds + static_cast<double>(i) / sampleRate, onBeat ? 1.0f : 0.0f };
            }
            // Snapping to the nearest line keeps a far forward jump from firing on each following
            // sample: at L = 4, position 7.26 gives 7.25.
            gridPosition = std::round(position * linesPerBeat) * lineStep;
        }
    }
    return count;
}
