/*
 * Keeps the run's single network-access mode and tests whether a host name is this machine without
 * resolving it.
 */
#include "Platform/Host/NetAccess.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>

namespace
{
HostNetAccess s_NetAccess = HostNetAccess::kLoopback;
}

void SetHostNetAccess(HostNetAccess access)
{
    s_NetAccess = access;
}

HostNetAccess GetHostNetAccess()
{
    return s_NetAccess;
}

int ReachabilityForNetAccess(HostNetAccess access)
{
    return access == HostNetAccess::kOn ? -1 : 0;
}

bool IsLoopbackHost(const std::string& host)
{
    std::string name = host;
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (name == "localhost" || name == "[::1]" || name == "::1")
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, name.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}
