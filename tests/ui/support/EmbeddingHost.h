#pragma once

#include <atomic>
#include <thread>

namespace testing_support
{
/** A host that embeds an editor the way Ardour does under a reparenting window manager, for
    display tests. The host's plug-in window sits in a frame, as a window manager keeps it.
    Hiding it (the user closes the plug-in window; the host hides it and keeps the editor) unmaps
    it, gives it back to the root window and destroys the frame; showing it again puts it in a new
    frame, maps it, moves the frame into place and gives the window the keyboard focus. The host
    tells the embedded window when the focus comes and goes, with XEmbed messages.

    hideAndShow runs these two on a thread of its own with an X connection of its own,
    as fast as the server takes them, while the test's thread runs the editor's message loop: the
    host's windows come and go while the editor asks the server about them, as in a real host.

    Construct, stop and destroy on the test's thread. */
class EmbeddingHost
{
public:
    /** Opens the host's connection and shows the plug-in window in its frame; no window when
        there is no display. */
    EmbeddingHost();
    ~EmbeddingHost();

    EmbeddingHost(const EmbeddingHost&) = delete;
    EmbeddingHost& operator=(const EmbeddingHost&) = delete;

    /** The plug-in window to embed the editor in (an X Window), 0 without a display. */
    unsigned long window() const noexcept { return pluginWindow; }

    /** Starts hiding and showing the window cycles times, telling embedded (an X Window inside
        it) of each focus change. */
    void hideAndShow(unsigned long embedded, int cycles);
    /** Whether the cycles are done (or were never started). */
    bool isDone() const noexcept { return ! running.load(); }
    /** Stops after the cycle under way; the window is left shown. */
    void stop();
    /** Hide-and-show cycles completed so far. */
    int cycles() const noexcept { return completed.load(); }

private:
    void show();
    void hide();
    void sendFocusMessage(long message);

    void* display = nullptr; // the host's own X11 Display*
    unsigned long pluginWindow = 0;
    unsigned long frame = 0;
    unsigned long embeddedWindow = 0;
    unsigned long xembedAtom = 0;
    std::atomic<bool> running { false };
    std::atomic<int> completed { 0 };
    std::thread worker;
};
} // namespace testing_support
