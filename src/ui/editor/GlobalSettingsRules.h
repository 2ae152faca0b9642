#pragma once

#include <juce_core/juce_core.h>

/** What the settings and information page computes, without a window: the clamping of typed
    scale and redraw-rate texts, the texts the page shows for stored settings, the title and build
    line, the web addresses, and the list of colour-scheme names.

    Stored settings are outside input (the shared settings file, other instances): whatever they
    hold, the texts built from them are well formed and the values written back lie in range.

    Any thread (pure functions; schemeNames reads a folder listing). Scale in percent, rate in
    redraws per second. */
class GlobalSettingsRules
{
public:
    static constexpr float minScalePercent = 25.0f;
    static constexpr float maxScalePercent = 500.0f;
    static constexpr float minRate = 1.0f;
    static constexpr float maxRate = 250.0f;

    /** U+2009, between a scale's number and its percent sign. */
    static const juce::String thinSpace;

    /** A typed value: the leading number of the text (0 when there is none), in single precision,
        held to [lowest, highest]; below lowest or not a number gives lowest. */
    static float clampTyped(const juce::String& text, float lowest, float highest);
    static float clampTypedScale(const juce::String& text) { return clampTyped(text, minScalePercent, maxScalePercent); }
    static float clampTypedRate(const juce::String& text) { return clampTyped(text, minRate, maxRate); }

    /** A stored number in single precision, truncated toward zero; not a number gives 0, and
        values beyond +-1e6 stop there (the page writes back its clamped value anyway). */
    static int truncatedSetting(const juce::var& value);
    /** "n\u2009%" for a stored "guiscale". */
    static juce::String scaleText(const juce::var& storedScale);
    /** "n" for a stored "guirate". */
    static juce::String rateText(const juce::var& storedRate);
    /** Every blank replaced by a thin space. */
    static juce::String withThinSpaces(const juce::String& text);

    /** "Vorquil Thudra3 3.5.4". */
    static juce::String titleText();
    /** The plug-in format word with its trailing blank for a "wrappertype" (JUCE's
        AudioProcessor::WrapperType): "vst ", "vst3 ", "au ", "auv3 ", "aax ", "standalone ",
        "unity ", "lv2 "; a lone blank for an undefined, unknown or missing type. */
    static juce::String formatWord(const juce::var& wrapperType);
    /** The format word, the word size, "linux " and "build " with the date as "%y%m%d". */
    static juce::String buildLine(const juce::var& wrapperType, juce::Time compiled);
    /** The build line of this program, a blank line and the credits. */
    static juce::String infoText(const juce::var& wrapperType);

    static const juce::String makerDomain;
    static juce::String homepageUrl();
    /** The update check: the maker's page with "?v=" and the version, not escaped. */
    static juce::String updateCheckUrl();
    /** "Thudra3 Manual.pdf" inside the data folder. */
    static juce::File manualFile(const juce::File& dataFolder);

    /** The names without extension of the regular "*.xml" files directly inside the folder
        (hidden ones too), in natural order ignoring case; only names under which the colour
        scheme loads that same file. Empty when the folder is missing. */
    static juce::StringArray schemeNames(const juce::File& schemesFolder);
};
