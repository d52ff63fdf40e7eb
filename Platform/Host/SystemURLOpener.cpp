#include "Platform/Host/SystemURLOpener.h"

#include <spawn.h>
#include <strings.h>

#include <sys/wait.h>

#include <thread>
#include <cstring>

extern char** environ;

namespace
{
bool s_OpensURLs = false;
std::string s_Program = "xdg-open";
} // namespace

void SetHostOpensURLs(bool enabled)
{
    s_OpensURLs = enabled;
}

bool GetHostOpensURLs()
{
    return s_OpensURLs;
}

void SetHostURLOpenerProgram(const char* program)
{
    s_Program = program != nullptr ? program : "xdg-open";
}

bool IsSystemOpenableURL(const std::string& url)
{
    for (const char* scheme : {"http:", "https:", "mailto:"})
        if (strncasecmp(url.c_str(), scheme, std::strlen(scheme)) == 0)
            return true;
    return false;
}

bool HostOpenURLWithSystem(const std::string& url)
{
    if (!s_OpensURLs || !IsSystemOpenableURL(url))
        return false;
    std::string program = s_Program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // Not waited for by the caller; reaped aside so that it leaves no zombie behind. Only this child is
    // waited for: the process's other children stay their owners' to wait for.
    std::thread(
        [child]
        {
            int status = 0;
            ::waitpid(child, &status, 0);
        })
        .detach();
    return true;
}
