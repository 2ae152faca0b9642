#pragma once

#include <juce_core/juce_core.h>

#include <iterator>
#include <string>
#include <vector>

/** The UTF-8 bytes of a text, as a file holding it has them. */
inline juce::MemoryBlock utf8Of(const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** Damages XML text where the reader's checks look, as an attacker would: the declared size of
    "base64:" values (negative, beyond 32 bits, one byte past what the data holds, not a plain
    number) and extra attributes of that kind, and nesting padded with tag-like text inside
    attribute values, comments, CDATA sections and processing instructions, a few levels around
    the limit or (rarely) 100,000, closed or not. Also the forms the reader refuses
    outright: a processing instruction followed by text in an element, declared and unknown
    entities, and a document type naming an external file (which JUCE's parser would read).
    One or two changes per call, drawn from the caller's seeded juce::Random. */
class XmlMutator
{
public:
    XmlMutator(juce::Random& randomToUse, int depthLimitToUse) : random(randomToUse), depthLimit(depthLimitToUse) {}

    juce::String mutate(const juce::String& xml)
    {
        // Worked on as UTF-8 bytes: juce::String finds a position by walking from the start.
        std::string text = xml.toStdString();
        const int changes = 1 + random.nextInt(2);
        for (int i = 0; i < changes; ++i)
            mutateOnce(text);
        return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
    }

private:
    static constexpr const char* hostileSizes[] = { "-5",  "-1", "2000000000", "2147483647", "2147483648",
                                                    "4294967295", "99999999999", "",   " 6", "+6", "6e3", "&#45;5" };

    size_t pick(size_t count) { return static_cast<size_t>(random.nextInt(static_cast<int>(count))); }

    std::string hostileSize(size_t dataCharacters)
    {
        // Exactly what the data holds, one byte more, or a hostile text.
        switch (random.nextInt(4))
        {
            case 0: return std::to_string(dataCharacters * 6 / 8);
            case 1: return std::to_string(dataCharacters * 6 / 8 + 1);
            default: return hostileSizes[pick(std::size(hostileSizes))];
        }
    }

    /** Where each occurrence of what starts. */
    static std::vector<size_t> find(const std::string& text, const char* what)
    {
        std::vector<size_t> found;
        for (auto i = text.find(what); i != std::string::npos; i = text.find(what, i + 1))
            found.push_back(i);
        return found;
    }

    std::string deepRun()
    {
        static constexpr const char* openings[] = { "<n a=\"/>\">", "<n a='</n>'>", "<n><!-- </n> -->",
                                                    "<n><![CDATA[</n>]]>", "<n><?p </n>?>", "<n>" };
        // Mostly around the limit; the rare huge run costs megabytes of copying under the sanitizers.
        const int levels = random.nextInt(100) == 0 ? 100000 : depthLimit - 8 + random.nextInt(17);
        const std::string opening = openings[pick(std::size(openings))];
        const bool closed = random.nextBool();

        std::string run;
        run.reserve(static_cast<size_t>(levels) * (opening.size() + (closed ? 4 : 0)));
        for (int i = 0; i < levels; ++i)
            run += opening;
        for (int i = 0; closed && i < levels; ++i)
            run += "</n>";
        return run;
    }

    void mutateOnce(std::string& text)
    {
        // Just after a ">" followed by "<": between elements, inside a parent.
        const auto gaps = find(text, "><");
        const auto at = gaps.empty() ? text.size() : gaps[pick(gaps.size())] + 1;

        switch (random.nextInt(6))
        {
            case 5:
            {
                // A document type naming an external file, and an entity only it could define.
                static constexpr const char* externals[] = { "/dev/zero", "/dev/stdin", "/etc/passwd" };
                const auto declarationEnd = text.find("?>");
                const auto typeAt = declarationEnd == std::string::npos ? 0 : declarationEnd + 2;
                const auto type = std::string("<!DOCTYPE n SYSTEM \"") + externals[pick(std::size(externals))] + "\">";
                text.insert(typeAt, type);
                const auto quote = text.find("=\"", typeAt + type.size());
                if (quote != std::string::npos)
                    text.insert(quote + 2, "&x;");
                return;
            }
            case 0:
            {
                // A new size for one "base64:" value of the text.
                const auto names = find(text, "base64:");
                if (names.empty())
                    return;
                const auto start = text.find('"', names[pick(names.size())]);
                const auto dot = text.find('.', start);
                const auto end = text.find('"', start + 1);
                if (start == std::string::npos || dot == std::string::npos || end == std::string::npos || end < dot)
                    return;
                text.replace(start + 1, dot - start - 1, hostileSize(end - dot - 1));
                return;
            }
            case 1:
            {
                // Up to forty hostile "base64:" attributes in a start tag.
                auto insertAt = text.find('>', at);
                if (insertAt == std::string::npos)
                    return;
                if (insertAt > 0 && text[insertAt - 1] == '/')
                    --insertAt;
                std::string attributes;
                const int count = 1 + random.nextInt(40);
                for (int i = 0; i < count; ++i)
                    attributes += " base64:x" + std::to_string(i) + "=\"" + hostileSize(4) + ".AAAA\"";
                text.insert(insertAt, attributes);
                return;
            }
            case 2:
            case 3: text.insert(at, deepRun()); return;
            default:
            {
                static constexpr const char* refusedForms[] = { "<n><?p?>text</n>", "<n>&<n><n>;</n>", "<n a=\"&x;\"/>",
                                                                "<n>&#0;</n>", "<!DOCTYPE n>" };
                text.insert(at, refusedForms[pick(std::size(refusedForms))]);
                return;
            }
        }
    }

    juce::Random& random;
    const int depthLimit;
};
