/*
 * Drives the separate HUD widgets of a race: the start countdown, the drift score, the time limit
 * and the track map. Each is a script behaviour that advances in its own Update and writes
 * straight to its label or sprite, and none of them calls another. Countdown and TimeLimit report
 * outwards through delegates, DriftScore reads the car's slide from its source body, and
 * TrackMinimap follows the race controller's player car. The descriptions at the end register
 * their fields and wrap their methods for the managed side.
 */
#include "Game/Race/RaceWidgets.h"

#include <cmath>
#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tween/Tween.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Race/TextJoin.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
vantor::ManagedString* Text(const char* text)
{
    return vantor::StringNew(text);
}
vantor::ManagedString* PointsText(int32_t points)
{
    const std::string number = std::to_string(points);
    return JoinTexts({Text(number.c_str()), Text(texts::kDriftPointsSuffix)});
}
} // namespace

IntCallback* IntCallback::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<IntCallback>(target, method);
}

// Calls every listener in the chain with the index of the step now starting and the number of
// steps.
void IntCallback::Invoke(int32_t step, int32_t count)
{
    vantor::DelegateInvoke<void>(this, step, count);
}

// The countdown

void Countdown::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // texts and durations run in parallel, one entry of each per step. The first step is blank and
    // serves as the lead-in.
    texts = TextList::New();
    texts->Add(vantor::StringEmpty());
    for (const char* count : texts::kCountdownTexts)
        texts->Add(Text(count));
    texts->Add(Localisation::Get(texts::kCountdownGoKey));
    // Five entries in all, 5 s and then four times 1.2 s. Each text needs a duration at its own
    // index, so the text list must not grow beyond five without this one. With five texts the last
    // appears after 8.6 s and the countdown ends after 9.8 s.
    durations = DurationList::New();
    durations->Add(5.0f);
    for (int i = 0; i < 4; ++i)
        durations->Add(1.2f);
    // Already on after construction, so Begin should come before the first Update: it loads the
    // first step's duration, which is not set here.
    countdownRunning = true;
}

void Countdown::Awake()
{
    label = GetComponent<uikit::UILabel>();
    Ref<uikit::UILabel>(label)->SetText(vantor::StringEmpty());
}

// Starts from the current stepIndex and leaves elapsed alone, so after a stop it takes up the same
// step again and does not go back to the first.
void Countdown::Begin()
{
    countdownRunning = true;
    stepDuration = Ref<DurationList>(durations)->At(stepIndex);
    Ref<uikit::UILabel>(label)->SetText(Ref<TextList>(texts)->At(stepIndex).Get());
}

void Countdown::Update()
{
    if (!countdownRunning)
        return;
    elapsed += ke::Time::get_deltaTime();
    if (elapsed < stepDuration)
        return;
    // Subtracting keeps the overshoot, so frame lengths do not add up to a drift in time: 1.23 s
    // spent on a 1.2 s step leaves 0.03 s for the next. One frame advances one step at most.
    elapsed -= stepDuration;
    stepIndex += 1;
    const int32_t count = Ref<TextList>(texts)->Count();
    // Listeners hear of a step before its text is shown. The last call passes an index equal to
    // count, which marks the end of the countdown.
    if (stepCallback)
        Ref<IntCallback>(stepCallback)->Invoke(stepIndex, count);
    if (stepIndex >= count)
    {
        countdownRunning = false;
        ke::Object::Destroy(GetGameObject());
        // Leaves before the list reads below, for which stepIndex is now one past the end.
        return;
    }
    stepDuration = Ref<DurationList>(durations)->At(stepIndex);
    Ref<uikit::UILabel>(label)->SetText(Ref<TextList>(texts)->At(stepIndex).Get());
}

void Countdown::AddStepListener(IntCallback* callback)
{
    // Combining returns the new chain, so it has to be stored back.
    stepCallback = static_cast<IntCallback*>(vantor::DelegateCombine(stepCallback.Get(), callback));
}

void Countdown::RemoveStepListener(IntCallback* callback)
{
    // When the last listener is removed the chain becomes null, which Update tests for before
    // calling.
    stepCallback = static_cast<IntCallback*>(vantor::DelegateRemove(stepCallback.Get(), callback));
}

// The drift score

namespace
{
// A drift begins above this angle and the speed below, but it goes on, and scores, only above
// kDriftAngle.
constexpr float kDriftStartAngle = 12.0f; // [degrees]
constexpr float kDriftStartSpeed = 4.0f;  // [m/s]
constexpr float kSpinAngle = 85.0f;       // [degrees]
constexpr float kDriftAngle = 15.0f;      // [degrees]
// At 30 degrees and 20 m/s this gives 2.4, rounded to 2 points, which just meets the minimum. At
// 25 degrees and 10 m/s it gives 1, which is dropped.
constexpr float kPointsFactor = 0.004f;   // points per degree and m/s
constexpr int32_t kMinimumAward = 2;
constexpr float kFailDrop = -150.0f; // the lost points' label sinks by this much
constexpr float kFailSeconds = 1.0f;
} // namespace

// With an interval of 0.06 s a steady drift earns about 16 awards a second. Points are banked 2 s
// after the last drifting frame, and a failure blocks scoring for 4 s.
void DriftScore::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    active = true;
    pointInterval = 0.06f;
    bankDelay = 2.0f;
    fadeTime = 4.0f;
}

void DriftScore::Start()
{
    Ref<uikit::UILabel> pendingText = pendingLabel;
    // The resting place is remembered because Fail slides the label away from it and Update puts
    // the label back there.
    labelHome = Ref<ke::Transform>(pendingText->GetTransform())->get_localPosition();
    pendingText->SetText(vantor::StringEmpty());
    pendingFader = Ref<ke::GameObject>(pendingText->GetGameObject())->GetComponent<UiFader>();
    Ref<SoundManager> sound = SoundManager::GetInstance();
    // Set once here, so a later change of the effects volume does not reach this sound by itself.
    Ref<ke::AudioSource>(tickSound)->set_volume(sound->SoundFactorH * sound->GetEffectsVolume());
    TweenManager::GetInstance();
}

// Works in a fixed order: a running failure display blocks everything else, then waiting points
// may be banked, then the drift state is updated, and only a frame that is still drifting earns
// points.
void DriftScore::Update()
{
    if (!active || !source)
        return;
    const float dt = ke::Time::get_deltaTime();
    if (fading)
    {
        fadeTimer += dt;
        // The slide and the fade take 1 s, but the label is restored only after fadeTime. Colour,
        // text, position and alpha are all put back, since Fail changed each of them or left it to
        // fade.
        if (fadeTimer >= fadeTime)
        {
            failedColour = false;
            fading = false;
            fadeTimer = 0.0f;
            Ref<uikit::UILabel> pendingText = pendingLabel;
            pendingText->SetColor(ke::Color::White());
            pendingText->SetText(vantor::StringEmpty());
            Ref<ke::Transform>(pendingText->GetTransform())->set_localPosition(labelHome);
            Ref<UiFader>(pendingFader)->SetAlpha(1.0f);
        }
        return;
    }
    // bankTimer is cleared on each drifting frame, so a new drift within the delay adds to the
    // same pending points instead of banking them.
    if (!drifting && pending > 0)
    {
        bankTimer += dt;
        if (bankTimer >= bankDelay)
            Bank();
    }
    Ref<BodyDynamics> body = source;
    const float v = body->speed;
    const float angle = std::fabs(body->slideAngle);
    if (angle > kDriftStartAngle && v > kDriftStartSpeed)
        drifting = true;
    if (!drifting)
        return;
    // Beyond this angle the car counts as spinning. Pending points from an earlier drift that were
    // not yet banked are lost too.
    if (angle > kSpinAngle)
    {
        pointTimer = 0.0f;
        // Has to run while drifting is still true, because Fail returns at once otherwise.
        Fail();
        drifting = false;
        return;
    }
    // Speed is not tested again here, so a drift outlasts a drop below the starting speed and
    // merely earns less. An angle of 13 degrees passes the start test above but ends here without
    // points.
    drifting = angle > kDriftAngle;
    if (!drifting)
        return;
    bankTimer = 0.0f;
    pointTimer += dt;
    if (pointTimer > pointInterval)
    {
        // The remainder carries over to the next award. There is one award at most per frame,
        // however long the frame was.
        pointTimer -= pointInterval;
        const int32_t points = ke::Mathf::RoundHalfEvenToInt(angle * v * kPointsFactor);
        if (points >= kMinimumAward)
        {
            pending += points;
            Ref<uikit::UILabel>(pendingLabel)->SetText(PointsText(pending));
            Ref<ke::AudioSource>(tickSound)->Play();
        }
    }
}

// Moves the pending points into the total. The timer is cleared as well, so the next batch waits
// out the full delay.
void DriftScore::Bank()
{
    bankTimer = 0.0f;
    total += pending;
    Ref<uikit::UILabel>(totalLabel)->SetText(PointsText(total));
    pending = 0;
    Ref<uikit::UILabel>(pendingLabel)->SetText(vantor::StringEmpty());
    bankedCopy = total;
}

void DriftScore::Fail()
{
    // Without a drift, or with nothing pending, there is nothing to lose and no display is
    // started.
    if (!drifting || pending < 1)
        return;
    pending = 0;
    fadeTimer = 0.0f;
    drifting = false;
    fading = true;
    // While the label is still in its failed state, a second slide and fade are not started on top
    // of the first.
    if (failedColour)
        return;
    Ref<uikit::UILabel> pendingText = pendingLabel;
    pendingText->SetColor(ke::Color::Red());
    failedColour = true;
    // Only the height changes: a label resting at y = 40 sinks to -110.
    TweenManager::MoveLocalTo(pendingText->GetTransform(), nullptr, false, kFailSeconds, labelHome.x,
                              labelHome.y + kFailDrop, labelHome.z, 0.0f);
    Ref<UiFader>(pendingFader)->FadeOut(kFailSeconds);
}

// The time limit

void TimeLimit::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    normalColour = ke::Color::White();
    warningColour = ke::Color::Yellow();
    urgentColour = ke::Color::Red();
}

// Counts down and reports expiry once. While time remains, the colour is chosen again every frame,
// so it also returns to normal if seconds are added.
void TimeLimit::Update()
{
    if (!running)
        return;
    secondsLeft -= ke::Time::get_deltaTime();
    if (secondsLeft <= 0.0f)
    {
        // Held at zero so the label ends on a zero time and not a negative one.
        secondsLeft = 0.0f;
        // Switched off before the callback, so a handler can set new seconds and turn running on
        // again without this method undoing it.
        running = false;
        RefreshLabel();
        if (expired)
            vantor::DelegateInvoke<void>(expired.Get());
        return;
    }
    RefreshLabel();
    // The tighter limit is tested first, and a time exactly on a limit already takes that limit's
    // colour. kUrgentSeconds has to be the smaller one, or the warning colour would never show.
    const ke::Color colour = secondsLeft <= kUrgentSeconds    ? urgentColour
                             : secondsLeft <= kWarningSeconds ? warningColour
                                                              : normalColour;
    Ref<uikit::UILabel>(label)->SetColor(colour);
}

// Does not start the countdown, and the colour follows only at the next running Update.
void TimeLimit::SetSeconds(float seconds)
{
    secondsLeft = seconds;
    Ref<uikit::UILabel>(label)->SetText(vantor::FormatSingle(seconds, nullptr));
    RefreshLabel();
}

void TimeLimit::RefreshLabel()
{
    Ref<uikit::UILabel>(label)->SetText(RaceTimeText(secondsLeft));
}

// The track map

void TrackMinimap::Start()
{
    Ref<TrackDefinition> track = GameGlobals::CurrentTrack;
    const ke::Vector2 offset = track->GetMapOffset();
    const ke::Vector2 scale = track->GetMapScale();
    mapOffset = ke::Vector3{offset.x, offset.y, 0.0f};
    mapScale = ke::Vector3{scale.x, scale.y, 0.0f};
    mapAngle = track->GetMapRotation();
    // The sprite is found by name, a fixed prefix followed by the track's id.
    Ref<uikit::UISprite>(mapSprite)->SetSpriteName(
        JoinTexts({Text(texts::kTrackSpritePrefix), track->GetId()}));
    // A map scale of about zero stands for a track without a map, so the widget hides itself.
    if (ke::Vector3::ApproxEquals(mapScale, ke::Vector3{0.0f, 0.0f, 0.0f}))
        Ref<ke::GameObject>(GetGameObject())->SetActive(false);
}

void TrackMinimap::Update()
{
    Ref<CarController> car = RaceController::playerCar;
    // Until there is a player car the map stays where it is.
    if (!car)
        return;
    Ref<ke::Transform> body = car->body;
    // The position comes from a named marker below the car's body, while the heading comes from
    // the body itself.
    const ke::Vector3 p = Ref<ke::Transform>(body->Find(Text(texts::kCarMapMarkerName)))->get_position();
    const float yaw = body->GetEulerAngles().y;
    // The axes are swapped: map x follows the negative world z, and map y follows world x. With
    // offset (10, 20), scale (2, 2) and a car at x = 5, z = 4, the sprite goes to (12, 50). The
    // sprite is what moves; the turn is applied to this component's own object below.
    Ref<ke::Transform>(Ref<uikit::UISprite>(mapSprite)->GetTransform())
        ->set_localPosition(
            ke::Vector3{(mapOffset.x - p.z) * mapScale.x, (p.x + mapOffset.y) * mapScale.y, 0.0f});
    Ref<ke::Transform>(GetTransform())->SetEulerAngles(ke::Vector3{0.0f, 0.0f, yaw + mapAngle});
}

// Start has to run first, since it fills in the scale tested here. The requested value is stored
// even when the track has no map and the widget stays hidden.
void TrackMinimap::SetVisible(int32_t value)
{
    visible = value;
    const bool hasMap = ke::Vector3::ApproxNotEquals(mapScale, ke::Vector3{0.0f, 0.0f, 0.0f});
    Ref<ke::GameObject>(GetGameObject())->SetActive(hasMap && value != 0);
}

// Managed descriptions

namespace
{
template <class T> void Widget_ctor(T* self, const Method*)
{
    Ref<T>(self)->Construct();
}
// Two template arguments mean a comma, so uses inside the registration macros are wrapped in
// parentheses; otherwise the preprocessor would split them into separate macro arguments.
template <class T, void (T::*Message)()> void Widget_Call(T* self, const Method*)
{
    (Ref<T>(self).operator->()->*Message)();
}
// Empty because IntCallback::New builds the delegate, with its target and method, through
// DelegateNew.
void IntCallback_ctor(IntCallback*, const Method*) {}
void IntCallback_Invoke(IntCallback* self, int32_t step, int32_t count, const Method*)
{
    Ref<IntCallback>(self)->Invoke(step, count);
}
void Countdown_AddStepListener(Countdown* self, IntCallback* callback, const Method*)
{
    Ref<Countdown>(self)->AddStepListener(callback);
}
void Countdown_RemoveStepListener(Countdown* self, IntCallback* callback, const Method*)
{
    Ref<Countdown>(self)->RemoveStepListener(callback);
}
int32_t DriftScore_GetTotal(DriftScore* self, const Method*)
{
    return Ref<DriftScore>(self)->GetTotal();
}
void TimeLimit_SetSeconds(TimeLimit* self, float seconds, const Method*)
{
    Ref<TimeLimit>(self)->SetSeconds(seconds);
}
// Calls the base construction directly, as the map has no starting values of its own; Start fills
// in its fields.
void TrackMinimap_ctor(TrackMinimap* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TrackMinimap>(self).Get());
}
void TrackMinimap_SetVisible(TrackMinimap* self, int32_t value, const Method*)
{
    Ref<TrackMinimap>(self)->SetVisible(value);
}
int32_t TrackMinimap_GetVisible(TrackMinimap* self, const Method*)
{
    return Ref<TrackMinimap>(self)->GetVisible();
}
} // namespace

// Described as a sealed multicast delegate with a virtual Invoke, the usual shape of a managed
// delegate type.
VANTOR_CLASS_BEGIN(IntCallback, "", "IntCallback", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &IntCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &IntCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Countdown, "", "Countdown", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(texts, vantor::kFieldPublic)
VANTOR_FIELD(durations, vantor::kFieldPublic)
VANTOR_FIELD(stepIndex, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPrivate)
VANTOR_FIELD(countdownRunning, vantor::kFieldPublic)
VANTOR_FIELD(elapsed, vantor::kFieldPrivate)
VANTOR_FIELD(stepDuration, vantor::kFieldPrivate)
VANTOR_FIELD(stepCallback, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Widget_ctor<Countdown>)
VANTOR_METHOD("Awake", (&Widget_Call<Countdown, &Countdown::Awake>))
VANTOR_METHOD("Begin", (&Widget_Call<Countdown, &Countdown::Begin>))
VANTOR_METHOD("Update", (&Widget_Call<Countdown, &Countdown::Update>))
VANTOR_METHOD("AddStepListener", &Countdown_AddStepListener)
VANTOR_METHOD("RemoveStepListener", &Countdown_RemoveStepListener)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(DriftScore, "", "DriftScore", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(active, vantor::kFieldPublic)
VANTOR_FIELD(totalLabel, vantor::kFieldPublic)
VANTOR_FIELD(pendingLabel, vantor::kFieldPublic)
VANTOR_FIELD(source, vantor::kFieldPublic)
VANTOR_FIELD(tickSound, vantor::kFieldPublic)
VANTOR_FIELD(bankedCopy, vantor::kFieldPublic)
VANTOR_FIELD(total, vantor::kFieldPrivate)
VANTOR_FIELD(pending, vantor::kFieldPrivate)
VANTOR_FIELD(pointInterval, vantor::kFieldPrivate)
VANTOR_FIELD(pointTimer, vantor::kFieldPrivate)
VANTOR_FIELD(drifting, vantor::kFieldPrivate)
VANTOR_FIELD(fading, vantor::kFieldPrivate)
VANTOR_FIELD(failedColour, vantor::kFieldPrivate)
VANTOR_FIELD(bankDelay, vantor::kFieldPrivate)
VANTOR_FIELD(bankTimer, vantor::kFieldPrivate)
VANTOR_FIELD(fadeTime, vantor::kFieldPrivate)
VANTOR_FIELD(fadeTimer, vantor::kFieldPrivate)
VANTOR_FIELD(labelHome, vantor::kFieldPrivate)
VANTOR_FIELD(pendingFader, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Widget_ctor<DriftScore>)
VANTOR_METHOD("Start", (&Widget_Call<DriftScore, &DriftScore::Start>))
VANTOR_METHOD("Update", (&Widget_Call<DriftScore, &DriftScore::Update>))
VANTOR_METHOD("Bank", (&Widget_Call<DriftScore, &DriftScore::Bank>))
VANTOR_METHOD("Fail", (&Widget_Call<DriftScore, &DriftScore::Fail>))
VANTOR_METHOD("GetTotal", &DriftScore_GetTotal)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TimeLimit, "", "TimeLimit", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(expired, vantor::kFieldPublic)
VANTOR_FIELD(running, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_FIELD(secondsLeft, vantor::kFieldPublic)
VANTOR_FIELD(normalColour, vantor::kFieldPublic)
VANTOR_FIELD(warningColour, vantor::kFieldPublic)
VANTOR_FIELD(urgentColour, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Widget_ctor<TimeLimit>)
VANTOR_METHOD("Update", (&Widget_Call<TimeLimit, &TimeLimit::Update>))
VANTOR_METHOD("SetSeconds", &TimeLimit_SetSeconds)
VANTOR_METHOD("RefreshLabel", (&Widget_Call<TimeLimit, &TimeLimit::RefreshLabel>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TrackMinimap, "", "TrackMinimap", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(mapSprite, vantor::kFieldPublic)
VANTOR_FIELD(mapOffset, vantor::kFieldPrivate)
VANTOR_FIELD(mapScale, vantor::kFieldPrivate)
VANTOR_FIELD(mapAngle, vantor::kFieldPrivate)
VANTOR_FIELD(visible, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TrackMinimap_ctor)
VANTOR_METHOD("Start", (&Widget_Call<TrackMinimap, &TrackMinimap::Start>))
VANTOR_METHOD("Update", (&Widget_Call<TrackMinimap, &TrackMinimap::Update>))
VANTOR_METHOD("SetVisible", &TrackMinimap_SetVisible)
VANTOR_METHOD("GetVisible", &TrackMinimap_GetVisible)
VANTOR_CLASS_END()
} // namespace game
