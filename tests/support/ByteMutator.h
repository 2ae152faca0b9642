/*
 * Produces a damaged copy of an input: mutate copies the bytes into a vector and applies one to
 * four edits through mutateOnce, then returns a new block, leaving the input untouched. Every
 * random choice comes from the juce::Random held by reference, so the same seed, input and corpus
 * give the same output. seedFromEnvironment lets a failing run be replayed with its seed.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

/** Damages the bytes of a valid input the way fuzzers do: bit flips, random and boundary bytes,
    boundary 32-bit words (counts and lengths), deleted, inserted and duplicated runs, truncation
    and splices from another input of the corpus. One to four changes per call, all drawn from
    the caller's seeded juce::Random, so a run is reproduced by its seed alone. */
class ByteMutator
{
public:
    // Only a reference is kept, so the Random must outlive the mutator, and its sequence advances
    // with each call.
    explicit ByteMutator(juce::Random& randomToUse) : random(randomToUse) {}

    juce::MemoryBlock mutate(const juce::MemoryBlock& input, const std::vector<juce::MemoryBlock>& corpus)
    {
        std::vector<std::uint8_t> bytes(static_cast<const std::uint8_t*>(input.getData()),
                                        static_cast<const std::uint8_t*>(input.getData()) + input.getSize());
        // nextInt(4) gives 0 to 3, hence 1 to 4 edits. Because edits can insert or delete bytes,
        // the result's size may differ from the input's.
        const int changes = 1 + random.nextInt(4);
        for (int i = 0; i < changes; ++i)
            mutateOnce(bytes, corpus);
        return { bytes.data(), bytes.size() };
    }

    /** The seed of a run: THUDRA3_FUZZ_SEED from the environment when set, else the default. */
    static juce::int64 seedFromEnvironment(juce::int64 defaultSeed)
    {
        // getLargeIntValue reads the leading integer, so text without one yields seed 0 rather
        // than the default.
        if (const char* text = std::getenv("THUDRA3_FUZZ_SEED"))
            return juce::String(text).getLargeIntValue();
        return defaultSeed;
    }

private:
    // Returns an index in [0, size), and 0 for size 0. Callers pass size + 1 where the end itself
    // is a valid position, as for an insertion.
    size_t position(size_t size) { return size == 0 ? 0 : static_cast<size_t>(random.nextInt(static_cast<int>(size))); }

    void mutateOnce(std::vector<std::uint8_t>& bytes, const std::vector<juce::MemoryBlock>& corpus)
    {
        static constexpr std::uint8_t boundaryBytes[] = { 0x00, 0x01, 0x7f, 0x80, 0xff };
        static constexpr std::uint32_t boundaryWords[] = { 0u,          1u,          0xffffffffu, 0x7fffffffu,
                                                           0x80000000u, 0x0000ffffu, 0x00010000u, 0x40000000u };

        // Nine kinds, 0 to 8; kind 8 is handled by the default branch.
        const int kind = random.nextInt(9);
        // Only insertion (5) and splicing (8) can act on an empty vector. The other kinds need an
        // existing byte, so this edit is skipped, though it still counts toward mutate's total.
        if (bytes.empty() && kind != 5 && kind != 8)
            return;

        switch (kind)
        {
            case 0: bytes[position(bytes.size())] ^= static_cast<std::uint8_t>(1u << random.nextInt(8)); break;
            case 1: bytes[position(bytes.size())] = static_cast<std::uint8_t>(random.nextInt(256)); break;
            case 2: bytes[position(bytes.size())] = boundaryBytes[random.nextInt(5)]; break;
            case 3:
            {
                // Either byte order: the state stream is little-endian, RIFF too, AIFF big-endian.
                const auto word = boundaryWords[random.nextInt(8)];
                const bool bigEndian = random.nextBool();
                const auto at = position(bytes.size());
                // The word is cut off at the end: with at = size - 2 only two bytes are written.
                // For big-endian, k = 0 shifts by 24, so the top byte lands first.
                for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k)
                    bytes[at + k] = static_cast<std::uint8_t>(word >> (bigEndian ? 24 - 8 * k : 8 * k));
                break;
            }
            case 4:
            {
                const auto at = position(bytes.size());
                // Capped at the bytes remaining: with size 12, at 10 and a draw of 16, only 2
                // bytes are erased.
                const auto count = std::min(bytes.size() - at, static_cast<size_t>(1 + random.nextInt(16)));
                bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
                break;
            }
            case 5:
            {
                const auto at = position(bytes.size() + 1);
                std::vector<std::uint8_t> run(static_cast<size_t>(1 + random.nextInt(16)));
                for (auto& b : run)
                    b = static_cast<std::uint8_t>(random.nextInt(256));
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                break;
            }
            case 6:
            {
                const auto from = position(bytes.size());
                const auto count = std::min(bytes.size() - from, static_cast<size_t>(1 + random.nextInt(64)));
                // The run is copied out before inserting, because inserting a range of the same
                // vector into itself would use iterators that the insertion can invalidate.
                const std::vector<std::uint8_t> run(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                                    bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
                const auto at = position(bytes.size() + 1);
                bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
                break;
            }
            // The new length is in [0, size), so at least the last byte is always removed.
            case 7: bytes.resize(position(bytes.size())); break;
            default:
            {
                if (corpus.empty())
                    return;
                const auto& other = corpus[static_cast<size_t>(random.nextInt(static_cast<int>(corpus.size())))];
                const auto* otherBytes = static_cast<const std::uint8_t*>(other.getData());
                const auto from = position(other.getSize());
                // Keeps a prefix of 0 to size bytes, then appends the other input from `from` to
                // its end. For example, 10 bytes cut to 4, plus a 20-byte input taken from 15,
                // gives 9 bytes; an empty other input appends nothing.
                bytes.resize(position(bytes.size() + 1));
                bytes.insert(bytes.end(), otherBytes + from, otherBytes + other.getSize());
                break;
            }
        }
    }

    juce::Random& random;
};
