/*
 * Tests Lv2DescriptionRefiner in three ways. refine takes a generated LV2 Turtle description and a
 * parameter list. It adds symbol and unit lines to shown parameters, removes hidden ones from
 * their blocks and from both patch lists, and drops empty maintainer links. When the text departs
 * from the layout it expects, refine returns an empty string and fills error rather than returning
 * a partial edit. describeProductParameters lists the product's parameter slots. The first two
 * tests share one sample description and one parameter list.
 */
#include "Lv2DescriptionRefiner.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Parameter = Lv2DescriptionRefiner::Parameter;

/** A description in the layout of JUCE 7.0.5's writer: two parameters, the plug-in block with
    its two patch lists and its empty maintainer links, and a port group after them. */
const std::string juceDescription = "@prefix plug:  <https://example.com/p:> .\n"
                                    "\n"
                                    "plug:param0\n"
                                    "\ta lv2:Parameter ;\n"
                                    "\trdfs:label \"Dry Level\" ;\n"
                                    "\trdfs:range atom:Float ;\n"
                                    "\tlv2:default -80 ;\n"
                                    "\tlv2:minimum -80 ;\n"
                                    "\tlv2:maximum 20 .\n"
                                    "\n"
                                    "plug:param1\n"
                                    "\ta lv2:Parameter ;\n"
                                    "\trdfs:label \"Bypass\" ;\n"
                                    "\trdfs:range atom:Float ;\n"
                                    "\tlv2:default 0 ;\n"
                                    "\tlv2:minimum 0 ;\n"
                                    "\tlv2:maximum 1 .\n"
                                    "\n"
                                    "<https://example.com/p>\n"
                                    "\ta lv2:Plugin ;\n"
                                    "\tdoap:maintainer [\n"
                                    "\t\ta foaf:Person ;\n"
                                    "\t\tfoaf:name \"Maker\" ;\n"
                                    "\t\tfoaf:homepage <> ;\n"
                                    "\t\tfoaf:mbox <> ;\n"
                                    "\t] ;\n"
                                    "\tpatch:writable\n"
                                    "\t\tplug:param0 ,\n"
                                    "\t\tplug:param1 ;\n"
                                    "\tpatch:readable\n"
                                    "\t\tplug:param1 ,\n"
                                    "\t\tplug:param0 ;\n"
                                    "\tlv2:port [\n"
                                    "\t] .\n"
                                    "\n"
                                    "plug:input_group_1\n"
                                    "\ta pg:InputGroup .\n";

// Each entry gives iri, symbol, unit and whether it is shown, in that order, as the values and the
// later field names bear out. param1 is hidden and has no unit, so refine must remove it rather
// than annotate it.
const std::vector<Parameter> parameters { { "param0", "dry_level", "units:db", true },
                                          { "param1", "bypass", "", false } };

// The expected text traces each change. lv2:symbol and units:unit follow param0's label, and
// param1's block is gone. Each patch list keeps only plug:param0, now ending in " ;", whether
// param1 stood first or last. The two "<>" lines leave the maintainer, and the port and port group
// lines pass through unchanged.
TEST(Lv2DescriptionRefiner, AddsSymbolsAndUnitsDropsHiddenParametersAndEmptyLinks)
{
    std::string error;
    const auto refined = Lv2DescriptionRefiner::refine(juceDescription, parameters, error);
    // Success means error stays empty as well as the text matching.
    EXPECT_EQ(error, "");
    EXPECT_EQ(refined, "@prefix plug:  <https://example.com/p:> .\n"
                       "\n"
                       "plug:param0\n"
                       "\ta lv2:Parameter ;\n"
                       "\trdfs:label \"Dry Level\" ;\n"
                       "\tlv2:symbol \"dry_level\" ;\n"
                       "\tunits:unit units:db ;\n"
                       "\trdfs:range atom:Float ;\n"
                       "\tlv2:default -80 ;\n"
                       "\tlv2:minimum -80 ;\n"
                       "\tlv2:maximum 20 .\n"
                       "\n"
                       "<https://example.com/p>\n"
                       "\ta lv2:Plugin ;\n"
                       "\tdoap:maintainer [\n"
                       "\t\ta foaf:Person ;\n"
                       "\t\tfoaf:name \"Maker\" ;\n"
                       "\t] ;\n"
                       "\tpatch:writable\n"
                       "\t\tplug:param0 ;\n"
                       "\tpatch:readable\n"
                       "\t\tplug:param0 ;\n"
                       "\tlv2:port [\n"
                       "\t] .\n"
                       "\n"
                       "plug:input_group_1\n"
                       "\ta pg:InputGroup .\n");
}

TEST(Lv2DescriptionRefiner, RefusesALayoutItDoesNotKnowInsteadOfHalfEditingIt)
{
    // Removes only the first occurrence of part. For "\t\tplug:param1 ,\n" that is the readable
    // list, where param1 stands first, so the writable list still names it.
    const auto without = [](std::string text, const std::string& part)
    {
        text.erase(text.find(part), part.size());
        return text;
    };
    struct Case
    {
        const char* name;
        std::string description;
        std::vector<Parameter> parameters;
    };
    // Each case breaks the layout in one way: a parameter with no block, a block with no label
    // line, a hidden parameter absent from one list, no plug-in block, or one symbol used twice.
    const Case cases[] = {
        { "a parameter without its block", juceDescription,
          { parameters[0], parameters[1], { "param2", "volume", "units:db", true } } },
        { "a parameter block without a label", without(juceDescription, "\trdfs:label \"Dry Level\" ;\n"), parameters },
        { "a hidden parameter missing from a list", without(juceDescription, "\t\tplug:param1 ,\n"), parameters },
        { "no plug-in block", without(juceDescription, "\ta lv2:Plugin ;\n"), parameters },
        { "two parameters with one symbol", juceDescription,
          { parameters[0], { "param1", "dry_level", "", true } } },
    };
    for (const auto& c : cases)
    {
        std::string error;
        // A refusal must give both an empty result, never a partly edited text, and a non-empty
        // error.
        EXPECT_EQ(Lv2DescriptionRefiner::refine(c.description, c.parameters, error), "") << c.name;
        EXPECT_NE(error, "") << c.name;
    }
}

TEST(Lv2DescriptionRefiner, TheProductShowsEighteenParametersWithUniqueSymbolsAndTheirUnits)
{
    const auto described = Lv2DescriptionRefiner::describeProductParameters();
    // There are 19 slots, param0 to param18; slot 6 is the only hidden one, which leaves eighteen
    // shown.
    ASSERT_EQ(described.size(), 19u);

    std::set<std::string> symbols;
    for (size_t slot = 0; slot < described.size(); ++slot)
    {
        const auto& parameter = described[slot];
        EXPECT_EQ(parameter.iri, "param" + std::to_string(slot));
        EXPECT_EQ(parameter.shown, slot != 6) << slot << ": only the bypass slot is hidden";
        // set::insert reports false for a symbol already seen, so any repeated symbol fails here.
        EXPECT_TRUE(symbols.insert(parameter.symbol).second) << parameter.symbol;
    }

    struct Expected
    {
        size_t slot;
        const char* symbol;
        const char* unitUri;
    };
    // These are spot checks. An empty unitUri means no units:unit line is written, as for param1
    // in the first test; a reserved slot still carries a symbol of its own.
    const Expected expected[] = {
        { 0, "dry_level", "units:db" },  { 4, "hysteresis", "units:db" }, { 7, "holdtime", "units:ms" },
        { 9, "dynamics", "units:pc" },   { 10, "tuning", "units:semitone12TET" }, { 11, "reserved_11", "" },
        { 12, "mod_a", "" },             { 18, "output_mix", "units:pc" },
    };
    for (const auto& e : expected)
    {
        EXPECT_EQ(described[e.slot].symbol, e.symbol) << e.slot;
        EXPECT_EQ(described[e.slot].unitUri, e.unitUri) << e.slot;
    }
}
} // namespace
