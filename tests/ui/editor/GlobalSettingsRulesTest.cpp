/*
 * Checks the pure rules behind the global settings page: typed scale and rate texts are clamped
 * into their ranges, stored values are turned into display texts, the build line is assembled from
 * the wrapper type and a date, fixed title and address texts are produced, and colour scheme names
 * are listed from a folder. Each test runs a table of inputs through one rule and compares the
 * result exactly.
 */
#include "ui/editor/GlobalSettingsRules.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace
{
// Decodes the bytes as UTF-8, so each escaped multibyte sequence in the tables compares as one
// character.
juce::String thin(const char* utf8)
{
    return juce::String(juce::CharPointer_UTF8(utf8));
}

// Scale is held to 25 .. 500 and rate to 1 .. 250. Text that does not parse, or parses to a value
// below the lower end, falls back to that lower end: "-40" gives 25 and "0.5" gives 1.
TEST(GlobalSettingsRules, TypedScaleAndRateAreHeldToTheirRanges)
{
    struct Case
    {
        const char* typed;
        bool scale;
        double stored;
    };
    const Case cases[] = {
        { "130", true, 130.0 },
        { "7", true, 25.0 },
        { "1000%", true, 500.0 },
        { "not a number", true, 25.0 },
        { "", true, 25.0 },
        { "-40", true, 25.0 },
        { "  80 %", true, 80.0 },
        { "75\xe2\x80\x89%", true, 75.0 }, // an item text: the parse stops at the thin space
        { "33.3", true, 33.29999923706055 },
        { "1e300", true, 500.0 },
        { "0", false, 1.0 },
        { "300", false, 250.0 },
        { "45", false, 45.0 },
        { "0.5", false, 1.0 },
    };
    for (const auto& c : cases)
    {
        const auto text = thin(c.typed);
        const auto value = c.scale ? GlobalSettingsRules::clampTypedScale(text) : GlobalSettingsRules::clampTypedRate(text);
        // The exact comparison is deliberate, so any change in how the value is rounded makes this
        // check fail.
        EXPECT_EQ(static_cast<double>(value), c.stored) << c.typed;
    }
}

// Stored values are truncated toward zero (112.7 gives 112, -3.7 gives -3) and are not clamped to
// the typed ranges. They are bounded to plus or minus 1000000, while NaN, strings and void become
// 0. The scale text adds the separator and a percent sign.
TEST(GlobalSettingsRules, StoredSettingsBecomeWellFormedTexts)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        juce::var stored;
        const char* scale;
        const char* rate;
    };
    const Case cases[] = {
        { 100.0, "100\xe2\x80\x89%", "100" },
        { 112.7, "112\xe2\x80\x89%", "112" },
        { 33.9, "33\xe2\x80\x89%", "33" },
        { -3.7, "-3\xe2\x80\x89%", "-3" },
        { 600, "600\xe2\x80\x89%", "600" },
        { nan, "0\xe2\x80\x89%", "0" },
        { 1.0e30, "1000000\xe2\x80\x89%", "1000000" },
        { -1.0e30, "-1000000\xe2\x80\x89%", "-1000000" },
        { "abc", "0\xe2\x80\x89%", "0" },
        { juce::var(), "0\xe2\x80\x89%", "0" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(GlobalSettingsRules::scaleText(c.stored), thin(c.scale)) << c.stored.toString();
        EXPECT_EQ(GlobalSettingsRules::rateText(c.stored), thin(c.rate)) << c.stored.toString();
    }
    // Every plain space is replaced with the same separator, including the ones between later
    // words.
    EXPECT_EQ(GlobalSettingsRules::withThinSpaces("50 % a b"), thin("50\xe2\x80\x89%\xe2\x80\x89" "a\xe2\x80\x89" "b"));
}

// Each known wrapper type maps to a lower-case word and a space. An undefined, out-of-range, void
// or string value leaves only the space, and the date is added as yymmdd, so 10 February 2020
// gives 200210.
TEST(GlobalSettingsRules, BuildLineNamesTheFormatByJuceSevensWrapperTypes)
{
    using P = juce::AudioProcessor;
    struct Case
    {
        juce::var wrapperType;
        const char* word;
    };
    const Case cases[] = {
        { static_cast<int>(P::wrapperType_VST3), "vst3 " },
        { static_cast<int>(P::wrapperType_LV2), "lv2 " },
        { static_cast<int>(P::wrapperType_Standalone), "standalone " },
        { static_cast<int>(P::wrapperType_AAX), "aax " },
        { static_cast<int>(P::wrapperType_VST), "vst " },
        { static_cast<int>(P::wrapperType_AudioUnit), "au " },
        { static_cast<int>(P::wrapperType_Undefined), " " },
        { 99, " " },
        { -1, " " },
        { juce::var(), " " },
        { "lv2", " " },
    };
    const juce::Time compiled(2020, 1, 10, 12, 0); // 10 February 2020 (months count from 0)
    for (const auto& c : cases)
        EXPECT_EQ(GlobalSettingsRules::buildLine(c.wrapperType, compiled),
                  juce::String(c.word) + "64 bit linux build 200210")
            << c.wrapperType.toString();

    // The info text uses the real compilation date, then a blank line, then the credits text.
    const auto info = GlobalSettingsRules::infoText(static_cast<int>(P::wrapperType_LV2));
    EXPECT_TRUE(info.startsWith("lv2 64 bit linux build " + juce::Time::getCompilationDate().formatted("%y%m%d")
                                + "\n\n"))
        << info;
    EXPECT_GT(info.fromFirstOccurrenceOf("\n\n", false, false).length(), 0) << "the credits follow";
}

TEST(GlobalSettingsRules, TitleAddressesAndManual)
{
    EXPECT_EQ(GlobalSettingsRules::titleText(), "Vorquil Thudra3 3.5.4");
    EXPECT_EQ(GlobalSettingsRules::updateCheckUrl(),
              "https://" + GlobalSettingsRules::makerDomain + "/thudra3/updatecheck.php?v=3.5.4");
    EXPECT_TRUE(GlobalSettingsRules::homepageUrl().startsWith("https://"));
    // The manual is a fixed file name inside the data folder. An empty folder gives an empty File
    // rather than a relative path.
    EXPECT_EQ(GlobalSettingsRules::manualFile(juce::File("/data")), juce::File("/data/Thudra3 Manual.pdf"));
    EXPECT_EQ(GlobalSettingsRules::manualFile(juce::File()), juce::File()) << "no data folder, no manual";
}

// Only regular files directly in the folder with a lower-case ".xml" ending are listed, by their
// name without that ending. Directories, the named pipe, nested files, ".XML", ".bak" and
// "Twice.xml.xml" are excluded. The names are sorted naturally, so scheme9 comes before scheme10.
TEST(GlobalSettingsRules, SchemeNamesListRegularXmlFilesInNaturalOrder)
{
    const juce::TemporaryFile folderHolder;
    const auto folder = folderHolder.getFile();
    ASSERT_TRUE(folder.createDirectory().wasOk());
    for (const auto* name : { "Dark.xml", "Bright.xml", "Mine.xml", "scheme10.xml", "scheme9.xml", ".hidden.xml",
                              ".xml", "notes.txt", "Upper.XML", "Dark.xml.bak", "Twice.xml.xml" })
        ASSERT_TRUE(folder.getChildFile(name).replaceWithText("<colorscheme/>"));
    ASSERT_TRUE(folder.getChildFile("folder.xml").createDirectory().wasOk());
    ASSERT_TRUE(folder.getChildFile("sub").createDirectory().wasOk());
    ASSERT_TRUE(folder.getChildFile("sub/Nested.xml").replaceWithText("<colorscheme/>"));
    // Creates a named pipe with the right extension, so the listing must tell it apart from a
    // regular file.
    ASSERT_EQ(::mkfifo(folder.getChildFile("pipe.xml").getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_EQ(GlobalSettingsRules::schemeNames(folder).joinIntoString("|"),
              ".hidden|.xml|Bright|Dark|Mine|scheme9|scheme10");
    // A missing folder and a default File both give an empty list instead of failing.
    EXPECT_TRUE(GlobalSettingsRules::schemeNames(folder.getChildFile("missing")).isEmpty());
    EXPECT_TRUE(GlobalSettingsRules::schemeNames(juce::File()).isEmpty());
    folder.deleteRecursively();
}
} // namespace
