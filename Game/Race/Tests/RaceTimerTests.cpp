// The lap timer on the virtual clock: laps, best lap, penalties and the total; the lap label; Restart; the
// time texts against a table computed in plain C++; and the timer bound to a real checkpoint tracker whose
// gates a kinematic car body drives through.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/TriggerZones.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"

namespace racetimertest
{
namespace
{
namespace ke = kavraengine;
using game::RaceTimer;
using racetest::MakeChild;
using racetest::RaisedBy;
using servicestest::S;
using servicestest::Utf8;

// The race time text of `seconds` by plain C++: the seconds widened, in whole milliseconds (rounded as the
// class library's TimeSpan.FromSeconds rounds them, half away from zero), total minutes capped at 99.
std::string ReferenceTimeText(float seconds)
{
    const long long ms = std::llround(static_cast<double>(seconds) * 1000.0);
    const long long minutes = std::min(ms / 60000, 99LL);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%03lld", minutes, ms / 1000 % 60, ms % 1000);
    return text;
}

// Objects for the hidden-text read: a private text field of the fixed name, one of another type, and a
// public one (which the read does not see).
struct HiddenTextHolder : vantor::Object
{
    VANTOR_DECLARE_CLASS(HiddenTextHolder);
    vantor::Ref<vantor::ManagedString> hiddenText;
};
struct HiddenNumberHolder : vantor::Object
{
    VANTOR_DECLARE_CLASS(HiddenNumberHolder);
    int32_t hiddenText;
};
struct PublicTextHolder : vantor::Object
{
    VANTOR_DECLARE_CLASS(PublicTextHolder);
    vantor::Ref<vantor::ManagedString> hiddenText;
};

VANTOR_CLASS_BEGIN(HiddenTextHolder, "", "HiddenTextHolder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(hiddenText, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(HiddenNumberHolder, "", "HiddenNumberHolder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(hiddenText, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(PublicTextHolder, "", "PublicTextHolder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(hiddenText, vantor::kFieldPublic)
VANTOR_CLASS_END()

constexpr vantor::DescribeFn kHolderClasses[] = {&HiddenTextHolder::VantorDescribe,
                                                 &HiddenNumberHolder::VantorDescribe,
                                                 &PublicTextHolder::VantorDescribe};
const bool s_HolderImage = ke::AddScriptImage({"KavraHiddenTextHolders.dll", kHolderClasses, 3});

class RaceTimerTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_HolderImage);
        ServicesTest::SetUp();
        game::RaceResults::Reset();
        game::GameGlobals::RacePhase = 1;
        ::GameObject& root = MakeChild("Timer", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        timer = AddBehaviour<RaceTimer>(root);
        timer->lapTimeLabel = Label("LapTime", root);
        timer->bestLapLabel = Label("BestLap", root);
        timer->lapCountLabel = Label("LapCount", root);
        timer->penaltyLabel = Label("Penalty", root);
        completions = servicestest::NewCounter();
        timer->raceComplete = servicestest::CountingAction(completions);
    }
    void TearDown() override
    {
        RaceTimer::instance = nullptr;
        game::CheckpointTracker::instance = nullptr;
        game::TriggerGroup::instance = nullptr;
        game::GameGlobals::RacePhase = 0;
        ServicesTest::TearDown();
    }
    uikit::UILabel* Label(const char* name, ::GameObject& parent)
    {
        return AddBehaviour<uikit::UILabel>(MakeChild(name, &parent, Vector3f(0.0f, 0.0f, 0.0f)));
    }
    // A lap of `seconds` ending at the lap line (the shown lap text as Update would write it).
    void Lap(float seconds)
    {
        timer->lapTime = seconds;
        timer->lapTimeLabel->SetText(game::RaceTimeText(seconds));
        timer->OnLapLine();
    }
    static std::string TextOf(const vantor::Ref<uikit::UILabel>& label) { return Utf8(label->GetText()); }

    RaceTimer* timer = nullptr;
    servicestest::CallCounter* completions = nullptr;
};

TEST_F(RaceTimerTest, DefaultsAndAwake)
{
    EXPECT_EQ(RaceTimer::instance.Get(), timer);
    EXPECT_EQ(timer->lapCount, 2);
    EXPECT_EQ(timer->bestLapTime, 999999.0f);
    EXPECT_TRUE(timer->resetLapTime);
    EXPECT_FALSE(timer->running || timer->complete);
    EXPECT_EQ(Utf8(timer->bestLapText.Get()), "");
    EXPECT_EQ(timer->lapTextBuilder->_maxCapacity, 9);
    EXPECT_EQ(timer->penaltyTextBuilder->_maxCapacity, 9);
}

TEST_F(RaceTimerTest, TwoLapsWithPenalties)
{
    timer->SetLapCount(2);
    EXPECT_EQ(TextOf(timer->lapCountLabel), "LAP 1/2");
    timer->AddPenalty(1.0f);
    Lap(62.5f);
    EXPECT_EQ(timer->bestLapCopy, 62.5f);
    EXPECT_EQ(timer->lapTime, 0.0f);
    EXPECT_EQ(TextOf(timer->lapCountLabel), "LAP 2/2");
    EXPECT_EQ(completions->calls, 0);
    // Before the first lap line the total runs on the lap time; after it on the best lap.
    timer->AddPenalty(2.0f);
    EXPECT_EQ(TextOf(timer->penaltyLabel), "00:03:000");
    EXPECT_EQ(timer->penaltyLabel->GetColor().r, 1.0f);
    EXPECT_EQ(timer->penaltyLabel->GetColor().g, 0.0f);
    Lap(61.0f);
    EXPECT_EQ(timer->bestLapTime, 61.0f);
    EXPECT_EQ(timer->bestLapNumber, 1);
    EXPECT_EQ(TextOf(timer->bestLapLabel), "01:01:000");
    EXPECT_TRUE(timer->complete);
    EXPECT_EQ(completions->calls, 1);
    EXPECT_EQ(timer->GetTotalTime(), 64.0f);
    EXPECT_EQ(Utf8(timer->FormatTotal()), "01:04:000");
    // The lap label never shows more than the lap count.
    EXPECT_EQ(TextOf(timer->lapCountLabel), "LAP 2/2");
    // Penalties once complete change nothing.
    timer->AddPenalty(5.0f);
    EXPECT_EQ(timer->penaltyTime, 3.0f);
    EXPECT_EQ(TextOf(timer->penaltyLabel), "00:03:000");
    // Every lap line grew the results' per-lap lists (lap 0 came from Reset).
    ASSERT_EQ(game::RaceResults::GetCleanLaps()->Count(), 3);
    ASSERT_EQ(game::RaceResults::GetLapCounts()->Count(), 3);
    EXPECT_TRUE(game::RaceResults::GetCleanLaps()->At(2));
    EXPECT_EQ(game::RaceResults::GetLapCounts()->At(2), 0);
}

TEST_F(RaceTimerTest, BestLapNeedsAStrictlyShorterLap)
{
    timer->SetLapCount(3);
    Lap(61.0f);
    Lap(61.0f);
    EXPECT_EQ(timer->bestLapNumber, 0);
    Lap(60.5f);
    EXPECT_EQ(timer->bestLapNumber, 2);
    EXPECT_EQ(timer->bestLapCopy, 60.5f);
}

TEST_F(RaceTimerTest, TotalBeforeTheFirstLapLineAndBadPenalties)
{
    timer->lapTime = 12.25f;
    timer->AddPenalty(0.5f);
    EXPECT_EQ(timer->GetTotalTime(), 12.75f);
    for (float bad : {std::nanf(""), INFINITY, -INFINITY})
        timer->AddPenalty(bad);
    EXPECT_EQ(timer->penaltyTime, 0.5f);
}

TEST_F(RaceTimerTest, KeptLapTimeRunsAcrossLapLines)
{
    timer->resetLapTime = false;
    timer->SetLapCount(2);
    timer->running = true;
    RunFrames(30);
    timer->OnLapLine();
    const float first = timer->lapTime;
    EXPECT_GT(first, 0.4f);
    RunFrames(30);
    EXPECT_GT(timer->lapTime, first + 0.4f);
    timer->OnLapLine();
    EXPECT_EQ(timer->bestLapTime, first);
    EXPECT_EQ(timer->bestLapNumber, 0);
    EXPECT_TRUE(timer->complete);
    // The lap time still runs after completion; the label shows it.
    RunFrame();
    EXPECT_EQ(TextOf(timer->lapTimeLabel), Utf8(game::RaceTimeText(timer->lapTime)));
}

TEST_F(RaceTimerTest, NothingCountsInTheReplayPhase)
{
    game::GameGlobals::RacePhase = 2;
    timer->SetLapCount(1);
    Lap(30.0f);
    EXPECT_EQ(timer->currentLap, 0);
    EXPECT_FALSE(timer->complete);
    EXPECT_EQ(completions->calls, 0);
    EXPECT_EQ(game::RaceResults::GetCleanLaps()->Count(), 1);
}

TEST_F(RaceTimerTest, RestartKeepsPenaltiesAndCompletion)
{
    timer->SetLapCount(1);
    timer->running = true;
    timer->AddPenalty(2.0f);
    Lap(40.0f);
    ASSERT_TRUE(timer->complete);
    timer->Restart();
    EXPECT_EQ(timer->lapTime, 0.0f);
    EXPECT_EQ(timer->bestLapTime, 999999.0f);
    EXPECT_EQ(timer->currentLap, 0);
    EXPECT_EQ(timer->penaltyTime, 2.0f);
    EXPECT_EQ(timer->bestLapCopy, 40.0f);
    EXPECT_TRUE(timer->complete && timer->running);
    EXPECT_EQ(TextOf(timer->lapTimeLabel), game::texts::kLapTimePlaceholder);
    EXPECT_EQ(TextOf(timer->bestLapLabel), "00:40:000");
    EXPECT_EQ(TextOf(timer->lapCountLabel), "LAP 1/1");
}

TEST_F(RaceTimerTest, UpdateShowsTheRunningLap)
{
    RunFrames(10);
    EXPECT_EQ(timer->lapTime, 0.0f); // not running
    timer->running = true;
    RunFrames(60);
    EXPECT_NEAR(timer->lapTime, 1.0f, 1e-4f);
    EXPECT_EQ(TextOf(timer->lapTimeLabel), ReferenceTimeText(timer->lapTime));
    EXPECT_EQ(Utf8(timer->GetLapText()), TextOf(timer->lapTimeLabel));
    EXPECT_EQ(timer->lapInterval.GetTicks(), std::llround(double(timer->lapTime) * 1000.0) * 10000);
}

TEST_F(RaceTimerTest, TimeTexts)
{
    const struct
    {
        float seconds;
        const char* text;
    } rows[] = {
        {0.0f, "00:00:000"},     {0.0004f, "00:00:000"}, {0.0005f, "00:00:001"},
        {59.9995f, "01:00:000"}, {0.0625f, "00:00:063"}, // an exact half millisecond rounds away from zero
        {65.25f, "01:05:250"},   {3665.0f, "61:05:000"}, // total minutes: an hour does not wrap to "01:05"
        {6000.0f, "99:00:000"},                          // capped at 99 minutes: nine characters at most
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(Utf8(game::RaceTimeText(row.seconds)), row.text) << row.seconds;
        EXPECT_EQ(ReferenceTimeText(row.seconds), row.text) << row.seconds;
    }
    // Texts of longer times compare as numbers with the one separator removed.
    auto number = [](float s)
    {
        std::string t = Utf8(game::RaceTimeText(s));
        t.erase(std::remove(t.begin(), t.end(), game::texts::kResultSeparatorText[0]), t.end());
        return std::stoll(t);
    };
    EXPECT_LT(number(120.0f), number(3665.0f));
    EXPECT_EQ(RaisedBy([] { game::RaceTimeText(std::nanf("")); }), "ArgumentException");
}

// The builder's text is the class library's composite formatting of the format text with the three parts,
// for any interval; a nine-character builder takes every text up to 99 minutes and raises on longer ones.
TEST_F(RaceTimerTest, BuiltTextIsTheCompositeFormat)
{
    const int64_t ms = vantor::kTicksPerMillisecond;
    const int64_t tickCases[] = {0,
                                 1,
                                 ms - 1,
                                 ms,
                                 59999 * ms,
                                 61005 * ms,
                                 3599999 * ms,
                                 3600000 * ms,
                                 5999999 * ms,
                                 7200000 * ms,
                                 -1,
                                 -65250 * ms};
    vantor::Ref<vantor::StringBuilder> nine = vantor::StringBuilder::New(9, 9);
    for (int64_t ticks : tickCases)
    {
        const vantor::TimeSpan span = vantor::TimeSpan::FromTicks(ticks);
        const int64_t minutes = std::clamp<int64_t>(ticks / vantor::kTicksPerMinute, -99, 99);
        vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Object>>> parts =
            vantor::ArrayOf<vantor::Ref<vantor::Object>>::New(3);
        (*parts)[0] = vantor::Box(static_cast<int32_t>(minutes));
        (*parts)[1] = vantor::Box(span.GetSeconds());
        (*parts)[2] = vantor::Box(static_cast<int32_t>(ticks % vantor::kTicksPerSecond / ms));
        const std::string expected = Utf8(vantor::StringFormat(game::texts::kRaceTimerFormat, parts.Get()));
        EXPECT_EQ(Utf8(game::RaceTimeText(span)), expected) << ticks;
        if (expected.size() <= 9)
        {
            game::WriteRaceTime(nine.Get(), span);
            EXPECT_EQ(Utf8(nine->ToManagedString()), expected) << ticks;
        }
        else
            EXPECT_EQ(RaisedBy([&] { game::WriteRaceTime(nine.Get(), span); }), "ArgumentOutOfRangeException")
                << ticks;
    }
}

// The label is given a new text only when the built text differs from the one it shows.
TEST_F(RaceTimerTest, LabelTextReplacedOnlyWhenItChanges)
{
    uikit::UILabel* label = timer->lapTimeLabel.Get();
    vantor::Ref<vantor::StringBuilder> builder = vantor::StringBuilder::New(9, 9);
    game::WriteRaceTime(builder.Get(), vantor::TimeSpan::FromSeconds(1.5));
    game::ShowBuiltText(label, builder.Get());
    vantor::Ref<vantor::ManagedString> first = label->GetText();
    EXPECT_EQ(Utf8(first.Get()), "00:01:500");
    game::WriteRaceTime(builder.Get(), vantor::TimeSpan::FromSeconds(1.5002));
    game::ShowBuiltText(label, builder.Get());
    EXPECT_EQ(label->GetText(), first.Get());
    game::WriteRaceTime(builder.Get(), vantor::TimeSpan::FromSeconds(1.501));
    game::ShowBuiltText(label, builder.Get());
    EXPECT_EQ(Utf8(label->GetText()), "00:01:501");
    EXPECT_EQ(Utf8(first.Get()), "00:01:500"); // texts handed out stay as they were
    builder->Clear();
    game::ShowBuiltText(label, builder.Get());
    EXPECT_EQ(Utf8(label->GetText()), "");
    EXPECT_EQ(RaisedBy([&] { game::ShowBuiltText(nullptr, builder.Get()); }), "NullReferenceException");
}

TEST_F(RaceTimerTest, PointToPointShowsNoLaps)
{
    ::GameObject& root = MakeChild("Checkpoints", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    game::CheckpointTracker* tracker = AddBehaviour<game::CheckpointTracker>(root);
    tracker->finishAtLastGate = true;
    timer->bestLapLabel->SetText(S("x"));
    timer->Bind(tracker);
    EXPECT_EQ(TextOf(timer->lapCountLabel), "");
    EXPECT_EQ(TextOf(timer->bestLapLabel), "");
    // The last gate completes the course through the tracker.
    vantor::DelegateInvoke<void>(tracker->lastGateReached.Get());
    EXPECT_EQ(completions->calls, 1);
}

TEST_F(RaceTimerTest, MissingLabelsAndTracker)
{
    EXPECT_EQ(RaisedBy([&] { timer->Bind(nullptr); }), "NullReferenceException");
    timer->penaltyLabel = nullptr;
    EXPECT_EQ(RaisedBy([&] { timer->AddPenalty(1.0f); }), "NullReferenceException");
    timer->lapCountLabel = nullptr;
    EXPECT_EQ(RaisedBy([&] { timer->SetLapCount(3); }), "NullReferenceException");
    timer->ShowBestLabel(false);
    EXPECT_FALSE(timer->bestLapLabel->GetGameObject()->get_activeSelf());
    timer->ShowBestLabel(true);
    EXPECT_TRUE(timer->bestLapLabel->GetGameObject()->get_activeSelf());
}

TEST_F(RaceTimerTest, ReadHiddenTextByReflection)
{
    vantor::Ref<HiddenTextHolder> holder = vantor::New<HiddenTextHolder>();
    holder->hiddenText = S("between us");
    EXPECT_EQ(Utf8(RaceTimer::ReadHiddenText(holder.Get())), "between us");
    holder->hiddenText = nullptr;
    EXPECT_EQ(RaceTimer::ReadHiddenText(holder.Get()), nullptr);
    EXPECT_EQ(RaisedBy([] { RaceTimer::ReadHiddenText(nullptr); }), "NullReferenceException");
    EXPECT_EQ(RaisedBy([] { RaceTimer::ReadHiddenText(vantor::New<PublicTextHolder>()); }),
              "NullReferenceException");
    EXPECT_EQ(RaisedBy([] { RaceTimer::ReadHiddenText(vantor::New<HiddenNumberHolder>()); }),
              "InvalidCastException");
}

// Bound to a tracker of three gates with a trigger group of one zone: a kinematic car body driven round.
TEST_F(RaceTimerTest, LapsFromARealTracker)
{
    ::GameObject& checkpoints = MakeChild("Checkpoints", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
    {
        ::GameObject& gate =
            MakeChild("Gate", &checkpoints, Vector3f(0.0f, 0.0f, 20.0f * float(i) + 5.0f), "BoxCollider");
        gate.QueryComponent<BoxCollider>()->SetSize(Vector3f(6.0f, 6.0f, 1.0f));
        gate.QueryComponent<BoxCollider>()->SetIsTrigger(true); // as the track's gates are
        AddBehaviour<game::CheckpointGate>(gate);
    }
    game::CheckpointTracker* tracker = AddBehaviour<game::CheckpointTracker>(checkpoints);
    ::GameObject& zones = MakeChild("Zones", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    ::GameObject& zoneObject = MakeChild("Zone", &zones, Vector3f(0.0f, 0.0f, 30.0f), "BoxCollider");
    zoneObject.QueryComponent<BoxCollider>()->SetSize(Vector3f(6.0f, 6.0f, 1.0f));
    game::TriggerZone* zone = AddBehaviour<game::TriggerZone>(zoneObject);
    AddBehaviour<game::TriggerGroup>(zones);
    ::GameObject& body =
        MakeChild(game::texts::kCarBodyName, nullptr, Vector3f(0.0f, 0.0f, 0.0f), "BoxCollider");
    body.QueryComponent<BoxCollider>()->SetSize(Vector3f(1.0f, 1.0f, 1.0f));
    AddComponent(body, ClassID::Rigidbody, nullptr, nullptr);
    body.QueryComponent<Rigidbody>()->SetIsKinematic(true);
    RunFrame();
    timer->Bind(tracker);
    timer->SetLapCount(2);
    timer->running = true;

    // Forward through the gates 0, 1, 2, back out of the course, and in through the start gate again.
    auto lap = [&]
    {
        for (float z = 0.0f; z <= 50.0f; z += 0.5f)
        {
            body.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, z));
            RunFrame();
        }
        body.GetTransform().SetPosition(Vector3f(0.0f, 100.0f, 0.0f));
        RunFrame();
        for (float z = 0.0f; z <= 6.0f; z += 0.5f)
        {
            body.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, z));
            RunFrame();
        }
    };
    lap();
    EXPECT_FALSE(zone->fired); // rearmed at the lap line
    EXPECT_EQ(timer->currentLap, 1);
    EXPECT_EQ(game::RaceResults::GetCleanLaps()->Count(), 2);
    EXPECT_EQ(TextOf(timer->lapCountLabel), "LAP 2/2");
    EXPECT_EQ(completions->calls, 0);
    lap();
    EXPECT_EQ(timer->currentLap, 2);
    EXPECT_TRUE(timer->complete);
    EXPECT_EQ(completions->calls, 1);
    EXPECT_EQ(game::RaceResults::GetLapCounts()->Count(), 3);
    EXPECT_GT(timer->bestLapCopy, 1.0f);
}
} // namespace
} // namespace racetimertest
