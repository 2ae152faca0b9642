/*
 * Decides how a state chunk is read, and checks binary streams before JUCE parses them. read()
 * sends data starting with "<?xml" to readXml, which parses through XmlFileReader and converts the
 * element to a tree. Any other data must first pass StreamChecker: one forward pass over the bytes
 * that follows JUCE's tree and var stream readers but builds nothing. Only data that passes
 * reaches juce::ValueTree::readFromData. StreamChecker keeps one cursor, moved only by its read
 * and skip helpers, each refusing to pass the end, and any refusal fails the whole check.
 */
#include "frame/StateChunkReader.h"

#include "frame/XmlFileReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace plvq
{
namespace
{
/** Walks a value-tree stream the way juce::ValueTree::readFromStream and juce::var::readFromStream
    read it, checking every count and length against the bytes that are left. */
class StreamChecker
{
public:
    // With null data the size is 0, so every read fails at once.
    StreamChecker(const void* data, size_t numBytes)
        : bytes(static_cast<const std::uint8_t*>(data)), size(data != nullptr ? numBytes : 0)
    {
    }

    bool checkTree(int depth)
    {
        // The layout is a type name, a property count, name and value pairs, a child count, then
        // the children.
        if (depth > StateChunkReader::maxDepth || ! skipNonEmptyString())
            return false;

        std::int64_t numProperties = 0;
        // Every property or child takes at least one byte, so a count above the bytes left can't
        // be met, and refusing it bounds each loop by the data's size.
        if (! readCompressedInt(numProperties) || numProperties < 0 || numProperties > remaining())
            return false;

        for (std::int64_t i = 0; i < numProperties; ++i)
            if (! skipNonEmptyString() || ! checkVar(depth))
                return false;

        std::int64_t numChildren = 0;
        if (! readCompressedInt(numChildren) || numChildren < 0 || numChildren > remaining())
            return false;

        // Recursion stops at maxDepth, which bounds stack use.
        for (std::int64_t i = 0; i < numChildren; ++i)
            if (! checkTree(depth + 1))
                return false;

        return true;
    }

private:
    // The markers of juce::var's stream format.
    enum Marker : std::uint8_t
    {
        markerInt = 1,
        markerBoolTrue = 2,
        markerBoolFalse = 3,
        markerDouble = 4,
        markerString = 5,
        markerInt64 = 6,
        markerArray = 7,
        markerBinary = 8
    };

    // Never negative, since no helper moves position past size.
    std::int64_t remaining() const { return static_cast<std::int64_t>(size - position); }

    bool skip(std::int64_t count)
    {
        if (count < 0 || count > remaining())
            return false;
        position += static_cast<size_t>(count);
        return true;
    }

    bool readByte(std::uint8_t& out)
    {
        if (position >= size)
            return false;
        out = bytes[position++];
        return true;
    }

    /** OutputStream::writeCompressedInt: a size byte (bit 7 the sign) and up to 4 bytes. */
    bool readCompressedInt(std::int64_t& out)
    {
        std::uint8_t sizeByte = 0;
        if (! readByte(sizeByte))
            return false;

        // The low seven bits give the byte count. Example: 0x82 0x2c 0x01 is 2 bytes with
        // magnitude 0x012c = 300, and the sign bit makes it -300.
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || numBytes > remaining())
            return false;

        std::uint32_t magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= static_cast<std::uint32_t>(bytes[position++]) << (8 * i);

        // JUCE reads the magnitude as a signed 32-bit int before applying the sign.
        const auto asInt = static_cast<std::int64_t>(static_cast<std::int32_t>(magnitude));
        // Done in 64 bits, so negating -2^31 cannot overflow; 0xffffffff without the sign bit
        // gives -1, which every caller refuses as negative.
        out = (sizeByte & 0x80) != 0 ? -asInt : asInt;
        return true;
    }

    /** A zero-terminated text of at least one character. */
    bool skipNonEmptyString()
    {
        const auto* start = bytes + position;
        // The search is bounded by the bytes left, and an empty name is refused.
        const auto* terminator = static_cast<const std::uint8_t*>(std::memchr(start, 0, size - position));
        if (terminator == nullptr || terminator == start)
            return false;
        position += static_cast<size_t>(terminator - start) + 1;
        return true;
    }

    // A var is a compressed byte count, then a marker and payload within that count; a count of 0
    // is a void var with no marker.
    bool checkVar(int depth)
    {
        if (depth > StateChunkReader::maxDepth)
            return false;

        std::int64_t numBytes = 0;
        if (! readCompressedInt(numBytes) || numBytes < 0)
            return false;
        if (numBytes == 0)
            return true;

        std::uint8_t marker = 0;
        if (! readByte(marker))
            return false;

        switch (marker)
        {
            // Fixed-size payloads are skipped by their own width, as JUCE reads them, not by the
            // declared count.
            case markerInt:
                return skip(4);
            case markerInt64:
            case markerDouble:
                return skip(8);
            case markerBoolTrue:
            case markerBoolFalse:
                return true;
            case markerArray:
            {
                std::int64_t numElements = 0;
                // Each element costs at least its own count byte, so a larger count can't be met.
                if (! readCompressedInt(numElements) || numElements < 0 || numElements > remaining())
                    return false;
                for (std::int64_t i = 0; i < numElements; ++i)
                    if (! checkVar(depth + 1))
                        return false;
                return true;
            }
            case markerString:
            case markerBinary:
            default:
                // Strings, blocks and unknown markers skip the rest of the declared count, less
                // the marker byte; a count of 1 skips nothing.
                return skip(numBytes - 1);
        }
    }

    const std::uint8_t* bytes;
    size_t size;
    size_t position = 0;
};
} // namespace

bool StateChunkReader::looksLikeXml(const void* data, size_t numBytes)
{
    // numBytes > 4 makes sure all five compared bytes exist.
    return data != nullptr && numBytes > 4 && std::memcmp(data, "<?xml", 5) == 0;
}

bool StateChunkReader::isWellFormedStream(const void* data, size_t numBytes)
{
    StreamChecker checker(data, numBytes);
    return checker.checkTree(0);
}

juce::ValueTree StateChunkReader::read(const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    if (looksLikeXml(data, numBytes))
    {
        // createStringFromData takes an int length, so the length is capped at INT32_MAX.
        const auto text = juce::String::createStringFromData(data, static_cast<int>(std::min<size_t>(numBytes, INT32_MAX)));
        return readXml(text);
    }

    if (! isWellFormedStream(data, numBytes))
        return {};

    return juce::ValueTree::readFromData(data, numBytes);
}

juce::ValueTree StateChunkReader::readXml(const juce::String& text)
{
    const auto root = XmlFileReader::parse(text);
    // A failed parse gives an invalid tree, as a failed stream check does.
    return root != nullptr ? juce::ValueTree::fromXml(*root) : juce::ValueTree();
}
} // namespace plvq
