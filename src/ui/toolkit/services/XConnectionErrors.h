#pragma once

namespace plvq
{
/** Keeps the editor's X errors about vanished windows away from the host.

    Inside a host, JUCE opens an X connection of its own for the editor's windows, but leaves its
    errors to the process's one X error handler, which is the host's: a GTK host such as Ardour
    ends the program on any error. Some of JUCE's requests name windows of other clients that can
    go while JUCE asks about them. Its focus check, which runs on every focus change the host
    reports, walks from the window holding the keyboard focus up to the root window with one
    request per step; when the host hides its plug-in window, the window manager destroys the
    frame around it between two steps, and the next step asks about a window that is gone
    (BadWindow on QueryTree).

    This drops BadWindow errors on JUCE's connection alone, through the connection's own error
    table, before any handler sees them (JUCE's standalone application ignores all errors of its
    connection through its handler). The host's connections and handler are left as they are, and
    the other errors on JUCE's connection still reach the handler (JUCE traps some of them to learn
    what the server supports).

    Message thread only. */
class XConnectionErrors
{
public:
    /** Applies to the connection JUCE uses now; nothing when there is none (no display). Cheap
        enough to call each time an editor gets a window of its own. */
    static void keepVanishedWindowsFromHost();

    XConnectionErrors() = delete;
};
} // namespace plvq
