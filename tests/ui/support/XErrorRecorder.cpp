// X11's macros (None, Bool, Status) clash with GoogleTest and JUCE: Xlib stays in this file.
#include "ui/support/XErrorRecorder.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace testing_support
{
namespace
{
std::atomic<int> errorCount { 0 };
std::mutex firstMutex;
std::string firstError;

int recordError(Display*, XErrorEvent* event)
{
    // fetch_add returns the count before this error, so only the first error is formatted and
    // later ones only add to the count; the lock matters because the handler may run on another
    // thread while first() reads the text.
    if (errorCount.fetch_add(1) == 0)
    {
        char text[160];
        std::snprintf(text, sizeof text, "X error %d, request %d.%d, resource 0x%lx", event->error_code,
                      event->request_code, event->minor_code, event->resourceid);
        const std::lock_guard<std::mutex> lock(firstMutex);
        firstError = text;
    }
    return 0;
}
} // namespace

XErrorRecorder::XErrorRecorder()
{
    // The count and the text are shared statics, so each recorder resets them and counts only the
    // errors that arrive after its own construction.
    errorCount = 0;
    {
        const std::lock_guard<std::mutex> lock(firstMutex);
        firstError.clear();
    }
    previous = reinterpret_cast<void*>(XSetErrorHandler(recordError));
}

XErrorRecorder::~XErrorRecorder()
{
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous));
}

int XErrorRecorder::count()
{
    return errorCount.load();
}

std::string XErrorRecorder::first()
{
    const std::lock_guard<std::mutex> lock(firstMutex);
    return firstError;
}
} // namespace testing_support
