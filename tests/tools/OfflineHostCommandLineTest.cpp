// The thudra3-host program itself: its exit code and what it prints, for jobs done and refused.

#include "tools/OfflineHostFixture.h"

// Runs the built program THUDRA3_HOST_PROGRAM as a child process, so exit codes and printed text
// are tested as a user sees them.
class OfflineHostCommandLineTest : public OfflineHostFixture
{
protected:
    struct Outcome
    {
        // Stays -1 when the program could not be started or was killed as hung.
        int exitCode = -1;
        juce::String output; ///< standard output and error together
    };

    /** Runs the program; a run that has not ended after a minute counts as hung and is killed. */
    static Outcome runProgram(const juce::StringArray& arguments)
    {
        juce::StringArray command { THUDRA3_HOST_PROGRAM };
        command.addArray(arguments);
        juce::ChildProcess process;
        Outcome outcome;
        // A failed start returns exitCode -1 with empty output, which fails every case since each
        // expects 0 or 1.
        if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return outcome;
        if (!process.waitForProcessToFinish(60000))
        {
            process.kill();
            outcome.output = "hung";
            return outcome;
        }
        // Both streams come back as one text, so each case only checks that its phrases appear
        // somewhere in it.
        outcome.output = process.readAllProcessOutput();
        outcome.exitCode = (int) process.getExitCode();
        return outcome;
    }
};

TEST_F(OfflineHostCommandLineTest, ExitsWithZeroOnlyForAJobDoneAndSaysWhatHappened)
{
    const auto in = writeTone(1, 2000).getFullPathName();
    const auto out = folder.getChildFile("out.wav").getFullPathName();
    const auto fifo = makeFifo("fifo").getFullPathName();
    // A bare root element with no attributes, which the program must refuse as a state.
    const auto refused = writeText("refused.state", "<plugindata/>").getFullPathName();
    // A well-formed state whose one sample points at a missing file; this must only warn, not
    // refuse the job.
    const auto missingSample = writeText("missing.state",
                                         "<?xml version=\"1.0\"?><plugindata magic=\"Thudra3\" version=\"3.5.1\"><sampler>"
                                         "<slist><sample label=\"Snare\" storloc=\"1\" filepath=\"/nowhere/snare.wav\"/>"
                                         "</slist></sampler></plugindata>")
                                   .getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::StringArray says;
    };
    // Only the first three cases finish a job. A missing sample still exits 0 and writes the
    // output, while every refusal exits 1.
    const Case cases[] = {
        { { "--list-params" }, 0, { "Dry Level", "default off" } },
        { { "--input", in, "--output", out, "--param", "Dry Level=0" }, 0,
          { "started from the Init preset", "Set Dry Level to 0 dB", "Wrote " + out } },
        { { "--input", in, "--output", out, "--state", missingSample }, 0,
          { "warning: layer 1 \"Snare\": the sample file /nowhere/snare.wav is missing", "Wrote " + out } },
        { { "--input", in, "--output", out, "--param", "Threshold" }, 1, { "NAME=VALUE" } },
        { { "--input", in, "--output", out, "--param", "Threshold=abc" }, 1, { "not valid for Threshold" } },
        { { "--input", in, "--output", out, "--param", "Loudness=1" }, 1, { "no parameter named 'Loudness'" } },
        { { "--input", fifo, "--output", out }, 1, { "is a FIFO" } },
        { { "--input", in, "--output", out, "--state", fifo }, 1, { "is a FIFO" } },
        { { "--input", in, "--output", out, "--state", "/dev/zero" }, 1, { "is a device" } },
        { { "--input", in, "--output", in }, 1, { "is the input file" } },
        { { "--input", in, "--output", out, "--state", refused }, 1, { "refuses the state file" } },
        { { "--input", in }, 1, { "--output are required" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        // Deleted before each run so the check below reflects this run alone: the output must
        // exist exactly when the exit code is 0.
        juce::File(out).deleteFile();
        const auto outcome = runProgram(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
        for (const auto& text : c.says)
            EXPECT_TRUE(outcome.output.contains(text)) << outcome.output;
        if (c.arguments.contains("--output"))
        {
            EXPECT_EQ(juce::File(out).existsAsFile(), c.exitCode == 0);
        }
    }
    // After being offered as input and as state, the FIFO must still be a FIFO.
    EXPECT_TRUE(isFifo(juce::File(fifo)));
}
