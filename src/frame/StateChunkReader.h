#pragma once

#include "frame/XmlFileReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

namespace plvq
{
/** Turns the bytes of a state chunk or preset file into a data tree: JUCE's binary value-tree
    stream, or XML text in the layout of juce::ValueTree::createXml when the data is longer than
    4 bytes and starts with "<?xml" (case counts; a byte-order mark makes it a stream).

    The bytes come from outside (a host's song, a preset file somebody sent), so they are checked
    before JUCE's readers see them: juce::ValueTree::readFromStream trusts the counts in the data
    (a 20-byte stream claiming two billion children makes it reserve 16 GB), the XML reader takes
    the size a "base64:" attribute declares just as it stands, and both readers recurse once per
    nesting level. A stream whose counts or lengths run past the data, whose nesting is deeper
    than maxDepth, or that is otherwise not what writeToStream produces, and XML that
    XmlStateScanner refuses (nested deeper than maxDepth, binary sizes beyond their text, forms
    JUCE's XML writer never produces) give an invalid tree, as any other parse failure does.

    Threads: any; no state.
*/
class StateChunkReader
{
public:
    /** Deepest nesting of nodes (and of arrays in property values) accepted. The schema's
        deepest node lies 6 levels below the root. */
    static constexpr int maxDepth = XmlFileReader::maxDepth;

    /** The tree held by the data, or an invalid tree. */
    static juce::ValueTree read(const void* data, size_t numBytes);

    /** True when the data starts with a complete, well-formed value-tree stream. */
    static bool isWellFormedStream(const void* data, size_t numBytes);

    /** The tree held by XML text, or an invalid tree; the XML half of read, for XML files. The
        text passes XmlFileReader's checks. */
    static juce::ValueTree readXml(const juce::String& text);

    /** True when the data is read as XML text rather than as a stream. */
    static bool looksLikeXml(const void* data, size_t numBytes);
};
} // namespace plvq
