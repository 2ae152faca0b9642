#pragma once

// What every benchmark program's main does around its benchmarks: a private home folder (the
// processor writes its Init preset and the settings file there, never into the real home) and
// Google Benchmark's own start, argument check, run and shut-down.

#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

class PrivateBenchHome
{
public:
    PrivateBenchHome()
    {
        char pattern[] = "/tmp/thudra3-bench-home-XXXXXX";
        if (const char* home = mkdtemp(pattern))
        {
            folder = home;
            setenv("HOME", folder.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder + "/.config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (folder + "/.cache").c_str(), 1);
            setenv("XDG_DATA_HOME", (folder + "/.local/share").c_str(), 1);
        }
    }

    ~PrivateBenchHome()
    {
        if (isValid())
            juce::File(folder).deleteRecursively();
    }

    bool isValid() const { return ! folder.empty(); }

    PrivateBenchHome(const PrivateBenchHome&) = delete;
    PrivateBenchHome& operator=(const PrivateBenchHome&) = delete;

private:
    std::string folder;
};

/** Runs the benchmarks the arguments select; 1 when an argument is not understood. */
inline int runSelectedBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const bool unrecognised = benchmark::ReportUnrecognizedArguments(argc, argv);
    if (! unrecognised)
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return unrecognised ? 1 : 0;
}
