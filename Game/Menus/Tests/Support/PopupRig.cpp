#include "Game/Menus/Tests/Support/PopupRig.h"

#include "Game/Menus/Popups/UiFader.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/UiKit/UiTweens.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace menustest
{
namespace ke = kavraengine;

namespace
{
template <class T> T* Add(const PopupRigHooks& hooks, ::GameObject& object)
{
    return static_cast<T*>(hooks.addBehaviour(object, vantor::ClassOf<T>()));
}

::GameObject& Child(const PopupRigHooks& hooks, ::GameObject& parent, const char* name)
{
    ::GameObject& child = hooks.makeObject(name);
    child.GetTransform().SetParent(&parent.GetTransform());
    return child;
}

std::string Utf8(vantor::ManagedString* text)
{
    if (text == nullptr)
        return {};
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}

bool Active(ke::Component* component)
{
    return ke::Object::Exists(component) &&
           vantor::Ref<ke::GameObject>(vantor::Ref<ke::Component>(component)->GetGameObject())
               ->get_activeSelf();
}
} // namespace

PopupPrefab BuildStandardPopupPrefab(const PopupRigHooks& hooks)
{
    // Popup { Window [PopupWindow] { Backdrop [sprite, fader], Frame [sprite, fader, scale tween] { Title,
    // Message, Icon, PrimaryButton, SecondaryButton, SingleButton, Amounts [panel] { Amount1, Amount2 } } } }
    PopupPrefab prefab;
    prefab.root = &hooks.makeObject("Popup");
    ::GameObject& windowObject = Child(hooks, *prefab.root, "Window");
    game::PopupWindow* window = Add<game::PopupWindow>(hooks, windowObject);
    ::GameObject& backdropObject = Child(hooks, windowObject, "Backdrop");
    uikit::UISprite* backdrop = Add<uikit::UISprite>(hooks, backdropObject);
    Add<game::UiFader>(hooks, backdropObject);
    ::GameObject& frameObject = Child(hooks, windowObject, "Frame");
    uikit::UISprite* frame = Add<uikit::UISprite>(hooks, frameObject);
    Add<game::UiFader>(hooks, frameObject);
    uikit::TweenScale* scale = Add<uikit::TweenScale>(hooks, frameObject);
    scale->duration = 0.25f;
    scale->from = ke::Vector3{1.0f, 1.0f, 1.0f};
    scale->to = ke::Vector3{1.0f, 1.0f, 1.0f};
    frame->SetHeight(250);
    auto label = [&](::GameObject& parent, const char* name)
    { return Add<uikit::UILabel>(hooks, Child(hooks, parent, name)); };
    window->windowRoot = frame;
    window->windowWidget = frame;
    window->titleLabel = label(frameObject, "Title");
    window->messageLabel = label(frameObject, "Message");
    window->messageLabel->SetHeight(100);
    window->iconSprite = Add<uikit::UISprite>(hooks, Child(hooks, frameObject, "Icon"));
    window->primaryLabel = label(frameObject, "PrimaryButton");
    window->secondaryLabel = label(frameObject, "SecondaryButton");
    window->singleLabel = label(frameObject, "SingleButton");
    window->primaryButton = window->primaryLabel.Get();
    window->secondaryButton = window->secondaryLabel.Get();
    window->singleButton = window->singleLabel.Get();
    window->backdrop = backdrop;
    window->scaleTween = scale;
    ::GameObject& amountsObject = Child(hooks, frameObject, "Amounts");
    game::PopupAmountPanel* panel = Add<game::PopupAmountPanel>(hooks, amountsObject);
    panel->amount1Label = label(amountsObject, "Amount1");
    panel->amount2Label = label(amountsObject, "Amount2");
    window->amountPanel = panel;
    prefab.window = window;
    return prefab;
}

VisiblePopup ProbePopup()
{
    VisiblePopup seen;
    vantor::Ref<game::PopupWindow> window(game::PopupManager::GetInstance()->LiveWindow());
    if (window.Get() == nullptr ||
        !vantor::Ref<ke::GameObject>(window->GetGameObject())->get_activeInHierarchy())
        return seen;
    seen.shown = true;
    seen.title = Utf8(window->titleLabel->GetText());
    seen.message = Utf8(window->messageLabel->GetText());
    seen.icon = Utf8(window->iconSprite->GetSpriteName());
    for (uikit::UILabel* button :
         {window->primaryLabel.Get(), window->secondaryLabel.Get(), window->singleLabel.Get()})
        if (Active(button))
            seen.buttons.push_back(Utf8(vantor::Ref<uikit::UILabel>(button)->GetText()));
    seen.backdropAlpha = window->backdrop->GetAlpha();
    seen.windowAlpha = window->windowWidget->GetAlpha();
    seen.windowY = vantor::Ref<ke::Transform>(window->windowRoot->GetTransform())->get_localPosition().y;
    seen.windowHeight = window->windowWidget->GetHeight();
    return seen;
}
} // namespace menustest
