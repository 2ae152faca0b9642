#include "ui/toolkit/services/DetachedProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plvq
{
namespace
{
bool isExecutableFile(const juce::File& file)
{
    return file.existsAsFile() && ::access(file.getFullPathName().toRawUTF8(), X_OK) == 0;
}

/** Marks every inherited descriptor above stderr close-on-exec, so the program does not keep the
    host's files and sockets open; the error pipe, already close-on-exec, stays usable until the
    exec. Only async-signal-safe calls: this runs between fork and exec. */
void closeInheritedDescriptorsOnExec()
{
#ifdef SYS_close_range
    constexpr unsigned int closeRangeCloexec = 1u << 2; // CLOSE_RANGE_CLOEXEC, Linux 5.11
    ::syscall(SYS_close_range, 3u, ~0u, closeRangeCloexec);
#endif
}
} // namespace

juce::File DetachedProcess::findProgram(const juce::String& name)
{
    if (name.isEmpty())
        return {};
    if (name.containsChar('/'))
        return juce::File::isAbsolutePath(name) && isExecutableFile(juce::File(name)) ? juce::File(name) : juce::File();

    const auto* path = std::getenv("PATH");
    for (const auto& folder : juce::StringArray::fromTokens(path != nullptr ? path : "", ":", ""))
    {
        if (! juce::File::isAbsolutePath(folder))
            continue; // an empty or relative entry would search the working folder
        const auto candidate = juce::File(folder).getChildFile(name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

bool DetachedProcess::launch(const juce::StringArray& arguments)
{
    if (arguments.isEmpty())
        return false;
    const auto program = findProgram(arguments[0]);
    if (program == juce::File())
        return false;

    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    const std::string programPath = program.getFullPathName().toStdString();
    std::vector<std::string> storage;
    for (const auto& argument : arguments)
        storage.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (auto& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The grandchild writes its errno here when the exec fails; a successful exec closes it.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(errorPipe[0]);
        ::close(errorPipe[1]);
        return false;
    }

    if (child == 0)
    {
        // The middle process exits at once, so the program is reparented and never a zombie.
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);

        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0)
            ::dup2(devNull, STDIN_FILENO);
        closeInheritedDescriptorsOnExec();
        ::execv(programPath.c_str(), argv.data());
        const int error = errno;
        [[maybe_unused]] const auto written = ::write(errorPipe[1], &error, sizeof(error));
        ::_exit(127);
    }

    ::close(errorPipe[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }

    bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (started)
    {
        int error = 0;
        ssize_t got;
        while ((got = ::read(errorPipe[0], &error, sizeof(error))) < 0 && errno == EINTR)
        {
        }
        started = got == 0; // end of file: the exec closed the pipe
    }
    ::close(errorPipe[0]);
    return started;
}
} // namespace plvq
