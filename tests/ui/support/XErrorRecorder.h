#pragma once

#include <string>

namespace testing_support
{
/** Makes X errors fail a test: while it lives, the process's X error handler (the one a host
    such as a GTK program installs, which ends the program) is replaced by one that records
    every error that reaches it. An error that reaches it would have reached the host.

    Construct and destroy on the message thread; the handler itself may run on any thread. */
class XErrorRecorder
{
public:
    XErrorRecorder();
    ~XErrorRecorder();

    XErrorRecorder(const XErrorRecorder&) = delete;
    XErrorRecorder& operator=(const XErrorRecorder&) = delete;

    /** Errors seen since construction. */
    static int count();
    /** The first error seen: its code, the request that caused it and the resource it named;
        empty when there was none. */
    static std::string first();

private:
    void* previous = nullptr; // the X error handler in place before, put back at the end
};
} // namespace testing_support
