/*
 * Carries the rating settings out to the native prompt and brings the player's answer back. Start
 * launches a coroutine that waits, then ConfigureNow turns the settings into UTF-8 and passes them
 * to the shell together with the name of the bridge's object. The shell answers by sending a
 * message to that name, and the matching method logs it and invokes a static callback. Instance
 * and Awake share the static instance and between them settle which bridge is the live one. The
 * functions and tables at the end make these classes known to the runtime by name.
 */
#include "Game/Menus/Widgets/RatingBridge.h"

#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

// The shell's rating prompt (the application's own native entries; texts are NUL-terminated UTF-8).
extern "C" void AppRaterConfigure(const char* appId, const char* reviewTitle, const char* reviewMessage,
                                  const char* reviewNowTitle, const char* reviewLaterTitle,
                                  const char* neverRemindTitle, bool shouldShowEachTime, int numberOfDays,
                                  int numberOfGamePlays, bool shouldAutoShow, const char* objectName);
extern "C" void AppRaterShowPrompt();
extern "C" void AppRaterOpenReviewPage();

namespace game
{
namespace ke = kavraengine;
using screenparts::Utf8;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The callbacks are static, so they belong to no particular bridge and stay set when one bridge
// object is replaced by another.
Ref<vantor::Action> RatingBridge::onReviewNow;
Ref<vantor::Action> RatingBridge::onReviewLater;
Ref<vantor::Action> RatingBridge::onNeverRemind;
// Written by both Instance and Awake. It can still refer to a bridge the engine has destroyed, so
// readers test it with Object::Exists and not merely for null.
Ref<RatingBridge> RatingBridge::instance;

namespace
{
// Guards the native calls made from Start, ShowReviewAlert and OpenStorePage. ConfigureNow has no
// test of its own and relies on the one in Start.
bool OnDevice()
{
    return ke::Application::get_platform() == RatingBridge::kDevicePlatform;
}

// Shared tail of the three answer methods. The callback is held before the log line is printed, so
// the delegate invoked is the one that was set when the answer arrived; with none set, the answer
// is just logged.
void Answer(const char* line, vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    ke::ScriptBehaviour::Print(vantor::StringNew(line));
    if (held)
        vantor::DelegateInvoke<void>(held.Get());
}
} // namespace

// ---- RatingSettings

RatingSettings* RatingSettings::New()
{
    Ref<RatingSettings> made(vantor::New<RatingSettings>());
    made->Construct();
    return made.Get();
}

// With these defaults ConfigureLater works out: show each time true, show by itself true, 1 day, 1
// play and no third button. neverTitle is filled in although offerNever is false, so switching the
// option on later needs no further text.
void RatingSettings::Construct()
{
    appId = vantor::StringNew(texts::kRatingDefaultAppId);
    reviewTitle = vantor::StringNew(texts::kRatingReviewTitle);
    reviewMessage = vantor::StringNew(texts::kRatingReviewMessage);
    rateNowTitle = vantor::StringNew(texts::kRatingRateNowTitle);
    laterTitle = vantor::StringNew(texts::kRatingLaterTitle);
    neverTitle = vantor::StringNew(texts::kRatingNeverTitle);
    showOnce = 0;
    offerNever = false;
    manualShowOnly = 0;
    daysOption = 0;
    playsOption = 0;
    reserveOption = 0;
}

// ---- RatingBridge

void RatingBridge::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // The accessors and ConfigureLater dereference settings without a null test, so a bridge gets
    // a full record as soon as it is constructed.
    settings = RatingSettings::New();
}

// Goes from the cheapest source to the dearest: the stored reference, a search of the loaded
// objects, then a new object. Each path leaves the result in instance, so the next call ends at
// the first test while that bridge lives.
RatingBridge* RatingBridge::Instance()
{
    if (ke::Object::Exists(instance.Get()))
        return instance.Get();
    Ref<RatingBridge> found(vantor::Cast<RatingBridge>(ke::Object::FindObjectOfType(ke::TypeOf<RatingBridge>())));
    if (ke::Object::Exists(found.Get()))
    {
        instance = found;
        // The name matters beyond display: ConfigureNow gives the object's name to the shell as
        // the address for the answers. A bridge placed in a scene under another name is brought to
        // the common one here.
        Ref<ke::GameObject>(found->GetGameObject())->set_name(vantor::StringNew(texts::kRatingBridgeObjectName));
        return instance.Get();
    }
    Ref<ke::GameObject> holder(vantor::New<ke::GameObject>());
    holder->Construct(vantor::StringNew(texts::kRatingBridgeObjectName));
    // Should Awake already have run while the component was being added, instance holds this same
    // bridge and the assignment changes nothing.
    instance = holder->AddComponent<RatingBridge>();
    return instance.Get();
}

// The comparison with this matters when Instance has stored the bridge before its Awake ran:
// without it the bridge would take itself for a duplicate and destroy its own object. A real
// duplicate takes its whole object with it, not just the component.
void RatingBridge::Awake()
{
    // A stored bridge that was destroyed counts as none.
    if (!ke::Object::Exists(instance.Get()))
    {
        instance = this;
        ke::Object::DontDestroyOnLoad(GetGameObject());
    }
    else if (instance.Get() != this)
        ke::Object::Destroy(GetGameObject());
}

void RatingBridge::Start()
{
    if (OnDevice())
        StartCoroutine(ConfigureLater());
}

// Does no waiting itself; it builds the routine that StartCoroutine then steps. The options are
// copied into the routine now, while the identifier and the other texts are read from the settings
// after the wait. A SetAppId made during the delay therefore still counts, but a change to
// daysOption does not. The routine's state is left as New made it, and MoveNext relies on that
// being 0.
vantor::Object* RatingBridge::ConfigureLater()
{
    Ref<RatingSettings> s(settings);
    Ref<RatingConfigureRoutine> routine(vantor::New<RatingConfigureRoutine>());
    routine->owner = this;
    // Null, not an empty text, is what tells the shell to leave the third button out; ConfigureNow
    // keeps that difference.
    routine->neverText = s->offerNever ? s->neverTitle.Get() : nullptr;
    routine->days = GetDaysValue();
    routine->plays = GetPlaysValue();
    // The stored options are worded the other way round from the shell's flags, so 0 becomes true
    // here and in autoShow.
    routine->showEachTime = s->showOnce == 0;
    routine->autoShow = s->manualShowOnly == 0;
    return routine.Get();
}

void RatingBridge::ConfigureNow(ManagedString* neverText, int32_t days, int32_t plays, bool showEachTime,
                                bool autoShow)
{
    Ref<RatingSettings> s(settings);
    Ref<ManagedString> never(neverText);
    // The empty text followed by the identifier: a missing one gives the empty text.
    const std::string appIdText = Utf8(s->appId.Get());
    // The converted texts are kept in named strings because the shell receives bare pointers into
    // them, which must stay valid until AppRaterConfigure returns.
    const std::string title = Utf8(s->reviewTitle.Get());
    const std::string message = Utf8(s->reviewMessage.Get());
    const std::string now = Utf8(s->rateNowTitle.Get());
    const std::string later = Utf8(s->laterTitle.Get());
    // Converted even when null, but the call below tests the reference itself, so a missing text
    // goes out as a null pointer and not as the converted result.
    const std::string neverUtf8 = Utf8(never.Get());
    const std::string objectName = Utf8(Ref<ke::GameObject>(GetGameObject())->get_name());
    AppRaterConfigure(appIdText.c_str(), title.c_str(), message.c_str(), now.c_str(), later.c_str(),
                      never ? neverUtf8.c_str() : nullptr, showEachTime, days, plays, autoShow,
                      objectName.c_str());
}

// Needs no bridge to call, yet the settings reach the shell only once ConfigureNow has run, about
// 0.3 s after the bridge's Start.
void RatingBridge::ShowReviewAlert()
{
    if (OnDevice())
        AppRaterShowPrompt();
}

void RatingBridge::OpenStorePage()
{
    if (OnDevice())
        AppRaterOpenReviewPage();
}

// The text that comes with the message is ignored here and in the next two methods: which method
// is called is the whole answer.
void RatingBridge::ReviewNowPressed(ManagedString*)
{
    Answer(texts::kRatingNowLog, onReviewNow.Get());
}

void RatingBridge::ReviewLaterPressed(ManagedString*)
{
    Answer(texts::kRatingLaterLog, onReviewLater.Get());
}

void RatingBridge::NeverRemindPressed(ManagedString*)
{
    Answer(texts::kRatingNeverLog, onNeverRemind.Get());
}

ManagedString* RatingBridge::GetAppId()
{
    return Ref<RatingSettings>(settings)->appId.Get();
}

// Changes the settings record alone. The shell sees the new identifier if ConfigureNow runs
// afterwards.
void RatingBridge::SetAppId(ManagedString* value)
{
    Ref<RatingSettings>(settings)->appId = value;
}

// Turns a zero-based choice into a count: 0 gives 1, 9 gives 10, while -1 and 10 both give 0. A
// result of 0 therefore means the option was out of range, never a valid choice.
int32_t RatingBridge::MapOption(int32_t option)
{
    return option >= 0 && option <= 9 ? option + 1 : 0;
}

int32_t RatingBridge::GetDaysValue()
{
    return MapOption(Ref<RatingSettings>(settings)->daysOption);
}

int32_t RatingBridge::GetPlaysValue()
{
    return MapOption(Ref<RatingSettings>(settings)->playsOption);
}

// ---- RatingConfigureRoutine

bool RatingConfigureRoutine::MoveNext()
{
    // First step: hand the engine the wait object as the current item and return true, so that the
    // engine calls again after the delay. State runs 0 (not started), 1 (waiting), 2 (finished).
    if (state == 0)
    {
        state = 1;
        current = ke::WaitForSeconds::New(RatingBridge::kConfigureDelay);
        return true;
    }
    // Once finished, further calls end here, so the prompt is configured at most once per routine.
    if (state != 1)
        return false;
    // Marked finished before the work, so that an exception out of ConfigureNow cannot lead to a
    // second attempt on a later call.
    state = 2;
    current = nullptr;
    Ref<RatingBridge> bridge(owner);
    // The bridge may have been destroyed during the wait; the routine then ends without touching
    // the shell.
    if (ke::Object::Exists(bridge.Get()))
        bridge->ConfigureNow(neverText.Get(), days, plays, showEachTime, autoShow);
    return false;
}

// The routine cannot be rewound. To configure again, a new one has to come from ConfigureLater.
void RatingConfigureRoutine::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(), "Specified method is not supported.");
}

// ---- RatingTestButton

void RatingTestButton::Start()
{
    // Going through Instance creates a bridge when the scene has none, so the button also works in
    // a scene of its own.
    Ref<RatingBridge>(RatingBridge::Instance())->SetAppId(vantor::StringNew(texts::kRatingTestAppId));
}

void RatingTestButton::OnGUI()
{
    // In immediate mode the same call draws the button and reports the press, so it has to be
    // repeated in every OnGUI pass for the button to stay visible.
    if (ke::GUI::Button(ke::Rect{10.0f, 70.0f, 100.0f, 60.0f}, vantor::StringNew(texts::kRatingTestCaption)))
        RatingBridge::ShowReviewAlert();
}

namespace
{
// The functions from here on adapt the runtime's calling form, with the object first and a Method
// pointer last, to the C++ methods. They hold the object in a Ref for the length of the call and
// leave the Method pointer unused.
void RatingSettings_ctor(RatingSettings* self, const Method*)
{
    Ref<RatingSettings>(self)->Construct();
}
void RatingBridge_ctor(RatingBridge* self, const Method*)
{
    Ref<RatingBridge>(self)->Construct();
}
void RatingBridge_Awake(RatingBridge* self, const Method*)
{
    Ref<RatingBridge>(self)->Awake();
}
void RatingBridge_Start(RatingBridge* self, const Method*)
{
    Ref<RatingBridge>(self)->Start();
}
Ref<vantor::Object> RatingBridge_ConfigureLater(RatingBridge* self, const Method*)
{
    return Ref<RatingBridge>(self)->ConfigureLater();
}
void RatingBridge_ReviewNowPressed(RatingBridge* self, ManagedString* message, const Method*)
{
    Ref<RatingBridge>(self)->ReviewNowPressed(message);
}
void RatingBridge_ReviewLaterPressed(RatingBridge* self, ManagedString* message, const Method*)
{
    Ref<RatingBridge>(self)->ReviewLaterPressed(message);
}
void RatingBridge_NeverRemindPressed(RatingBridge* self, ManagedString* message, const Method*)
{
    Ref<RatingBridge>(self)->NeverRemindPressed(message);
}
void RatingBridge_Refresh(RatingBridge* self, const Method*)
{
    Ref<RatingBridge>(self)->Refresh();
}
// Empty because ConfigureLater fills in the fields itself after creating the routine.
void RatingConfigureRoutine_ctor(RatingConfigureRoutine*, const Method*) {}
bool RatingConfigureRoutine_MoveNext(RatingConfigureRoutine* self, const Method*)
{
    return Ref<RatingConfigureRoutine>(self)->MoveNext();
}
Ref<vantor::Object> RatingConfigureRoutine_get_Current(RatingConfigureRoutine* self, const Method*)
{
    return Ref<RatingConfigureRoutine>(self)->GetCurrent();
}
void RatingConfigureRoutine_Reset(RatingConfigureRoutine* self, const Method*)
{
    Ref<RatingConfigureRoutine>(self)->Reset();
}
void RatingTestButton_ctor(RatingTestButton* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<RatingTestButton>(self).Get());
}
void RatingTestButton_Start(RatingTestButton* self, const Method*)
{
    Ref<RatingTestButton>(self)->Start();
}
void RatingTestButton_OnGUI(RatingTestButton* self, const Method*)
{
    Ref<RatingTestButton>(self)->OnGUI();
}
} // namespace

// The tables bind fields and methods to the text names the runtime looks up. The three answer
// names are what the shell's messages are matched against, so renaming a C++ method must leave its
// text here unchanged.
VANTOR_CLASS_BEGIN(RatingSettings, "", "RatingSettings", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(appId, vantor::kFieldPublic)
VANTOR_FIELD(reviewTitle, vantor::kFieldPublic)
VANTOR_FIELD(reviewMessage, vantor::kFieldPublic)
VANTOR_FIELD(rateNowTitle, vantor::kFieldPublic)
VANTOR_FIELD(laterTitle, vantor::kFieldPublic)
VANTOR_FIELD(neverTitle, vantor::kFieldPublic)
VANTOR_FIELD(showOnce, vantor::kFieldPublic)
VANTOR_FIELD(offerNever, vantor::kFieldPublic)
VANTOR_FIELD(manualShowOnly, vantor::kFieldPublic)
VANTOR_FIELD(daysOption, vantor::kFieldPublic)
VANTOR_FIELD(playsOption, vantor::kFieldPublic)
VANTOR_FIELD(reserveOption, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &RatingSettings_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RatingBridge, "", "RatingBridge", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(settings, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(onReviewNow, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(onReviewLater, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(onNeverRemind, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RatingBridge_ctor)
VANTOR_METHOD("Awake", &RatingBridge_Awake)
VANTOR_METHOD("Start", &RatingBridge_Start)
VANTOR_METHOD("ConfigureLater", &RatingBridge_ConfigureLater)
VANTOR_METHOD("ReviewNowPressed", &RatingBridge_ReviewNowPressed)
VANTOR_METHOD("ReviewLaterPressed", &RatingBridge_ReviewLaterPressed)
VANTOR_METHOD("NeverRemindPressed", &RatingBridge_NeverRemindPressed)
VANTOR_METHOD("Refresh", &RatingBridge_Refresh)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RatingConfigureRoutine, "", "RatingBridge/ConfigureLaterRoutine", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(neverText, vantor::kFieldPrivate)
VANTOR_FIELD(days, vantor::kFieldPrivate)
VANTOR_FIELD(plays, vantor::kFieldPrivate)
VANTOR_FIELD(showEachTime, vantor::kFieldPrivate)
VANTOR_FIELD(autoShow, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RatingConfigureRoutine_ctor)
VANTOR_VIRTUAL_METHOD("MoveNext", &RatingConfigureRoutine_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &RatingConfigureRoutine_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &RatingConfigureRoutine_Reset)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RatingTestButton, "", "RatingTestButton", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &RatingTestButton_ctor)
VANTOR_METHOD("Start", &RatingTestButton_Start)
VANTOR_METHOD("OnGUI", &RatingTestButton_OnGUI)
VANTOR_CLASS_END()
} // namespace game
