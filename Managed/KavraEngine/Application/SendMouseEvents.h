#pragma once

// KavraEngine.SendMouseEvents: the mouse messages of game objects. Once a frame, when the build uses mouse
// messages, the engine calls DoSendMouseEvents by name; it finds for each camera under the pointer the
// object under it three ways (slot 0 the camera's GUI layer, slot 1 3D physics, slot 2 2D physics; a later
// camera overwrites what an earlier one found) and sends, without requiring a receiver:
//   "OnMouseDown"        the left button went down over the object;
//   "OnMouseUpAsButton"  released over the object it went down on;
//   "OnMouseUp"          released, wherever the pointer is, to the object it went down on;
//   "OnMouseDrag"        every frame the button stays held, to the object it went down on;
//   "OnMouseOver"        every frame the pointer is over the object (after "OnMouseEnter" in the first);
//   "OnMouseExit"        the pointer left the object;
//   "OnMouseEnter"       the pointer came over the object.
// Main thread only; the statics persist across frames.

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/RaycastHit2D.h"
#include "Managed/KavraEngine/Rendering/Camera.h"

namespace kavraengine
{
struct SendMouseEvents : vantor::Object
{
    VANTOR_DECLARE_CLASS(SendMouseEvents);

    // 16 bytes: what is under the pointer and the camera that found it.
    struct HitInfo
    {
        VANTOR_DECLARE_CLASS(HitInfo);
        vantor::Ref<GameObject> target;
        vantor::Ref<Camera> camera;

        // The target's message without a value, no receiver required; a null target raises the
        // null-reference exception.
        void SendMessage(vantor::ManagedString* name);
        // Present: both target and camera exist.
        explicit operator bool() const;
        // Equal targets and equal cameras (engine-object equality).
        static bool Compare(const HitInfo& a, const HitInfo& b);
    };

    static constexpr int32_t kHitCount = 3;

    static vantor::Ref<vantor::ArrayOf<HitInfo>> m_LastHit;
    static vantor::Ref<vantor::ArrayOf<HitInfo>> m_MouseDownHit;
    static vantor::Ref<vantor::ArrayOf<HitInfo>> m_CurrentHit;
    static vantor::Ref<vantor::ArrayOf<RaycastHit2D>> m_MouseRayHits2D;
    static vantor::Ref<vantor::ArrayOf<vantor::Ref<Camera>>> m_Cameras;

    // mouseUsed: the immediate-mode GUI took the mouse this frame (nothing is hit, so exits and releases
    // still arrive); skipTextureCameras: cameras that render into a texture take no part.
    static void DoSendMouseEvents(int32_t mouseUsed, int32_t skipTextureCameras);
    // The messages of slot i for this frame's hit.
    static void SendEvents(int32_t i, HitInfo hit);
};
static_assert(sizeof(SendMouseEvents::HitInfo) == 16);
} // namespace kavraengine
