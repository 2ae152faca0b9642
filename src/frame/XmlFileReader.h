#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace plvq
{
/** The one way XML text from outside reaches JUCE's XML parser: states, presets, detector
    presets, colour schemes and the settings file all come through here.

    juce::XmlDocument on a file opens whatever the path names, and for a document type that names
    an external file it opens and reads that file as well: a FIFO there blocks for ever, /dev/zero
    is read until memory runs out, and any readable file ends up inside the document. Its parser
    also recurses once per nesting level, so 100,000 nested elements overflow the stack. So:
    - only a regular file (RegularFile) of at most the caller's size limit is read, once, into
      memory, decoded as juce::File::loadFileAsString decodes (UTF-8, or UTF-16 after a
      byte-order mark);
    - XmlStateScanner checks the text before the parser sees it: no document type declaration,
      nesting no deeper than maxDepth, only the plain forms juce::XmlElement writes;
    - the parser works on the text in memory, which gives it no file to resolve a name against.

    Threads: any but the audio thread (file I/O); no state.
*/
class XmlFileReader
{
public:
    /** Deepest element level accepted below the root (the root being level 0). */
    static constexpr int maxDepth = 64;

    enum class Status
    {
        read,       ///< the text was read and accepted
        missing,    ///< nothing at the path
        unreadable, ///< not a regular file (a folder, FIFO or device), or reading failed
        tooLarge,   ///< a regular file longer than the limit; nothing was read
        refused     ///< read, but not XML text the scanner accepts
    };

    /** The text of the file when the status is read; empty otherwise. */
    static Status readText(const juce::File& file, juce::int64 maxBytes, juce::String& text);

    /** Parses text after the scanner has accepted it; null when it refuses or the parser fails. */
    static std::unique_ptr<juce::XmlElement> parse(const juce::String& text);

    /** readText and parse together; status, when given, says what happened (refused when the
        parser fails on accepted text). */
    static std::unique_ptr<juce::XmlElement> read(const juce::File& file, juce::int64 maxBytes,
                                                  Status* status = nullptr);
};
} // namespace plvq
