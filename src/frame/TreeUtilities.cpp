#include "frame/TreeUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plvq
{
namespace
{
constexpr int lowestListedNumber = 0;
constexpr int highestListedNumber = 1023;

/** Texts that the numeric conversion may touch; anything else is a word, not a number. */
constexpr const char* numericCharacters = "0123456789,. +-e";
constexpr int longestNumericText = 63;

constexpr auto int32Lowest = static_cast<std::int64_t> (std::numeric_limits<int>::min());
constexpr auto int32Highest = static_cast<std::int64_t> (std::numeric_limits<int>::max());

bool fitsInt32 (std::int64_t value) { return value >= int32Lowest && value <= int32Highest; }

int saturateToInt32 (std::int64_t value) { return static_cast<int> (std::clamp (value, int32Lowest, int32Highest)); }

struct LeadingInteger
{
    std::int64_t value = 0;
    bool overflowed = false; // value is then saturated to the 64-bit range
};

/** Reads like juce::String::getIntValue (leading white space, an optional "-", digits up to the
    first non-digit, 0 without digits) but saturates instead of wrapping, so that a text such as
    "99999999999" can be told apart from a number that fits. */
LeadingInteger readLeadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';

    if (negative)
        ++p;

    const std::uint64_t limit = negative ? std::uint64_t { 1 } << 63 : (std::uint64_t { 1 } << 63) - 1;
    std::uint64_t magnitude = 0;
    bool overflowed = false;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const auto digit = static_cast<std::uint64_t> (c - '0');

        if (overflowed || magnitude > (limit - digit) / 10)
        {
            overflowed = true;
            magnitude = limit;
        }
        else
        {
            magnitude = magnitude * 10 + digit;
        }
    }

    LeadingInteger result;
    result.overflowed = overflowed;

    if (negative)
        result.value = magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                          : -static_cast<std::int64_t> (magnitude);
    else
        result.value = static_cast<std::int64_t> (magnitude);

    return result;
}

/** Splits at every character of separators, keeping empty pieces; an empty text has no pieces. */
juce::StringArray splitAt (const juce::String& text, const juce::String& separators)
{
    juce::StringArray pieces;

    if (text.isEmpty())
        return pieces;

    auto p = text.getCharPointer();
    auto start = p;

    for (;;)
    {
        const auto c = *p;

        if (c == 0 || separators.containsChar (c))
        {
            pieces.add (juce::String (start, p));

            if (c == 0)
                break;

            start = ++p;
        }
        else
        {
            ++p;
        }
    }

    return pieces;
}

/** Visits tree and every descendant in pre-order without recursion: trees come from files, and
    a deeply nested one must not exhaust the stack. */
template <typename Visitor>
void visitPreOrder (const juce::ValueTree& tree, Visitor&& visit)
{
    if (! tree.isValid())
        return;

    std::vector<juce::ValueTree> pending { tree };

    while (! pending.empty())
    {
        auto node = pending.back();
        pending.pop_back();
        visit (node);

        for (int i = node.getNumChildren(); --i >= 0;)
            pending.push_back (node.getChild (i));
    }
}

/** The number that convertNumericStringProperties stores in place of value, or nothing. */
std::optional<juce::var> numericForm (const juce::var& value)
{
    // A binary blob's text form can look numeric (an empty block reads "0."); converting it
    // would destroy the data, so only plain scalar values are candidates.
    if (value.isVoid() || value.isUndefined() || value.isBinaryData() || value.isArray() || value.isObject()
        || value.isMethod())
        return std::nullopt;

    if (value.isInt64())
    {
        const auto wide = static_cast<std::int64_t> (static_cast<juce::int64> (value));

        if (fitsInt32 (wide))
            return juce::var (static_cast<int> (wide));

        return std::nullopt;
    }

    const auto text = value.toString();

    if (text.isEmpty() || text.length() > longestNumericText || ! text.containsOnly (numericCharacters))
        return std::nullopt;

    if (text.containsAnyOf (".,e"))
    {
        const auto number = static_cast<double> (value);

        // "1e999" reads as infinity, which must not reach a parameter.
        if (! std::isfinite (number))
            return std::nullopt;

        return juce::var (number);
    }

    const auto integer = readLeadingInteger (text);

    if (integer.overflowed)
        return std::nullopt;

    if (fitsInt32 (integer.value))
        return juce::var (static_cast<int> (integer.value));

    return juce::var (static_cast<juce::int64> (integer.value));
}

int clampToListRange (std::int64_t value)
{
    return static_cast<int> (std::clamp<std::int64_t> (value, lowestListedNumber, highestListedNumber));
}
} // namespace

void mergeValueTree (juce::ValueTree& target, const juce::ValueTree& source, juce::UndoManager* undoManager)
{
    // Differing root types: the root has no counterpart and no parent to go under.
    if (! target.isValid() || ! source.isValid() || target.getType() != source.getType())
        return;

    // When one lies inside the other, writing the target would change the source while it is
    // walked (and appending below the source could feed the walk for ever): walk a snapshot.
    const bool sharesTree = source != target && (target.isAChildOf (source) || source.isAChildOf (target));
    const auto walked = sharesTree ? source.createCopy() : source;

    const auto layOver = [undoManager] (const juce::ValueTree& from, juce::ValueTree& to)
    {
        for (int i = 0; i < from.getNumProperties(); ++i)
        {
            const auto name = from.getPropertyName (i);
            to.setProperty (name, from.getProperty (name), undoManager);
        }
    };

    // One walk without recursion, each node before its children, children in their order. A
    // frame holds a source node whose children are being merged, its counterpart, and the index
    // of each child's counterpart among the counterpart's children (-1: none yet), matched when
    // the frame is made: the k-th source child of a type takes the target's k-th child of that
    // type. Merging the earlier children only appends at the end of the counterpart, so the
    // indices still hold when each child's turn comes.
    struct Frame
    {
        juce::ValueTree node;
        juce::ValueTree counterpart;
        std::vector<int> matches;
        int nextChild = 0;
    };

    const auto makeFrame = [] (const juce::ValueTree& node, const juce::ValueTree& counterpart)
    {
        Frame frame { node, counterpart, std::vector<int> (static_cast<size_t> (node.getNumChildren()), -1) };

        // Identifiers are pooled: equal types share one text address.
        struct SameType
        {
            std::vector<int> targetIndices;
            size_t numMatched = 0;
        };
        std::unordered_map<const void*, SameType> byType;

        for (int i = 0; i < counterpart.getNumChildren(); ++i)
            byType[counterpart.getChild (i).getType().getCharPointer().getAddress()].targetIndices.push_back (i);

        for (int i = 0; i < node.getNumChildren(); ++i)
        {
            const auto found = byType.find (node.getChild (i).getType().getCharPointer().getAddress());

            if (found != byType.end() && found->second.numMatched < found->second.targetIndices.size())
                frame.matches[static_cast<size_t> (i)] = found->second.targetIndices[found->second.numMatched++];
        }

        return frame;
    };

    layOver (walked, target);
    std::vector<Frame> frames;
    frames.push_back (makeFrame (walked, target));

    while (! frames.empty())
    {
        auto& frame = frames.back();

        if (frame.nextChild == frame.node.getNumChildren())
        {
            frames.pop_back();
            continue;
        }

        const int index = frame.nextChild++;
        const auto child = frame.node.getChild (index);
        const int match = frame.matches[static_cast<size_t> (index)];
        juce::ValueTree counterpart;

        if (match >= 0)
        {
            counterpart = frame.counterpart.getChild (match);
            layOver (child, counterpart);
        }
        else
        {
            // Nothing listens to the new node yet, so its properties need no undo steps.
            counterpart = juce::ValueTree (child.getType());
            counterpart.copyPropertiesFrom (child, nullptr);
            frame.counterpart.appendChild (counterpart, undoManager);
        }

        // (frame is not used past this point: the push may move it.)
        if (child.getNumChildren() > 0)
            frames.push_back (makeFrame (child, counterpart));
    }
}

juce::ValueTree findNodeByPath (const NodePath& path, const juce::ValueTree& root)
{
    if (path.empty() || ! root.isValid() || root.getType() != path.front().first)
        return {};

    auto current = root;

    for (auto step = std::next (path.begin()); step != path.end(); ++step)
    {
        juce::ValueTree match;
        int sameTypeSeen = 0;

        for (const auto& child : current)
        {
            if (child.getType() != step->first)
                continue;

            if (sameTypeSeen == step->second)
            {
                match = child;
                break;
            }

            ++sameTypeSeen;
        }

        if (! match.isValid())
            return {};

        current = match;
    }

    return current;
}

void convertNumericStringProperties (juce::ValueTree& tree)
{
    visitPreOrder (tree,
                   [] (juce::ValueTree& node)
                   {
                       for (int i = 0; i < node.getNumProperties(); ++i)
                       {
                           const auto name = node.getPropertyName (i);

                           // setProperty without undo notifies only when value or type changed.
                           if (const auto number = numericForm (node.getProperty (name)))
                               node.setProperty (name, *number, nullptr);
                       }
                   });
}

void removePropertyRecursive (juce::ValueTree& tree, const juce::Identifier& name, juce::UndoManager* undoManager)
{
    visitPreOrder (tree, [&] (juce::ValueTree& node) { node.removeProperty (name, undoManager); });
}

void setPropertyRecursive (juce::ValueTree& tree,
                           const juce::Identifier& name,
                           const juce::var& value,
                           juce::UndoManager* undoManager)
{
    visitPreOrder (tree, [&] (juce::ValueTree& node) { node.setProperty (name, value, undoManager); });
}

int versionStringToNumber (const juce::String& text)
{
    auto pieces = splitAt (text, ",.");
    pieces.trim();
    pieces.removeEmptyStrings();

    std::int64_t fields[3] = { 0, 0, 0 };

    for (int i = 0; i < 3 && i < pieces.size(); ++i)
        fields[i] = saturateToInt32 (readLeadingInteger (pieces[i]).value);

    return saturateToInt32 (fields[0] * 65536 + fields[1] * 256 + fields[2]);
}

void parseNumberList (const juce::String& text, std::set<int>& numbers)
{
    numbers.clear();

    for (const auto& piece : splitAt (text, ","))
    {
        const auto parts = splitAt (piece, "-");

        if (parts.isEmpty())
            continue;

        if (parts.size() == 1)
        {
            const auto first = parts[0][0];

            if (first < '0' || first > '9')
                continue;

            const auto number = readLeadingInteger (parts[0]);

            // A number beyond 32 bits cannot be held; it is dropped rather than wrapped.
            if (! number.overflowed && fitsInt32 (number.value))
                numbers.insert (static_cast<int> (number.value));

            continue;
        }

        const auto a = clampToListRange (readLeadingInteger (parts[0]).value);
        const auto b = clampToListRange (readLeadingInteger (parts[1]).value);

        for (int n = std::min (a, b); n <= std::max (a, b); ++n)
            numbers.insert (n);
    }
}

juce::String numberListToString (const std::set<int>& numbers)
{
    juce::String text;

    for (auto runStart = numbers.begin(); runStart != numbers.end();)
    {
        const int first = *runStart;
        int last = first;
        auto next = std::next (runStart);

        while (next != numbers.end() && static_cast<std::int64_t> (*next) == static_cast<std::int64_t> (last) + 1)
            last = *next++;

        if (text.isNotEmpty())
            text << ",";

        const auto runLength = static_cast<std::int64_t> (last) - first + 1;

        if (runLength == 1)
            text << first;
        else if (runLength == 2)
            text << first << "," << last;
        else
            text << first << "-" << last;

        runStart = next;
    }

    return text;
}
} // namespace plvq
