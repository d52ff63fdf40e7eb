#include "Platform/Host/NetAccess.h"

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
