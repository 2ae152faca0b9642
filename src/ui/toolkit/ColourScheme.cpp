#include "ui/toolkit/ColourScheme.h"

#include "frame/ColourKeys.h"
#include "frame/FileReplacement.h"
#include "frame/XmlFileReader.h"

namespace plvq
{
namespace
{
// Built-in colours (ARGB) in the order of plvq::colourKeys.
constexpr std::array<juce::uint32, 54> builtInColours {
    0xffffffff, 0xff000000, 0xffff0000, 0x0c808080, 0xffffa500, 0xff000000, 0x19008000, 0x0c000000,
    0xbfffffff, 0xffc8281e, 0xffc8c8c8, 0xff3f3f3f, 0xffc86400, 0x3f000000, 0xff808080, 0xff9e9e9e,
    0xffbebebe, 0xffdcdcdc, 0xffffffff, 0xff141414, 0xff141414, 0xff202020, 0xffffa500, 0xff808080,
    0xff7fbf7f, 0x3f000000, 0x33000000, 0x66ffffff, 0x66000000, 0xff000000, 0xffffffff, 0xff000000,
    0xffffe8be, 0xff000000, 0xffffffff, 0x19808080, 0xff555555, 0x66808080, 0x66555555, 0x66000000,
    0xff000000, 0xff008000, 0x19ff0000, 0x99ff0000, 0xff969696, 0xffdedede, 0x33008000, 0xffffa500,
    0xff0000ff, 0xffff0000, 0xffff0000, 0xff008000, 0xffffffff, 0xff000000,
};
static_assert (builtInColours.size() == colourKeys.size());

const juce::String schemeExtension { ".xml" };
} // namespace

const juce::String ColourScheme::builtInSchemeName { "Bright" };

ColourScheme::ColourScheme (const juce::File& schemesFolderToUse) : schemesFolder (schemesFolderToUse)
{
    for (size_t i = 0; i < colourKeys.size(); ++i)
        colours[colourKeys[i]->toString()] = juce::Colour (builtInColours[i]);
}

juce::File ColourScheme::getSchemeFile (const juce::String& schemeName) const
{
    if (schemeName.isEmpty() || schemesFolder == juce::File())
        return {};

    // Appended, not replacing an extension: "My.Dark" is "My.Dark.xml", and a name that already
    // ends with ".xml" names its file as it is.
    const auto fileName = schemeName.endsWith (schemeExtension) ? schemeName : schemeName + schemeExtension;
    const auto file = schemesFolder.getChildFile (fileName);

    // A name with separators or ".." could reach any file; scheme files lie in the folder itself.
    if (file.getParentDirectory() != schemesFolder)
        return {};

    return file;
}

void ColourScheme::loadScheme (const juce::String& schemeName)
{
    const auto file = getSchemeFile (schemeName);

    if (file == juce::File())
        return;

    // Users share scheme files: only a regular file is read, and its text is checked before it is
    // parsed (see XmlFileReader); a refused file leaves the table as it was.
    const auto root = XmlFileReader::read (file, maxSchemeFileBytes);

    if (root == nullptr)
        return;

    for (const auto* entry : root->getChildIterator())
    {
        if (entry->isTextElement())
            continue;

        const auto component = [entry] (const juce::Identifier& name)
        { return parseComponent (entry->getStringAttribute (name)); };

        colours[entry->getStringAttribute (idId)] =
            juce::Colour (component (idR), component (idG), component (idB), component (idA));
    }
}

bool ColourScheme::writeBuiltInSchemeIfNone() const
{
    if (! schemesFolder.isDirectory())
        return false;

    // Any file named like a scheme, even one the settings page would not list, makes the folder
    // the user's own.
    if (! schemesFolder.findChildFiles (juce::File::findFiles, false, "*" + schemeExtension).isEmpty())
        return false;

    const auto file = getSchemeFile (builtInSchemeName);
    if (file == juce::File() || file.exists())
        return false;

    // Two editors that open at the same moment may both write: the rename leaves one whole file
    // with the same text either way.
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    format.lineWrapLength = 120;
    const auto text = createBuiltInSchemeXml()->toString (format);
    return replaceFileAtomically (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::unique_ptr<juce::XmlElement> ColourScheme::createBuiltInSchemeXml()
{
    auto root = std::make_unique<juce::XmlElement> (idColorScheme);

    for (size_t i = 0; i < colourKeys.size(); ++i)
    {
        const juce::Colour colour (builtInColours[i]);
        auto* entry = root->createNewChildElement (idColor);
        entry->setAttribute (idId, colourKeys[i]->toString());
        entry->setAttribute (idR, colour.getRed());
        entry->setAttribute (idG, colour.getGreen());
        entry->setAttribute (idB, colour.getBlue());
        entry->setAttribute (idA, colour.getAlpha());
    }

    return root;
}

juce::Colour ColourScheme::getColour (const juce::String& key) const
{
    const auto found = colours.find (key);
    return found != colours.end() ? found->second : juce::Colour();
}

juce::Colour ColourScheme::getBuiltInColour (const juce::String& key)
{
    for (size_t i = 0; i < colourKeys.size(); ++i)
        if (colourKeys[i]->toString() == key)
            return juce::Colour (builtInColours[i]);

    return {};
}

juce::uint8 ColourScheme::parseComponent (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty() && p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');

    // Only the low 8 bits are kept, so the digits are accumulated modulo 256: no length of digit
    // run can overflow, and the result is the low byte of the whole number.
    unsigned int lowByte = 0;

    while (p.isDigit())
        lowByte = (lowByte * 10u + (unsigned int) (p.getAndAdvance() - '0')) & 0xffu;

    return (juce::uint8) ((negative ? 256u - lowByte : lowByte) & 0xffu);
}
} // namespace plvq
