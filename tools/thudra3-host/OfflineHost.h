#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

/** Runs the plug-in's processor over an audio file the way a host would, without a display.

    It creates the processor through the plug-in factory, picks the bus layout from the input
    file's channel count, restores a state or preset file (or says which "Init" preset the
    processor started from), sets host parameters by name, streams the file through
    processBlock in host-sized blocks and writes the output as WAV; it can save the resulting
    state. It adds no behaviour of its own beyond hosting.

    Nothing the user owns is put at risk: the input and state files are read only when they are
    regular files (a FIFO would block, a device never ends), the input through the sample
    decoder's checks; the output and the saved state are written beside their targets and moved
    over them only when the whole job succeeded, and never over a file the job reads, a folder
    or a special file. A refused or failed job leaves every file as it was.

    Every parameter is applied to the processor's host parameters and its data tree before the
    first block, so the first sample and a saved state both hold it.

    Message thread only.
*/
class OfflineHost
{
public:
    /** Largest state or preset file read: 1 GiB. */
    static constexpr juce::int64 maxStateFileBytes = juce::int64(1) << 30;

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
        std::function<bool()> interrupted;        ///< asked between blocks; true ends the job unwritten
    };

    /** Progress from 0 to 1, called between blocks. */
    using ProgressCallback = std::function<void(double)>;

    enum class MessageKind
    {
        note,   ///< what the job did: the state it started from, the file it wrote
        warning ///< something the user should fix, though the job goes on (a layer without its sample)
    };
    using MessageCallback = std::function<void(MessageKind, const juce::String&)>;

    /** Runs the whole job; a failed result carries a message for the user. */
    static juce::Result run(const Options& options, const ProgressCallback& progress = {},
                            const MessageCallback& message = {});

    /** One line per host parameter the plug-in uses: index, name, the values it takes with their
        unit, and its default. */
    static juce::StringArray describeParameters();
};
