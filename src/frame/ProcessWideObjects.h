#pragma once

#include "frame/AtomicRandom.h"

#include <atomic>

/*  Objects that every plug-in instance in the host process shares. Inline, so there is one of each
    in the program, ready before the globals of any file that includes this header.
*/
namespace plvq
{
/** Number of open editors. The editor constructor adds 1 (the first one creates the shared
    look-and-feel first) and the destructor subtracts 1; the editor that brings it back to 0 deletes
    the shared look-and-feel and tooltip window. Changed atomically on the message thread. */
inline std::atomic<int> openEditorCount { 0 };

/** Number of settings mirrors attached to the shared settings file; the mirror that brings it back
    to 0 destroys the shared file object, which writes pending changes. Changed atomically. */
inline std::atomic<int> settingsFileUserCount { 0 };

/** The one source of random numbers of the generator's choices, the voice start and the block
    processing; seeded from the clock when the code is loaded. Drawn from the audio threads of every
    instance at once, so it is lock-free rather than a juce::Random. */
inline AtomicRandom sharedRandom { AtomicRandom::seedFromClock() };
} // namespace plvq
