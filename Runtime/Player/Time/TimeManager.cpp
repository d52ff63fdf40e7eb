/*
 * Keeps a frame record, a fixed-step record and an active copy of whichever is current, which
 * GetCurTime and GetDeltaTime read. Update moves the frame record once per frame; the loop then
 * calls StepFixedTime until it returns false, letting the fixed record catch up. m_ZeroTime ties
 * game time to the real clock: the frame's time is compared with now minus m_ZeroTime, and SetTime
 * shifts it whenever the two are to part. After a reset or level load, flags make Update ignore
 * the real clock for two frames.
 */
#include "Runtime/Player/Time/TimeManager.h"

#include <cmath>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/DelayedCalls/FrameClock.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
// Real time below this counts as no time at all [s].
constexpr double kMinimumElapsed = 0.00001;
// The step of a frame that must not follow the real clock (after reset, load or pause) [s].
constexpr float kNominalStep = 0.02f;
} // namespace

namespace
{
// The foundation's timers read the time manager of the context slot, whichever one that is.
double FrameClockTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int FrameClockFrameCount()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

const FrameClock kFrameClock = {&FrameClockTime, &FrameClockFrameCount};
} // namespace

float CalcInvDeltaTime(float dt)
{
    return dt > 0.00001f ? 1.0f / dt : 1.0f;
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreateMode mode)
    : GlobalGameManager(label, mode), m_MaximumTimestep(kDefaultMaximumTimestep), m_TimeScale(1.0f),
      m_FirstFrame(false), m_NominalStep(false), m_FirstFixedStep(false), m_InFixedStep(false),
      m_FrameCount(0), m_CacheFrameCount(0), m_ZeroTime(0.0), m_StartupTime(0.0), m_UnscaledTime(0.0),
      m_UnscaledDeltaTime(0.0), m_LevelLoadOffset(0.0)
{
    // Set first, because both calls below divide by it.
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    RefreshFixedRecord();
    ResetTime();
    SetFrameClock(&kFrameClock);
}

TimeManager::~TimeManager() = default;

void TimeManager::RefreshFixedRecord()
{
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::OnAfterLoad(int /*awakeMode*/)
{
    // Only the timestep itself is stored, so the values derived from it are rebuilt after reading.
    RefreshFixedRecord();
}

void TimeManager::CheckConsistency()
{
    float fixed = m_FixedTime.deltaTime;
    // Written as a negation so that NaN, which fails every comparison, also ends up at the
    // minimum.
    if (!(fixed >= kMinimumFixedTimestep))
        fixed = kMinimumFixedTimestep;
    else if (fixed > kMaximumFixedTimestep)
        fixed = kMaximumFixedTimestep;
    m_FixedTime.deltaTime = fixed;
    if (!(m_MaximumTimestep >= fixed))
        m_MaximumTimestep = fixed;
}

void TimeManager::ResetTime()
{
    m_DynamicTime = TimeHolder();
    // In play mode, readers that come before the first step already see a delta of 0.02 and its
    // inverse, 50.
    if (IsInPlayMode())
    {
        m_DynamicTime.deltaTime = kNominalStep;
        m_DynamicTime.invDeltaTime = 50.0f;
    }
    m_FixedTime.curTime = 0.0;
    m_FixedTime.lastTime = 0.0;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_ActiveTime = m_DynamicTime;
    m_InFixedStep = false;

    m_FirstFrame = true;
    m_NominalStep = true;
    m_FirstFixedStep = true;
    m_FrameCount = 0;
    m_CacheFrameCount = 0;

    double now = GetTimeSinceStartup();
    m_ZeroTime = now;
    m_StartupTime = now;
    m_UnscaledTime = 0.0;
    m_UnscaledDeltaTime = 0.0;
    m_LevelLoadOffset = 0.0;
}

void TimeManager::DidLoadLevel()
{
    // Loading at 12.5 s gives an offset of -12.5, so at 13 s the time since level load reads 0.5.
    m_LevelLoadOffset = -m_DynamicTime.curTime;
    m_FirstFrame = true;
    m_NominalStep = true;
}

void TimeManager::FinishTimeStep(float delta)
{
    TimeHolder& time = m_DynamicTime;
    time.deltaTime = delta;
    time.invDeltaTime = CalcInvDeltaTime(delta);
    // An exponential average whose weight starts at 0, so the first step after a reset is taken whole.
    time.smoothingWeight = time.smoothingWeight * 0.8f + 0.2f;
    // The weight runs 0.2, 0.36, 0.488 and on towards 1, so k runs 1, 0.56, 0.41 and on towards
    // 0.2.
    float k = 0.2f / time.smoothingWeight;
    time.smoothDeltaTime = (1.0f - k) * time.smoothDeltaTime + k * delta;
    m_ActiveTime = m_DynamicTime;
}

void TimeManager::SetTime(double t)
{
    m_DynamicTime.lastTime = m_DynamicTime.curTime;
    m_DynamicTime.curTime = t;
    FinishTimeStep(float(t - m_DynamicTime.lastTime));
    // Makes now equal to t on the game clock. With now 100 and t 4, the zero point is 96, and a
    // frame at 100.016 finds 0.016 s elapsed.
    m_ZeroTime = GetTimeSinceStartup() - t;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_CacheFrameCount;

    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }
    if (m_NominalStep)
    {
        m_NominalStep = false;
        SetTime(m_DynamicTime.curTime + double(m_TimeScale * kNominalStep));
        // SetTime has already copied the record, so both copies are cleared. The next step then
        // has k = 1 and replaces the nominal delta in the average.
        m_DynamicTime.smoothingWeight = 0.0f;
        m_ActiveTime.smoothingWeight = 0.0f;
        return;
    }

    double now = GetTimeSinceStartup();
    double sinceStartup = now - m_StartupTime;
    // Neither scaled nor limited. Frames that returned above did not update m_UnscaledTime, so
    // their real time is included here.
    m_UnscaledDeltaTime = sinceStartup - m_UnscaledTime;
    m_UnscaledTime = sinceStartup;

    double elapsed = (now - m_ZeroTime) - m_DynamicTime.curTime;
    if (elapsed > double(m_MaximumTimestep))
    {
        // The excess is dropped, not caught up later: after a 2 s stall with a maximum of 0.333
        // and scale 0.5, time moves 0.167 s and SetTime moves the zero point to match.
        SetTime(m_DynamicTime.curTime + double(m_MaximumTimestep * m_TimeScale));
    }
    else if (elapsed < kMinimumElapsed)
    {
        SetTime(m_DynamicTime.curTime + double(m_TimeScale * 0.00001f));
    }
    else if (std::fabs(m_TimeScale - 1.0f) < 0.000001f)
    {
        // Unscaled: follow the real clock exactly, so rounding never lets game time drift from it.
        m_DynamicTime.lastTime = m_DynamicTime.curTime;
        m_DynamicTime.curTime = now - m_ZeroTime;
        FinishTimeStep(float(elapsed));
    }
    else
    {
        // SetTime must move the zero point here: at scale 0.5, 0.02 s elapsed moves time by 0.01,
        // and the other 0.01 would otherwise count again next frame.
        SetTime(m_DynamicTime.curTime + double(float(elapsed) * m_TimeScale));
    }
}

bool TimeManager::StepFixedTime()
{
    double next = m_FixedTime.curTime + double(m_FixedTime.deltaTime);
    // With a step of 0.02 and frame time 0.05, the calls after a reset run steps at 0, 0.02 and
    // 0.04, then return false as 0.06 is ahead. The remaining 0.01 carries over to the next frame.
    if (next > m_DynamicTime.curTime)
    {
        // The first step after a reset runs even when none is due yet, and leaves the fixed time
        // where it stands.
        if (!m_FirstFixedStep)
        {
            m_ActiveTime = m_DynamicTime;
            m_InFixedStep = false;
            return false;
        }
        m_FixedTime.lastTime = m_FixedTime.curTime;
    }
    else
    {
        m_FixedTime.lastTime = m_FixedTime.curTime;
        if (!m_FirstFixedStep)
            m_FixedTime.curTime = next;
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedStep = false;
    return true;
}

void TimeManager::SetTimeScale(float scale)
{
    if (scale >= 0.0f && scale <= kMaximumTimeScale)
    {
        m_TimeScale = scale;
        return;
    }
    LogEngineMessage("Time.timeScale is out of range. Needs to be between 0 and 100.", 0, "", __LINE__,
                     kLogError, 0);
}

void TimeManager::SetFixedDeltaTime(float seconds)
{
    if (!(seconds >= kMinimumFixedTimestep))
        seconds = kMinimumFixedTimestep;
    else if (seconds > kMaximumFixedTimestep)
        seconds = kMaximumFixedTimestep;
    m_FixedTime.deltaTime = seconds;
    RefreshFixedRecord();
    // Keeps the maximum delta at least one fixed step long, as CheckConsistency does.
    if (m_MaximumTimestep < seconds)
        m_MaximumTimestep = seconds;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    // Reads the clock at each call, so it moves within a frame, unlike GetUnscaledTime.
    return GetTimeSinceStartup() - m_StartupTime;
}

template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kMetaManagerSettings);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kMetaManagerSettings);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kMetaManagerSettings);
    if constexpr (TransferFunction::IsReading())
    {
        // A scale outside the range the setter accepts would run the game backwards or stall physics
        // with thousands of fixed steps per frame.
        if (!(m_TimeScale >= 0.0f && m_TimeScale <= kMaximumTimeScale))
        {
            // 250 becomes 100 and -3 becomes 0; NaN fails both comparisons and becomes 1.
            float clamped =
                m_TimeScale > kMaximumTimeScale ? kMaximumTimeScale : (m_TimeScale < 0.0f ? 0.0f : 1.0f);
            LogEngineMessage(FormatString("Stored time scale %g is out of range 0 to 100; using %g.",
                                          double(m_TimeScale), double(clamped)),
                             0, "", __LINE__, kLogError, GetInstanceID());
            m_TimeScale = clamped;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TimeManager)

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}

TimeManager& GetTimeManager()
{
    // The manager must exist; where it may not, use GetTimeManagerPtr and test for null.
    return *GetTimeManagerPtr();
}
