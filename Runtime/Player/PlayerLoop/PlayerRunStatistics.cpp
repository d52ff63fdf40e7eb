#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"

namespace
{
PlayerRunStatistics s_Statistics;
}

PlayerRunStatistics& GetPlayerRunStatistics()
{
    return s_Statistics;
}

void ResetPlayerRunStatistics()
{
    s_Statistics = PlayerRunStatistics();
}
