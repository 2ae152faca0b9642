#pragma once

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

    The shared file object is made by the first mirror in the process and destroyed (writing
    pending changes) by the last one. When the path holds anything but a regular file of at most
    maxSettingsFileBytes (a FIFO would block the first read for ever), the settings live in memory
    for this run, neither read nor saved, and the path is left as it is.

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
    /** A settings file longer than this is not read. */
    static constexpr juce::int64 maxSettingsFileBytes = juce::int64(1) << 24;
    /** Delay between the last change and the write to disk. */
    static constexpr int millisecondsBeforeSaving = 3000;

    /** The process-wide file object, or none while no mirror lives; message thread. */
    static juce::PropertiesFile* getSharedSettingsFile();
    /** Number of living mirrors in the process. */
    static int getNumUsers();

private:
    static std::unique_ptr<juce::PropertiesFile> createSharedSettingsFile();

    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GlobalSettings)
};
} // namespace plvq
