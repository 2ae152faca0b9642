#pragma once

#include <juce_core/juce_core.h>

namespace plvq
{
/** Starts a program with an argument vector and leaves it running on its own: no shell reads
    the arguments, so spaces, quotes, ";" or "$(...)" in them reach the program as they are, and
    nobody has to wait for it (it is reparented to init, so it never lingers as a zombie).

    Any thread; the call waits only until the program has been executed or has failed to be. */
class DetachedProcess
{
public:
    /** arguments[0] is the program: a path, or a name looked up in PATH. True when the program
        was executed; false when it was not found, not executable or could not be started. */
    static bool launch(const juce::StringArray& arguments);

    /** The executable file a program name stands for: the name itself when it is an absolute path,
        else the first match in the folders of PATH; an empty file when there is none. */
    static juce::File findProgram(const juce::String& name);
};
} // namespace plvq
