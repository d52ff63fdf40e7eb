#pragma once

// The player's one static record, shared by the life-cycle functions and the loop. Zero at load.

#include <cstdint>

#include "Runtime/Player/PlayerLoop/FrameStatistics.h"

class WWW;

struct PlayerState
{
    // Set while PlayerLoop runs.
    bool recursionFlag;
    // 0 running, 2 paused.
    int32_t pauseState;
    // The hardware-statistics report request; released at shutdown.
    WWW* hardwareStatisticsRequest;
    FrameStatistics frameStatistics;
};

PlayerState& GetPlayerState();
