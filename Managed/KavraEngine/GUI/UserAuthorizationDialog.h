#pragma once

// KavraEngine.UserAuthorizationDialog: the component the engine adds by its class name while a user
// authorisation request is pending. It draws one window, styled by a skin it builds on every GUI callback,
// and answers the request: deny, always allow (remembered) or allow.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct Texture2D;

struct UserAuthorizationDialog : ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UserAuthorizationDialog);

    // The window's size; the screen must be larger in both directions.
    static constexpr int32_t kWidth = 385;
    static constexpr int32_t kHeight = 155;

    Rect windowRect;
    vantor::Ref<Texture2D> warningIcon;

    void Start();
    void OnGUI();
    void DoUserAuthorizationDialog(int32_t windowID);
};
} // namespace kavraengine
