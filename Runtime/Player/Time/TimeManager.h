#pragma once

// TimeManager: the engine's clocks. Once per frame Update advances the game time by the real time that
// passed (scaled, and held within limits); the player loop then steps fixed-length simulation steps with
// StepFixedTime; every reader of "the current time" reads the active record, which points at the frame's
// time during the frame and at the fixed-step time during each fixed step. Main thread only.

#include "Runtime/Foundation/BaseClasses/GameManager.h"

struct TimeHolder
{
    double curTime = 0.0;  // [s]
    double lastTime = 0.0; // [s]
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    float smoothingWeight = 0.0f;
    // 1 / deltaTime, or 1 when deltaTime is at most 0.00001.
    float invDeltaTime = 0.0f;
};

// 1 / dt when dt is greater than 0.00001, else 1.
float CalcInvDeltaTime(float dt);

class TimeManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)

    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 0.33333334f;
    static constexpr float kMinimumFixedTimestep = 0.0001f;
    static constexpr float kMaximumFixedTimestep = 10.0f;
    static constexpr float kMaximumTimeScale = 100.0f;

    TimeManager(MemoryLabel label, ObjectCreateMode mode);
    ~TimeManager() override;

    // Refreshes the fixed record's inverse and smoothed delta from the fixed timestep.
    void OnAfterLoad(int awakeMode) override;
    // Fixed timestep held within 0.0001-10 s; the maximum delta raised to at least the fixed timestep.
    void CheckConsistency() override;

    // Once per frame, early in the player loop.
    void Update() override;
    // True while another fixed step is due; the active record is then the fixed one. The first false
    // puts the active record back on the frame's time.
    bool StepFixedTime();

    // All clocks back to 0; the next Update keeps the time, the one after takes one nominal step.
    void ResetTime();
    // After a level load: the time since level load restarts and the next two frames are as after reset.
    void DidLoadLevel();
    // The next frame advances by one nominal step instead of the real time (used on pause changes).
    void RequestNominalStep() { m_NominalStep = true; }

    // [Limit: 0-100] Anything else (NaN included) is refused with an error; the scale stays.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }
    // Held within 0.0001-10 s; raises the maximum delta time to it when below.
    void SetFixedDeltaTime(float seconds);
    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    void SetMaximumDeltaTime(float seconds) { m_MaximumTimestep = seconds; }

    // Real seconds since the last ResetTime; keeps growing while the time scale is 0.
    double GetRealtimeSinceStartup() const;

    // The active record: the frame's time, or the fixed-step time inside a fixed step [s].
    double GetCurTime() const { return m_ActiveTime.curTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }
    double GetFixedTime() const { return m_FixedTime.curTime; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetCacheFrameCount() const { return m_CacheFrameCount; }
    bool IsUsingFixedTimeStep() const { return m_InFixedStep; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.curTime + m_LevelLoadOffset; }
    const TimeHolder& GetDynamicTime() const { return m_DynamicTime; }

    // Stored form: "Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale" (floats, manager
    // settings). A stored time scale outside 0-100, or NaN, is clamped with an error on reading.
    DECLARE_OBJECT_SERIALIZE()

private:
    // Moves the frame's time to t [s] and the zero point with it.
    void SetTime(double t);
    void FinishTimeStep(float delta);
    void RefreshFixedRecord();

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    float m_MaximumTimestep;
    float m_TimeScale;
    bool m_FirstFrame;
    bool m_NominalStep;
    bool m_FirstFixedStep;
    bool m_InFixedStep;
    int m_FrameCount;
    int m_CacheFrameCount;
    double m_ZeroTime;
    double m_StartupTime;
    double m_UnscaledTime;
    double m_UnscaledDeltaTime;
    double m_LevelLoadOffset;
};

// The manager of ManagerContext slot 7; null before it is created.
TimeManager* GetTimeManagerPtr();
TimeManager& GetTimeManager();

// Enters TimeManager and InputManager into the class-callbacks table (the player library's frame
// services; the foundation's are entered by RegisterFrameServiceClasses).
void RegisterTimeAndInputClasses();
