/*
 * Turns the Turtle text of a plug-in description into the refined one by editing lines as text,
 * without parsing Turtle. refine cuts the text at blank lines into blocks. It matches each block
 * to a parameter by its opening "plug:<iri>" subject line, or to the plug-in block by its "<http"
 * start and "a lv2:Plugin" line, and joins the blocks back. describeProductParameters builds a
 * processor to gather the parameter list that refine consumes, and refineBundle chains reading the
 * file, both steps and the write. The helpers in the anonymous namespace work on one block at a
 * time, split into lines and joined back unchanged where not edited.
 */
#include "Lv2DescriptionRefiner.h"

#include "frame/HostParam.h"
#include "processor/PluginFactory.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <set>

namespace
{
// Blocks are cut at exactly one blank line, so a block whose own lines held a blank line would be
// split in two.
const std::string blockSeparator = "\n\n";

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Splits at each '\n' and keeps empty pieces, so "a\n" gives {"a", ""} and joinLines restores the
// text exactly, trailing newline included; the condition start <= size is what yields that last
// empty piece.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size())
    {
        const auto end = text.find('\n', start);
        if (end == std::string::npos)
        {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Inverse of splitLines: puts '\n' only between lines, so an empty vector gives an empty text.
std::string joinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : "\n") + lines[i];
    return text;
}

/** The block of one parameter: its symbol and unit after its label. */
bool refineParameterBlock(std::string& block, const Lv2DescriptionRefiner::Parameter& parameter)
{
    // The new lines go right after the first line starting with a tab and "rdfs:label ", keeping
    // the block's tab indent and " ;" endings; returning false before any edit leaves the block
    // untouched, so refine can report the missing label.
    auto lines = splitLines(block);
    const auto label = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return startsWith(line, "\trdfs:label "); });
    if (label == lines.end())
        return false;

    std::vector<std::string> added { "\tlv2:symbol \"" + parameter.symbol + "\" ;" };
    if (! parameter.unitUri.empty())
        added.push_back("\tunits:unit " + parameter.unitUri + " ;");
    lines.insert(label + 1, added.begin(), added.end());
    block = joinLines(lines);
    return true;
}

/** The plug-in's own block: hidden parameters out of the patch lists, empty links out. Returns
    how many list entries were removed. */
int refinePluginBlock(std::string& block, const std::set<std::string>& hidden)
{
    // A two-tab "foaf:" line containing " <> ;" is an empty link and is dropped; a two-tab "plug:"
    // line is a list entry whose name starts at column 7, right after "\t\tplug:".
    const auto lines = splitLines(block);
    std::vector<std::string> kept;
    int removed = 0;
    for (const auto& line : lines)
    {
        if (startsWith(line, "\t\tfoaf:") && line.find(" <> ;") != std::string::npos)
            continue;

        if (startsWith(line, "\t\tplug:"))
        {
            // The name ends at the first space, comma or semicolon, so "\t\tplug:param0 ," gives
            // "param0".
            const auto end = line.find_first_of(" ,;", 7);
            if (hidden.count(line.substr(7, end == std::string::npos ? std::string::npos : end - 7)) != 0)
            {
                // Each removed entry is counted, so refine can check that every hidden parameter
                // left both patch lists.
                ++removed;
                // The last entry of a list ends it: the entry before takes its end.
                if (line.back() == ';' && ! kept.empty() && kept.back().size() > 2
                    && kept.back().compare(kept.back().size() - 2, 2, " ,") == 0)
                    kept.back().replace(kept.back().size() - 1, 1, ";");
                continue;
            }
        }
        kept.push_back(line);
    }
    block = joinLines(kept);
    return removed;
}
} // namespace

// Sets the wrapper type before constructing, so the processor is built as an LV2 instance, and
// resets it afterwards so it does not apply to later processors. An iri comes from the parameter
// ID where there is one, otherwise from the index. A parameter that is not a bound HostParam gets
// "reserved_<index>", no unit, and stays shown.
std::vector<Lv2DescriptionRefiner::Parameter> Lv2DescriptionRefiner::describeProductParameters()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_LV2);
    const std::unique_ptr<juce::AudioProcessor> processor(createThudra3Processor());
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

    std::vector<Parameter> parameters;
    for (auto* parameter : processor->getParameters())
    {
        Parameter description;
        const auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
        description.iri = withId != nullptr ? withId->getParameterID().toStdString()
                                            : std::to_string(parameter->getParameterIndex());
        if (const auto* hostParameter = dynamic_cast<plvq::HostParam*>(parameter);
            hostParameter != nullptr && hostParameter->isBound())
        {
            // The name, up to 1024 characters, becomes the symbol, so "Dry Level" gives
            // "dry_level".
            description.symbol = symbolFor(hostParameter->getName(1024).toStdString());
            description.unitUri = unitUriFor(hostParameter->getLabel().toStdString());
            description.shown = hostParameter->isShownToHost();
        }
        else
        {
            description.symbol = "reserved_" + std::to_string(parameter->getParameterIndex());
        }
        parameters.push_back(description);
    }
    return parameters;
}

// First sets aside the hidden iris and checks that shown symbols are unique; hidden ones may
// repeat, since their blocks are dropped. Each block is then edited, dropped or kept as is, and
// the blocks are joined back with the same separator. Every error path returns an empty text.
std::string Lv2DescriptionRefiner::refine(const std::string& dspTtl, const std::vector<Parameter>& parameters,
                                          std::string& error)
{
    std::set<std::string> hidden, symbols;
    for (const auto& parameter : parameters)
    {
        if (! parameter.shown)
            hidden.insert(parameter.iri);
        else if (! symbols.insert(parameter.symbol).second)
        {
            error = "two parameters have the symbol " + parameter.symbol;
            return {};
        }
    }

    std::vector<std::string> blocks;
    // Same cutting as splitLines, but on the two-character separator, stepping past both
    // characters each time.
    for (size_t start = 0;;)
    {
        const auto end = dspTtl.find(blockSeparator, start);
        blocks.push_back(dspTtl.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + blockSeparator.size();
    }

    std::string result;
    size_t parametersFound = 0;
    int listEntriesRemoved = 0;
    bool pluginBlockFound = false;
    for (auto& block : blocks)
    {
        // A parameter block is recognised only when its subject line is directly followed by a tab
        // and "a lv2:Parameter ;", as in "plug:param0\n\ta lv2:Parameter ;".
        const auto parameter = std::find_if(parameters.begin(), parameters.end(), [&block](const Parameter& p)
                                            { return startsWith(block, "plug:" + p.iri + "\n\ta lv2:Parameter ;"); });
        if (parameter != parameters.end())
        {
            ++parametersFound;
            // A hidden parameter's block is counted but not appended, which removes it from the
            // result.
            if (! parameter->shown)
                continue;
            if (! refineParameterBlock(block, *parameter))
            {
                error = "the description of " + parameter->iri + " has no rdfs:label";
                return {};
            }
        }
        else if (startsWith(block, "<http") && block.find("\ta lv2:Plugin ;") != std::string::npos)
        {
            pluginBlockFound = true;
            listEntriesRemoved += refinePluginBlock(block, hidden);
        }

        result += (result.empty() ? "" : blockSeparator) + block;
    }

    // Checked in order: every parameter matched a block, with the count going off for a missing or
    // repeated block; a plug-in block exists; and each hidden iri was removed from two lists. One
    // hidden bypass parameter, for example, must give exactly 2 removed entries.
    if (parametersFound != parameters.size())
        error = "found " + std::to_string(parametersFound) + " of " + std::to_string(parameters.size())
                + " parameter descriptions";
    else if (! pluginBlockFound)
        error = "found no plug-in description";
    else if (listEntriesRemoved != 2 * static_cast<int>(hidden.size()))
        error = "the hidden parameters are not in both patch:writable and patch:readable";
    return error.empty() ? result : std::string();
}

bool Lv2DescriptionRefiner::refineBundle(const std::string& libraryPath, std::string& error)
{
    // dsp.ttl is looked up in the same folder as the library path passed in.
    const auto file = juce::File(juce::String(libraryPath)).getSiblingFile("dsp.ttl");
    if (! file.existsAsFile())
    {
        error = "no " + file.getFullPathName().toStdString();
        return false;
    }

    // The JUCE initialiser stays in scope until refineBundle returns, so it outlives the processor
    // that describeProductParameters constructs and destroys.
    const juce::ScopedJuceInitialiser_GUI juceForTheProcessor;
    const auto refined = refine(file.loadFileAsString().toStdString(), describeProductParameters(), error);
    if (refined.empty())
        return false;

    // Written without a byte-order mark and with "\n" line endings, the endings refine's text
    // already uses.
    if (! file.replaceWithText(juce::String(refined), false, false, "\n"))
    {
        error = "cannot write " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}

// Lower-cases ASCII letters, keeps digits, and turns each run of other characters into one
// underscore, never a leading one; trailing underscores are trimmed. For example, " Gain (dB)"
// gives "gain_db", "3 Band" gives "p_3_band" and "%%" gives "p_". Non-ASCII bytes count as other
// characters.
std::string Lv2DescriptionRefiner::symbolFor(const std::string& name)
{
    std::string symbol;
    for (const char c : name)
    {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (letterOrDigit)
            symbol += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        else if (! symbol.empty() && symbol.back() != '_')
            symbol += '_';
    }
    while (! symbol.empty() && symbol.back() == '_')
        symbol.pop_back();
    // A symbol may not start with a digit.
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9'))
        symbol.insert(0, "p_");
    return symbol;
}

// An exact, case-sensitive match, so "DB" or "Hz " gives an empty text, and refineParameterBlock
// then writes no unit line.
std::string Lv2DescriptionRefiner::unitUriFor(const std::string& unit)
{
    const std::pair<const char*, const char*> table[] = {
        { "dB", "units:db" }, { "ms", "units:ms" }, { "s", "units:s" }, { "%", "units:pc" },
        { "st", "units:semitone12TET" }, { "Hz", "units:hz" }, { "ct", "units:cent" },
    };
    for (const auto& [text, uri] : table)
        if (unit == text)
            return uri;
    return {};
}
