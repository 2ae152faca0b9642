#pragma once

#include "frame/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace plvq
{
/** One processor's mirror of the user-wide settings: keeps the processor's "globalparams" node
    and the settings file, shared by every instance in the process, in step both ways.

    File to tree: at construction and whenever the shared file broadcasts a change, every key of
    the file is copied into the node as text (keys the file lacks stay; nothing is removed).
    Tree to file: a change of the node whose text differs from the file's is written into the
    file, which broadcasts it to every mirror and saves itself 3000 ms after the last change.
    Values from the file win over defaults, because defaults are written only where a key is
    missing after the first copy.

    The shared file object (SettingsFile) is made by the first mirror in the process and destroyed
    (writing pending changes) by the last one. A file that cannot be read leaves the defaults: a
    damaged one is renamed aside and a new one is written; with anything but a regular file at the
    path (a FIFO would block the first read for ever) the settings live in memory for this run and
    the path is left as it is. Either way a notice for the user waits in takeNotice.

    Threads: construction and both callbacks on the message thread (or a host thread holding the
    message-manager lock); the destructor on any thread, holding that lock for its whole work.
*/
class GlobalSettings : public juce::ChangeListener, public juce::ValueTree::Listener
{
public:
    /** Attaches to rootTree's first "globalparams" child and copies the file into it. */
    explicit GlobalSettings(juce::ValueTree rootTree);
    ~GlobalSettings() override;

    /** File to tree. */
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    /** Tree to file. */
    void valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}

    /** The settings file: the data folder / "Thudra3.settings". */
    static juce::File getSettingsFile();
    /** Delay between the last change and the write to disk. */
    static constexpr int millisecondsBeforeSaving = 3000;

    /** The process-wide file object, or none while no mirror lives; message thread. */
    static SettingsFile* getSharedSettingsFile();
    /** Number of living mirrors in the process. */
    static int getNumUsers();

    /** What the user should hear about the settings file of this process (it could not be read,
        and where it went), once: the first call after the file was opened returns the text, every
        later one an empty text. The editor shows it, the offline host prints it. Message thread. */
    static juce::String takeNotice();
    /** Adds what the user should hear about file (nothing when it was read or not there yet) to
        the notice takeNotice gives: the shared file's own, and any other settings file the
        program reads through SettingsFile (the Standalone's). Message thread. */
    static void addNoticeFor(const SettingsFile& file);
    /** The title the editor shows the notice under. */
    static const juce::String noticeTitle;

private:
    static std::unique_ptr<SettingsFile> createSharedSettingsFile();

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlobalSettings)
};
} // namespace plvq
