#pragma once

// Runs a test's body in a child process and hands back the text it returned; a child that does not exit
// normally adds the line "child process failed". Limits, failures and process-wide state the body sets
// stay in the child. Tests only.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace testsupport
{
constexpr const char* kChildProcessFailed = "child process failed\n";

template <class Body> std::string InChildProcess(Body body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    std::fflush(stdout);
    pid_t child = ::fork();
    if (child == 0)
    {
        ::close(pipeEnds[0]);
        std::string text = body();
        size_t at = 0;
        while (at < text.size())
        {
            ssize_t written = ::write(pipeEnds[1], text.data() + at, text.size() - at);
            if (written <= 0)
                ::_exit(2);
            at += static_cast<size_t>(written);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        text += kChildProcessFailed;
    return text;
}
} // namespace testsupport
