/*
 * Reads XML text from outside into memory, and lets JUCE's parser see it only after
 * XmlStateScanner has accepted it. readText handles the file: a missing path, a failed or
 * oversized read and a refused scan each return their own status. parse scans text that is already
 * in memory. read chains readText and juce::parseXML, and reports a parser failure on scanned text
 * as refused.
 */
#include "frame/XmlFileReader.h"

#include "frame/RegularFile.h"
#include "frame/XmlStateScanner.h"

#include <limits>

namespace plvq
{
XmlFileReader::Status XmlFileReader::readText(const juce::File& file, juce::int64 maxBytes, juce::String& text)
{
    // Cleared first, so every early return leaves the text empty.
    text.clear();
    if (file == juce::File() || ! file.exists())
        return Status::missing;

    // Within juce::String's int length whatever the caller asks for.
    const auto limit = std::min<juce::int64>(maxBytes, std::numeric_limits<int>::max());
    juce::MemoryBlock bytes;
    switch (RegularFile::read(file, bytes, limit))
    {
        case RegularFile::ReadStatus::read:
            break;
        case RegularFile::ReadStatus::tooLarge:
            return Status::tooLarge;
        case RegularFile::ReadStatus::unreadable:
        // Any other read status counts as unreadable.
        default:
            return Status::unreadable;
    }

    // The scan runs on the decoded text, which is the same text the parser is later given.
    auto decoded = juce::String::createStringFromData(bytes.getData(), static_cast<int>(bytes.getSize()));
    if (! XmlStateScanner::scan(decoded, maxDepth).accepted)
        return Status::refused;

    text = std::move(decoded);
    return Status::read;
}

std::unique_ptr<juce::XmlElement> XmlFileReader::parse(const juce::String& text)
{
    if (! XmlStateScanner::scan(text, maxDepth).accepted)
        return nullptr;
    return juce::parseXML(text);
}

std::unique_ptr<juce::XmlElement> XmlFileReader::read(const juce::File& file, juce::int64 maxBytes, Status* status)
{
    juce::String text;
    auto found = readText(file, maxBytes, text);

    // The text was scanned by readText; the parser itself can still refuse it.
    std::unique_ptr<juce::XmlElement> root;
    if (found == Status::read)
    {
        root = juce::parseXML(text);
        if (root == nullptr)
            found = Status::refused;
    }

    if (status != nullptr)
        *status = found;
    return root;
}
} // namespace plvq
