/*
 * Checks ColourScheme in five areas: the built-in colour of each key in table order, how a
 * component text becomes a byte, which entries of a scheme file override which keys, how a scheme
 * name leads to a file, and which files are refused. Each file case builds a fresh scheme on a
 * fixture folder in the temporary directory and loads one named file from it, so no earlier case's
 * colours carry over. A refused file shows up as textmain keeping its built-in 0xff141414.
 */
#include "frame/ColourKeys.h"
#include "ui/toolkit/ColourScheme.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
/** A fresh schemes folder in the temporary folder, removed afterwards. */
class ColourSchemeFiles : public ::testing::Test
{
protected:
    ColourSchemeFiles()
    {
        // getNonexistentChildFile picks an unused name, so runs that overlap, or folders left
        // behind by earlier runs, do not share a folder.
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("schemes", "");
        folder.createDirectory();
    }

    ~ColourSchemeFiles() override { folder.deleteRecursively(); }

    void write (const juce::String& fileName, const juce::String& xml) const
    {
        // When this fatal check fails inside a void helper, it ends only the helper and not the
        // calling test.
        ASSERT_TRUE (folder.getChildFile (fileName).replaceWithText (xml));
    }

    juce::File folder;
};

juce::String oneEntry (const juce::String& attributes)
{
    // The smallest scheme that sets a key: one color element with the given attributes inside the
    // root.
    return "<colorscheme><color " + attributes + "/></colorscheme>";
}
} // namespace

TEST (ColourScheme, BuiltInColoursOfAllKeys)
{
    const std::pair<const char*, juce::uint32> expected[] = {
        { "dispbackground", 0xffffffff },         { "dispruler", 0xff000000 },
        { "dispsignal", 0xffff0000 },             { "dispzebrastripe", 0x0c808080 },
        { "disphinttext", 0xffffa500 },           { "handle", 0xff000000 },
        { "bandwidthfill", 0x19008000 },          { "bandwithfilldisabled", 0x0c000000 },
        { "mouseguidebackground", 0xbfffffff },   { "mouseguideforeground", 0xffc8281e },
        { "scrollbarrail", 0xffc8c8c8 },          { "scrollbarhandle", 0xff3f3f3f },
        { "scrollbarhandleselected", 0xffc86400 }, { "scrollbarinternal", 0x3f000000 },
        { "backgroundbottommost", 0xff808080 },   { "backgroundbottom", 0xff9e9e9e },
        { "backgroundmiddle", 0xffbebebe },       { "backgroundtop", 0xffdcdcdc },
        { "backgroundtopmost", 0xffffffff },      { "textmain", 0xff141414 },
        { "buttoncontent", 0xff141414 },          { "texttitle", 0xff202020 },
        { "selectionmain", 0xffffa500 },          { "selectiondisabled", 0xff808080 },
        { "selectionlist", 0xff7fbf7f },          { "calloutoutline", 0x3f000000 },
        { "sliderhandlearea", 0x33000000 },       { "displaydragrect", 0x66ffffff },
        { "displaydragrectframe", 0x66000000 },   { "presettext", 0xff000000 },
        { "presetbackground", 0xffffffff },       { "tooltiptext", 0xff000000 },
        { "tooltipbackground", 0xffffe8be },      { "thresholdflag", 0xff000000 },
        { "thresholdtext", 0xffffffff },          { "xfadearea", 0x19808080 },
        { "dynamiclevellines", 0xff555555 },      { "outsidethresholdarea", 0x66808080 },
        { "hysteresisarea", 0x66555555 },         { "hysteresistext", 0x66000000 },
        { "triggermarker", 0xff000000 },          { "triggermarkerretrigger", 0xff008000 },
        { "triggerfill", 0x19ff0000 },            { "waveformfill", 0x99ff0000 },
        { "waveformfillinactive", 0xff969696 },   { "waveformbackgroundinactive", 0xffdedede },
        { "waveformfadefill", 0x33008000 },       { "triggerlisthighlight", 0xffffa500 },
        { "fftpre", 0xff0000ff },                 { "fftpost", 0xffff0000 },
        { "triggersignal", 0xffff0000 },          { "filtersum", 0xff008000 },
        { "popupbackground", 0xffffffff },        { "popuptext", 0xff000000 },
    };
    // This check is fatal because the loop below indexes colourKeys with every index of expected.
    ASSERT_EQ (std::size (expected), plvq::colourKeys.size());

    const plvq::ColourScheme scheme { juce::File() };

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        // Each key's name is checked in table order as well as its colour, so a reordered or
        // renamed key fails here.
        EXPECT_EQ (plvq::colourKeys[i]->toString(), juce::String (expected[i].first)) << "key " << i;
        EXPECT_EQ (scheme.getColour (expected[i].first).getARGB(), expected[i].second) << expected[i].first;
    }

    // The file format's names precede the colour keys in the one table.
    const juce::Identifier* formatNames[] = { &plvq::idColorScheme, &plvq::idColor, &plvq::idId, &plvq::idR,
                                              &plvq::idG,           &plvq::idB,     &plvq::idA };
    const char* formatTexts[] = { "colorscheme", "color", "id", "r", "g", "b", "a" };

    for (size_t i = 0; i < std::size (formatNames); ++i)
        EXPECT_EQ (formatNames[i]->toString(), juce::String (formatTexts[i]));

    // An unknown or empty name has no built-in colour and reads as 0.
    EXPECT_EQ (scheme.getColour ("nosuchkey").getARGB(), 0u);
    EXPECT_EQ (scheme.getColour (juce::String()).getARGB(), 0u);
}

TEST (ColourScheme, ComponentTextsKeepTheirLowByte)
{
    // Only the low byte of the parsed integer is kept: "300" is 0x12c, which gives 0x2c; "-1"
    // gives 0xff and "-256" gives 0; "12.9" keeps 12. Leading blanks and a sign are accepted, and
    // parsing stops at the first other character, so "7x" is 7, while a blank after the sign
    // leaves no digits and "- 7" is 0.
    const std::pair<const char*, int> cases[] = {
        { "255", 255 },  { "300", 0x2c },  { "256", 0 },      { "-1", 255 },      { "-256", 0 },
        { "12.9", 0x0c }, { " 7", 7 },     { "\t+9", 9 },     { "a", 0 },         { "", 0 },
        { "-", 0 },      { "7x", 7 },      { "- 7", 0 },      { "4294967297", 1 }, // 2^32 + 1
        { "123456789012345678901234567890", 0xd2 },                                   // low byte of the whole number
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ ((int) plvq::ColourScheme::parseComponent (text), expected) << '"' << text << '"';
}

TEST_F (ColourSchemeFiles, EntriesOverrideKeysInDocumentOrder)
{
    struct Case
    {
        const char* name;
        juce::String xml;
        const char* key;
        juce::uint32 expected;
    };

    // Expected values are ARGB. "without a" gives 0x00ff0000 because a missing attribute reads as
    // 0. "other attributes" gives 0x04010203 from a=4, r=1, g=2, b=3, with q ignored. The nested
    // cases expect only the root's direct children to be read, and "mine" reads back its entry
    // although an unlisted name reads 0.
    const Case cases[] = {
        { "opaque", oneEntry (R"(id="textmain" r="255" g="0" b="0" a="255")"), "textmain", 0xffff0000 },
        { "without a", oneEntry (R"(id="textmain" r="255" g="0" b="0")"), "textmain", 0x00ff0000 },
        { "wrapped red", oneEntry (R"(id="textmain" r="300" g="0" b="0" a="255")"), "textmain", 0xff2c0000 },
        { "fraction", oneEntry (R"(id="textmain" r="12.9" g="0" b="0" a="255")"), "textmain", 0xff0c0000 },
        { "minus one", oneEntry (R"(id="textmain" r="-1" g="0" b="0" a="255")"), "textmain", 0xffff0000 },
        { "letters", oneEntry (R"(id="textmain" r="x" g="y" b="z" a="255")"), "textmain", 0xff000000 },
        { "other attributes", oneEntry (R"(id="textmain" r="1" g="2" b="3" a="4" q="9")"), "textmain", 0x04010203 },
        { "untouched key", oneEntry (R"(id="textmain" r="1" g="2" b="3" a="4")"), "dispruler", 0xff000000 },
        { "unknown key stored", oneEntry (R"(id="mine" r="1" g="2" b="3" a="4")"), "mine", 0x04010203 },
        { "last of two wins",
          R"(<s><c id="handle" r="1" g="1" b="1" a="1"/><c id="handle" r="2" g="2" b="2" a="2"/></s>)", "handle",
          0x02020202 },
        { "nested ignored", R"(<s><c id="handle" r="1" g="1" b="1" a="1"><c id="handle" r="2" a="2"/></c>)"
                            R"(<g><c id="dispruler" r="9" a="9"/></g></s>)",
          "handle", 0x01010101 },
        { "nested key untouched", R"(<s><g><c id="dispruler" r="9" a="9"/></g></s>)", "dispruler", 0xff000000 },
        { "text ignored", R"(<s>words<c id="handle" r="5" g="5" b="5" a="5"/></s>)", "handle", 0x05050505 },
        { "any element names", R"(<x><y id="popuptext" r="1" g="2" b="3" a="255"/></x>)", "popuptext", 0xff010203 },
        { "not xml", "this is not a scheme", "textmain", 0xff141414 },
        { "truncated", R"(<s><c id="textmain" r="1" g="2" b="3" a="255"/>)", "textmain", 0xff141414 },
    };

    for (const auto& c : cases)
    {
        // Case.xml is rewritten for each case, and a new scheme loads only that case's entries.
        write ("Case.xml", c.xml);
        plvq::ColourScheme scheme { folder };
        scheme.loadScheme ("Case");
        EXPECT_EQ (scheme.getColour (c.key).getARGB(), c.expected) << c.name;
    }
}

TEST_F (ColourSchemeFiles, SchemeNamesAndTheirFiles)
{
    write ("My.Dark.xml", oneEntry (R"(id="textmain" r="1" a="255")"));
    write ("My.xml", oneEntry (R"(id="textmain" r="2" a="255")"));
    write ("Dark.xml", oneEntry (R"(id="textmain" r="3" a="255")"));
    write ("Bright.xml.xml", oneEntry (R"(id="textmain" r="4" a="255")"));

    const std::pair<const char*, juce::uint32> cases[] = {
        { "My.Dark", 0xff010000 },   // the extension is appended, not put in place of ".Dark"
        { "My", 0xff020000 },        //
        { "Dark.xml", 0xff030000 },  // a name that already ends with ".xml" names its file
        { "Dark", 0xff030000 },      //
        { "Bright.xml", 0xff141414 }, // not "Bright.xml.xml"
        { "Missing", 0xff141414 },   // a missing file keeps the built-in colours
        { "", 0xff141414 },          //
    };

    for (const auto& [name, expected] : cases)
    {
        // A missing file keeps whatever colours a scheme already holds, so each name gets a new
        // scheme, or it would show the previous name's colours.
        plvq::ColourScheme scheme { folder };
        scheme.loadScheme (name);
        EXPECT_EQ (scheme.getColour ("textmain").getARGB(), expected) << '"' << name << '"';
    }
}

TEST_F (ColourSchemeFiles, NamesReachOnlyRegularFilesInsideTheFolder)
{
    // The file sits beside the fixture folder, so "../" plus its name reaches it only if a name
    // can leave the folder.
    const auto outside = folder.getSiblingFile (folder.getFileName() + "-outside.xml");
    ASSERT_TRUE (outside.replaceWithText (oneEntry (R"(id="textmain" r="9" a="255")")));
    folder.getChildFile ("sub").createDirectory();
    write ("sub/Deep.xml", oneEntry (R"(id="textmain" r="9" a="255")"));
    folder.getChildFile ("Folder.xml").createDirectory();
    // A reader that opened this FIFO would wait for a writer, so getting the built-in colour back
    // also shows that loading returned.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);

    // A file far beyond any real scheme is not read.
    const juce::String padding { "<c id=\"pad\" r=\"0\" g=\"0\" b=\"0\" a=\"0\"/>\n" };
    // The repeat count max / length + 1 makes the padding alone longer than the limit. With a
    // limit of 100 and a 40-character padding, for example, 3 copies give 120. textmain comes
    // first, so its built-in value shows that the whole file was refused and not read in part.
    write ("Large.xml", "<s><c id=\"textmain\" r=\"9\" a=\"255\"/>"
                            + juce::String::repeatedString (padding, (int) (plvq::ColourScheme::maxSchemeFileBytes
                                                                            / padding.length() + 1))
                            + "</s>");

    const juce::StringArray names { "../" + outside.getFileNameWithoutExtension(), "sub/Deep", "Folder", "Pipe",
                                    "Large" };

    for (const auto& name : names)
    {
        plvq::ColourScheme scheme { folder };
        scheme.loadScheme (name);
        EXPECT_EQ (scheme.getColour ("textmain").getARGB(), 0xff141414u) << name;
    }

    // The fixture removes only its own folder, so the file beside it is deleted here.
    outside.deleteFile();
}

TEST (ColourScheme, WithoutFolderEveryNameKeepsTheBuiltInColours)
{
    // With no folder, no name leads to a scheme file, so loading leaves the built-in colours.
    plvq::ColourScheme scheme { juce::File() };
    scheme.loadScheme ("Bright");
    EXPECT_EQ (scheme.getColour ("tooltipbackground").getARGB(), 0xffffe8beu);
    EXPECT_EQ (scheme.getSchemeFile ("Bright"), juce::File());
}
