/*
 * Holds one reachability override; any value outside 0 to 2 clears it.
 */
#include "Platform/Host/Reachability.h"

namespace
{
int s_Reachability = -1;
}

void SetHostReachability(int reachability)
{
    s_Reachability = reachability >= 0 && reachability <= 2 ? reachability : -1;
}

int GetHostReachability()
{
    return s_Reachability;
}
