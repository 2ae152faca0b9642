#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>

namespace plvq
{
/** The colour table of one editor: a colour for each key of frame/ColourKeys.h, starting from the
    built-in colours and overridden key by key from a scheme file in the schemes folder.

    Scheme files are outside input. Each direct child element of the root is one entry: "id" names
    the key, "r", "g", "b" and "a" give the components as decimal integers of which the low 8 bits
    count (300 gives 44, -1 gives 255; an attribute that is missing or holds no number gives 0, so an
    entry without "a" is transparent). Files are read through XmlFileReader; anything wrong with
    one (missing, not a regular file, too large, not XML, a document type, nesting deeper than the
    reader's limit) leaves the table as it was.

    The one file ever written is the built-in colours as "Bright.xml", and only into a folder that
    holds no scheme file: a new data folder then lists a scheme, and users have one to copy and
    edit. User files are never written.

    Message thread only.
*/
class ColourScheme
{
public:
    /** Fills the table with the built-in colours; scheme files are looked for in the given folder. */
    explicit ColourScheme (const juce::File& schemesFolderToUse);

    /** Reads the scheme file of that name: the name with ".xml" appended (unless it already ends
        with ".xml"), directly inside the schemes folder. Entries replace or add keys, in document
        order, so the last of two entries with one id wins. */
    void loadScheme (const juce::String& schemeName);

    /** Writes the built-in colours as the scheme builtInSchemeName when the schemes folder exists
        and holds no file named "*.xml": never over a file, and whole or not at all (written beside
        it, then renamed into place). A folder that cannot be written stays as it was. True when
        the file was written. Blocking file I/O. */
    bool writeBuiltInSchemeIfNone() const;

    /** The colour for the key; transparent black when the table has none. */
    juce::Colour getColour (const juce::String& key) const;
    juce::Colour getColour (const juce::Identifier& key) const { return getColour (key.toString()); }
    juce::Colour getColour (const char* key) const { return getColour (juce::String (key)); }

    /** The folder that holds the scheme files (the settings page lists it). */
    const juce::File& getSchemesFolder() const noexcept { return schemesFolder; }

    /** The file a scheme name stands for; a file without path when the name is empty or would
        lead outside the schemes folder. */
    juce::File getSchemeFile (const juce::String& schemeName) const;

    /** The built-in colour of a key; transparent black for a key that is not one of the 54. */
    static juce::Colour getBuiltInColour (const juce::String& key);

    /** The built-in colours as a scheme file's document: a "colorscheme" root with one "color"
        entry per key, in table order, each with "id", "r", "g", "b" and "a". */
    static std::unique_ptr<juce::XmlElement> createBuiltInSchemeXml();

    /** The name of the scheme file that holds the built-in colours, which is also the scheme the
        settings name by default. */
    static const juce::String builtInSchemeName;

    /** A component value of a scheme file: a decimal integer read from the start of the text
        (leading blanks, an optional sign, digits up to the first other character; no digits gives
        0), reduced to its low 8 bits for any length of digits. */
    static juce::uint8 parseComponent (const juce::String& text);

    /** Scheme files larger than this are not read (a full scheme is a few kilobytes). */
    static constexpr juce::int64 maxSchemeFileBytes = 1 << 20;

private:
    std::map<juce::String, juce::Colour> colours;
    juce::File schemesFolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourScheme)
};
} // namespace plvq
