/*
 * Implements the sample's managed script classes as native functions, describes them to the
 * runtime in class tables, and registers the lot as one script image during static initialisation.
 * The functions take the object as their first argument and keep their state in its fields; the
 * exceptions are two process-wide logs that tests or tools can read. RaceDirector drives the
 * sample through its levels with a coroutine, while the other behaviours count, record or log what
 * reaches them. Engine messages, Invoke and SendMessage go by the method names in the tables, so a
 * function, its table line and its callers must change together.
 */
#include "Tools/SampleData/Scripts/SampleScripts.h"

#include <cmath>
#include <cstdio>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collision2D.h"
#include "Managed/KavraEngine/Physics/Physics2D.h"
#include "Managed/KavraEngine/SocialPlatforms/GameCenterPlatform.h"
#include "Managed/KavraEngine/UI/Canvas.h"
#include "Managed/KavraEngine/UI/RectTransform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace samplescripts
{
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;

namespace ke = kavraengine;

// The log is shared by the whole process and made on first use, so it is ready whenever the first
// behaviour wakes. Entries stay across level loads until a caller empties it through the returned
// reference.
std::vector<std::string>& WakeLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

// Takes the entries of every CanvasWatcher in call order, so the position of "update" relative to
// "will render" and "reapplied ..." shows how the engine ordered them.
std::vector<std::string>& CanvasWatchLog()
{
    static std::vector<std::string> s_Log;
    return s_Log;
}

namespace
{
// Sideways gravity [g] beyond which the device counts as tilted, and as rolled over.
constexpr float kTiltedGravity = 0.25f;
constexpr float kRolledOverGravity = 0.98f;
// [s] after its start that the director honks.
constexpr float kHonkDelay = 0.25f;

// Null gives an empty string, so callers can append names and titles without testing them first.
// The result is a std::string of its own, so it does not depend on the local buffer after the
// return.
std::string Utf8(const vantor::ManagedString* text)
{
    char buffer[256];
    return text != nullptr ? vantor::StringToUtf8(text, buffer, sizeof(buffer)) : std::string();
}

// Gives the co_yield expressions in RaceDirector_Tour one operand type: a WaitForSeconds, an async
// load and a bare nullptr all reach the coroutine as vantor::Object*.
vantor::Object* Yield(vantor::Object* instruction)
{
    return instruction;
}

void LapCounter_Update(LapCounter* self, const Method*)
{
    ++self->updates;
}

// Registered under the name "Honk", which RaceDirector_Honk sends to the object called "Camera
// Rig"; a counter on that object is reached this way and needs no reference to the director.
void LapCounter_Honk(LapCounter* self, const Method*)
{
    ++self->honks;
}

// The stage field tells an observer how far the tour has come: 1 after level 1 was asked for, 2
// once level 0 is in again, 3 after level 1 was added on top. With firstWait 1 and stageWait 2,
// level 1 is asked for about 1 s after the start and the reload of level 0 about 2 s later. The
// director has to outlive the level changes for the later steps to run, which RaceDirector_Start
// arranges.
vantor::ManagedCoroutine RaceDirector_Tour(RaceDirector* self, const Method*)
{
    co_yield Yield(ke::WaitForSeconds::New(self->firstWait));
    ke::Application::LoadLevel(1);
    self->stage = 1;
    co_yield Yield(ke::WaitForSeconds::New(self->stageWait));
    // Level 0 again, read on the loading thread; the coroutine goes on once it is in. The load is asked to
    // be in by the next frame: a free-running one takes a number of frames that depends on the machine,
    // and the sample's run on the virtual clock is the same on every machine.
    co_yield Yield(ke::Application::LoadLevelAsync(nullptr, 0, false, true));
    self->stage = 2;
    co_yield Yield(ke::WaitForSeconds::New(self->stageWait));
    ke::Application::LoadLevelAdditive(1);
    // Hands control back once after the additive load, so stage 3 and the resource check belong to
    // a later resumption than the load request.
    co_yield Yield(nullptr);
    self->stage = 3;
    // Keeps just the fact that something was found under resourceName, not the object itself.
    self->resourceLoaded = ke::Resources::Load(self->resourceName.Get()) != nullptr;
}

// Not in Awake: the data tool that writes the bundle wakes the behaviour as it attaches it, in a runtime
// without the engine's internal calls.
void RaceDirector_Start(RaceDirector* self, const Method*)
{
    vantor::Object* type = vantor::ClassGetSystemType(vantor::ClassOf<RaceDirector>());
    vantor::ManagedArray* directors = ke::Object::FindObjectsOfType(type);
    // The search finds this director too, so a lone one sees a length of 1 and carries on. When
    // the tour loads level 0 again, the new director finds itself and the surviving one, sees 2
    // and steps down. The survivor does not repeat the test, as its Start has already run.
    if (directors != nullptr && vantor::ArrayGetLength(directors) > 1)
    {
        // The director of the first level goes on; this one came with level 0 loaded again.
        self->duplicate = true;
        // The duplicate flag is set before this call because destruction takes effect later:
        // Update and FixedUpdate test the flag and so count nothing for an object on its way out.
        ke::Object::Destroy(self->GetGameObject());
        return;
    }
    // Must come before the coroutine is started: the tour's LoadLevel(1) would otherwise remove
    // this object together with the coroutine running on it.
    ke::Object::DontDestroyOnLoad(self->GetGameObject());
    vantor::ManagedString* lapsKey = vantor::StringNew(kLapsPreference);
    vantor::ManagedString* driverKey = vantor::StringNew(kDriverPreference);
    ke::PlayerPrefs::SetInt(lapsKey, self->laps);
    ke::PlayerPrefs::SetString(driverKey, vantor::StringNew("Ann Kavra"));
    // The default of -1 makes a missing key differ from any lap count of zero or more, so the flag
    // is true only if both the number and the string come back as stored.
    self->preferencesReadBack = ke::PlayerPrefs::GetInt(lapsKey, -1) == self->laps &&
                                Utf8(ke::PlayerPrefs::GetString(driverKey)) == "Ann Kavra";
    // The method is found by name, so the text must match the "Honk" line in RaceDirector's class
    // table.
    self->Invoke(vantor::StringNew("Honk"), kHonkDelay);
    self->StartCoroutine(RaceDirector_Tour(self, nullptr).enumerator);
}

void RaceDirector_Update(RaceDirector* self, const Method*)
{
    if (self->duplicate)
        return;
    ++self->updates;
    // Remembered so that the preference is written once per frame at most, and not at all in
    // frames without a new tap. With taps at 4 and three touches in phases 0, 0 and 1, taps
    // becomes 6 and is stored once.
    const int32_t tapsBefore = self->taps;
    for (int32_t i = 0; i < ke::Input::get_touchCount(); ++i)
        if (ke::Input::GetTouch(i).GetPhase() == 0)
            ++self->taps;
    if (self->taps != tapsBefore)
        ke::PlayerPrefs::SetInt(vantor::StringNew(kTapsPreference), self->taps);
    // The absolute value makes a tilt to the left count like one to the right: -0.3 and 0.3 both
    // pass the 0.25 limit.
    const float sideways = std::fabs(ke::Input::get_gyro()->get_gravity().x);
    // The flag is set once and not cleared here, so this block runs at most once per director. A
    // first reading of 0.3 stores the preference and raises nothing, and later readings are not
    // looked at; a first reading of 1.0 stores it and raises as well. A reading of exactly 0.25
    // does not count.
    if (sideways > kTiltedGravity && !self->tilted)
    {
        self->tilted = true;
        ke::PlayerPrefs::SetInt(vantor::StringNew(kTiltedPreference), 1);
        // Comes last because raising leaves the method: by then the flag and the preference are
        // set, so the next Update does not raise again.
        if (sideways > kRolledOverGravity)
            vantor::RaiseByName("System", "InvalidOperationException", "The car rolled over");
    }
}

void RaceDirector_FixedUpdate(RaceDirector* self, const Method*)
{
    if (!self->duplicate)
        ++self->fixedSteps;
}

// Run by the Invoke in RaceDirector_Start. The director's own count goes up even when no "Camera
// Rig" exists, and DontRequireReceiver allows a rig on which nothing handles the message.
void RaceDirector_Honk(RaceDirector* self, const Method*)
{
    ++self->honks;
    if (ke::GameObject* rig = ke::GameObject::Find(vantor::StringNew("Camera Rig")))
        rig->SendMessage(vantor::StringNew("Honk"), nullptr, ke::SendMessageOptions::DontRequireReceiver);
}

// Every layer but "Ignore Raycast" (2).
constexpr int32_t kDefaultRaycastLayers = -5;

// Both landedOn and groundBelow describe the latest collision, while hits adds up over all of
// them.
void CrateWatcher_OnCollisionEnter2D(CrateWatcher* self, ke::Collision2D* collision, const Method*)
{
    vantor::Ref<CrateWatcher> watcher(self);
    ++watcher->hits;
    vantor::Ref<ke::Collider2D> other = vantor::Ref<ke::Collision2D>(collision)->m_Collider;
    watcher->landedOn = vantor::Ref<ke::GameObject>(other->GetGameObject())->get_name();
    // Down from just below the crate's lower edge (it is one unit high).
    const ke::Vector3 position = vantor::Ref<ke::Transform>(watcher->GetTransform())->get_position();
    // For a crate centred at y = 2 the lower edge is at 1.5 and the ray starts at 1.45, outside
    // the crate, so that it does not hit the crate's own collider. The mask -5 is ~(1 << 2), every
    // bit set but bit 2, and the length is unlimited.
    const ke::RaycastHit2D hit =
        ke::Physics2D::Raycast(ke::Vector2{position.x, position.y - 0.55f}, ke::Vector2{0.0f, -1.0f},
                               INFINITY, kDefaultRaycastLayers);
    // True only when the ray's first hit is the very collider the crate landed on; a miss, or
    // something else lying in between, gives false.
    watcher->groundBelow = ke::Object::Exists(hit.GetCollider()) && hit.GetCollider() == other.Get();
}

// Here passedThrough holds the name of the latest visitor, and passes counts them all.
void CrateWatcher_OnTriggerEnter2D(CrateWatcher* self, ke::Collider2D* other, const Method*)
{
    vantor::Ref<CrateWatcher> watcher(self);
    ++watcher->passes;
    watcher->passedThrough =
        vantor::Ref<ke::GameObject>(vantor::Ref<ke::Collider2D>(other)->GetGameObject())->get_name();
}

// Adds an entry even when the label is null, as an empty string, so the number of entries still
// equals the number of Awake calls.
void WakeRecorder_Awake(WakeRecorder* self, const Method*)
{
    WakeLog().push_back(Utf8(self->label.Get()));
}

namespace gc = kavraengine::socialplatforms::gamecenter;
namespace sp = kavraengine::socialplatforms;

void SocialLog(const std::string& text)
{
    ke::Debug::Log(vantor::StringNew(("Social: " + text).c_str()));
}

// The callback is given nothing but the success flag, so the board comes from the field that
// SocialReporter_OnReported filled. The line is logged on failure too, with whatever the board
// then holds. The "entries" figure is the board's maxRange; the scores listed after it are counted
// by the array's own length.
void SocialReporter_OnLoaded(SocialReporter* self, bool success, const Method*)
{
    vantor::Ref<sp::Leaderboard> board = vantor::Cast<sp::Leaderboard>(vantor::Ref<SocialReporter>(self)->board.Get());
    std::string text = std::string("board loaded ") + (success ? "true" : "false") + ", title " +
                       Utf8(board->get_title()) + ", " + std::to_string(board->get_maxRange()) + " entries";
    vantor::ManagedArray* scores = board->get_scores();
    for (uint32_t i = 0; i < vantor::ArrayGetLength(scores); ++i)
        text += "; " + Utf8(vantor::ObjectToString(vantor::ArrayGetReference(scores, int32_t(i))));
    text += "; mine: " + Utf8(vantor::ObjectToString(board->get_localUserScore()));
    SocialLog(text);
}

// Third step of the chain Start, OnAuthenticated, OnReported, OnLoaded. It goes on to load the
// board whether or not the score was accepted, and asks for "laps", the same id the score was sent
// to.
void SocialReporter_OnReported(SocialReporter* self, bool success, const Method*)
{
    vantor::Ref<SocialReporter> reporter(self);
    SocialLog(std::string("score reported ") + (success ? "true" : "false"));
    vantor::Ref<gc::GameCenterPlatform> platform = vantor::Cast<gc::GameCenterPlatform>(reporter->platform.Get());
    vantor::Ref<sp::Leaderboard> board = platform->CreateLeaderboard();
    board->set_id(vantor::StringNew("laps"));
    // Stored before LoadScores because SocialReporter_OnLoaded reads the board from this field,
    // however soon the callback comes.
    reporter->board = board.Get();
    platform->LoadScores(static_cast<vantor::Object*>(board.Get()), gc::BoolCallback::New(self, vantor::MethodOf<&SocialReporter_OnLoaded>()));
}

void SocialReporter_OnAuthenticated(SocialReporter* self, bool success, const Method*)
{
    vantor::Ref<SocialReporter> reporter(self);
    vantor::Ref<gc::GameCenterPlatform> platform = vantor::Cast<gc::GameCenterPlatform>(reporter->platform.Get());
    vantor::Ref<sp::LocalUser> user = platform->get_localUser();
    SocialLog(std::string("signed in ") + (success ? "true" : "false") + " as " + Utf8(user->get_userName()) + " (" +
              Utf8(user->get_id()) + ")");
    // A failed sign-in ends the chain here, after its log line: no score is sent and no board is
    // loaded.
    if (success)
        platform->ReportScore(95, vantor::StringNew("laps"),
                              gc::BoolCallback::New(self, vantor::MethodOf<&SocialReporter_OnReported>()));
}

void SocialReporter_Start(SocialReporter* self, const Method*)
{
    vantor::Ref<SocialReporter> reporter(self);
    vantor::Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    // Stored before Authenticate, since the later callbacks fetch the platform from this field.
    // The field also keeps the platform referenced between one callback and the next.
    reporter->platform = platform.Get();
    platform->Authenticate(platform->get_localUser(),
                           gc::BoolCallback::New(self, vantor::MethodOf<&SocialReporter_OnAuthenticated>()));
}
void CanvasWatcher_OnWillRenderCanvases(CanvasWatcher*, const Method*)
{
    CanvasWatchLog().push_back("will render");
}

void CanvasWatcher_OnReapply(CanvasWatcher*, ke::RectTransform* driven, const Method*)
{
    CanvasWatchLog().push_back("reapplied " + Utf8(vantor::Ref<ke::RectTransform>(driven)->get_name()));
}

// The events belong to Canvas and RectTransform themselves, not to an instance, so a subscription
// outlasts the watcher unless CanvasWatcher_OnDestroy takes it back.
void CanvasWatcher_Start(CanvasWatcher* self, const Method*)
{
    vantor::Ref<CanvasWatcher> watcher(self);
    auto* willRender = vantor::DelegateNew<ke::Canvas::WillRenderCanvases>(
        self, vantor::MethodOf<&CanvasWatcher_OnWillRenderCanvases>());
    auto* reapply = vantor::DelegateNew<ke::RectTransform::ReapplyDrivenProperties>(
        self, vantor::MethodOf<&CanvasWatcher_OnReapply>());
    // Both delegates are kept because CanvasWatcher_OnDestroy passes these same objects to the
    // remove calls.
    watcher->willRender = willRender;
    watcher->reapply = reapply;
    ke::Canvas::add_willRenderCanvases(willRender);
    ke::RectTransform::add_reapplyDrivenProperties(reapply);
}

void CanvasWatcher_Update(CanvasWatcher*, const Method*)
{
    CanvasWatchLog().push_back("update");
}

// The casts rely on CanvasWatcher_Start having put exactly these delegate types into the fields.
// The fields are cleared after the removal, as the remove calls still read them.
void CanvasWatcher_OnDestroy(CanvasWatcher* self, const Method*)
{
    vantor::Ref<CanvasWatcher> watcher(self);
    ke::Canvas::remove_willRenderCanvases(
        static_cast<ke::Canvas::WillRenderCanvases*>(watcher->willRender.Get()));
    ke::RectTransform::remove_reapplyDrivenProperties(
        static_cast<ke::RectTransform::ReapplyDrivenProperties*>(watcher->reapply.Get()));
    watcher->willRender = nullptr;
    watcher->reapply = nullptr;
}
} // namespace

// In these tables the quoted method names are what the engine and FindMethod look up, and the
// function pointers are what then runs. Values meant to be set from outside, such as laps or
// label, are listed as public, while most run-time state is private.
VANTOR_CLASS_BEGIN(Tyres, "Sample", "Tyres", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(pressure, kFieldPublic)
VANTOR_FIELD(compound, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarSetup, "Sample", "CarSetup", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(number, kFieldPublic)
VANTOR_FIELD(mass, kFieldPublic)
VANTOR_FIELD(automatic, kFieldPublic)
VANTOR_FIELD(driver, kFieldPublic)
VANTOR_FIELD(surface, kFieldPublic)
VANTOR_FIELD(spawnOffset, kFieldPublic)
VANTOR_FIELD(paint, kFieldPublic)
VANTOR_FIELD(gearRatios, kFieldPublic)
VANTOR_FIELD(lapTimes, kFieldPublic)
VANTOR_FIELD(seat, kFieldPublic)
VANTOR_FIELD(tyres, kFieldPublic)
VANTOR_FIELD(torque, kFieldPublic)
VANTOR_FIELD(trail, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LapCounter, "Sample", "LapCounter", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(updates, kFieldPublic)
VANTOR_FIELD(honks, kFieldPublic)
VANTOR_METHOD("Update", &LapCounter_Update)
VANTOR_METHOD("Honk", &LapCounter_Honk)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceDirector, "Sample", "RaceDirector", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(laps, kFieldPublic)
VANTOR_FIELD(firstWait, kFieldPublic)
VANTOR_FIELD(stageWait, kFieldPublic)
VANTOR_FIELD(resourceName, kFieldPublic)
VANTOR_FIELD(stage, vantor::kFieldPrivate)
VANTOR_FIELD(updates, vantor::kFieldPrivate)
VANTOR_FIELD(fixedSteps, vantor::kFieldPrivate)
VANTOR_FIELD(honks, vantor::kFieldPrivate)
VANTOR_FIELD(taps, vantor::kFieldPrivate)
VANTOR_FIELD(tilted, vantor::kFieldPrivate)
VANTOR_FIELD(preferencesReadBack, vantor::kFieldPrivate)
VANTOR_FIELD(resourceLoaded, vantor::kFieldPrivate)
VANTOR_FIELD(duplicate, vantor::kFieldPrivate)
VANTOR_METHOD("Start", &RaceDirector_Start)
VANTOR_METHOD("Update", &RaceDirector_Update)
VANTOR_METHOD("FixedUpdate", &RaceDirector_FixedUpdate)
VANTOR_METHOD("Honk", &RaceDirector_Honk)
VANTOR_METHOD("Tour", &RaceDirector_Tour)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CrateWatcher, "Sample", "CrateWatcher", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(hits, kFieldPublic)
VANTOR_FIELD(passes, kFieldPublic)
VANTOR_FIELD(landedOn, vantor::kFieldPrivate)
VANTOR_FIELD(groundBelow, vantor::kFieldPrivate)
VANTOR_FIELD(passedThrough, vantor::kFieldPrivate)
VANTOR_METHOD("OnCollisionEnter2D", &CrateWatcher_OnCollisionEnter2D)
VANTOR_METHOD("OnTriggerEnter2D", &CrateWatcher_OnTriggerEnter2D)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(WakeRecorder, "Sample", "WakeRecorder", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(label, kFieldPublic)
VANTOR_METHOD("Awake", &WakeRecorder_Awake)
VANTOR_CLASS_END()

namespace
{
// Builds lines of the form "Mouse: 120 OnMouseDown Crate": frame number, message, then the name of
// the object the logger sits on.
void MouseLog(MouseLogger* self, const char* message)
{
    const std::string name = Utf8(vantor::Ref<ke::GameObject>(self->GetGameObject())->get_name());
    const std::string text =
        "Mouse: " + std::to_string(ke::Time::get_frameCount()) + " " + message + " " + name;
    ke::Debug::Log(vantor::StringNew(text.c_str()));
}

// One name makes both the function's suffix and the logged word, so the two cannot drift apart. A
// message added here also needs its line in the class table below, or the engine has no method to
// call.
#define SAMPLE_MOUSE_MESSAGE(NAME)                                                                           \
    void MouseLogger_##NAME(MouseLogger* self, const Method*)                                                \
    {                                                                                                        \
        MouseLog(self, #NAME);                                                                               \
    }
SAMPLE_MOUSE_MESSAGE(OnMouseDown)
SAMPLE_MOUSE_MESSAGE(OnMouseUpAsButton)
SAMPLE_MOUSE_MESSAGE(OnMouseUp)
SAMPLE_MOUSE_MESSAGE(OnMouseDrag)
SAMPLE_MOUSE_MESSAGE(OnMouseOver)
SAMPLE_MOUSE_MESSAGE(OnMouseExit)
SAMPLE_MOUSE_MESSAGE(OnMouseEnter)
#undef SAMPLE_MOUSE_MESSAGE
} // namespace

VANTOR_CLASS_BEGIN(MouseLogger, "Sample", "MouseLogger", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_METHOD("OnMouseDown", &MouseLogger_OnMouseDown)
VANTOR_METHOD("OnMouseUpAsButton", &MouseLogger_OnMouseUpAsButton)
VANTOR_METHOD("OnMouseUp", &MouseLogger_OnMouseUp)
VANTOR_METHOD("OnMouseDrag", &MouseLogger_OnMouseDrag)
VANTOR_METHOD("OnMouseOver", &MouseLogger_OnMouseOver)
VANTOR_METHOD("OnMouseExit", &MouseLogger_OnMouseExit)
VANTOR_METHOD("OnMouseEnter", &MouseLogger_OnMouseEnter)
VANTOR_CLASS_END()

namespace
{
// The frame number in front lets a reader group the lines that several OnGUI passes wrote in one
// frame.
void PanelLog(const std::string& line)
{
    const std::string text = "GUI: " + std::to_string(ke::Time::get_frameCount()) + " " + line;
    ke::Debug::Log(vantor::StringNew(text.c_str()));
}

// Because %g drops trailing zeros, a rect of 10, 25, 100, 30 reads "10 25 100 30". Four floats
// take at most 12 characters each, so with the spaces the text stays well inside the buffer.
std::string RectText(const ke::Rect& rect)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%g %g %g %g", double(rect.x), double(rect.y), double(rect.width),
                  double(rect.height));
    return text;
}

// Draws the window's contents when GUI::Window calls the delegate made in GUIPanel_OnGUI. The
// window id is ignored, as the panel has one window.
void GUIPanel_DoPanelWindow(GUIPanel*, int32_t, const Method*)
{
    if (ke::GUI::Button(ke::Rect{10.0f, 25.0f, 100.0f, 30.0f}, vantor::StringNew("Inside")))
        PanelLog("clicked Inside");
}

// Runs once per GUI event, so several times in a frame. The label, the buttons and the window are
// issued in the same order on every pass, because the layout pass and the later ones must see the
// same controls; the event type decides only what is logged.
void GUIPanel_OnGUI(GUIPanel* self, const Method*)
{
    vantor::Ref<GUIPanel> panel(self);
    ke::GUILayout::Label(vantor::StringNew("Kavra"), nullptr);
    if (ke::GUILayout::Button(vantor::StringNew("First"), nullptr))
        PanelLog("clicked First");
    if (ke::GUILayout::Button(vantor::StringNew("Second"), nullptr))
        PanelLog("clicked Second");
    const bool repaint = vantor::Ref<ke::Event>(ke::Event::get_current())->get_type() == ke::EventType::Repaint;
    if (repaint)
    {
        // The layout calls do not hand back their rects, so these are read from the layout group
        // itself. This waits for the repaint pass, when the layout has been worked out.
        vantor::Ref<ke::GUILayoutGroup> column = ke::GUILayoutUtility::current->topLevel;
        for (int32_t i = 0; i < column->entries->Count(); ++i)
            PanelLog("column " + std::to_string(i) + " " + RectText(column->entries->At(i)->rect));
    }
    // Works on a copy, so the shift does not add up. With windowRect.x 200, moveFrame 30 and
    // moveBy 50, x is 200 through frame 29 and 250 from frame 30 on. A moveFrame of zero or less
    // means no move.
    ke::Rect where = panel->windowRect;
    if (panel->moveFrame > 0 && ke::Time::get_frameCount() >= panel->moveFrame)
        where.x += panel->moveBy;
    // Looked up once and shared by all panels. The name and the parameter count of 1 must match
    // the DoPanelWindow line in the class table below. The delegate, in contrast, is made anew on
    // each pass because it is bound to this panel.
    static const Method* const windowMethod = vantor::FindMethod(vantor::ClassOf<GUIPanel>(), "DoPanelWindow", 1);
    vantor::Ref<ke::GUI::WindowFunction> function = vantor::DelegateNew<ke::GUI::WindowFunction>(self, windowMethod);
    const ke::Rect shown = ke::GUI::Window(1, where, function.ptr, vantor::StringNew("Panel"));
    if (repaint)
        PanelLog("window " + RectText(shown));
}
} // namespace

VANTOR_CLASS_BEGIN(GUIPanel, "Sample", "GUIPanel", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(windowRect, kFieldPublic)
VANTOR_FIELD(moveFrame, kFieldPublic)
VANTOR_FIELD(moveBy, kFieldPublic)
VANTOR_METHOD("OnGUI", &GUIPanel_OnGUI)
VANTOR_METHOD("DoPanelWindow", &GUIPanel_DoPanelWindow)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SocialReporter, "Sample", "SocialReporter", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(platform, vantor::kFieldPrivate)
VANTOR_FIELD(board, vantor::kFieldPrivate)
VANTOR_METHOD("Start", &SocialReporter_Start)
VANTOR_METHOD("OnAuthenticated", &SocialReporter_OnAuthenticated)
VANTOR_METHOD("OnReported", &SocialReporter_OnReported)
VANTOR_METHOD("OnLoaded", &SocialReporter_OnLoaded)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CanvasWatcher, "Sample", "CanvasWatcher", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(willRender, vantor::kFieldPrivate)
VANTOR_FIELD(reapply, vantor::kFieldPrivate)
VANTOR_METHOD("Start", &CanvasWatcher_Start)
VANTOR_METHOD("Update", &CanvasWatcher_Update)
VANTOR_METHOD("OnDestroy", &CanvasWatcher_OnDestroy)
VANTOR_METHOD("OnWillRenderCanvases", &CanvasWatcher_OnWillRenderCanvases)
VANTOR_METHOD("OnReapply", &CanvasWatcher_OnReapply)
VANTOR_CLASS_END()
} // namespace samplescripts

// Stands outside the namespace and so names the enum in full; the list below reaches its
// description through EnumSlot<Surface>.
VANTOR_ENUM_BEGIN(samplescripts::Surface, "Sample", "Surface")
VANTOR_CLASS_END()

namespace samplescripts
{
namespace
{
// A new class needs an entry here besides its own table, otherwise the image does not describe it.
// The count is taken with std::size, so nothing else has to be adjusted.
constexpr vantor::DescribeFn kSampleClasses[] = {
    &vantor::EnumSlot<Surface>::VantorDescribe,
    &Tyres::VantorDescribe,
    &CarSetup::VantorDescribe,
    &LapCounter::VantorDescribe,
    &RaceDirector::VantorDescribe,
    &CrateWatcher::VantorDescribe,
    &WakeRecorder::VantorDescribe,
    &SocialReporter::VantorDescribe,
    &CanvasWatcher::VantorDescribe,
    &MouseLogger::VantorDescribe,
    &GUIPanel::VantorDescribe,
};

// Runs during static initialisation. The class list is constexpr, hence ready before this call
// whatever the order of other initialisers, and it lasts as long as the process.
const bool s_HandedOver =
    kavraengine::AddScriptImage({kImageName, kSampleClasses, std::size(kSampleClasses)});
} // namespace

// Reports the result of the registration above and does not register again, so repeated calls are
// harmless. Calling it also makes the linker keep this object file, and with it the initialiser,
// when the code sits in a static library.
bool HandOverSampleImage()
{
    return s_HandedOver;
}
} // namespace samplescripts
