#pragma once

#include <string>
#include <vector>

/** Refines the plug-in description (dsp.ttl) that JUCE's LV2 build step writes, with what the
    processor knows and JUCE's writer leaves out: every parameter gets a readable lv2:symbol
    ("dry_level") and, where its unit has an LV2 name, units:unit; a parameter the host is not
    shown (the bypass slot, whose place the host's enabled port takes) is removed together with
    its entries in patch:writable and patch:readable; maintainer links that JUCE writes empty
    ("<>", which a reader resolves to the file itself) are dropped.

    The edits expect the layout of JUCE 7.0.5's writer; anything else is refused with a message
    rather than half edited. Threads: the build step's only thread. */
class Lv2DescriptionRefiner
{
public:
    /** One host parameter as the description should show it. */
    struct Parameter
    {
        std::string iri;     ///< the local name after "plug:" ("param0")
        std::string symbol;  ///< lv2:symbol, unique within the plug-in
        std::string unitUri; ///< "units:db" or empty
        bool shown = true;   ///< false: removed from the description
    };

    /** The parameters of a freshly built LV2 instance of the product, in slot order. Needs
        JUCE's message manager (refineBundle makes one). */
    static std::vector<Parameter> describeProductParameters();

    /** The edited description, or an empty text with error set when the input does not have the
        expected layout. */
    static std::string refine(const std::string& dspTtl, const std::vector<Parameter>& parameters,
                              std::string& error);

    /** Refines the dsp.ttl beside the plug-in library in place; false with error set when it
        cannot be read, refined or written. */
    static bool refineBundle(const std::string& libraryPath, std::string& error);

    /** A symbol made of the lower-case letters, digits and underscores of a name ("Dry Level"
        gives "dry_level"). */
    static std::string symbolFor(const std::string& name);
    /** The LV2 unit of a unit text ("dB" gives "units:db"), empty when LV2 has none. */
    static std::string unitUriFor(const std::string& unit);
};
