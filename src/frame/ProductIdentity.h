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

/** Where the data folder lives, not created: the user's application-data folder (on Linux
    XDG_CONFIG_HOME, by default ~/.config; on macOS ~/Library/Application Support) / maker /
    identifier. It holds "Presets", "Detector", "ColorSchemes" and the settings file. */
inline juce::File dataFolderPath()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_MAC
    folder = folder.getChildFile("Application Support");
#endif
    return folder.getChildFile(makerFolder).getChildFile(identifier);
}
} // namespace plvq::product
