#pragma once

#include "processor/mix/GainSmoother.h"

#include <vector>

/** The output mix: the dry input and the generated (wet) signal, each with its own 2 ms gain
    ramp, summed into the output channels. In "sum" mode ("dryWetMode" 0) "leveldry" and
    "levelwet" set the two gains independently (the level floor, -80 dB, is silence); in "blend"
    mode "drywet" cross-fades from input to generated sound, with "levelwet" as the generated
    level. A mono input is heard on both sides of a stereo output.

    The first targets after `prepare` or `reset` are the gains from the first sample on (a stream
    never starts with a fade from unity); a change of the settings within the stream ramps.

    The block routine calls `setTargets` every block and, unless "listen" is on, adds the file
    preview to the wet buffer and then calls `process`. The output is mended on the way out: a
    sample that is not finite (NaN or infinity from the host's input or from the generator)
    becomes 0.

    Threads: `prepare` and `reset` while audio is stopped; the rest on the audio thread, no allocation.
    Units: levels in dB, "drywet" in percent, gains linear.
*/
class OutputMix
{
public:
    static constexpr int maxChannels = 2;
    /** The lower end of the "leveldry" and "levelwet" range, shown as "off". */
    static constexpr float levelFloorDb = -80.0f;

    struct Settings
    {
        int dryWetMode = 0;           ///< 0 sum, anything else blend
        float levelDryDb = -80.0f;    ///< "leveldry"
        float levelWetDb = 0.0f;      ///< "levelwet"
        float dryWetPercent = 100.0f; ///< "drywet"
        bool presetLoading = false;   ///< while a preset file loads the targets stay as they were
    };

    /** Sets both smoothers' rate and length, so that the next targets are taken at once; sizes
        the gain scratch for blocks of up to maxBlockSamples. Allocates. */
    void prepare (double sampleRate, int maxBlockSamples);

    /** Stops the ramps; the next targets are taken at once. */
    void reset() noexcept;

    /** The dry and wet gain targets from the settings (nothing while a preset loads). */
    void setTargets (const Settings& settings) noexcept;

    /** out[c] = in[c] x dry gain + wet[c] x wet gain for c < numOutputs, where in[c] is
        audio[min (c, numInputs - 1)]; both ramps advance by numSamples. audio holds the input
        in channels 0 .. numInputs - 1 and receives the output in 0 .. numOutputs - 1 (at most
        maxChannels each); wet has numOutputs channels. Blocks longer than prepared are done in
        pieces. */
    void process (float* const* audio, int numInputs, int numOutputs, const float* const* wet,
                  int numSamples) noexcept;

    const GainSmoother& getDrySmoother() const noexcept { return drySmoother; }
    const GainSmoother& getWetSmoother() const noexcept { return wetSmoother; }

    /** The gains that setTargets would aim at, for tests and the display. */
    static void targetGains (const Settings& settings, float& dryGain, float& wetGain) noexcept;

private:
    void processPiece (float* const* audio, int numInputs, int numOutputs, const float* const* wet,
                       int offset, int numSamples) noexcept;

    GainSmoother drySmoother;
    GainSmoother wetSmoother;
    std::vector<float> dryGains; // per-sample gains of one piece, sized by prepare
    std::vector<float> wetGains;
};
