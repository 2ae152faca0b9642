#pragma once

#include <cstdlib>
#include <string>

#include <sys/stat.h>

namespace testing_support
{
/** Points HOME, the XDG folders and TMPDIR at a fresh temporary folder, so that no test can
    write into the real home folder, whichever way the binary is started, and no two test
    processes (ctest -j runs many at once) share a temporary file name. Returns the folder. */
inline std::string makePrivateHome()
{
    char pattern[] = "/tmp/thudra3-test-home-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr)
        std::abort();

    const std::string home(dir);
    setenv("HOME", home.c_str(), 1);
    // Not HOME/.config, so that tests show the variable itself is honoured.
    setenv("XDG_CONFIG_HOME", (home + "/xdg-config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    // JUCE's temporary folder follows TMPDIR.
    const std::string temporary = home + "/tmp";
    if (mkdir(temporary.c_str(), 0700) != 0)
        std::abort();
    setenv("TMPDIR", temporary.c_str(), 1);
    return home;
}
} // namespace testing_support
