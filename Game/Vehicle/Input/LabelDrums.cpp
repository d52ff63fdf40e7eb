/*
 * Spins rings of text labels under a pointer drag and settles them on an item. DragHandler polls
 * the mouse and keeps the press position, the per-frame velocity and a release callback; a drum
 * adds that velocity to its angle while pressedOnGate is set and otherwise eases towards
 * targetAngle. A drum's Start ties the two together: it builds the labels, makes a new collider
 * the handler's gate and installs SnapToNearest as the release callback, which chooses the target.
 * DrumOps holds the shared code for both axes, and the drum classes forward to it. Item i sits at
 * angle + i * 360 / count degrees, so turning to a later item takes a more negative angle.
 */
#include "Game/Vehicle/Input/LabelDrums.h"

#include <algorithm>
#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// Compares exactly, with no tolerance, so even a tiny leftover velocity still counts as movement.
bool IsZero(ke::Vector2 v)
{
    return v.x == 0.0f && v.y == 0.0f;
}
} // namespace

void DragHandler::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // World space is the default; a drum switches its handler to Screen in Start.
    space = DragSpace::World;
}

// Finds the holder object by name and takes its camera. The drums use it as well when no camera
// was assigned to them.
ke::Camera* DragHandler::FindDefaultCamera()
{
    Ref<ke::GameObject> holder(ke::GameObject::Find(vantor::StringNew(texts::kDragCameraObject)));
    return vantor::As<ke::Camera>(holder->get_camera());
}

void DragHandler::Start()
{
    // The camera is needed in Screen space too, because the press ray is built from it. One
    // assigned beforehand is kept.
    if (!dragCamera)
        dragCamera = FindDefaultCamera();
}

// Clears the motion but does not end a drag: while the button is held, the next Update measures
// velocity afresh.
void DragHandler::Stop()
{
    velocity = ke::Vector2{0.0f, 0.0f};
    moving = false;
}

void DragHandler::Update()
{
    const Vector3 mouse = ke::Input::get_mousePosition();
    // This choice sets the unit for everything derived from p: pixels in Screen space, world units
    // otherwise.
    const Vector3 p = space == DragSpace::Screen ? mouse : dragCamera->ScreenToWorldPoint(mouse);
    if (ke::Input::GetMouseButtonDown(0))
    {
        // The press data is stored before the gate test, so a press on some other collider also
        // overwrites it.
        pressPosition = p;
        pressRay = dragCamera->ScreenPointToRay(mouse);
        current = pressPosition;
        pressedOnGate = false;
        ke::RaycastHit hit{};
        // There are three outcomes. A hit on the gate starts a drag with pressedOnGate set; a hit
        // on any other collider leaves Update without starting one; a ray that hits nothing starts
        // a drag with pressedOnGate false, which a drum does not follow.
        if (ke::Physics::Raycast(pressRay, hit, kPressRayLength))
        {
            hitCollider = hit.GetCollider();
            if (ke::Object::NotEqual(hitCollider.Get(), gate.Get()))
                return;
            pressedOnGate = true;
        }
        dragging = true;
        moved = false;
        state = DragState::Pressed;
    }
    if (ke::Input::GetMouseButtonUp(0))
    {
        // Tests the collider recorded at the press, not what is under the pointer now, so a drag
        // that began on the gate still finishes when the button is let go outside it.
        if (ke::Object::NotEqual(gate.Get(), hitCollider.Get()))
            return;
        dragging = false;
        pressedOnGate = false;
        state = DragState::Released;
        // With keepMomentum the last velocity survives, and the decay branch below starts to
        // shrink it in this same Update.
        if (!keepMomentum)
            velocity = ke::Vector2{0.0f, 0.0f};
        // current has not been advanced to this frame's pointer, so the offset runs from the press
        // to the last drag step.
        offset = ke::Vector2{current.x - pressPosition.x, current.y - pressPosition.y};
        // Called after dragging and pressedOnGate are cleared and the offset is set, so the
        // receiver sees a finished drag.
        if (onRelease.Get() != nullptr)
            DragReleaseCallback::InvokeOn(onRelease.Get(), this);
    }
    if (dragging)
    {
        // Velocity must be taken before current moves on to p: from (100, 50) to (106, 47) it is
        // (6, -3). In the frame of the press current equals p, so it is zero.
        velocity = ke::Vector2{p.x - current.x, p.y - current.y};
        offset = ke::Vector2{current.x - pressPosition.x, current.y - pressPosition.y};
        current = p;
        if (!IsZero(velocity))
            moved = true;
    }
    else
    {
        // The decay is applied per Update and does not depend on the frame time.
        velocity.x *= kDecay;
        velocity.y *= kDecay;
    }
    // moving describes this frame only, whereas moved stays true from the first movement of a drag
    // until the next one starts.
    moving = !IsZero(velocity);
}

// Works out to (r sin c, 0, -r cos c), a circle around the y axis. With r = 120, c = 0 gives (0,
// 0, -120), the front of the drum, and c = 90 gives (120, 0, 0).
DrumPlacement HorizontalDrumPlacement(float c, float r)
{
    return {Vector3{-std::cos((c + 90.0f) * kDegreesToRadians) * r, 0.0f,
                    std::sin((c - 90.0f) * kDegreesToRadians) * r},
            c};
}

// The same circle around the x axis, (0, -r sin c, -r cos c): with r = 120, c = 90 gives (0, -120,
// 0), so growing angles move a label down across the front.
DrumPlacement VerticalDrumPlacement(float c, float r)
{
    return {Vector3{0.0f, -std::cos((c - 90.0f) * kDegreesToRadians) * r,
                    std::sin((c - 90.0f) * kDegreesToRadians) * r},
            c};
}

// Full opacity at the front, fading linearly to 0 at fadeAngle, which must be above zero because
// it is the divisor. The angle is expected within -360 to 360 and is folded to its distance from
// 0, so 350 counts as 10 and with a fadeAngle of 45 gives about 0.78. A label with positive z is
// on the far half and is hidden whatever its angle.
float DrumLabelAlpha(float reportedAxisAngle, float localZ, float fadeAngle)
{
    float e = std::fabs(reportedAxisAngle);
    if (e > 180.0f)
        e = 360.0f - e;
    const float a = std::min(e, fadeAngle);
    return localZ > 0.0f ? 0.0f : 1.0f - a / fadeAngle;
}

namespace
{
// The drums' managed entry points, one set per drum class.
template <class Drum> struct DrumEntry
{
    static void ctor(Drum* self, const Method*) { Ref<Drum>(self)->Construct(); }
    static void Start(Drum* self, const Method*) { Ref<Drum>(self)->Start(); }
    static void Update(Drum* self, const Method*) { Ref<Drum>(self)->Update(); }
    static float GetAngle(Drum* self, const Method*) { return Ref<Drum>(self)->GetAngle(); }
    static void SetAngle(Drum* self, float value, const Method*) { Ref<Drum>(self)->SetAngle(value); }
    static void SetTargetIndex(Drum* self, int32_t index, const Method*)
    {
        Ref<Drum>(self)->SetTargetIndex(index);
    }
    static int32_t GetNearestIndex(Drum* self, const Method*) { return Ref<Drum>(self)->GetNearestIndex(); }
    static vantor::ManagedString* GetSelectedText(Drum* self, const Method*)
    {
        return Ref<Drum>(self)->GetSelectedText();
    }
    static void SnapToNearest(Drum* self, DragHandler* handler, const Method*)
    {
        Ref<Drum>(self)->SnapToNearest(handler);
    }
};

// The parts both drums share; Vertical picks the drum axis (x instead of y).
template <class Drum, bool Vertical> struct DrumOps
{
    // Creates the empty label list that Start appends to. texts and drag are not created here, so
    // both must be supplied before Start runs.
    static void Construct(Drum* drum)
    {
        ke::ScriptBehaviour::Construct(drum);
        drum->radius = 120.0f;
        drum->fadeAngle = 45.0f;
        drum->labels = vantor::List<Ref<uikit::UILabel>>::New();
    }

    // The angle between two items: an empty drum raises the runtime's division-by-zero exception, as the
    // integer remainder of the selected index would.
    static float ItemAngle(Drum* drum)
    {
        const int32_t count = drum->labels->Count();
        // The division below is in floating point and would yield infinity instead of raising, so
        // zero is tested explicitly. Eight items give 45 degrees each.
        if (count == 0)
            vantor::RaiseByClass(vantor::ClassOf<vantor::DivideByZeroException>(),
                                 "Attempted to divide by zero.");
        return 360.0f / static_cast<float>(count);
    }

    // Places each label afresh from drum->angle, so no rounding error builds up over many frames.
    // With eight labels and an angle of -45, item 1 lands at 0, the front.
    static void Layout(Drum* drum)
    {
        Ref<vantor::List<Ref<uikit::UILabel>>> labels(drum->labels);
        const int32_t count = labels->Count();
        for (int32_t i = 0; i < count; ++i)
        {
            const float c = drum->angle + static_cast<float>(i) * 360.0f / static_cast<float>(count);
            const DrumPlacement place =
                Vertical ? VerticalDrumPlacement(c, drum->radius) : HorizontalDrumPlacement(c, drum->radius);
            Ref<uikit::UILabel> label(labels->At(i));
            Ref<ke::Transform> transform(label->GetTransform());
            transform->set_localPosition(place.position);
            transform->set_localEulerAngles(Vertical ? Vector3{place.axisAngle, 0.0f, 0.0f}
                                                     : Vector3{0.0f, place.axisAngle, 0.0f});
            // c can grow past a full turn as the drum spins, so the fade uses the angle the
            // transform reports after the assignment, not c itself.
            const Vector3 reported = transform->get_localEulerAngles();
            label->SetAlpha(
                DrumLabelAlpha(Vertical ? reported.x : reported.y, place.position.z, drum->fadeAngle));
        }
    }

    static void Start(Drum* drum)
    {
        if (!drum->drumCamera)
            drum->drumCamera = DragHandler::FindDefaultCamera();
        Ref<ke::Transform> own(drum->GetTransform());
        const int32_t children = own->get_childCount();
        // The count is taken once and children are fetched by rising index, which relies on
        // Destroy leaving the child list unchanged during the loop.
        for (int32_t i = 0; i < children; ++i)
            ke::Object::Destroy(Ref<ke::Transform>(own->GetChild(i))->GetGameObject());
        Ref<vantor::List<Ref<vantor::ManagedString>>> texts(drum->texts);
        for (int32_t i = 0; i < texts->Count(); ++i)
        {
            // The local variable texts does not get in the way here: before :: the language looks
            // only for namespaces, types and templates, so this still names the namespace.
            Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kDrumLabelPrefab)));
            Ref<ke::GameObject> made(vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
            Ref<uikit::UILabel> label(made->GetComponent<uikit::UILabel>());
            label->SetText(texts->At(i).Get());
            Ref<ke::Transform> transform(made->get_transform());
            // The parent comes first because the position and scale set next are relative to it.
            transform->set_parent(own.Get());
            transform->set_localPosition(Vector3::Zero());
            transform->set_localScale(Vector3::One());
            // The label joins the list before Layout so that it is counted. Each pass respaces the
            // labels made so far, and the last one leaves them spread over the full count.
            drum->labels->Add(label);
            Layout(drum);
        }
        // NGUI sizes this collider from the widgets under the object, so the labels have to exist
        // by now.
        Ref<ke::BoxCollider> collider(uikit::NGUITools::AddWidgetCollider(drum->GetGameObject()));
        Ref<DragHandler> drag(drum->drag);
        // Screen space makes the velocity arrive in pixels, the unit the drag factor in Update is
        // applied to.
        drag->space = DragSpace::Screen;
        drag->gate = collider.Get();
        // Replaces any earlier release callback. Together with the gate this ties the handler to
        // one drum at a time.
        drag->onRelease = DragReleaseCallback::New(drum, vantor::MethodOf<&DrumEntry<Drum>::SnapToNearest>());
    }

    static void Update(Drum* drum)
    {
        Ref<DragHandler> drag(drum->drag);
        // If the handler's gate is another collider, this drum stands still: it neither follows
        // the drag nor eases.
        if (ke::Object::NotEqual(drag->gate.Get(), drum->get_collider()))
            return;
        // A drag turns the drum half a degree per pixel: 10 pixels to the right add 5 degrees, and
        // 10 pixels of positive y take 5 off a vertical drum. Otherwise it closes a share of the
        // gap to targetAngle; at a frame time of 0.02 s that is 24 percent, or 10.8 degrees of a
        // 45-degree gap.
        if (drag->pressedOnGate)
            drum->angle += Vertical ? drag->velocity.y * -0.5f : drag->velocity.x * 0.5f;
        else
            drum->angle += (drum->targetAngle - drum->angle) * ke::Time::get_deltaTime() * 12.0f;
        Layout(drum);
    }

    // The result is not wrapped to the item count. With eight items, -100 degrees gives 2, 90
    // gives -2 and -405 gives 9, so a snap built on it stays in the current turn instead of
    // unwinding. Exact halves go to the even index: -112.5 gives 2.
    static int32_t NearestIndex(Drum* drum)
    {
        return ke::Mathf::RoundHalfEvenToInt(drum->angle / -ItemAngle(drum));
    }

    static int32_t SelectedIndex(Drum* drum)
    {
        // Must come before the remainder: for an empty drum ItemAngle raises its exception here,
        // so count is not zero below.
        const int32_t nearest = NearestIndex(drum);
        const int32_t count = drum->labels->Count();
        // The remainder keeps the sign of nearest, hence the correction: with eight items, -2
        // becomes 6 and 9 becomes 1.
        const int32_t index = nearest % count;
        return index < 0 ? index + count : index;
    }
};

using LabelDrumEntry = DrumEntry<LabelDrum>;
using VerticalDrumEntry = DrumEntry<VerticalLabelDrum>;
using HorizontalOps = DrumOps<LabelDrum, false>;
using VerticalOps = DrumOps<VerticalLabelDrum, true>;
} // namespace

void LabelDrum::Construct()
{
    HorizontalOps::Construct(this);
}

void LabelDrum::Start()
{
    HorizontalOps::Start(this);
}

void LabelDrum::Update()
{
    HorizontalOps::Update(this);
}

void LabelDrum::Layout()
{
    HorizontalOps::Layout(this);
}

// Moves the drum at once but leaves targetAngle alone, so the next Update outside a drag starts
// easing back towards the old target.
void LabelDrum::SetAngle(float value)
{
    angle = value;
    Layout();
}

// Only sets the goal; Update does the turning. Index 3 of eight gives -135 degrees. The index is
// not limited to the item count, and one beyond it means extra whole turns.
void LabelDrum::SetTargetIndex(int32_t index)
{
    targetAngle = static_cast<float>(-index) * HorizontalOps::ItemAngle(this);
}

int32_t LabelDrum::GetNearestIndex()
{
    return HorizontalOps::NearestIndex(this);
}

int32_t LabelDrum::GetSelectedIndex()
{
    return HorizontalOps::SelectedIndex(this);
}

// The index is wrapped by the number of labels but used on texts, so the two lists must stay the
// same length and order after Start.
vantor::ManagedString* LabelDrum::GetSelectedText()
{
    return texts->At(GetSelectedIndex()).Get();
}

// Sets both angles to the same value, so Update has no gap left to ease across.
void LabelDrum::JumpToIndex(int32_t index)
{
    angle = static_cast<float>(-index) * HorizontalOps::ItemAngle(this);
    targetAngle = angle;
    Layout();
}

void LabelDrum::SnapToNearest(DragHandler*)
{
    // The unwrapped index is used for the target so that the drum settles by the shortest way,
    // while the callback gets the wrapped one. Both come from angle, which is still unsnapped, so
    // they name the same item.
    SetTargetIndex(GetNearestIndex());
    if (onSelect.Get() != nullptr)
        DrumSelectCallback::InvokeOn(onSelect.Get(), GetSelectedIndex());
}

void VerticalLabelDrum::Construct()
{
    VerticalOps::Construct(this);
}

void VerticalLabelDrum::Start()
{
    VerticalOps::Start(this);
}

void VerticalLabelDrum::Update()
{
    VerticalOps::Update(this);
}

void VerticalLabelDrum::Layout()
{
    VerticalOps::Layout(this);
}

void VerticalLabelDrum::SetAngle(float value)
{
    angle = value;
    Layout();
}

void VerticalLabelDrum::SetTargetIndex(int32_t index)
{
    targetAngle = static_cast<float>(-index) * VerticalOps::ItemAngle(this);
}

int32_t VerticalLabelDrum::GetNearestIndex()
{
    return VerticalOps::NearestIndex(this);
}

int32_t VerticalLabelDrum::GetSelectedIndex()
{
    return VerticalOps::SelectedIndex(this);
}

vantor::ManagedString* VerticalLabelDrum::GetSelectedText()
{
    return texts->At(GetSelectedIndex()).Get();
}

// This drum has no select callback, so a release only sets the target and the choice has to be
// read through GetSelectedText.
void VerticalLabelDrum::SnapToNearest(DragHandler*)
{
    SetTargetIndex(GetNearestIndex());
}

namespace
{
void DragHandler_ctor(DragHandler* self, const Method*)
{
    Ref<DragHandler>(self)->Construct();
}
void DragHandler_Start(DragHandler* self, const Method*)
{
    Ref<DragHandler>(self)->Start();
}
void DragHandler_Update(DragHandler* self, const Method*)
{
    Ref<DragHandler>(self)->Update();
}
void DragHandler_StopX(DragHandler* self, const Method*)
{
    Ref<DragHandler>(self)->StopX();
}
void DragHandler_StopY(DragHandler* self, const Method*)
{
    Ref<DragHandler>(self)->StopY();
}
void DragHandler_Stop(DragHandler* self, const Method*)
{
    Ref<DragHandler>(self)->Stop();
}

// These two entry points stand outside the shared template because only LabelDrum registers them.
int32_t LabelDrum_GetSelectedIndex(LabelDrum* self, const Method*)
{
    return Ref<LabelDrum>(self)->GetSelectedIndex();
}
void LabelDrum_JumpToIndex(LabelDrum* self, int32_t index, const Method*)
{
    Ref<LabelDrum>(self)->JumpToIndex(index);
}
} // namespace

// Start and Update are registered under these strings, and the drums' template entry points appear
// once per drum class.
VANTOR_CLASS_BEGIN(DragHandler, "", "DragHandler", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(dragCamera, vantor::kFieldPublic)
VANTOR_FIELD(velocity, vantor::kFieldPublic)
VANTOR_FIELD(offset, vantor::kFieldPublic)
VANTOR_FIELD(onRelease, vantor::kFieldPublic)
VANTOR_FIELD(state, vantor::kFieldPublic)
VANTOR_FIELD(space, vantor::kFieldPublic)
VANTOR_FIELD(dragging, vantor::kFieldPublic)
VANTOR_FIELD(pressedOnGate, vantor::kFieldPublic)
VANTOR_FIELD(moving, vantor::kFieldPublic)
VANTOR_FIELD(moved, vantor::kFieldPublic)
VANTOR_FIELD(keepMomentum, vantor::kFieldPublic)
VANTOR_FIELD(gate, vantor::kFieldPublic)
VANTOR_FIELD(current, vantor::kFieldPublic)
VANTOR_FIELD(pressPosition, vantor::kFieldPublic)
VANTOR_FIELD(pressRay, vantor::kFieldPublic)
VANTOR_FIELD(hitCollider, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &DragHandler_ctor)
VANTOR_METHOD("Start", &DragHandler_Start)
VANTOR_METHOD("Update", &DragHandler_Update)
VANTOR_METHOD("StopX", &DragHandler_StopX)
VANTOR_METHOD("StopY", &DragHandler_StopY)
VANTOR_METHOD("Stop", &DragHandler_Stop)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LabelDrum, "", "LabelDrum", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onSelect, vantor::kFieldPublic)
VANTOR_FIELD(drumCamera, vantor::kFieldPublic)
VANTOR_FIELD(drag, vantor::kFieldPublic)
VANTOR_FIELD(radius, vantor::kFieldPublic)
VANTOR_FIELD(fadeAngle, vantor::kFieldPublic)
VANTOR_FIELD(texts, vantor::kFieldPublic)
VANTOR_FIELD(labels, vantor::kFieldPublic)
VANTOR_FIELD(angle, vantor::kFieldPublic)
VANTOR_FIELD(targetAngle, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &LabelDrumEntry::ctor)
VANTOR_METHOD("Start", &LabelDrumEntry::Start)
VANTOR_METHOD("Update", &LabelDrumEntry::Update)
VANTOR_METHOD("GetAngle", &LabelDrumEntry::GetAngle)
VANTOR_METHOD("SetAngle", &LabelDrumEntry::SetAngle)
VANTOR_METHOD("SetTargetIndex", &LabelDrumEntry::SetTargetIndex)
VANTOR_METHOD("GetNearestIndex", &LabelDrumEntry::GetNearestIndex)
VANTOR_METHOD("GetSelectedIndex", &LabelDrum_GetSelectedIndex)
VANTOR_METHOD("GetSelectedText", &LabelDrumEntry::GetSelectedText)
VANTOR_METHOD("JumpToIndex", &LabelDrum_JumpToIndex)
VANTOR_METHOD("SnapToNearest", &LabelDrumEntry::SnapToNearest)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(VerticalLabelDrum, "", "VerticalLabelDrum", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(drumCamera, vantor::kFieldPublic)
VANTOR_FIELD(drag, vantor::kFieldPublic)
VANTOR_FIELD(radius, vantor::kFieldPublic)
VANTOR_FIELD(fadeAngle, vantor::kFieldPublic)
VANTOR_FIELD(texts, vantor::kFieldPublic)
VANTOR_FIELD(labels, vantor::kFieldPublic)
VANTOR_FIELD(angle, vantor::kFieldPublic)
VANTOR_FIELD(targetAngle, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &VerticalDrumEntry::ctor)
VANTOR_METHOD("Start", &VerticalDrumEntry::Start)
VANTOR_METHOD("Update", &VerticalDrumEntry::Update)
VANTOR_METHOD("GetAngle", &VerticalDrumEntry::GetAngle)
VANTOR_METHOD("SetAngle", &VerticalDrumEntry::SetAngle)
VANTOR_METHOD("SetTargetIndex", &VerticalDrumEntry::SetTargetIndex)
VANTOR_METHOD("GetNearestIndex", &VerticalDrumEntry::GetNearestIndex)
VANTOR_METHOD("GetSelectedText", &VerticalDrumEntry::GetSelectedText)
VANTOR_METHOD("SnapToNearest", &VerticalDrumEntry::SnapToNearest)
VANTOR_CLASS_END()
} // namespace game

// The enums are registered after the namespace closes, so their types are written with the game::
// prefix.
VANTOR_ENUM_BEGIN(game::DragSpace, "", "DragSpace")
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(game::DragState, "", "DragState")
VANTOR_CLASS_END()
