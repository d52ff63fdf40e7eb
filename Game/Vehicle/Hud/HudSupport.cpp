/*
 * Implements small HUD and menu behaviours and binds them to the Vantor runtime. The camera tour
 * runs as a chain: the current track's id picks a motion component, then each iterator waits once,
 * asks for the next shot and starts its successor. The message label and the UI root publish
 * themselves through a static reference in Awake, so code that uses those references has to run
 * after it. The remaining behaviours mostly pass calls on to UI kit widgets or read sizes from
 * them. The runtime enters through the small wrapper functions near the end, which the class
 * tables bind to managed names.
 */
#include "Game/Vehicle/Hud/HudSupport.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraMotions.h"
#include "Game/Race/TextJoin.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Empty until the first call of GetMotionTable, then shared by the cyclers, since ids and values
// do not depend on the current track.
Ref<CameraMotionCycler::MotionTable> CameraMotionCycler::trackMotionIndex;
// Awake overwrites this reference, so with two labels the one that awoke last is found here.
Ref<HudMessageLabel> HudMessageLabel::instance;
Ref<UiRootReference> UiRootReference::instance;

namespace
{
// Turns a void member function without parameters into a free function in the runtime's calling
// form, with the unused method pointer last. The member is a template argument, so an
// instantiation for it has an address that can be registered. The explicit operator-> is needed
// because ->* does not go through a smart pointer's operator-> by itself.
template <class T, void (T::*Fn)()> void Entry(T* self, const Method*)
{
    Ref<T> held(self);
    (held.operator->()->*Fn)();
}

// The motion of each table value, in the table's order.
ke::Component* AddMotion(ke::GameObject* camera, int32_t index)
{
    Ref<ke::GameObject> held(camera);
    // The letters do not run with the values: 2 adds F, 4 adds C and 5 adds E. A further id in the
    // table needs a case here, since a value above 5 ends in the default and adds nothing.
    switch (index)
    {
    case 0:
        return held->AddComponent<CameraMotionA>();
    case 1:
        return held->AddComponent<CameraMotionB>();
    case 2:
        return held->AddComponent<CameraMotionF>();
    case 3:
        return held->AddComponent<CameraMotionD>();
    case 4:
        return held->AddComponent<CameraMotionC>();
    case 5:
        return held->AddComponent<CameraMotionE>();
    default:
        return nullptr;
    }
}

template <class Tween> void ReplayTweens(ke::GameObject* object)
{
    // Takes the tweens of the object itself, not those of its children; with none of the type the
    // loop does not run. The reset comes first because a finished tween stands at its end, and
    // PlayForward alone would show no movement.
    Ref<vantor::ArrayOf<Ref<Tween>>> tweens(Ref<ke::GameObject>(object)->GetComponents<Tween>());
    for (int32_t i = 0; i < tweens->Count(); ++i)
    {
        Ref<Tween> tween((*tweens)[i]);
        tween->ResetToBeginning();
        tween->PlayForward();
    }
}

// Both log methods end here and differ only in the ending, which follows the label's text.
void LogLabel(ke::Component* component, const char* ending)
{
    Ref<ke::Component> held(component);
    Ref<uikit::UILabel> label(Ref<ke::GameObject>(held->GetGameObject())->GetComponentInSelfOrChildren<uikit::UILabel>());
    ke::Debug::Log(JoinTexts({label->GetText(), vantor::StringNew(ending)}));
}
} // namespace

// The camera tour

void CameraMotionCycler::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    interval = 8.0f;
}

CameraMotionCycler::MotionTable* CameraMotionCycler::GetMotionTable()
{
    // The value of an id is its place in kCameraTourTrackIds: the first gets 0, the second 1, and
    // so on. Reordering that list therefore gives the tracks other motions in AddMotion. The
    // static is assigned only after the loop, so a half-filled table is not kept if an Add raises.
    if (!trackMotionIndex)
    {
        Ref<MotionTable> table(MotionTable::New());
        int32_t index = 0;
        for (const char* id : texts::kCameraTourTrackIds)
            MotionTable::Add(table.Get(), vantor::StringNew(id), index++, nullptr);
        trackMotionIndex = table;
    }
    return trackMotionIndex.Get();
}

void CameraMotionCycler::Start()
{
    // Comes first because the current track is read from the globals on the next line.
    GameGlobals::EnsureInitialized();
    Ref<ManagedString> id(Ref<TrackDefinition>(GameGlobals::CurrentTrack)->GetId());
    int32_t index = 0;
    // The camera is looked up, and a component added to it, only for a track that is in the table.
    if (MotionTable::TryGetValue(GetMotionTable(), id, &index, nullptr))
    {
        Ref<ke::GameObject> camera(ke::GameObject::Find(vantor::StringNew(texts::kIntroTourViewName)));
        motion = vantor::Cast<CameraMotionBase>(AddMotion(camera.Get(), index));
    }
    // The tour begins with a full wait: with the default interval the first change of shot comes
    // after 8 seconds, the second after about 16.
    StartCoroutine(CameraCycleIterator::New(this));
}

CameraCycleIterator* CameraCycleIterator::New(CameraMotionCycler* owner)
{
    // The state is not set here; MoveNext relies on the 0 that a new object's fields start with.
    Ref<CameraCycleIterator> iterator = vantor::New<CameraCycleIterator>();
    iterator->owner = owner;
    return iterator.Get();
}

// Does its work in two calls. The first moves the state from 0 to 1 and yields the wait; the
// second, made when the wait is over, moves it to 2, asks for the next shot and hands over to a
// new iterator. Later calls just return false.
bool CameraCycleIterator::MoveNext()
{
    Ref<CameraMotionCycler> cycler(owner);
    if (state == 0)
    {
        state = 1;
        // The interval is read anew by each iterator, so a change to it takes effect with the next
        // wait.
        current = ke::WaitForSeconds::New(cycler->interval);
        return true;
    }
    if (state != 1)
        return false;
    // The state moves on before NextShot, so if that raises, another MoveNext does not repeat the
    // step.
    state = 2;
    current = nullptr;
    Ref<CameraMotionBase>(cycler->motion)->NextShot();
    cycler->StartCoroutine(CameraCycleIterator::New(cycler.Get()));
    return false;
}

void CameraCycleIterator::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(), "Specified method is not supported.");
}

// The message label

void HudMessageLabel::Awake()
{
    instance = this;
}

void HudMessageLabel::Show(ManagedString* text, ke::Color top, ke::Color bottom)
{
    Ref<uikit::UILabel> shown(label);
    shown->SetText(text);
    shown->SetGradientTop(top);
    shown->SetGradientBottom(bottom);
    Ref<ke::GameObject> object(shown->GetGameObject());
    // Replayed last, so the movement starts with the new text and colours in place. A message that
    // arrives while an earlier one is still moving starts the tweens over.
    ReplayTweens<uikit::TweenAlpha>(object.Get());
    ReplayTweens<uikit::TweenPosition>(object.Get());
}

// The widget proxy

int32_t HudWidgetProxy::GetWidth()
{
    // The proxy's three references are used independently: a row of which only the text is needed
    // can do without the widget and the sprite.
    return widget->GetWidth();
}
void HudWidgetProxy::SetWidth(int32_t value)
{
    widget->SetWidth(value);
}
ManagedString* HudWidgetProxy::GetSpriteName()
{
    return sprite->GetSpriteName();
}
void HudWidgetProxy::SetSpriteName(ManagedString* name)
{
    sprite->SetSpriteName(name);
}
ManagedString* HudWidgetProxy::GetText()
{
    return label->GetText();
}
void HudWidgetProxy::SetText(ManagedString* value)
{
    label->SetText(value);
}
void HudWidgetProxy::DestroySelf()
{
    // Destroys the whole game object, with its children and other components, not just this proxy.
    ke::Object::Destroy(GetGameObject());
}

// The UI root and its metrics

void UiRootReference::Awake()
{
    instance = this;
}

void UiMetricsProbe::Start()
{
    // Update depends on this lookup, and the engine calls Start before the first Update.
    widget = GetComponent<uikit::UIWidget>();
}

void UiMetricsProbe::MeasureWidget(uikit::UIWidget* measured)
{
    Ref<uikit::UIWidget> held(measured);
    ControlLayoutDefaults::Measure(held->GetWidth(), held->GetHeight());
}

void UiMetricsProbe::Update()
{
    if (done)
        return;
    MeasureWidget(widget.Get());
    // Set only after the measuring, so an Update that raises is tried again in the next frame.
    done = true;
}

void UiMetricsProbe::Refresh()
{
    // Neither looks at done nor needs a probe, but the UI root reference must have awoken and have
    // its widget assigned.
    MeasureWidget(Ref<UiRootReference>(UiRootReference::instance)->widget.Get());
}

// The clipped scroll grid

int32_t ClippedScrollGrid::GetWidth()
{
    // Reads the widget as it is now, while the width field keeps the value from the last Setup.
    return sizeWidget->GetWidth();
}

void ClippedScrollGrid::Setup(float cellHeight)
{
    Ref<uikit::UIWidget> size(sizeWidget);
    width = size->GetWidth();
    height = size->GetHeight();
    // A cell is as wide as the visible area, so an item has the full width to itself.
    grid->cellWidth = static_cast<float>(width);
    grid->cellHeight = cellHeight;
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The region is centre x, centre y, width and height. For a widget of 600 by 400 it is (300,
    // -200, 600, 400), which spans x from 0 to 600 and y from -400 to 0, so the panel's origin
    // lies at the top left corner.
    panel->SetBaseClipRegion(ke::Vector4{w * 0.5f, -h * 0.5f, w, h});
    Ref<uikit::UIScrollView> view(scrollView);
    // Assigned, not combined: a handler set earlier is replaced, and a second Setup does not make
    // the callbacks run twice. The same Entry instantiations are registered as methods in the
    // class table below.
    view->onDragStarted = vantor::DelegateNew<vantor::Action>(
        this, vantor::MethodOf<&Entry<ClippedScrollGrid, &ClippedScrollGrid::OnDragStarted>>());
    view->onStoppedMoving = vantor::DelegateNew<vantor::Action>(
        this, vantor::MethodOf<&Entry<ClippedScrollGrid, &ClippedScrollGrid::OnStoppedMoving>>());
}

void ClippedScrollGrid::AddItem(ke::Transform* item)
{
    Ref<ke::Transform> held(item);
    grid->AddChild(held.Get());
    // Set after AddChild, so that whatever scale the change of parent leaves on the item is
    // overwritten.
    held->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    scrollView->ResetPosition();
}

// The label logs

void LabelLog::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // An empty string rather than null, so a reader of the field gets a usable text from the
    // start.
    text = vantor::StringEmpty();
}

void LabelLog::LogFirst(ke::Component* component)
{
    LogLabel(component, texts::kLabelLogFirstEnding);
}

void LabelLog::LogSecond(ke::Component* component)
{
    LogLabel(component, texts::kLabelLogSecondEnding);
}

namespace
{
// For classes without defaults of their own. A class that gains a Construct has to be registered
// with OwnCtor instead, or its defaults are not set.
template <class T> void PlainCtor(T* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
// Construct has to call the base constructor itself, as CameraMotionCycler and LabelLog do,
// because this wrapper does not.
template <class T> void OwnCtor(T* self, const Method*)
{
    Ref<T>(self)->Construct();
}
// The wrappers from here on serve members with parameters or results, which Entry cannot take.
// Instance calls go through a Ref, so a null self raises null reference just as a missing scene
// reference does.
bool Iterator_MoveNext(CameraCycleIterator* self, const Method*)
{
    return Ref<CameraCycleIterator>(self)->MoveNext();
}
Ref<vantor::Object> Iterator_get_Current(CameraCycleIterator* self, const Method*)
{
    return Ref<CameraCycleIterator>(self)->GetCurrent();
}
void Iterator_Reset(CameraCycleIterator* self, const Method*)
{
    Ref<CameraCycleIterator>(self)->Reset();
}
void HudMessageLabel_Show(HudMessageLabel* self, ManagedString* text, ke::Color top, ke::Color bottom, const Method*)
{
    Ref<HudMessageLabel>(self)->Show(text, top, bottom);
}
int32_t Proxy_GetWidth(HudWidgetProxy* self, const Method*)
{
    return Ref<HudWidgetProxy>(self)->GetWidth();
}
void Proxy_SetWidth(HudWidgetProxy* self, int32_t width, const Method*)
{
    Ref<HudWidgetProxy>(self)->SetWidth(width);
}
ManagedString* Proxy_GetSpriteName(HudWidgetProxy* self, const Method*)
{
    return Ref<HudWidgetProxy>(self)->GetSpriteName();
}
void Proxy_SetSpriteName(HudWidgetProxy* self, ManagedString* name, const Method*)
{
    Ref<HudWidgetProxy>(self)->SetSpriteName(name);
}
ManagedString* Proxy_GetText(HudWidgetProxy* self, const Method*)
{
    return Ref<HudWidgetProxy>(self)->GetText();
}
void Proxy_SetText(HudWidgetProxy* self, ManagedString* text, const Method*)
{
    Ref<HudWidgetProxy>(self)->SetText(text);
}
// A static method has no object: the first parameter only keeps the place of self and is not used.
void Probe_Refresh(void*, const Method*)
{
    UiMetricsProbe::Refresh();
}
int32_t Grid_GetWidth(ClippedScrollGrid* self, const Method*)
{
    return Ref<ClippedScrollGrid>(self)->GetWidth();
}
uikit::UIScrollView* Grid_GetScrollView(ClippedScrollGrid* self, const Method*)
{
    return Ref<ClippedScrollGrid>(self)->GetScrollView();
}
void Grid_Setup(ClippedScrollGrid* self, float cellHeight, const Method*)
{
    Ref<ClippedScrollGrid>(self)->Setup(cellHeight);
}
void Grid_AddItem(ClippedScrollGrid* self, ke::Transform* item, const Method*)
{
    Ref<ClippedScrollGrid>(self)->AddItem(item);
}
void LabelLog_LogFirst(void*, ke::Component* component, const Method*)
{
    LabelLog::LogFirst(component);
}
void LabelLog_LogSecond(void*, ke::Component* component, const Method*)
{
    LabelLog::LogSecond(component);
}
} // namespace

// Start, Awake and Update are engine messages found by name, so their spelling here matters. The
// iterator's methods are registered as virtual so that calls through IEnumerator reach them, and
// its name has the Outer/Inner form of a nested class.
VANTOR_CLASS_BEGIN(CameraMotionCycler, "", "CameraMotionCycler", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(interval, vantor::kFieldPublic)
VANTOR_FIELD(motion, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(trackMotionIndex, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &OwnCtor<CameraMotionCycler>)
VANTOR_METHOD("Start", (&Entry<CameraMotionCycler, &CameraMotionCycler::Start>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CameraCycleIterator, "", "CameraMotionCycler/CameraCycleIterator", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Iterator_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &Iterator_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &Iterator_Reset)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(HudMessageLabel, "", "HudMessageLabel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PlainCtor<HudMessageLabel>)
VANTOR_METHOD("Awake", (&Entry<HudMessageLabel, &HudMessageLabel::Awake>))
VANTOR_METHOD("Show", &HudMessageLabel_Show)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(HudWidgetProxy, "", "HudWidgetProxy", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(widget, vantor::kFieldPublic)
VANTOR_FIELD(sprite, vantor::kFieldPublic)
VANTOR_FIELD(label, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PlainCtor<HudWidgetProxy>)
VANTOR_METHOD("GetWidth", &Proxy_GetWidth)
VANTOR_METHOD("SetWidth", &Proxy_SetWidth)
VANTOR_METHOD("GetSpriteName", &Proxy_GetSpriteName)
VANTOR_METHOD("SetSpriteName", &Proxy_SetSpriteName)
VANTOR_METHOD("GetText", &Proxy_GetText)
VANTOR_METHOD("SetText", &Proxy_SetText)
VANTOR_METHOD("DestroySelf", (&Entry<HudWidgetProxy, &HudWidgetProxy::DestroySelf>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UiRootReference, "", "UiRootReference", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(widget, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PlainCtor<UiRootReference>)
VANTOR_METHOD("Awake", (&Entry<UiRootReference, &UiRootReference::Awake>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UiMetricsProbe, "", "UiMetricsProbe", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(widget, vantor::kFieldPrivate)
VANTOR_FIELD(done, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &PlainCtor<UiMetricsProbe>)
VANTOR_METHOD("Start", (&Entry<UiMetricsProbe, &UiMetricsProbe::Start>))
VANTOR_METHOD("Update", (&Entry<UiMetricsProbe, &UiMetricsProbe::Update>))
VANTOR_STATIC_METHOD("Refresh", &Probe_Refresh)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ClippedScrollGrid, "", "ClippedScrollGrid", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(dragging, vantor::kFieldPublic)
VANTOR_FIELD(sizeWidget, vantor::kFieldPublic)
VANTOR_FIELD(panel, vantor::kFieldPublic)
VANTOR_FIELD(scrollView, vantor::kFieldPublic)
VANTOR_FIELD(grid, vantor::kFieldPublic)
VANTOR_FIELD(width, vantor::kFieldPrivate)
VANTOR_FIELD(height, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &PlainCtor<ClippedScrollGrid>)
VANTOR_METHOD("GetWidth", &Grid_GetWidth)
VANTOR_METHOD("GetScrollView", &Grid_GetScrollView)
VANTOR_METHOD("Setup", &Grid_Setup)
VANTOR_METHOD("AddItem", &Grid_AddItem)
VANTOR_METHOD("OnDragStarted", (&Entry<ClippedScrollGrid, &ClippedScrollGrid::OnDragStarted>))
VANTOR_METHOD("OnStoppedMoving", (&Entry<ClippedScrollGrid, &ClippedScrollGrid::OnStoppedMoving>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LabelLog, "", "LabelLog", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(text, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &OwnCtor<LabelLog>)
VANTOR_STATIC_METHOD("LogFirst", &LabelLog_LogFirst)
VANTOR_STATIC_METHOD("LogSecond", &LabelLog_LogSecond)
VANTOR_CLASS_END()
} // namespace game
