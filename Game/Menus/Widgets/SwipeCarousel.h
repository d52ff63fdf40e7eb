#pragma once

// The page-by-page swipe strip of the menu screens: a behaviour on the object that holds the cards side by
// side, one `itemSpacing` apart along x. A drag that starts inside the touch area moves the holder with
// the finger; on release (or when the finger leaves the area) it turns one page, or as many as the drag
// covered with `multiPageSwipe`, when the drag was longer than `itemSpacing` × `pageTurnFraction`, and
// otherwise springs back; every other frame it glides to the current card by an exponential approach.
// The drag moves the holder's world position, the decisions and the gliding use its local position.
//
// A spacing that is not a positive finite number turns no page and keeps `isMoving` false (its target is
// the origin for every index); a carousel without an event camera or touch area starts no drag and says
// so once.

#include <cstdint>

#include "Game/Menus/Widgets/ScreenArea.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct SwipeCarousel : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SwipeCarousel);

    vantor::Ref<vantor::Action> onIndexChanged;
    bool isActive;
    vantor::Ref<kavraengine::Camera> eventCamera;
    vantor::Ref<ScreenArea> touchArea;
    bool multiPageSwipe;
    bool touchEnabled;
    float itemSpacing;
    float pageTurnFraction;
    int32_t itemCount;
    float settleSpeed; // fraction of the remaining distance per second
    kavraengine::Vector3 origin;
    kavraengine::Vector3 dragStartWorld;
    kavraengine::Vector3 lastTouchWorld;
    kavraengine::Vector3 targetPosition;
    int32_t currentIndex;
    float dragStep;
    bool isDragging;
    bool isMoving;
    kavraengine::Vector3 dragStartLocal;
    bool reportedMissingParts;                           // the one error line of a carousel that cannot drag
    vantor::Ref<kavraengine::Transform> holderTransform; // the own transform, taken on the first step

    void Construct();
    void Start();
    void Update();
    // Not clamped; `onIndexChanged` runs after the index (and for JumpTo the holder) is set.
    void ScrollTo(int32_t index);
    void JumpTo(int32_t index);
    bool IsMoving() const { return isMoving; }
    int32_t GetCurrentIndex() const { return currentIndex; }

    // Whether the spacing can divide a distance into pages.
    bool HasUsableSpacing() const;
    kavraengine::Vector3 TargetFor(int32_t index) const;

private:
    bool CanDrag();
    bool AreaAccepts(kavraengine::Vector3 screenPoint);
    kavraengine::Vector3 PointerWorld();
    void Release();
    void SetIndexFromDrag(int32_t index);
    void RunIndexChanged();
};
} // namespace game
