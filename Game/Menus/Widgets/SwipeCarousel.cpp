#include "Game/Menus/Widgets/SwipeCarousel.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
bool Finite(Vector3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// |distance| / spacing rounded half to even, kept within 0 .. limit before the conversion (a drag far
// beyond the strip turns at most the whole strip).
int32_t PagesCovered(float distance, float spacing, int32_t limit)
{
    const float pages = std::fabs(distance) / spacing;
    const float bound = static_cast<float>(limit < 0 ? 0 : limit);
    return ke::Mathf::RoundHalfEvenToInt(pages < bound ? pages : bound);
}
} // namespace

void SwipeCarousel::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    isActive = true;
    touchEnabled = true;
    itemSpacing = 1.0f;
    pageTurnFraction = 0.25f;
    itemCount = 3;
    settleSpeed = 20.0f;
}

bool SwipeCarousel::HasUsableSpacing() const
{
    return std::isfinite(itemSpacing) && itemSpacing > 0.0f;
}

Vector3 SwipeCarousel::TargetFor(int32_t index) const
{
    const float spacing = std::isfinite(itemSpacing) ? itemSpacing : 0.0f;
    return Vector3::Add(origin, Vector3{-spacing * static_cast<float>(index), 0.0f, 0.0f});
}

void SwipeCarousel::Start()
{
    Ref<ke::Transform> holder(GetTransform());
    if (!ke::Object::Exists(GetComponent<uikit::UIAnchor>()))
        return;
    origin = holder->get_localPosition();
    targetPosition = TargetFor(currentIndex);
    holder->set_localPosition(targetPosition);
}

bool SwipeCarousel::CanDrag()
{
    const bool complete = ke::Object::Exists(eventCamera.Get()) && touchArea.Get() != nullptr &&
                          Ref<ScreenArea>(touchArea)->hitTest.Get() != nullptr;
    if (!complete && !reportedMissingParts)
    {
        reportedMissingParts = true;
        ke::Debug::LogError(
            vantor::StringNew("SwipeCarousel: no event camera or touch area, no drag starts"));
    }
    return complete;
}

bool SwipeCarousel::AreaAccepts(Vector3 screenPoint)
{
    if (!Finite(screenPoint))
        return false;
    return Ref<ScreenHitTest>(Ref<ScreenArea>(touchArea)->hitTest)->Invoke(screenPoint);
}

Vector3 SwipeCarousel::PointerWorld()
{
    return Ref<ke::Camera>(eventCamera)->ScreenToWorldPoint(ke::Input::get_mousePosition());
}

void SwipeCarousel::RunIndexChanged()
{
    if (onIndexChanged.Get() != nullptr)
        vantor::DelegateInvoke<void>(onIndexChanged.Get());
}

void SwipeCarousel::SetIndexFromDrag(int32_t index)
{
    const int32_t last = itemCount - 1;
    if (index > last)
        index = last;
    if (index < 0)
        index = 0;
    currentIndex = index;
    dragStep = 0.0f;
    targetPosition = TargetFor(index);
    RunIndexChanged();
}

void SwipeCarousel::Release()
{
    dragStep = 0.0f;
    isDragging = false;
    if (!HasUsableSpacing())
        return; // no distance can be counted in pages: the holder glides back
    const float d = dragStartLocal.x - Ref<ke::Transform>(GetTransform())->get_localPosition().x;
    const float threshold = itemSpacing * pageTurnFraction;
    if (d > threshold)
    {
        const int32_t n = PagesCovered(d, itemSpacing, itemCount);
        SetIndexFromDrag(multiPageSwipe ? currentIndex + n : currentIndex + 1);
    }
    if (d < -threshold)
    {
        const int32_t n = PagesCovered(d, itemSpacing, itemCount);
        SetIndexFromDrag(multiPageSwipe ? currentIndex - n : currentIndex - 1);
    }
}

void SwipeCarousel::Update()
{
    if (!isActive)
        return;
    if (holderTransform.Get() == nullptr)
        holderTransform = GetTransform();
    Ref<ke::Transform> holder(holderTransform);
    // A press that went down and up within one frame would start and end a drag of length 0 (no page
    // turn): only a held button is asked whether it went down this frame.
    const bool held = ke::Input::GetMouseButton(0);
    const bool down = held && ke::Input::GetMouseButtonDown(0);
    // The pointer matters only while a finger is down or a drag is to be decided.
    if ((down || held || isDragging) && touchEnabled && CanDrag())
    {
        Vector3 pointer = ke::Input::get_mousePosition();
        pointer.z = 0.0f;
        const bool inside = AreaAccepts(pointer);
        if (down && inside)
        {
            dragStartWorld = lastTouchWorld = PointerWorld();
            isDragging = true;
            dragStartLocal = holder->get_localPosition();
        }
        if (held && !inside)
        {
            const Vector3 world = PointerWorld();
            if (Finite(world))
                lastTouchWorld = world;
        }
        if (held && inside)
        {
            const Vector3 world = PointerWorld();
            if (!Finite(world))
                return; // a pointer sample without a world point moves nothing
            dragStep = world.x - lastTouchWorld.x;
            lastTouchWorld = world;
            if (HasUsableSpacing() && std::fabs(dragStartWorld.x - world.x) > itemSpacing * 0.0001f)
                isMoving = true;
            const float localX = holder->get_localPosition().x;
            if (localX > origin.x)
                dragStep *= 0.5f;
            if (localX < origin.x - itemSpacing * static_cast<float>(itemCount - 1))
                dragStep *= 0.5f;
            holder->set_position(Vector3::Add(holder->get_position(), Vector3{dragStep, 0.0f, 0.0f}));
            return;
        }
    }
    if (isDragging)
        Release();

    Vector3 local = holder->get_localPosition();
    const float e = std::fabs(targetPosition.x - local.x);
    isMoving = HasUsableSpacing() && e >= itemSpacing * 0.01f;
    if (e < 0.001f)
    {
        holder->set_localPosition(targetPosition);
        return;
    }
    const float rate = ke::Time::get_deltaTime() * settleSpeed;
    local = Vector3::Add(local, Vector3::MultiplyByScalar(Vector3::Subtract(targetPosition, local), rate));
    holder->set_localPosition(local);
}

void SwipeCarousel::ScrollTo(int32_t index)
{
    currentIndex = index;
    dragStep = 0.0f;
    isMoving = false;
    targetPosition = TargetFor(index);
    RunIndexChanged();
}

void SwipeCarousel::JumpTo(int32_t index)
{
    currentIndex = index;
    dragStep = 0.0f;
    isMoving = false;
    targetPosition = TargetFor(index);
    Ref<ke::Transform>(GetTransform())->set_localPosition(targetPosition);
    RunIndexChanged();
}

namespace
{
void SwipeCarousel_ctor(SwipeCarousel* self, const Method*)
{
    Ref<SwipeCarousel>(self)->Construct();
}
void SwipeCarousel_Start(SwipeCarousel* self, const Method*)
{
    Ref<SwipeCarousel>(self)->Start();
}
void SwipeCarousel_Update(SwipeCarousel* self, const Method*)
{
    Ref<SwipeCarousel>(self)->Update();
}
void SwipeCarousel_ScrollTo(SwipeCarousel* self, int32_t index, const Method*)
{
    Ref<SwipeCarousel>(self)->ScrollTo(index);
}
void SwipeCarousel_JumpTo(SwipeCarousel* self, int32_t index, const Method*)
{
    Ref<SwipeCarousel>(self)->JumpTo(index);
}
bool SwipeCarousel_IsMoving(SwipeCarousel* self, const Method*)
{
    return Ref<SwipeCarousel>(self)->IsMoving();
}
int32_t SwipeCarousel_GetCurrentIndex(SwipeCarousel* self, const Method*)
{
    return Ref<SwipeCarousel>(self)->GetCurrentIndex();
}
} // namespace

VANTOR_CLASS_BEGIN(SwipeCarousel, "", "SwipeCarousel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onIndexChanged, vantor::kFieldPublic)
VANTOR_FIELD(isActive, vantor::kFieldPublic)
VANTOR_FIELD(eventCamera, vantor::kFieldPublic)
VANTOR_FIELD(touchArea, vantor::kFieldPublic)
VANTOR_FIELD(multiPageSwipe, vantor::kFieldPublic)
VANTOR_FIELD(touchEnabled, vantor::kFieldPublic)
VANTOR_FIELD(itemSpacing, vantor::kFieldPublic)
VANTOR_FIELD(pageTurnFraction, vantor::kFieldPublic)
VANTOR_FIELD(itemCount, vantor::kFieldPublic)
VANTOR_FIELD(settleSpeed, vantor::kFieldPublic)
VANTOR_FIELD(origin, vantor::kFieldPrivate)
VANTOR_FIELD(dragStartWorld, vantor::kFieldPrivate)
VANTOR_FIELD(lastTouchWorld, vantor::kFieldPrivate)
VANTOR_FIELD(targetPosition, vantor::kFieldPrivate)
VANTOR_FIELD(currentIndex, vantor::kFieldPrivate)
VANTOR_FIELD(dragStep, vantor::kFieldPrivate)
VANTOR_FIELD(isDragging, vantor::kFieldPrivate)
VANTOR_FIELD(isMoving, vantor::kFieldPrivate)
VANTOR_FIELD(dragStartLocal, vantor::kFieldPrivate)
VANTOR_FIELD(reportedMissingParts, vantor::kFieldPrivate)
VANTOR_FIELD(holderTransform, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SwipeCarousel_ctor)
VANTOR_METHOD("Start", &SwipeCarousel_Start)
VANTOR_METHOD("Update", &SwipeCarousel_Update)
VANTOR_METHOD("ScrollTo", &SwipeCarousel_ScrollTo)
VANTOR_METHOD("JumpTo", &SwipeCarousel_JumpTo)
VANTOR_METHOD("IsMoving", &SwipeCarousel_IsMoving)
VANTOR_METHOD("GetCurrentIndex", &SwipeCarousel_GetCurrentIndex)
VANTOR_CLASS_END()
} // namespace game
