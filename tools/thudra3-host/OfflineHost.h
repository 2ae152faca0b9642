#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <map>
#include <vector>

/** Runs the plug-in's processor over an audio file the way a host would, without a display.

    It creates the processor through the plug-in factory, picks the bus layout from the
    input file's channel count, optionally restores a state or preset file, sets host
    parameters by name, streams the file through processBlock in host-sized blocks and writes
    the output as WAV; it can save the resulting state. It adds no behaviour of its own
    beyond hosting. Message thread only.
*/
class OfflineHost
{
public:
    struct Options
    {
        juce::File input;
        juce::File output;
        juce::File stateIn;                       ///< state chunk or preset file to restore, optional
        juce::File stateOut;                      ///< where to save the state afterwards, optional
        std::vector<std::pair<juce::String, juce::String>> parameters; ///< name, value text
        int blockSize = 512;
        int outputChannels = 0;                   ///< 0: as many as the input has
        int bitsPerSample = 32;                   ///< 16, 24 or 32 (float)
        double tailSeconds = 0.0;                 ///< silence processed after the file ends
        double bpm = 120.0;
    };

    /** Progress from 0 to 1, called between blocks. */
    using ProgressCallback = std::function<void(double)>;

    /** Runs the whole job; a failed result carries a message for the user. */
    static juce::Result run(const Options& options, const ProgressCallback& progress = {});

    /** One line per host parameter: index, name, current value text. */
    static juce::StringArray describeParameters();
};
