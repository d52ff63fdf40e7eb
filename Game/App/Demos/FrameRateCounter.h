#pragma once

// A frame-rate read-out on the legacy text element of its object: the average rate (time scale over frame
// time, averaged over the frames counted) shown every half second, red below 10, yellow below 20, green
// from 20. While yellow the interval is not restarted, so the text refreshes every frame with the average
// since the last restart until it reaches 20. Without a text element on its object it logs one line and
// disables itself. A zero frame time counts as an infinite rate (green).

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"

namespace game
{
struct FrameRateCounter : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(FrameRateCounter);

    static constexpr int32_t kTargetFrameRate = 60;
    static constexpr float kRedBelow = 10.0f;
    static constexpr float kYellowBelow = 20.0f;

    float updateInterval;
    float timeLeft;
    float accumulated;
    int32_t frames;

    void Construct();
    void Awake();
    void Start();
    void Update();
};
} // namespace game
