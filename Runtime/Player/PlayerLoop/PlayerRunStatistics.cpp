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
    for (std::atomic<int>* count :
         {&s_Statistics.levelsLoaded, &s_Statistics.levelLoadFailures, &s_Statistics.collisions2D,
          &s_Statistics.triggers2D, &s_Statistics.scriptExceptions})
        count->store(0);
}
