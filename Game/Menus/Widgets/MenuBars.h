#pragma once

// The two bars of the menu scenes. HeaderBar runs along the top: the screen's icon and title, the player's
// name, the two balances and the selected car with its class badge (both follow the account's change
// events while the header lives), and three navigation buttons that do nothing while the race
// controller's navigation lock is set. SideMenuBar runs down the left edge: up to four sprite buttons,
// parked off screen at start, that slide in and out one after another (0.15 s apart, 0.4 s each) with
// their background, each with a per-screen click action that receives the button's object. Each bar
// keeps itself in a static instance; screens reach both through MenuHeader.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// A callback that receives a game object (a clicked button, an icon's object or none).
struct GameObjectCallback : vantor::MulticastDelegate
{
    VANTOR_DECLARE_CLASS(GameObjectCallback);
    static GameObjectCallback* New(vantor::Object* target, const vantor::Method* method);
    void Invoke(kavraengine::GameObject* object);
};

struct HeaderBar : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(HeaderBar);
    static vantor::Ref<HeaderBar> instance;

    vantor::Ref<vantor::Action> onButtonA;
    vantor::Ref<vantor::Action> onButtonB;
    vantor::Ref<vantor::Action> onButtonC;
    vantor::Ref<uikit::UISprite> iconSprite;
    vantor::Ref<uikit::UILabel> titleLabel;
    vantor::Ref<ClassBadge> classBadge;
    vantor::Ref<uikit::UILabel> carLabel;
    vantor::Ref<uikit::UILabel> softCurrencyLabel;
    vantor::Ref<uikit::UILabel> hardCurrencyLabel;
    vantor::Ref<uikit::UILabel> playerNameLabel;
    vantor::Ref<SceneNavigator> navigator;
    // The three account subscriptions (kept to leave them again); null while not subscribed.
    vantor::Ref<vantor::Action> carListener;
    vantor::Ref<vantor::Action> currencyListener;
    bool incomplete; // a required label, badge or sprite was missing at start: the header does nothing

    void Awake();
    void Start();
    void OnDestroy();
    void RefreshCurrencies();
    void RefreshCarInfo();
    void OnButtonA();
    void OnButtonB();
    void OnButtonC();
    void SetTitle(vantor::ManagedString* iconName, vantor::ManagedString* title);

private:
    bool Usable();
    void Navigate(SceneId scene, vantor::Action* after);
};

struct SideMenuBar : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SideMenuBar);
    using SpriteList = vantor::List<vantor::Ref<uikit::UISprite>>;
    using ActionList = vantor::List<vantor::Ref<GameObjectCallback>>;
    using TransformList = vantor::List<vantor::Ref<kavraengine::Transform>>;
    using NameArray = vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>;
    static vantor::Ref<SideMenuBar> instance;

    static constexpr float kSlideSeconds = 0.4f;
    static constexpr float kStagger = 0.15f; // [s] between two buttons
    static constexpr float kParkedX = -120.0f;
    static constexpr float kBackgroundOutX = -144.0f;

    vantor::Ref<SpriteList> buttonSprites;
    vantor::Ref<kavraengine::Component> background;
    vantor::Ref<NameArray> buttonSpriteNames;
    vantor::Ref<ActionList> buttonActions;
    vantor::Ref<TransformList> buttonTransforms;
    int32_t buttonSpacing;
    vantor::Ref<vantor::Action> afterSlideOut;

    void Construct();
    void Start();
    void SetButtonCollidersEnabled(bool enabled);
    void RunAfterSlideOut();
    // The object's name is the button's index as a decimal text; another name, or an index without an
    // action slot, writes one error line and runs nothing.
    void OnButtonClicked(kavraengine::GameObject* button);

    kavraengine::Transform* GetButton(int32_t index);
    void SetButtonSprites(NameArray* names);
    void SetButtonActions(ActionList* actions);
    void SlideIn();
    void SlideOut(vantor::Action* onHidden);

    // The slide coroutines: wait the delay (scaled), then one tween of the local position.
    kavraengine::Coroutine* SlideBackgroundIn(kavraengine::Transform* target, float delay);
    kavraengine::Coroutine* SlideBackgroundOut(kavraengine::Transform* target, float delay);
    kavraengine::Coroutine* SlideButtonIn(kavraengine::Transform* target, int32_t index, float delay);
    kavraengine::Coroutine* SlideButtonOut(kavraengine::Transform* target, int32_t index, float delay);

    int32_t NameCount();
    uikit::UISprite* ButtonSprite(int32_t index);
};

// One slide: kind 0 background in, 1 background out, 2 button in, 3 button out.
struct SideMenuSlide : vantor::Object
{
    VANTOR_DECLARE_CLASS(SideMenuSlide);
    vantor::Ref<SideMenuBar> owner;
    vantor::Ref<kavraengine::Transform> target;
    vantor::Ref<vantor::Object> current;
    int32_t kind;
    int32_t index;
    float delay;
    int32_t state;

    static SideMenuSlide* New(SideMenuBar* owner, kavraengine::Transform* target, int32_t kind, int32_t index,
                              float delay);
    bool MoveNext();
    vantor::Object* GetCurrent() { return current.Get(); }
    void Reset();
};
} // namespace game
