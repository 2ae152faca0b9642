// Damaged colour-scheme files (blind byte damage, and XML damage aimed at nesting, entities and
// document types): no crash, no hang, and a file the reader refuses leaves the built-in colours.
// A failure prints the seed; THUDRA3_FUZZ_SEED repeats a run.

#include "frame/ColourKeys.h"
#include "frame/XmlFileReader.h"
#include "support/ByteMutator.h"
#include "support/FuzzWatchdog.h"
#include "support/XmlMutator.h"
#include "ui/toolkit/ColourScheme.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
constexpr juce::int64 defaultSeed = 0x5c4e3e;
constexpr int numSchemes = 400;

/** Every key a colour of its own, as a user's scheme file holds them. */
juce::String fullScheme()
{
    juce::XmlElement root("colorscheme");
    juce::uint8 shade = 0;
    for (const auto* key : plvq::colourKeys)
    {
        auto* entry = root.createNewChildElement("color");
        entry->setAttribute("id", key->toString());
        for (const auto* component : { "r", "g", "b" })
            entry->setAttribute(component, shade += 3);
        entry->setAttribute("a", 255);
    }
    return root.toString();
}

bool allBuiltIn(const plvq::ColourScheme& scheme)
{
    for (const auto* key : plvq::colourKeys)
        if (scheme.getColour(*key) != plvq::ColourScheme::getBuiltInColour(key->toString()))
            return false;
    return true;
}

TEST(ColourSchemeFuzz, DamagedSchemesAreReadOrLeaveTheBuiltInColours)
{
    const auto seed = ByteMutator::seedFromEnvironment(defaultSeed);
    SCOPED_TRACE("THUDRA3_FUZZ_SEED=" + juce::String(seed));
    juce::Random random(seed);
    ByteMutator mutator(random);
    XmlMutator xmlMutator(random, plvq::XmlFileReader::maxDepth);

    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("fuzz", "");
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("Damaged.xml");
    const auto original = fullScheme();
    const std::vector<juce::MemoryBlock> corpus = { utf8Of(original) };

    int readWhole = 0;
    std::atomic<int> currentIteration { 0 };
    const testing_support::FuzzWatchdog watchdog(seed, currentIteration, std::chrono::seconds(240));

    for (int iteration = 0; iteration < numSchemes; ++iteration)
    {
        currentIteration.store(iteration);
        const auto bytes = random.nextBool() ? utf8Of(xmlMutator.mutate(original)) : mutator.mutate(corpus[0], corpus);
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));

        plvq::ColourScheme scheme(folder);
        scheme.loadScheme("Damaged");

        juce::String text;
        const auto status = plvq::XmlFileReader::readText(file, plvq::ColourScheme::maxSchemeFileBytes, text);
        if (status != plvq::XmlFileReader::Status::read)
            ASSERT_TRUE(allBuiltIn(scheme)) << "iteration " << iteration << ": a refused file changed colours";
        else if (! allBuiltIn(scheme))
            ++readWhole;
    }
    folder.deleteRecursively();

    // Both outcomes must have been exercised, or the mutations say nothing.
    EXPECT_GT(readWhole, numSchemes / 20);
    EXPECT_LT(readWhole, numSchemes * 19 / 20);
    std::cout << "[ fuzz     ] seed " << seed << ": " << readWhole << " of " << numSchemes
              << " damaged schemes read\n";
}
} // namespace
