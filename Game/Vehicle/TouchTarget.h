#pragma once

// TouchTarget: a tappable 3D object (the kit shop's previews). In camera-ray mode it asks each frame, when
// the primary button goes down and when it comes up, whether a ray from the UI kit's camera through the
// pointer hits its own collider within 100 units, and runs its press or release callbacks with itself;
// with the ray mode off the engine's mouse-down and mouse-up messages run them. A disabled target, or one
// without a camera to cast from, runs nothing.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct TouchTarget;

// A callback that receives the target it comes from.
struct TouchTargetCallback : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(TouchTargetCallback);
    static TouchTargetCallback* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(TouchTarget* target);
};

struct TouchTarget : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TouchTarget);
    using CallbackList = vantor::List<vantor::Ref<TouchTargetCallback>>;
    static constexpr float kRayLength = 100.0f;

    int32_t id;
    vantor::Ref<CallbackList> onPress; // empty lists from the constructor
    vantor::Ref<CallbackList> onRelease;
    bool cameraRay;
    bool targetEnabled; // default true

    void Construct();
    void Update();
    void HandleMouseDown();
    void HandleMouseUp();

private:
    bool PointerRayHitsOwnCollider();
    void Run(CallbackList* callbacks);
};
} // namespace game
