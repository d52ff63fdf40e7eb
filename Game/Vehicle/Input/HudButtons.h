#pragma once

// Buttons that turn a click or press into a callback another behaviour installs: HudTouchButton (and its
// gear-shift subclasses) from the UI kit's click notification, NguiClickRelay through one event delegate in
// the kit button's click list, ClickHelper from the engine's mouse notifications on its collider or from its
// own mouse ray test.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Color32.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct HudTouchButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(HudTouchButton);
    vantor::Ref<vantor::Action> onClick;
    bool visible;
    vantor::Ref<uikit::UISprite> sprite;
    kavraengine::Color32 color;
    vantor::Ref<kavraengine::BoxCollider> boxCollider;

    void Construct();
    void Start();
    void HandleClick();
    bool IsVisible() { return visible; }
    void SetVisible(bool value);
    int32_t GetWidth();
    int32_t GetHeight();
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
};

struct GearUpButton : HudTouchButton
{
    VANTOR_DECLARE_CLASS(GearUpButton);
};

struct GearDownButton : HudTouchButton
{
    VANTOR_DECLARE_CLASS(GearDownButton);
};

struct NguiClickRelay : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(NguiClickRelay);
    vantor::Ref<vantor::Action> onClick;
    vantor::Ref<uikit::UIButton> button;

    // The method the relay's event delegate names.
    static constexpr const char* kHandleClickMethod = "HandleClick";

    void Start();
    void HandleClick();
};

struct ClickHelper;

// A callback that receives the ClickHelper it comes from.
struct ClickHelperCallback : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(ClickHelperCallback);
    static ClickHelperCallback* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(ClickHelper* helper);
};

struct ClickHelper : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ClickHelper);
    vantor::Ref<ClickHelperCallback> onPress;
    vantor::Ref<ClickHelperCallback> onRelease;
    bool useRaycast;
    bool clickEnabled;

    void Construct();
    void HandleMouseDown();
    void HandleMouseUp();
    void Update();

private:
    bool MouseRayHitsOwnCollider();
};
} // namespace game
