#pragma once

#include <juce_core/juce_core.h>

namespace plvq::product
{
/** The product's name: plug-in name, "magic" of states and presets, settings file name. */
inline constexpr const char* name = "Thudra3";
/** Folder of the maker inside the user's application-data folder. */
inline constexpr const char* makerFolder = "Vorquil";
/** Reverse-domain identifier: the last folder of the data folder. Kept equal to the plug-in's
    bundle identifier; it never changes, or users lose their settings and presets. */
inline constexpr const char* identifier = "com.vorquil.thudra3";

/** The user's application-data folder: on Linux XDG_CONFIG_HOME when it holds an absolute path
    (JUCE 7 itself reads only ~/.config/user-dirs.dirs, not the variable), else JUCE's answer
    (~/.config); on macOS ~/Library/Application Support. Invalid when there is none. */
inline juce::File userApplicationDataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    const auto xdg = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath(xdg))
        return juce::File(xdg);
#endif
    auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    if (folder != juce::File())
        folder = folder.getChildFile("Application Support");
#endif
    return folder;
}

/** Where the data folder lives, not created: the user's application-data folder / maker /
    identifier. It holds "Presets", "Detector", "ColorSchemes" and the settings file. Invalid
    when there is no application-data folder. */
inline juce::File dataFolderPath()
{
    const auto folder = userApplicationDataFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile(makerFolder).getChildFile(identifier);
}
} // namespace plvq::product
