#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace plvq
{
/** The user-wide settings file: keys with text values, in JUCE's properties-file layout
    (<PROPERTIES><VALUE name="..." val="..."/>...</PROPERTIES>), so files written by
    juce::PropertiesFile read as before. Every change is broadcast (asynchronously) and the file is
    written whole millisecondsBeforeSaving after the last change, and on destruction when a change
    is pending.

    juce::PropertiesFile is not used because it parses the file with juce::XmlDocument straight
    from the path (a document type naming /dev/zero reads until memory runs out, one naming a FIFO
    blocks for ever, deep nesting overflows the stack), trusts the counts of its binary layout, and
    writes its defaults over a file it could not read.

    Opening reads the path once through XmlFileReader:
    - nothing there: no values; the first save creates the file;
    - a regular file holding a PROPERTIES document the reader accepts: its values;
    - a regular file it refuses (too large, not XML, a document type, nested too deeply, another
      root, a value holding XML text it refuses): the file is renamed aside, never overwritten
      or deleted, to "<name>.damaged" (a numbered name when that exists) and the values start
      empty;
    - anything else (a folder, FIFO or device), or a damaged file that cannot be renamed: the
      values live in memory for this run and the path is never written.

    Threads: message thread (the timer and the broadcast run there); the destructor on any thread
    holding the message-manager lock.
*/
class SettingsFile : public juce::PropertySet, public juce::ChangeBroadcaster, private juce::Timer
{
public:
    enum class Opening
    {
        noFile,      ///< nothing at the path yet
        read,        ///< the file's values were read
        setAside,    ///< a damaged file was renamed to getSetAsideFile()
        inMemoryOnly ///< the path is left as it is and never written
    };

    SettingsFile(const juce::File& file, int millisecondsBeforeSaving);
    ~SettingsFile() override;

    Opening getOpening() const noexcept { return opening; }
    /** Where a damaged file was moved; no file unless the opening is setAside. */
    const juce::File& getSetAsideFile() const noexcept { return setAsideFile; }
    const juce::File& getFile() const noexcept { return file; }

    bool needsToBeSaved() const;
    /** Saves when a change is pending; true when nothing needed saving or the save worked. */
    bool saveIfNeeded();
    /** Writes every value now (atomically: a failed write leaves the old file); false when the
        write fails or the path is never written. */
    bool save();

    /** The name a damaged file at file is renamed to (file itself names the settings file). */
    static juce::File setAsideFileFor(const juce::File& file);

    /** A settings file longer than this is refused (the real one is well under a kilobyte). */
    static constexpr juce::int64 maxFileBytes = juce::int64(1) << 20;

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    void open();
    void readValues(const juce::XmlElement& root);

    const juce::File file;
    const int saveDelayMs;
    Opening opening = Opening::noFile;
    juce::File setAsideFile;
    bool writable = true;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsFile)
};
} // namespace plvq
