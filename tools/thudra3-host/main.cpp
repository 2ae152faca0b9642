// thudra3-host: runs the plug-in over an audio file from the command line, headless.

#include "OfflineHost.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <iostream>
#include <unistd.h>

namespace
{
// Printed to standard output for --help, and appended to the error on standard error when the
// command line is malformed or lacks --input or --output.
const char* const usage =
    "usage: thudra3-host --input IN --output OUT.wav [options]\n"
    "       thudra3-host --list-params\n"
    "\n"
    "  --input FILE        audio file to process (WAV, AIFF, FLAC, Ogg Vorbis; 1 or 2 channels)\n"
    "  --output FILE       WAV file to write (a new name or a file to replace once the job succeeded)\n"
    "  --state FILE        state chunk or preset file to restore before processing\n"
    "                      (without it the plug-in starts from its Init preset)\n"
    "  --save-state FILE   write the plug-in's state after processing, --param values included\n"
    "  --param NAME=VALUE  set a host parameter by name to a number in its unit or a word such as\n"
    "                      off (repeatable; --list-params shows names, ranges and defaults)\n"
    "  --block N           host block size in samples (default 512)\n"
    "  --channels N        output channels, 1 or 2 (default: as the input)\n"
    "  --bits N            output bit depth: 16, 24 or 32 float (default 32)\n"
    "  --tail SECONDS      silence processed after the input ends (default 0)\n"
    "  --bpm N             host tempo (default 120)\n"
    "  --quiet             no progress bar and no report, only warnings and errors\n";

// Set only by requestInterrupt and read between blocks through options.interrupted; a volatile
// sig_atomic_t is the type the C standard lets a signal handler assign.
volatile std::sig_atomic_t interruptRequested = 0;

// Installed with std::signal, hence C linkage; it only raises the flag, leaving the job to stop at
// the next check between blocks.
extern "C" void requestInterrupt(int)
{
    interruptRequested = 1;
}

// Returns the exit status 1 so that callers can write "return fail(...)".
int fail(const juce::String& message)
{
    std::cerr << "thudra3-host: " << message << "\n";
    return 1;
}

/** Draws a one-line progress bar on standard error when it is a terminal. */
class ProgressBar
{
public:
    // Drawn only when enabled and standard error is a terminal, so redirected logs get no
    // carriage-return lines.
    explicit ProgressBar(bool enabled) : shown(enabled && isatty(STDERR_FILENO)) {}
    ~ProgressBar()
    {
        // Ends the bar's line only when something was drawn, so later output starts on a fresh
        // line.
        if (shown && drawn >= 0)
            std::cerr << "\n";
    }

    void update(double fraction)
    {
        // Truncates and clamps, e.g. 0.456 gives 45; a call that lands on the percent already
        // drawn writes nothing.
        const int percent = juce::jlimit(0, 100, (int) (fraction * 100.0));
        if (!shown || percent == drawn)
            return;
        drawn = percent;
        // With 45 percent, 45 * 40 / 100 gives 18 '#' and 22 spaces.
        const int width = 40, filled = percent * width / 100;
        std::cerr << "\r[" << std::string((size_t) filled, '#') << std::string((size_t) (width - filled), ' ') << "] "
                  << percent << "%" << std::flush;
    }

private:
    bool shown;
    // -1 means nothing drawn yet, so the first call at 0 percent still draws.
    int drawn = -1;
};

bool parseInt(const juce::String& text, int& out)
{
    // Digits only, so signs are refused; at most 9 digits keeps the value below 2^31, e.g.
    // 999999999 fits in an int.
    if (!text.containsOnly("0123456789") || text.isEmpty() || text.length() > 9)
        return false;
    out = text.getIntValue();
    return true;
}

bool parseDouble(const juce::String& text, double& out)
{
    // Digits and dots only, so negative numbers and exponents are refused.
    if (!text.containsOnly("0123456789.") || text.isEmpty() || text.length() > 15)
        return false;
    out = text.getDoubleValue();
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    OfflineHost::Options options;
    bool quiet = false, listParams = false, haveInput = false, haveOutput = false;
    // Relative paths given on the command line are resolved against this folder.
    const juce::File here = juce::File::getCurrentWorkingDirectory();

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        // Consumes the following word as this option's value, advancing i; false when the option
        // is the last word.
        auto next = [&](juce::String& value) {
            if (i + 1 >= argc)
                return false;
            value = juce::String(argv[++i]);
            return true;
        };
        juce::String value;

        if (arg == "--help" || arg == "-h")
        {
            std::cout << usage;
            return 0;
        }
        // --quiet and --list-params take no value; any other word must be followed by one, so an
        // unknown option at the end reports a missing value, and one in the middle reaches the
        // last branch.
        if (arg == "--quiet")
            quiet = true;
        else if (arg == "--list-params")
            listParams = true;
        else if (!next(value))
            return fail("unknown option or missing value: " + arg + "\n" + usage);
        else if (arg == "--input")
            options.input = here.getChildFile(value), haveInput = true;
        else if (arg == "--output")
            options.output = here.getChildFile(value), haveOutput = true;
        else if (arg == "--state")
            options.stateIn = here.getChildFile(value);
        else if (arg == "--save-state")
            options.stateOut = here.getChildFile(value);
        else if (arg == "--param")
        {
            // Splits at the first '=', so "gain=-3" gives ("gain", "-3") and the value text may
            // itself contain '='; an empty value is kept.
            if (!value.containsChar('=') || value.upToFirstOccurrenceOf("=", false, false).isEmpty())
                return fail("--param takes NAME=VALUE, got '" + value + "'");
            options.parameters.emplace_back(value.upToFirstOccurrenceOf("=", false, false).trim(),
                                            value.fromFirstOccurrenceOf("=", false, false).trim());
        }
        else if (arg == "--block")
        {
            if (!parseInt(value, options.blockSize))
                return fail("--block takes a whole number");
        }
        else if (arg == "--channels")
        {
            if (!parseInt(value, options.outputChannels) || options.outputChannels < 1 || options.outputChannels > 2)
                return fail("--channels takes 1 or 2");
        }
        else if (arg == "--bits")
        {
            if (!parseInt(value, options.bitsPerSample))
                return fail("--bits takes 16, 24 or 32");
        }
        else if (arg == "--tail")
        {
            if (!parseDouble(value, options.tailSeconds))
                return fail("--tail takes a number of seconds");
        }
        else if (arg == "--bpm")
        {
            if (!parseDouble(value, options.bpm) || options.bpm < 1.0 || options.bpm > 999.0)
                return fail("--bpm takes a tempo from 1 to 999");
        }
        else
            return fail("unknown option: " + arg + "\n" + usage);
    }

    // Listing wins: it exits 0 without running a job, whatever else was given.
    if (listParams)
    {
        std::cout << "  #  name              values                          default\n";
        for (const auto& line : OfflineHost::describeParameters())
            std::cout << line << "\n";
        return 0;
    }
    if (!haveInput || !haveOutput)
        return fail(juce::String("--input and --output are required\n") + usage);

    // Ctrl-C ends the job between two blocks, so that the temporary output goes and any old one stays.
    std::signal(SIGINT, requestInterrupt);
    std::signal(SIGTERM, requestInterrupt);
    // Polled between blocks; once true the job ends without writing the output.
    options.interrupted = [] { return interruptRequested != 0; };

    juce::StringArray notes;
    const auto report = [&notes](OfflineHost::MessageKind kind, const juce::String& text)
    {
        // Warnings reach standard error at once, even with --quiet; notes wait until the bar is
        // gone and are printed to standard output.
        if (kind == OfflineHost::MessageKind::warning)
            std::cerr << "thudra3-host: warning: " << text << "\n";
        else
            notes.add(text);
    };

    juce::Result result = juce::Result::ok();
    {
        // Scoped so the bar's destructor closes its line before the notes are printed.
        ProgressBar bar(!quiet);
        result = OfflineHost::run(options, [&bar](double f) { bar.update(f); }, report);
    }
    if (!quiet)
        for (const auto& note : notes)
            std::cout << note << "\n";
    // A failed job exits with status 1 and its message on standard error.
    if (result.failed())
        return fail(result.getErrorMessage());
    return 0;
}
