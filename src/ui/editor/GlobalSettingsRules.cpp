/*
 * Computes what the settings page shows and writes back, without any window. It clamps typed scale
 * and rate texts, turns stored settings into display strings, and builds the title, the build line
 * and the web addresses. It also lists the colour-scheme files. truncatedSetting feeds scaleText
 * and rateText, formatWord feeds buildLine, and infoText calls buildLine with the compilation
 * date. Only schemeNames touches the file system.
 */
#include "ui/editor/GlobalSettingsRules.h"

#include "frame/NaturalFileComparator.h"
#include "frame/ProductIdentity.h"
#include "frame/RegularFile.h"
#include "processor/StateUpgrade.h"
#include "ui/toolkit/ColourScheme.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>

const juce::String GlobalSettingsRules::thinSpace = juce::String::charToString(static_cast<juce::juce_wchar>(0x2009));
const juce::String GlobalSettingsRules::makerDomain = "vorquil.com";

namespace
{
/** Stored values beyond this are shown at it: far outside every range the page writes back, and
    safely inside int. */
constexpr float largestShownSetting = 1.0e6f;

const char* const creditsText = "Design and programming by Vorquil.\n"
                                "Built with the JUCE framework.\n"
                                "Typefaces: Roboto Condensed, Symbola.";
} // namespace

float GlobalSettingsRules::clampTyped(const juce::String& text, float lowest, float highest)
{
    // getDoubleValue reads only the leading number and gives 0 when there is none, so "150 %"
    // reads as 150 and "abc" as 0.
    const auto value = static_cast<float>(text.getDoubleValue());
    // Written so that a value that is not a number takes the lower bound too.
    if (! (value >= lowest))
        return lowest;
    // For the scale range, "900" gives 500, "10" gives 25 and "150" stays 150.
    return std::min(value, highest);
}

int GlobalSettingsRules::truncatedSetting(const juce::var& value)
{
    // The var is read as a double, then narrowed to single precision, so it matches what the page
    // writes.
    const auto number = static_cast<float>(static_cast<double>(value));
    // NaN is tested first because jlimit's comparisons would pass it through unchanged, and
    // converting NaN to int is undefined.
    if (std::isnan(number))
        return 0;
    // Clamping before the cast keeps the float within int's range; the cast then truncates toward
    // zero, so 150.9 gives 150, -3.7 gives -3 and 1e9 gives 1000000.
    return static_cast<int>(juce::jlimit(-largestShownSetting, largestShownSetting, number));
}

juce::String GlobalSettingsRules::scaleText(const juce::var& storedScale)
{
    // A stored 150.0 becomes "150", a thin space and "%".
    return juce::String(truncatedSetting(storedScale)) + thinSpace + "%";
}

juce::String GlobalSettingsRules::rateText(const juce::var& storedRate)
{
    return juce::String(truncatedSetting(storedRate));
}

juce::String GlobalSettingsRules::withThinSpaces(const juce::String& text)
{
    return text.replace(" ", thinSpace);
}

juce::String GlobalSettingsRules::titleText()
{
    return juce::String(plvq::product::makerFolder) + " " + plvq::product::name + " " + StateUpgrade::programVersion;
}

juce::String GlobalSettingsRules::formatWord(const juce::var& wrapperType)
{
    // A missing or unreadable value reads as 0, JUCE's undefined wrapper type.
    using Processor = juce::AudioProcessor;
    switch (static_cast<int>(wrapperType))
    {
        case Processor::wrapperType_VST: return "vst ";
        case Processor::wrapperType_VST3: return "vst3 ";
        case Processor::wrapperType_AudioUnit: return "au ";
        case Processor::wrapperType_AudioUnitv3: return "auv3 ";
        case Processor::wrapperType_AAX: return "aax ";
        case Processor::wrapperType_Standalone: return "standalone ";
        case Processor::wrapperType_Unity: return "unity ";
        case Processor::wrapperType_LV2: return "lv2 ";
        // Undefined and unrecognised values both fall here; the lone blank keeps the build line's
        // words separated.
        default: return " ";
    }
}

juce::String GlobalSettingsRules::buildLine(const juce::var& wrapperType, juce::Time compiled)
{
    // The word size comes from the pointer size of this build, not from the host.
    const juce::String wordSize = sizeof(void*) == 8 ? "64 bit " : "32 bit ";
    // The date is formatted as two-digit year, month and day with no separators.
    return formatWord(wrapperType) + wordSize + "linux " + "build " + compiled.formatted("%y%m%d");
}

juce::String GlobalSettingsRules::infoText(const juce::var& wrapperType)
{
    return buildLine(wrapperType, juce::Time::getCompilationDate()) + "\n\n" + creditsText;
}

juce::String GlobalSettingsRules::homepageUrl()
{
    return "https://" + makerDomain;
}

juce::String GlobalSettingsRules::updateCheckUrl()
{
    return "https://" + makerDomain + "/thudra3/updatecheck.php?v=" + StateUpgrade::programVersion;
}

juce::File GlobalSettingsRules::manualFile(const juce::File& dataFolder)
{
    // A default File means no data folder is known, so an empty File is returned instead of a path
    // relative to nothing.
    if (dataFolder == juce::File())
        return {};
    return dataFolder.getChildFile(juce::String(plvq::product::name) + " Manual.pdf");
}

juce::StringArray GlobalSettingsRules::schemeNames(const juce::File& schemesFolder)
{
    if (schemesFolder == juce::File() || ! schemesFolder.isDirectory())
        return {};

    // Only names that load the very file they were taken from: JUCE's wildcard ignores case, the
    // scheme loader appends ".xml" as it is written.
    const plvq::ColourScheme loader(schemesFolder);
    // Only files directly inside the folder are listed, not those in subfolders.
    auto files = schemesFolder.findChildFiles(juce::File::findFiles, false, "*.xml");
    files.removeIf([&loader](const juce::File& file)
                   {
                       // A file such as "Dark.XML" matches the wildcard, but the loader would look
                       // for "Dark.xml", so it is dropped. Entries that RegularFile::isRegular
                       // rejects are dropped too.
                       return loader.getSchemeFile(file.getFileNameWithoutExtension()) != file
                              || ! plvq::RegularFile::isRegular(file);
                   });
    NaturalFileComparator comparator;
    // With natural order, "scheme2" sorts before "scheme10".
    files.sort(comparator);

    juce::StringArray names;
    // Each name is the same extension-less name that getSchemeFile was checked against, so
    // choosing it loads that file.
    for (const auto& file : files)
        names.add(file.getFileNameWithoutExtension());
    return names;
}
