// Writes the LV2 bundle's Turtle files at build time, as JUCE's own manifest helper does, but
// with HOME and the XDG folders pointed at a private temporary folder: writing the manifest
// constructs the processor, and a processor writes its data folder (settings file, "Init"
// preset), which must never land in the home folder of whoever runs the build. Then refines the
// plug-in description with what the processor knows (Lv2DescriptionRefiner).

#include "Lv2DescriptionRefiner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// JUCE's helper program, with its entry point renamed so that this file can wrap it.
#define main juceLv2TurtleDumpMain
#include <juce_audio_plugin_client/LV2/juce_LV2TurtleDumpProgram.cpp>
#undef main

int main(int argc, const char** argv)
{
    char pattern[] = "/tmp/thudra3-lv2-manifest-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr)
    {
        std::perror("lv2-manifest-helper: mkdtemp");
        return 1;
    }

    const std::string home(dir);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);

    int result = juceLv2TurtleDumpMain(argc, argv);
    if (result == 0)
    {
        std::string error;
        if (! Lv2DescriptionRefiner::refineBundle(argv[1], error))
        {
            std::fprintf(stderr, "lv2-manifest-helper: %s\n", error.c_str());
            result = 1;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
