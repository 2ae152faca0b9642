// glyph-stream: turns a (subset) font file into the glyph stream the editor embeds, at build time.
//
// usage: glyph-stream OUT.typeface NAME STYLE MANIFEST
//
// The manifest, written by subset-face.py, names the face and lists what to take from it:
//   face FILE                      the font file the glyphs come from
//   char CODE                      a character (hexadecimal code point) the face has
//   extra CODE FILE SCALE          the character's glyph from another face, its outline and
//                                  advance multiplied by SCALE to match the first face's em
//   space CODE ADVANCE             a space the face lacks: no outline, ADVANCE wide (the
//                                  font's height is 1)
//
// JUCE reads every glyph through its FreeType layer, with the kerning pairs among the listed
// characters, exactly as it would read the font file at run time; the stream is what
// juce::CustomTypeface writes and reads. A process that starts from the stream never touches
// FreeType's font list, which opens every font file of the system the first time it is used.

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
int fail(const juce::String& message)
{
    std::cerr << "glyph-stream: " << message << "\n";
    return 1;
}

juce::Typeface::Ptr loadFace(const juce::File& file, juce::MemoryBlock& keep)
{
    if (! file.loadFileAsData(keep) || keep.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(keep.getData(), keep.getSize());
}

/** The glyph of character c and its advance, in the face's own units (height 1). */
bool readGlyph(juce::Typeface& face, juce::juce_wchar c, juce::Path& outline, float& advance)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    face.getGlyphPositions(juce::String::charToString(c), glyphs, offsets);
    if (glyphs.size() != 1 || offsets.size() != 2)
        return false;
    advance = offsets[1];
    return face.getOutlineForGlyph(glyphs[0], outline);
}
} // namespace

static int writeStream(int argc, char** argv)
{
    if (argc != 5)
        return fail("usage: glyph-stream OUT.typeface NAME STYLE MANIFEST");

    // An empty font path: FreeType's list of system fonts, made when the first face is read,
    // then scans nothing, whatever the build machine has installed.
    const auto emptyFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getNonexistentChildFile("glyph-stream-no-fonts", "");
    setenv("JUCE_FONT_PATH", emptyFolder.getFullPathName().toRawUTF8(), 1);

    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::String name(argv[2]);
    const juce::String style(argv[3]);
    juce::StringArray manifest;
    juce::File::getCurrentWorkingDirectory().getChildFile(argv[4]).readLines(manifest);

    juce::MemoryBlock faceData;
    juce::Typeface::Ptr face;
    std::vector<juce::juce_wchar> characters;
    struct Extra
    {
        juce::juce_wchar character;
        juce::File file;
        float scale;
    };
    std::vector<Extra> extras;
    std::vector<std::pair<juce::juce_wchar, float>> spaces;

    for (const auto& line : manifest)
    {
        const auto words = juce::StringArray::fromTokens(line, " ", "");
        if (words.isEmpty() || words[0].isEmpty())
            continue;
        if (words[0] == "face" && words.size() == 2)
            face = loadFace(juce::File(words[1]), faceData);
        else if (words[0] == "char" && words.size() == 2)
            characters.push_back((juce::juce_wchar) words[1].getHexValue32());
        else if (words[0] == "space" && words.size() == 3)
            spaces.emplace_back((juce::juce_wchar) words[1].getHexValue32(), words[2].getFloatValue());
        else if (words[0] == "extra" && words.size() == 4)
            extras.push_back({ (juce::juce_wchar) words[1].getHexValue32(), juce::File(words[2]), words[3].getFloatValue() });
        else
            return fail("bad manifest line: " + line);
    }

    auto* custom = dynamic_cast<juce::CustomTypeface*>(face.get());
    if (custom == nullptr)
        return fail("the manifest names no face that FreeType can read");
    if (characters.empty())
        return fail("the manifest lists no characters");

    // Reading each character once makes JUCE load its glyph and its kerning pairs.
    for (const auto c : characters)
    {
        juce::Path outline;
        float advance = 0.0f;
        if (! readGlyph(*face, c, outline, advance))
            return fail("the face has no glyph for U+" + juce::String::toHexString((int) c).toUpperCase());
    }

    for (const auto& extra : extras)
    {
        juce::MemoryBlock data;
        auto other = loadFace(extra.file, data);
        juce::Path outline;
        float advance = 0.0f;
        if (other == nullptr || ! readGlyph(*other, extra.character, outline, advance) || ! (extra.scale > 0.0f))
            return fail("no glyph for U+" + juce::String::toHexString((int) extra.character).toUpperCase() + " in "
                        + extra.file.getFullPathName());
        outline.applyTransform(juce::AffineTransform::scale(extra.scale));
        custom->addGlyph(extra.character, outline, advance * extra.scale);
    }

    for (const auto& [c, advance] : spaces)
    {
        if (! (advance > 0.0f && advance < 2.0f))
            return fail("bad width for U+" + juce::String::toHexString((int) c).toUpperCase());
        custom->addGlyph(c, juce::Path(), advance);
    }

    custom->setCharacteristics(name, style, face->getAscent(), L' ');

    juce::MemoryOutputStream stream;
    if (! custom->writeToStream(stream))
        return fail("cannot write the stream");
    stream.flush();

    if (! out.replaceWithData(stream.getData(), stream.getDataSize()))
        return fail("cannot write " + out.getFullPathName());
    return 0;
}

int main(int argc, char** argv)
{
    const auto result = writeStream(argc, argv);
    // FreeType's font list and JUCE's typeface cache go before the process ends.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
