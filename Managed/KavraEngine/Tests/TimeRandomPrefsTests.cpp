/*
 * Checks the managed random, preference and time calls against the native generator, store and
 * time manager behind them. A typical test puts the native side into a known state, makes a
 * managed call, then compares the result and the state left behind. The random tests share one
 * generator, so each of them seeds it or loads a whole state before drawing. Time comes from a
 * manual clock, which gives the frames known lengths. The preference tests keep their store in a
 * temporary folder and clear it before and after each test.
 */
#include <bit>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/ScriptRandom.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

// The real store callback, put back after a test replaced it.
ScriptingBool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value);

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

using mathtest::Utf8;

// A state whose next step returns `value`: with x = 0 a step is w ^ (w >> 19), which w = value ^ (value >>
// 19) inverts within 32 bits. y marks the state: after a step it is x.
constexpr uint32_t kMarker = 0x5A5A5A5Au;
// For 0xFFFFFFFF the shifted part is 0x1FFF, so w is loaded as 0xFFFFE000; the step then computes
// 0xFFFFE000 ^ 0x1FFF and returns 0xFFFFFFFF. The function replaces the whole generator state, so
// a seed set earlier no longer counts.
void NextStepReturns(uint32_t value)
{
    ScriptRandomSetState({0u, kMarker, 0u, value ^ (value >> 19)});
}

class TimeRandomPrefsTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override { RegisterClassCallbacksOf<TimeManager>(); }

    void SetUp() override
    {
        // The base fixture comes first because the later lines use what it sets up. The manager is
        // created last and put into the context, where GetTimeManager and the managed time calls
        // find it.
        EngineTest::SetUp();
        RunClassInitializeCallbacks();
        SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
    }

    // Installed before the manager reads the clock, so every reading starts at 0.
    ManualMonotonicClock clock;
};

TEST_F(TimeRandomPrefsTest, SeedingFromTheLoadTimeAndHandWorkedSteps)
{
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32. From seed 0 that
    // gives 0, 1, 1812433254 and 1900727103.
    ScriptRandomSeedFromTime(0);
    const ScriptRandomState seeded = ScriptRandomGetState();
    EXPECT_EQ(seeded.x, 0u);
    EXPECT_EQ(seeded.y, 1u);
    EXPECT_EQ(seeded.z, 1812433254u);
    // The second step has x = 1, so s = 0x801 and s ^ (s >> 8) = 0x809. With w = 1900725526 and w
    // >> 19 = 3625, the result is 1900725526 ^ 3625 ^ 0x809 = 1900725046.
    EXPECT_EQ(seeded.w, 1900727103u);
    // First step: s = 0, so w ^ (w >> 19) = 1900727103 ^ 3625. Then s = 1 ^ (1 << 11) = 0x801, and so on.
    const uint32_t steps[] = {1900725526u, 1900725046u, 559298752u, 107093222u};
    // Seeding again rewinds the generator, so the four steps are counted from the seeded state.
    ScriptRandomSeedFromTime(0);
    for (uint32_t step : steps)
        EXPECT_EQ(ScriptRandomNext(), step);

    // The managed calls draw from the same generator: the low 23 bits of the first step.
    ScriptRandomSeedFromTime(0);
    // 0x34000001 is the float one unit above 2^-23. The slight excess makes the largest 23-bit
    // value, 0x7FFFFF, round to exactly 1.0 instead of ending just below it.
    EXPECT_EQ(ke::Random::get_value(), float(1900725526u & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u));
    EXPECT_EQ(ScriptRandomNext(), steps[1]);

    // Only the low 32 bits of the time count, negative times included; nothing overflows.
    struct Case
    {
        std::time_t seconds;
        uint32_t x, y;
    };
    // The first time is 2^32 + 5, which keeps only the 5. For -1 the low word is 0xFFFFFFFF, and
    // multiplying it by 1812433253 and adding 1 wraps to 2^32 - 1812433252 = 2482534044.
    const Case cases[] = {{std::time_t(1) << 32 | 5, 5u, 5u * 1812433253u + 1u},
                          {-1, 0xFFFFFFFFu, 2482534044u},
                          {std::time_t(0x7FFFFFFF), 0x7FFFFFFFu, 0x7FFFFFFFu * 1812433253u + 1u}};
    for (const Case& c : cases)
    {
        ScriptRandomSeedFromTime(c.seconds);
        EXPECT_EQ(ScriptRandomGetState().x, c.x) << c.seconds;
        EXPECT_EQ(ScriptRandomGetState().y, c.y) << c.seconds;
    }
}

TEST_F(TimeRandomPrefsTest, RangeIntTable)
{
    struct Case
    {
        int32_t min, max;
        // The raw 32-bit step is chosen for each row, so the modulo arithmetic can be followed by
        // hand.
        uint32_t step; // what the draw returns
        int32_t expected;
        bool draws;
    };
    // The result is min plus (step mod d), where d is the unsigned distance between the bounds.
    // For -3 to 3 and step 5, d = 6 and the result is -3 + 5 = 2. Equal bounds would make d zero,
    // so they return min without drawing. The rows with INT_MIN and INT_MAX have distances that
    // don't fit in a signed 32-bit integer.
    const Case cases[] = {
        {5, 5, 7u, 5, false},
        {INT_MIN, INT_MIN, 7u, INT_MIN, false},
        {0, 1, 0xFFFFFFFFu, 0, true},
        {10, 0, 0u, 10, true}, // reversed: min − (step mod 10), so 1 to 10
        {10, 0, 9u, 1, true},
        {-3, 3, 5u, 2, true},
        {INT_MIN, INT_MAX, 0xFFFFFFFEu, INT_MAX - 1, true}, // d = 4294967295, the top is never reached
        {INT_MIN, INT_MAX, 0xFFFFFFFFu, INT_MIN, true},
        {INT_MAX, INT_MIN, 0xFFFFFFFEu, INT_MIN + 1, true},
        {INT_MIN, 0, 0x80000001u, INT_MIN + 1, true},
    };
    for (const Case& c : cases)
    {
        NextStepReturns(c.step);
        EXPECT_EQ(ke::Random::RandomRangeInt(c.min, c.max), c.expected) << c.min << ".." << c.max;
        // A draw shifts y into x, so x holds the marker only after a step. When nothing is drawn x
        // is still the 0 that NextStepReturns loaded.
        EXPECT_EQ(ScriptRandomGetState().x == kMarker, c.draws) << c.min << ".." << c.max;
    }
}

TEST_F(TimeRandomPrefsTest, FloatsReachBothEnds)
{
    NextStepReturns(0x7FFFFFu);
    EXPECT_EQ(ke::Random::get_value(), 1.0f);
    NextStepReturns(0xFF800000u); // high bits only: the low 23 are what count
    EXPECT_EQ(ke::Random::get_value(), 0.0f);

    struct Case
    {
        uint32_t step;
        float min, max, expected;
    };
    // The draw t weights min, and 1 - t weights max: t = 1 returns min and t = 0 returns max. For
    // 2 to 4 and step 0 this is 0 * 2 + 1 * 4 = 4. Swapping the weights would keep the range but
    // change every sequence that scripts get from a given seed.
    const Case cases[] = {{0x7FFFFFu, 2.0f, 4.0f, 2.0f},
                          {0u, 2.0f, 4.0f, 4.0f},
                          {0x7FFFFFu, 4.0f, 2.0f, 4.0f}, // min above max still gives both ends
                          {0u, 4.0f, 2.0f, 2.0f},
                          {0x7FFFFFu, -1.5f, -1.5f, -1.5f}};
    for (const Case& c : cases)
    {
        NextStepReturns(c.step);
        EXPECT_EQ(ke::Random::Range(c.min, c.max), c.expected) << c.step << " " << c.min << ".." << c.max;
    }
    // A fixed seed gives the same 200 values on each run, so a failure can be repeated.
    ScriptRandomSeed(99u);
    for (int i = 0; i < 200; ++i)
    {
        const float v = ke::Random::Range(4.0f, 2.0f);
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 4.0f);
    }
}

TEST_F(TimeRandomPrefsTest, InsideUnitSphereConsumesThreeDraws)
{
    // Four floats are recorded and the generator is rewound. If the point uses exactly three
    // draws, the next managed value must equal the fourth float.
    ScriptRandomSeed(2024u);
    float f[4];
    for (float& value : f)
        value = ScriptRandomNextFloat();

    ScriptRandomSeed(2024u);
    const ke::Vector3 p = ke::Random::get_insideUnitSphere();
    EXPECT_EQ(ke::Random::get_value(), f[3]);

    // The first draw picks a height from 1 down to -1, the second an angle round the axis, and r
    // is the radius of the unit circle at that height. The cube root of the third draw spreads the
    // points evenly through the volume; without it they would crowd round the centre. The
    // comparisons are exact, so the order of the float operations here matters.
    const float z = (1.0f - f[0]) - f[0];
    const float a = f[1] * 0.0f + (1.0f - f[1]) * 6.2831855f;
    const float r = std::sqrt(1.0f - z * z);
    const float l = std::pow(f[2], 0.33333334f);
    EXPECT_EQ(p.x, r * std::cos(a) * l);
    EXPECT_EQ(p.y, r * std::sin(a) * l);
    EXPECT_EQ(p.z, l * z);

    ScriptRandomSeed(5u);
    for (int i = 0; i < 500; ++i)
    {
        const ke::Vector3 q = ke::Random::get_insideUnitSphere();
        // The small margin allows for rounding in the sine, cosine, roots and products.
        EXPECT_LE(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z), 1.0001f);
    }
}

class PreferencesTest : public TimeRandomPrefsTest
{
protected:
    void SetUp() override
    {
        // The path is redirected before DeleteAll, so the clearing applies to the store in the
        // temporary folder.
        TimeRandomPrefsTest::SetUp();
        PlayerPrefs::SetStorePath((folder / "prefs.bin").c_str());
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override
    {
        // Clearing and Sync happen while the path still points into the folder. The folder itself
        // is a member of the fixture and outlives TearDown.
        PlayerPrefs::DeleteAll();
        PlayerPrefs::Sync();
        PlayerPrefs::SetStorePath("");
        TimeRandomPrefsTest::TearDown();
    }

    TemporaryFolder folder;
};

TEST_F(PreferencesTest, RoundTripAndTypedDefaults)
{
    ke::PlayerPrefs::SetInt(S("best lap ms"), 83125);
    ke::PlayerPrefs::SetFloat(S("volume"), 0.75f);
    ke::PlayerPrefs::SetString(S("driver"), S("Ödön"));
    EXPECT_EQ(ke::PlayerPrefs::GetInt(S("best lap ms"), -1), 83125);
    EXPECT_EQ(ke::PlayerPrefs::GetFloat(S("volume"), -1.0f), 0.75f);
    EXPECT_EQ(Utf8(ke::PlayerPrefs::GetString(S("driver"))), "Ödön");
    EXPECT_TRUE(ke::PlayerPrefs::HasKey(S("volume")));

    // What the managed side stored is what the store holds, under the same UTF-8 key.
    EXPECT_EQ(PlayerPrefs::GetString("driver"), "Ödön");

    // A key of another kind reads as the default.
    EXPECT_EQ(ke::PlayerPrefs::GetInt(S("volume"), 7), 7);
    EXPECT_EQ(ke::PlayerPrefs::GetFloat(S("driver"), 2.5f), 2.5f);
    EXPECT_EQ(Utf8(ke::PlayerPrefs::GetString(S("best lap ms"), S("none"))), "none");
    EXPECT_EQ(ke::PlayerPrefs::GetInt(S("missing"), -4), -4);

    // Missing strings are empty, never null, with either default form.
    vantor::ManagedString* missing = ke::PlayerPrefs::GetString(S("missing"));
    // An ASSERT, because the next line reads the length through this pointer.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(vantor::StringLength(missing), 0);
    missing = ke::PlayerPrefs::GetString(S("missing"), nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(vantor::StringLength(missing), 0);

    // Deleting one key must leave the others, so the driver key is checked before DeleteAll
    // removes the rest.
    ke::PlayerPrefs::DeleteKey(S("volume"));
    EXPECT_FALSE(ke::PlayerPrefs::HasKey(S("volume")));
    EXPECT_TRUE(ke::PlayerPrefs::HasKey(S("driver")));
    ke::PlayerPrefs::DeleteAll();
    EXPECT_FALSE(ke::PlayerPrefs::HasKey(S("driver")));
    EXPECT_FALSE(ke::PlayerPrefs::HasKey(S("best lap ms")));
}

TEST_F(PreferencesTest, NullKeysAndValuesAreEmptyStrings)
{
    ke::PlayerPrefs::SetInt(nullptr, 12);
    EXPECT_EQ(ke::PlayerPrefs::GetInt(S(""), 0), 12);
    EXPECT_TRUE(ke::PlayerPrefs::HasKey(nullptr));
    ke::PlayerPrefs::SetString(S("team"), nullptr);
    EXPECT_TRUE(ke::PlayerPrefs::HasKey(S("team")));
    EXPECT_EQ(Utf8(ke::PlayerPrefs::GetString(S("team"), S("default"))), "");
    ke::PlayerPrefs::DeleteKey(nullptr);
    EXPECT_FALSE(ke::PlayerPrefs::HasKey(S("")));
}

// Stands in for the store callback and reports failure, which the managed setter has to turn into
// an exception.
ScriptingBool RefuseStore(ScriptingStringPtr, int32_t)
{
    return 0;
}

TEST_F(PreferencesTest, RefusedStoreRaisesAndKeepsNothing)
{
    const char* name = "KavraEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)";
    vantor::RegisterInternalCall(name, vantor::InternalCallThunk<&RefuseStore>());
    // The slot caches the resolved function. Clearing it makes the next SetInt look the name up
    // again and reach the replacement.
    ke::icall::PlayerPrefs_TrySetInt.function.store(nullptr);

    const Raised raised = Catch([] { ke::PlayerPrefs::SetInt(S("laps"), 3); });
    EXPECT_EQ(raised.className, "PlayerPrefsException");
    EXPECT_EQ(raised.message, "Could not store the preference: the preference store refused it.");
    EXPECT_FALSE(ke::PlayerPrefs::HasKey(S("laps")));

    // The leading :: selects the global callback declared at the top, not the slot of the same
    // name in icall. The checks before this point are EXPECT, so a failed one still reaches the
    // restore; otherwise later tests would run with the refusing callback.
    vantor::RegisterInternalCall(name, vantor::InternalCallThunk<&::PlayerPrefs_TrySetInt>());
    ke::icall::PlayerPrefs_TrySetInt.function.store(nullptr);
    ke::PlayerPrefs::SetInt(S("laps"), 3);
    EXPECT_EQ(ke::PlayerPrefs::GetInt(S("laps"), 0), 3);
}

TEST_F(TimeRandomPrefsTest, TimeDuringFramesAndFixedSteps)
{
    TimeManager& time = GetTimeManager();
    // The manual clock does not move during these two updates, so the 0.05 seconds added next are
    // also the whole real time since startup.
    time.Update();
    time.Update(); // the two frames after a reset: no time, then one nominal step
    clock.AdvanceSeconds(0.05);
    time.Update();
    EXPECT_EQ(ke::Time::get_time(), static_cast<float>(time.GetCurTime()));
    EXPECT_FLOAT_EQ(ke::Time::get_deltaTime(), 0.05f);
    EXPECT_EQ(ke::Time::get_frameCount(), time.GetFrameCount());
    EXPECT_EQ(ke::Time::get_unscaledTime(), static_cast<float>(time.GetUnscaledTime()));
    EXPECT_FLOAT_EQ(ke::Time::get_unscaledDeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(ke::Time::get_realtimeSinceStartup(), 0.05f);
    const float frameTime = ke::Time::get_time();

    int fixedSteps = 0;
    // While a fixed step runs, time and deltaTime report the fixed clock. When StepFixedTime
    // returns false, the frame's own values must be back, which the checks after the loop compare
    // with frameTime.
    while (time.StepFixedTime())
    {
        EXPECT_EQ(ke::Time::get_time(), static_cast<float>(time.GetFixedTime()));
        EXPECT_EQ(ke::Time::get_deltaTime(), 0.02f);
        ++fixedSteps;
        // Ends the test if StepFixedTime keeps returning true, instead of looping for ever.
        ASSERT_LT(fixedSteps, 100);
    }
    // The checks inside the loop prove nothing unless it ran at least once.
    EXPECT_GT(fixedSteps, 0);
    EXPECT_EQ(ke::Time::get_time(), frameTime);
    EXPECT_FLOAT_EQ(ke::Time::get_deltaTime(), 0.05f);

    // Half speed scales the game time, not the unscaled one.
    ke::Time::set_timeScale(0.5f);
    EXPECT_EQ(ke::Time::get_timeScale(), 0.5f);
    clock.AdvanceSeconds(0.04);
    time.Update();
    // 0.04 real seconds at scale 0.5 give 0.02 seconds of game time.
    EXPECT_FLOAT_EQ(ke::Time::get_deltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(ke::Time::get_unscaledDeltaTime(), 0.04f);
}

TEST_F(TimeRandomPrefsTest, FixedStepIsClamped)
{
    struct Case
    {
        float value, stored;
    };
    // Values are clamped to 0.0001 through 10. NaN compares false with everything, so whether a
    // clamp catches it depends on how its comparisons are written; here it has to end at the lower
    // bound.
    const Case cases[] = {
        {0.0f, 0.0001f}, {20.0f, 10.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0001f}, {0.01f, 0.01f}};
    for (const Case& c : cases)
    {
        ke::Time::set_fixedDeltaTime(c.value);
        EXPECT_EQ(GetTimeManager().GetFixedDeltaTime(), c.stored) << c.value;
    }
}

TEST_F(TimeRandomPrefsTest, OutOfRangeTimeScaleIsLoggedAndRefused)
{
    struct Case
    {
        float value;
        bool refused;
    };
    // Both limits, 0 and 100, are accepted, and NaN is refused like a value outside them.
    const Case cases[] = {{-1.0f, true},
                          {101.0f, true},
                          {std::numeric_limits<float>::quiet_NaN(), true},
                          {100.0f, false},
                          {0.0f, false}};
    for (const Case& c : cases)
    {
        // Setting 2 first makes a refusal visible, as no row uses 2 itself. The capture starts
        // afterwards, so it counts only messages from the second call.
        ke::Time::set_timeScale(2.0f);
        ScopedLogCapture log;
        ke::Time::set_timeScale(c.value);
        if (c.refused)
        {
            EXPECT_EQ(ke::Time::get_timeScale(), 2.0f) << c.value;
            ASSERT_EQ(log.Count(), 1u) << c.value;
            const std::string text = log.Texts()[0];
            // Only the first line is compared; whatever follows a line break in the logged text is
            // ignored.
            EXPECT_EQ(text.substr(0, text.find('\n')),
                      "Time.timeScale is out of range. Needs to be between 0 and 100.");
        }
        else
        {
            EXPECT_EQ(ke::Time::get_timeScale(), c.value);
            EXPECT_EQ(log.Count(), 0u) << log.All();
        }
    }
}
} // namespace
} // namespace enginetest
