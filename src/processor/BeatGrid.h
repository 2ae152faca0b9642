#pragma once

/** The beat grid of the trigger display: finds the samples of a block at which the host's
    musical position passes the next multiple of 1 / L beats (L = "timegrid" lines per beat, at
    most 8), so that the display can draw a line there; lines on whole beats are marked.

    Per block, beginBlock takes the transport (tempo and position, corrected to the chunk's first
    sample by the chunk offset); findLines then steps the position sample by sample. A transport
    that moved backwards sets the grid back without a burst of lines; without a position the grid
    rests for the block.

    Threads: audio thread (reset also while audio is stopped); no allocation. Units: positions
    and steps in beats, tempo in beats per minute, times in seconds, rates in Hz.
*/
class BeatGrid
{
public:
    static constexpr float maxLinesPerBeat = 8.0f;

    /** One grid line: the running time of its sample, and level 1 on a whole beat, else 0. */
    struct Line
    {
        double timeSeconds;
        float level;
    };

    /** Forgets the latest line (the grid position becomes -1). */
    void reset() noexcept;

    /** Sets up a block. hasPosition false, or a tempo or position that is not finite, rests the
        grid for this block. chunkOffset: samples of the host block before this chunk. */
    void beginBlock(double linesPerBeat, bool hasPosition, double bpm, double ppqPosition, int chunkOffset,
                    double sampleRate) noexcept;

    /** Steps numSamples samples; writes at most one line per sample into lines (room for
        capacity entries; lines beyond it are dropped) and returns the number written.
        blockTimeSeconds: running time of the block's first sample. */
    int findLines(int numSamples, double blockTimeSeconds, double sampleRate, Line* lines, int capacity) noexcept;

    /** Musical position of the latest line, in beats; -1 while there is none. */
    double getGridPosition() const noexcept { return gridPosition; }

private:
    double gridPosition = -1.0;
    double linesPerBeat = 0.0; ///< L, single precision widened
    double lineStep = 0.0;     ///< 1 / L in beats, single precision widened; 0 when L is 0
    double position = -1.0;    ///< musical position of the current sample
    double stepPerSample = 0.0; ///< 0 while the grid rests
};
