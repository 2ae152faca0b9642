/*
 * Tests NaturalFileComparator: compareElements orders files by their name without extension,
 * reading digit runs as numbers and ignoring letter case, and uses the extension only when the
 * names are equal. The same comparator object must give one order through both juce::Array::sort
 * and std::sort.
 */
#include "frame/NaturalFileComparator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
const juce::File folder ("/thudra3-presets");

juce::File file (const char* name) { return folder.getChildFile (name); }

juce::String namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& f : files)
        names.add (f.getFileName());
    return names.joinIntoString ("|");
}

TEST (NaturalFileComparator, ComparesNamesByValueIgnoringCaseThenExtensions)
{
    const struct
    {
        const char* first;
        const char* second;
        int expectedSign;
    } cases[] = {
        { "kick2.wav", "kick10.wav", -1 },  // digit runs compare by value
        { "Kick2.wav", "kick10.wav", -1 },
        { "kick2.wav", "KICK2.wav", 0 },    // letter case ignored
        { "kick2.aiff", "Kick2.wav", -1 },  // equal names: the extension decides
        { "kick2.WAV", "kick2.aiff", 1 },
        { "kick.wav", "kick2.aiff", -1 },   // the name decides before the extension
        { "snare", "snare.wav", -1 },
        { "snare.wav", "snare.wav", 0 },
    };

    for (const auto& c : cases)
    {
        const auto result = NaturalFileComparator::compareElements (file (c.first), file (c.second));
        // Only the sign is checked, and the swapped call must give the opposite sign, so the order
        // is antisymmetric.
        EXPECT_EQ ((result > 0) - (result < 0), c.expectedSign) << c.first << " vs " << c.second;

        const auto reverse = NaturalFileComparator::compareElements (file (c.second), file (c.first));
        EXPECT_EQ ((reverse > 0) - (reverse < 0), -c.expectedSign) << c.second << " vs " << c.first;
    }
}

TEST (NaturalFileComparator, SortsWithJuceArrayAndStdSort)
{
    // hat 3 comes before Hat 20 because 3 < 20 with case ignored, and kick2.aiff comes before
    // Kick2.wav because the names match and aiff sorts before wav.
    const juce::String expected = "hat 3.wav|Hat 20.wav|kick1.wav|kick2.aiff|Kick2.wav|kick10.wav|Snare.wav|snare2.wav";

    juce::Array<juce::File> files;
    for (const auto* name : { "snare2.wav", "kick10.wav", "Kick2.wav", "Hat 20.wav", "kick1.wav", "Snare.wav",
                              "kick2.aiff", "hat 3.wav" })
        files.add (file (name));

    // An unsorted copy kept for the std::sort run.
    auto viaStd = files;
    NaturalFileComparator comparator;
    files.sort (comparator);
    EXPECT_EQ (namesOf (files), expected);

    std::sort (viaStd.begin(), viaStd.end(), comparator);
    EXPECT_EQ (namesOf (viaStd), expected);
}
} // namespace
