#include "Platform/Host/Reachability.h"

namespace
{
HostNetAccess s_NetAccess = HostNetAccess::kLoopback;
int s_Reachability = -1;
} // namespace

void SetHostNetAccess(HostNetAccess access)
{
    s_NetAccess = access;
}

HostNetAccess GetHostNetAccess()
{
    return s_NetAccess;
}

void SetHostReachability(int reachability)
{
    if (reachability >= -1 && reachability <= 2)
        s_Reachability = reachability;
}

int GetHostReachability()
{
    return s_Reachability;
}

int ReachabilityForNetAccess(HostNetAccess access)
{
    return access == HostNetAccess::kOn ? -1 : 0;
}
