// Starts the Standalone as a user would, with no audio settings chosen, on the JACK server that
// JACK_DEFAULT_SERVER names (standalone-jack.sh starts a dummy one) and on the X server DISPLAY
// names, feeds a click track into its audio input through JACK and listens to its output: its
// kit, one sample layer, plays a short tone on every hit it detects, so clicks followed by sound
// after quiet are clicks it heard. Then closes its window as a user would and expects it to end cleanly.
//
// usage: standalone-jack-check <Standalone binary>
// Exit codes: 0 passed, 1 failed (the reason on stderr).

#include "plugin/StandaloneKit.h"
#include "processor/Thudra3AudioProcessor.h"
#include "support/WindowManagerAtoms.h"

#include <juce_gui_basics/juce_gui_basics.h>

// X11 after JUCE: its macros (None, Bool, Status) would clash with JUCE's names.
#include "support/X11Windows.h"

#include <X11/Xlib.h>
#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <utility>

namespace
{
int fail(const char* message)
{
    std::fprintf(stderr, "standalone-jack-check: %s\n", message);
    return 1;
}

/** The click track and what the Standalone answers, counted on JACK's thread. */
struct ClickTrack
{
    jack_port_t* click = nullptr;
    jack_port_t* listen = nullptr;
    jack_nframes_t periodFrames = 24000;   // a click every half second at 48 kHz
    jack_nframes_t clickFrames = 240;      // 5 ms of a 2 kHz tone, fading out
    jack_nframes_t answerFrames = 9600;    // sound within 200 ms of the click counts as its answer
    jack_nframes_t quietFrames = 480;      // an answer starts after 10 ms of quiet
    float clickLevel = 0.5f;
    float soundLevel = 0.01f;              // -40 dBFS
    float quietLevel = 0.001f;             // -60 dBFS
    double sampleRate = 48000.0;

    std::atomic<bool> running { false };
    std::atomic<int> clicks { 0 };
    std::atomic<int> answered { 0 };
    std::atomic<int> longestDelayFrames { 0 };
    std::atomic<float> loudest { 0.0f };

    // JACK's thread only.
    jack_nframes_t position = 0;
    jack_nframes_t sinceClick = 0;
    jack_nframes_t quietRun = 0;
    bool waitingForAnswer = false;

    void process(jack_nframes_t frames)
    {
        auto* out = static_cast<float*>(jack_port_get_buffer(click, frames));
        const auto* in = static_cast<const float*>(jack_port_get_buffer(listen, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            float sample = 0.0f;
            if (running.load(std::memory_order_relaxed))
            {
                const auto phase = position % periodFrames;
                if (phase == 0)
                {
                    ++clicks;
                    sinceClick = 0;
                    waitingForAnswer = true;
                }
                if (phase < clickFrames)
                    sample = clickLevel * (1.0f - static_cast<float>(phase) / static_cast<float>(clickFrames))
                             * static_cast<float>(std::sin(2.0 * juce::MathConstants<double>::pi * 2000.0 * phase
                                                           / sampleRate));
                ++position;
            }
            out[i] = sample;

            const float level = std::abs(in[i]);
            if (level > loudest.load(std::memory_order_relaxed))
                loudest = level;
            if (waitingForAnswer)
            {
                if (level > soundLevel && quietRun >= quietFrames)
                {
                    ++answered;
                    if (static_cast<int>(sinceClick) > longestDelayFrames.load())
                        longestDelayFrames = static_cast<int>(sinceClick);
                    waitingForAnswer = false;
                }
                else if (sinceClick >= answerFrames)
                {
                    waitingForAnswer = false;
                }
                ++sinceClick;
            }
            quietRun = level < quietLevel ? quietRun + 1 : 0;
        }
    }
};

int processClickTrack(jack_nframes_t frames, void* arg)
{
    static_cast<ClickTrack*>(arg)->process(frames);
    return 0;
}

/** The kit the Standalone starts from, kept in its settings file as the state it had when it
    last closed: one sample layer of 200 ms, so the output falls quiet between hits half a second
    apart. Its audio settings are left alone. */
bool writeKit()
{
    Thudra3AudioProcessor processor;
    auto list = processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
    list.removeAllChildren(nullptr);
    list.appendChild(testing_support::standaloneKitLayer("Click", 440.0), nullptr);
    processor.getSamplePool().syncSounds(false);
    return testing_support::writeStandaloneStartState(processor);
}

/** Waits up to limitMs for ready, checking every 100 ms while the program runs. */
template <typename Ready>
bool waitFor(juce::ChildProcess& program, int limitMs, Ready ready)
{
    for (int waited = 0; waited < limitMs && program.isRunning(); waited += 100)
    {
        if (ready())
            return true;
        juce::Thread::sleep(100);
    }
    return ready();
}

int check(const char* standalone)
{
    const testing_support::WindowManagerAtoms atoms; // before the program's first window
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return fail("no X display");
    if (! writeKit())
        return fail("cannot write the Standalone's settings file");

    jack_status_t status {};
    jack_client_t* client = jack_client_open("thudra3-check", JackNoStartServer, &status);
    if (client == nullptr)
        return fail("no JACK server (JACK_DEFAULT_SERVER) to connect to");
    ClickTrack track;
    track.sampleRate = jack_get_sample_rate(client);
    track.periodFrames = static_cast<jack_nframes_t>(track.sampleRate / 2.0);
    track.click = jack_port_register(client, "click", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    track.listen = jack_port_register(client, "listen", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, processClickTrack, &track);
    if (track.click == nullptr || track.listen == nullptr || jack_activate(client) != 0)
        return fail("cannot set up the click track's JACK client");

    juce::ChildProcess program;
    if (! program.start(juce::StringArray { standalone }, 0))
        return fail("the Standalone did not start");

    // The click feeds both inputs; the listener hears the first output.
    const std::pair<const char*, const char*> links[] = { { jack_port_name(track.click), "Thudra3:in_1" },
                                                          { jack_port_name(track.click), "Thudra3:in_2" },
                                                          { "Thudra3:out_1", jack_port_name(track.listen) } };
    // The Standalone's ports appear before its client is active, and JACK refuses connections to
    // an inactive client's ports, so connecting is tried again until every link holds.
    const auto linked = [&]
    {
        bool all = true;
        for (const auto& [source, destination] : links)
        {
            auto* port = jack_port_by_name(client, destination);
            if (port == nullptr || jack_port_by_name(client, source) == nullptr)
                all = false;
            else if (! jack_port_connected_to(port, source))
                all = jack_connect(client, source, destination) == 0 && all;
        }
        return all;
    };
    int result = 0;
    if (! waitFor(program, 60000, linked))
    {
        result = fail("the Standalone's ports could not be connected on the JACK server within 60 s");
    }
    else
    {
        track.running = true;

        // Eight clicks answered in a row of at most sixty is plenty; a Standalone whose input is
        // muted answers none.
        constexpr int wanted = 8;
        constexpr int mostClicks = 60;
        waitFor(program, 120000, [&] { return track.answered >= wanted || track.clicks >= mostClicks; });
        std::printf("%d of %d clicks heard, the longest after %.1f ms; loudest output %.1f dBFS\n",
                    track.answered.load(), track.clicks.load(),
                    1000.0 * track.longestDelayFrames.load() / track.sampleRate,
                    juce::Decibels::gainToDecibels(track.loudest.load(), -200.0f));
        if (track.answered < wanted)
            result = fail("the Standalone does not hear the click track on its input");
    }
    jack_deactivate(client);
    jack_client_close(client);

    const auto window = testing_support::findWindow(display, DefaultRootWindow(display), "Thudra3", 2);
    if (window != 0)
        testing_support::sendClose(display, window);
    if (! program.waitForProcessToFinish(30000))
    {
        program.kill();
        result = fail("the Standalone did not end within 30 s of closing its window");
    }
    else if (program.getExitCode() != 0)
    {
        result = fail("the Standalone ended with an error");
    }
    XCloseDisplay(display);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: standalone-jack-check <Standalone binary>");
    const juce::ScopedJuceInitialiser_GUI juce;
    return check(argv[1]);
}
