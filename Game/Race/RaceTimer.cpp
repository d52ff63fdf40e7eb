/*
 * Turns frame time into a lap time and lap-line events into a lap count, a best lap and a
 * race-complete callback. Update advances the clock and writes it through a reusable builder, so
 * the label gets a new string only when its text changes. Bind hooks the timer to a checkpoint
 * tracker, whose callbacks then drive OnLapLine and OnFinishGate. OnLapLine also opens the next
 * lap's entries in RaceResults. Awake has to come before Update or AddPenalty, because it creates
 * the builders they write into.
 */
#include "Game/Race/RaceTimer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Game/Race/RaceResults.h"
#include "Game/Race/TextJoin.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/TriggerZones.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/Reflection.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr int64_t kMaxShownMinutes = 99;
// While GameGlobals::RacePhase has this value, lap lines are not counted.
constexpr int32_t kReplayPhase = 2;
constexpr int32_t kTextCapacity = 9; // "99:59:999"

vantor::ManagedString* Text(const char* text)
{
    return vantor::StringNew(text);
}
} // namespace

void WriteRaceTime(vantor::StringBuilder* builder, vantor::TimeSpan interval)
{
    Ref<vantor::StringBuilder> held = builder;
    const int64_t ticks = interval.GetTicks();
    // The three values the format can pick by index: total minutes, seconds within the minute,
    // milliseconds within the second. For 62.5 s, or 625,000,000 ticks, they are 1, 2 and 500.
    // Minutes come from the whole tick count, so hours are not lost; 125 minutes and 10 seconds is
    // held at 99 minutes but still shows its 10 seconds.
    const int64_t parts[] = {
        std::clamp<int64_t>(ticks / vantor::kTicksPerMinute, -kMaxShownMinutes, kMaxShownMinutes),
        interval.GetSeconds(), ticks % vantor::kTicksPerSecond / vantor::kTicksPerMillisecond};
    held->Clear();
    // The format's items are "{index:pattern}" with integer patterns; everything else is literal text.
    // Written character by character into the builder, so a frame's text takes no collector memory.
    for (const char* p = texts::kRaceTimerFormat; *p != '\0'; ++p)
    {
        if (*p != '{')
        {
            held->AppendChar(static_cast<char16_t>(*p));
            continue;
        }
        // Here p stands on the brace, p[1] is a single digit that must be 0 to 2, and p + 3 is the
        // first pattern character. For an item such as {1:00} that selects the seconds and copies
        // 00.
        const int64_t value = parts[p[1] - '0'];
        char pattern[8] = {};
        size_t length = 0;
        // At most seven characters are copied, so the zeroed array keeps its terminator. The loop
        // leaves p on the closing brace, which the outer loop's increment then steps over.
        for (p += 3; *p != '}' && length + 1 < sizeof pattern; ++p)
            pattern[length++] = *p;
        char digits[32];
        vantor::FormatIntegerUtf8(value, false, pattern, digits, sizeof digits);
        for (const char* d = digits; *d != '\0'; ++d)
            held->AppendChar(static_cast<char16_t>(*d));
    }
}

// Allocates a builder and a string on each call, which is why Update and AddPenalty go through
// WriteRaceTime with builders they keep.
vantor::ManagedString* RaceTimeText(vantor::TimeSpan interval)
{
    Ref<vantor::StringBuilder> builder = vantor::StringBuilder::New();
    WriteRaceTime(builder.Get(), interval);
    return builder->ToManagedString();
}

vantor::ManagedString* RaceTimeText(float seconds)
{
    return RaceTimeText(vantor::TimeSpan::FromSeconds(static_cast<double>(seconds)));
}

void ShowBuiltText(uikit::UILabel* label, const vantor::StringBuilder* builder)
{
    Ref<uikit::UILabel> held = label;
    const vantor::ManagedString* shown = held->GetText();
    const int32_t length = builder->_length;
    // Compares with the label's own text, not with a remembered copy, so a text written by someone
    // else, such as Restart's placeholder, is noticed and replaced. Lengths are compared first,
    // and for two empty texts the characters are not touched.
    if (vantor::StringLength(shown) == length &&
        (length == 0 || std::equal(shown->Chars(), shown->Chars() + length, builder->_chars->Elements())))
        return;
    held->SetText(builder->ToManagedString());
}

Ref<RaceTimer> RaceTimer::instance;

// The starting best time is far above any real lap, so the first lap line sets a best lap without
// a special case. The lap count of 2 holds until SetLapCount changes it. No method of the timer
// switches running on; Update does nothing until that public field is set.
void RaceTimer::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    resetLapTime = true;
    lapCount = 2;
    bestLapText = vantor::StringEmpty();
    bestLapTime = kNoBestLap;
}

void RaceTimer::Awake()
{
    // Assigned without a check, so the timer that woke last is the one others see.
    instance = this;
    // Capacity and maximum are the same, so the buffer has its full size from the start and does
    // not grow during the race.
    lapTextBuilder = vantor::StringBuilder::New(kTextCapacity, kTextCapacity);
    penaltyTextBuilder = vantor::StringBuilder::New(kTextCapacity, kTextCapacity);
}

void RaceTimer::Update()
{
    if (!running)
        return;
    lapTime += ke::Time::get_deltaTime();
    lapInterval = vantor::TimeSpan::FromSeconds(static_cast<double>(lapTime));
    Ref<uikit::UILabel> label = lapTimeLabel;
    WriteRaceTime(lapTextBuilder.Get(), lapInterval);
    ShowBuiltText(label.Get(), lapTextBuilder.Get());
}

namespace
{
// Delegates call through a managed method, so these two plain functions stand in for the member
// functions. Bind looks them up by address, and the class description registers the same
// addresses.
void RaceTimer_OnLapLine(RaceTimer* self, const Method*)
{
    Ref<RaceTimer>(self)->OnLapLine();
}
void RaceTimer_OnFinishGate(RaceTimer* self, const Method*)
{
    Ref<RaceTimer>(self)->OnFinishGate();
}

// Combining yields a new chain and leaves the given one unchanged, so the caller has to store the
// result back.
vantor::Action* Combined(vantor::Action* chain, vantor::Object* target, const Method* method)
{
    Ref<vantor::Action> handler = vantor::DelegateNew<vantor::Action>(target, method);
    return static_cast<vantor::Action*>(vantor::DelegateCombine(chain, handler.Get()));
}
} // namespace

// Meant to be called once per tracker: a second call would add the handlers again, and each lap
// line would then count as two laps.
void RaceTimer::Bind(CheckpointTracker* checkpoints)
{
    Ref<CheckpointTracker> held = checkpoints;
    // Stored before the label is refreshed, because RefreshLapLabel asks the tracker whether the
    // course ends at its last gate.
    tracker = held;
    held->lapCompleted = Combined(held->lapCompleted.Get(), this, vantor::MethodOf<&RaceTimer_OnLapLine>());
    held->lastGateReached =
        Combined(held->lastGateReached.Get(), this, vantor::MethodOf<&RaceTimer_OnFinishGate>());
    RefreshLapLabel();
}

// Only the label follows at once. Whether the race is complete is decided at the next lap line,
// even if the new count is already reached.
void RaceTimer::SetLapCount(int32_t count)
{
    lapCount = count;
    RefreshLapLabel();
}

void RaceTimer::RefreshLapLabel()
{
    Ref<uikit::UILabel> countLabel = lapCountLabel;
    // currentLap counts from zero, so one is added for display. After the last of 2 laps
    // currentLap is 2, and the minimum keeps the label at 2 instead of 3.
    const std::string shown = std::to_string(std::min(currentLap + 1, lapCount));
    const std::string total = std::to_string(lapCount);
    countLabel->SetText(JoinTexts({Text(texts::kLapLabelPrefix), Text(shown.c_str()),
                                   Text(texts::kLapLabelSeparator), Text(total.c_str())}));
    // A course that ends at its last gate has no laps to show, so the text just written is blanked
    // along with the best lap. The tracker is null until Bind.
    if (tracker && tracker->finishAtLastGate)
    {
        countLabel->SetText(vantor::StringEmpty());
        Ref<uikit::UILabel>(bestLapLabel)->SetText(vantor::StringEmpty());
    }
}

// Closes the lap just driven and opens the next. The best lap is settled first, while lapTime and
// currentLap still describe the finished lap.
void RaceTimer::OnLapLine()
{
    if (GameGlobals::RacePhase == kReplayPhase)
        return;
    // Strictly less, so of two equal laps the earlier one stays the best.
    if (lapTime < bestLapTime)
    {
        bestLapTime = lapTime;
        // Taken from the label, which Update writes whenever it advances lapTime, so the text
        // matches the number stored above.
        bestLapText = GetLapText();
        Ref<uikit::UILabel>(bestLapLabel)->SetText(bestLapText.Get());
        bestLapNumber = currentLap;
    }
    // This copy survives Restart, which puts bestLapTime back to its starting value; GetTotalTime
    // reads the copy for that reason.
    bestLapCopy = bestLapTime;
    currentLap += 1;
    TriggerGroup::ResetAll();
    // One entry each for the lap now beginning, which keeps the lists' last index equal to
    // currentLap as long as both began with lap 0.
    Ref<RaceResults::BoolList>(RaceResults::GetCleanLaps())->Add(true);
    Ref<RaceResults::IntList>(RaceResults::GetLapCounts())->Add(0);
    RefreshLapLabel();
    // Without the reset lapTime keeps growing across laps, so no later lap line can beat the
    // first.
    if (resetLapTime)
        lapTime = 0.0f;
    if (currentLap >= lapCount)
    {
        // Set before the callback runs, so a penalty charged from inside a handler is already
        // ignored.
        complete = true;
        ke::Debug::Log(Text(texts::kRaceCompleteLog));
        if (raceComplete)
            vantor::DelegateInvoke<void>(raceComplete.Get());
    }
}

// Reports the end without touching complete, the lap index or the best lap. If no lap line was
// crossed, GetTotalTime therefore still uses the running lapTime.
void RaceTimer::OnFinishGate()
{
    if (raceComplete)
        vantor::DelegateInvoke<void>(raceComplete.Get());
}

void RaceTimer::Restart()
{
    lapTime = 0.0f;
    bestLapTime = kNoBestLap;
    currentLap = 0;
    TriggerGroup::ResetAll();
    Ref<uikit::UILabel>(lapTimeLabel)->SetText(Text(texts::kLapTimePlaceholder));
    // The text of the earlier best lap stays on show although its number has just been cleared.
    Ref<uikit::UILabel>(bestLapLabel)->SetText(bestLapText.Get());
    // Has to follow the best lap text, since it blanks that label on a course that ends at its
    // last gate.
    RefreshLapLabel();
}

void RaceTimer::AddPenalty(float seconds)
{
    // A single NaN would stay in the running sum for good, so it is turned away before the
    // addition.
    if (complete || !std::isfinite(seconds))
        return;
    // The label shows the sum, not the latest charge: 5 s and then 2.5 s gives 7.5 s.
    penaltyTime += seconds;
    penaltyInterval = vantor::TimeSpan::FromSeconds(static_cast<double>(penaltyTime));
    Ref<uikit::UILabel> label = penaltyLabel;
    WriteRaceTime(penaltyTextBuilder.Get(), penaltyInterval);
    ShowBuiltText(label.Get(), penaltyTextBuilder.Get());
    label->SetColor(ke::Color::Red());
}

// Penalties plus the best lap, not the sum of the laps: laps of 40 s and 38 s with 5 s of
// penalties give 43 s. A copy of exactly zero means that no lap line has been counted, and the
// current lap time is used instead.
float RaceTimer::GetTotalTime() const
{
    return penaltyTime + (bestLapCopy != 0.0f ? bestLapCopy : lapTime);
}

vantor::ManagedString* RaceTimer::FormatTotal() const
{
    return RaceTimeText(GetTotalTime());
}

vantor::ManagedString* RaceTimer::GetLapText()
{
    return Ref<uikit::UILabel>(lapTimeLabel)->GetText();
}

namespace
{
// Switches the label's whole game object, so its text is kept while it is hidden.
void ShowLabel(uikit::UILabel* label, bool show)
{
    Ref<ke::GameObject>(Ref<uikit::UILabel>(label)->GetGameObject())->SetActive(show);
}
} // namespace

void RaceTimer::ShowPenaltyLabel(bool show)
{
    ShowLabel(penaltyLabel.Get(), show);
}
void RaceTimer::ShowBestLabel(bool show)
{
    ShowLabel(bestLapLabel.Get(), show);
}
void RaceTimer::ShowLapCountLabel(bool show)
{
    ShowLabel(lapCountLabel.Get(), show);
}

vantor::ManagedString* RaceTimer::ReadHiddenText(vantor::Object* object)
{
    Ref<vantor::Object> held = object;
    if (!held)
        vantor::RaiseNullReference();
    // The flags limit the search to non-public instance fields; a public or static field of the
    // same name is not found.
    const vantor::Field* field = vantor::FindFieldByFlags(
        held->klass, texts::kHiddenTextField, vantor::kBindingNonPublic | vantor::kBindingInstance);
    Ref<vantor::FieldInfo> info = vantor::FieldGetObject(field);
    // Catches the class that has no such field, before the value is read.
    if (!info)
        vantor::RaiseNullReference();
    Ref<vantor::Object> value = vantor::FieldGetValue(field, held.Get());
    return vantor::Cast<vantor::ManagedString>(value.Get());
}

namespace
{
Ref<vantor::ManagedString> RaceTimer_ReadHiddenText(void*, vantor::Object* object, const Method*)
{
    return RaceTimer::ReadHiddenText(object);
}
void RaceTimer_ctor(RaceTimer* self, const Method*)
{
    Ref<RaceTimer>(self)->Construct();
}
// One wrapper for every message without parameters; the member function is a template argument, so
// each use is a separate function with its own address. The explicit operator-> call gets the
// plain pointer, which the ->* operator needs.
template <void (RaceTimer::*Message)()> void RaceTimer_Call(RaceTimer* self, const Method*)
{
    (Ref<RaceTimer>(self).operator->()->*Message)();
}
void RaceTimer_Bind(RaceTimer* self, CheckpointTracker* checkpoints, const Method*)
{
    Ref<RaceTimer>(self)->Bind(checkpoints);
}
void RaceTimer_SetLapCount(RaceTimer* self, int32_t count, const Method*)
{
    Ref<RaceTimer>(self)->SetLapCount(count);
}
void RaceTimer_AddPenalty(RaceTimer* self, float seconds, const Method*)
{
    Ref<RaceTimer>(self)->AddPenalty(seconds);
}
float RaceTimer_GetTotalTime(RaceTimer* self, const Method*)
{
    return Ref<RaceTimer>(self)->GetTotalTime();
}
Ref<vantor::ManagedString> RaceTimer_FormatTotal(RaceTimer* self, const Method*)
{
    return Ref<RaceTimer>(self)->FormatTotal();
}
Ref<vantor::ManagedString> RaceTimer_GetLapText(RaceTimer* self, const Method*)
{
    return Ref<RaceTimer>(self)->GetLapText();
}
int32_t RaceTimer_GetCurrentLap(RaceTimer* self, const Method*)
{
    return Ref<RaceTimer>(self)->GetCurrentLap();
}
int32_t RaceTimer_GetBestLapNumber(RaceTimer* self, const Method*)
{
    return Ref<RaceTimer>(self)->GetBestLapNumber();
}
Ref<uikit::UILabel> RaceTimer_GetBestLabel(RaceTimer* self, const Method*)
{
    return Ref<RaceTimer>(self)->GetBestLabel();
}
template <void (RaceTimer::*Show)(bool)> void RaceTimer_Show(RaceTimer* self, bool show, const Method*)
{
    (Ref<RaceTimer>(self).operator->()->*Show)(show);
}
} // namespace

// Gives each member its managed name. The private entries are the two intervals and the two
// builders, which are the timer's working state for its texts.
VANTOR_CLASS_BEGIN(RaceTimer, "", "RaceTimer", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(raceComplete, vantor::kFieldPublic)
VANTOR_FIELD(bestLapCopy, vantor::kFieldPublic)
VANTOR_FIELD(running, vantor::kFieldPublic)
VANTOR_FIELD(resetLapTime, vantor::kFieldPublic)
VANTOR_FIELD(lapTimeLabel, vantor::kFieldPublic)
VANTOR_FIELD(bestLapLabel, vantor::kFieldPublic)
VANTOR_FIELD(lapCountLabel, vantor::kFieldPublic)
VANTOR_FIELD(penaltyLabel, vantor::kFieldPublic)
VANTOR_FIELD(lapCount, vantor::kFieldPublic)
VANTOR_FIELD(currentLap, vantor::kFieldPublic)
VANTOR_FIELD(bestLapNumber, vantor::kFieldPublic)
VANTOR_FIELD(bestLapText, vantor::kFieldPublic)
VANTOR_FIELD(lapTime, vantor::kFieldPublic)
VANTOR_FIELD(penaltyTime, vantor::kFieldPublic)
VANTOR_FIELD(bestLapTime, vantor::kFieldPublic)
VANTOR_FIELD(tracker, vantor::kFieldPublic)
VANTOR_FIELD(lapInterval, vantor::kFieldPrivate)
VANTOR_FIELD(penaltyInterval, vantor::kFieldPrivate)
VANTOR_FIELD(complete, vantor::kFieldPublic)
VANTOR_FIELD(lapTextBuilder, vantor::kFieldPrivate)
VANTOR_FIELD(penaltyTextBuilder, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RaceTimer_ctor)
VANTOR_METHOD("Awake", &RaceTimer_Call<&RaceTimer::Awake>)
VANTOR_METHOD("Update", &RaceTimer_Call<&RaceTimer::Update>)
VANTOR_METHOD("Bind", &RaceTimer_Bind)
VANTOR_METHOD("SetLapCount", &RaceTimer_SetLapCount)
VANTOR_METHOD("RefreshLapLabel", &RaceTimer_Call<&RaceTimer::RefreshLapLabel>)
VANTOR_METHOD("OnLapLine", &RaceTimer_OnLapLine)
VANTOR_METHOD("OnFinishGate", &RaceTimer_OnFinishGate)
VANTOR_METHOD("Restart", &RaceTimer_Call<&RaceTimer::Restart>)
VANTOR_METHOD("AddPenalty", &RaceTimer_AddPenalty)
VANTOR_METHOD("GetTotalTime", &RaceTimer_GetTotalTime)
VANTOR_METHOD("FormatTotal", &RaceTimer_FormatTotal)
VANTOR_METHOD("GetLapText", &RaceTimer_GetLapText)
VANTOR_METHOD("GetCurrentLap", &RaceTimer_GetCurrentLap)
VANTOR_METHOD("GetBestLapNumber", &RaceTimer_GetBestLapNumber)
VANTOR_METHOD("GetBestLabel", &RaceTimer_GetBestLabel)
VANTOR_METHOD("ShowPenaltyLabel", &RaceTimer_Show<&RaceTimer::ShowPenaltyLabel>)
VANTOR_METHOD("ShowBestLabel", &RaceTimer_Show<&RaceTimer::ShowBestLabel>)
VANTOR_METHOD("ShowLapCountLabel", &RaceTimer_Show<&RaceTimer::ShowLapCountLabel>)
VANTOR_STATIC_METHOD("ReadHiddenText", &RaceTimer_ReadHiddenText)
VANTOR_CLASS_END()
} // namespace game
