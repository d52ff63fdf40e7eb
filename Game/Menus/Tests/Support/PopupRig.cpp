/*
 * Adapts a test fixture's two engine-object hooks to the game's prefab hooks, so that the game's
 * own builders make their popups from native objects, and reads the live popup back into plain C++
 * values. Wrappers are made on the way into a builder and unwrapped through cachedPtr on the way
 * out. The probe is independent of the builders: it starts from the popup manager's live window
 * and copies texts, alphas and geometry.
 */
#include "Game/Menus/Tests/Support/PopupRig.h"

#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace menustest
{
namespace ke = kavraengine;

namespace
{
std::string Utf8(vantor::ManagedString* text)
{
    if (text == nullptr)
        return {};
    // One byte more than the text for the terminator, dropped again below so that the size equals
    // the text's length and comparisons hold.
    std::string out(vantor::StringUtf8Length(text) + 1, '\0');
    vantor::StringToUtf8(text, out.data(), out.size());
    out.pop_back();
    return out;
}

// Asks the label object's own flag, not the hierarchy: a label under an inactive parent still
// counts. A missing label gives false.
bool Active(ke::Component* component)
{
    return ke::Object::Exists(component) &&
           vantor::Ref<ke::GameObject>(vantor::Ref<ke::Component>(component)->GetGameObject())
               ->get_activeSelf();
}
} // namespace

game::PrefabHooks ManagedPrefabHooks(const PopupRigHooks& hooks)
{
    game::PrefabHooks managed;
    // Both closures keep a reference to the rig's hooks, so a temporary passed here would dangle
    // after the call's full expression.
    managed.makeObject = [&hooks](const char* name)
    { return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&hooks.makeObject(name))); };
    managed.addBehaviour = [&hooks](ke::GameObject* object, vantor::Class* klass)
    { return hooks.addBehaviour(*static_cast<::GameObject*>(object->cachedPtr), klass); };
    managed.layer = hooks.layer;
    managed.atlas = hooks.atlas;
    managed.font = hooks.font;
    return managed;
}

namespace
{
PopupPrefab Built(const PopupRigHooks& hooks, game::PopupPrefab (*build)(const game::PrefabHooks&))
{
    game::PopupPrefab made = build(ManagedPrefabHooks(hooks));
    return {static_cast<::GameObject*>(made.root->cachedPtr), made.window.Get()};
}
} // namespace

PopupPrefab BuildStandardPopupPrefab(const PopupRigHooks& hooks)
{
    return Built(hooks, &game::BuildStandardPopupPrefab);
}
PopupPrefab BuildPagePopupPrefab(const PopupRigHooks& hooks)
{
    return Built(hooks, &game::BuildPagePopupPrefab);
}
PopupPrefab BuildChoicePopupPrefab(const PopupRigHooks& hooks)
{
    return Built(hooks, &game::BuildChoicePopupPrefab);
}

::GameObject* BuildScreenOverlayPrefab(const PopupRigHooks& hooks)
{
    return static_cast<::GameObject*>(
        vantor::Ref<ke::GameObject>(game::BuildScreenOverlayPrefab(ManagedPrefabHooks(hooks)))->cachedPtr);
}

VisiblePopup ProbePopup()
{
    VisiblePopup seen;
    vantor::Ref<game::PopupWindow> window(game::PopupManager::GetInstance()->LiveWindow());
    // Here the hierarchy counts, so a window under an inactive parent is reported as not shown,
    // with the other members at their defaults.
    if (window.Get() == nullptr ||
        !vantor::Ref<ke::GameObject>(window->GetGameObject())->get_activeInHierarchy())
        return seen;
    seen.shown = true;
    seen.title = Utf8(window->titleLabel->GetText());
    seen.message = Utf8(window->messageLabel->GetText());
    if (ke::Object::Exists(window->iconSprite.Get())) // the page and choice popups have no icon
        seen.icon = Utf8(window->iconSprite->GetSpriteName());
    // Inactive buttons leave no gap: with only the secondary and the single one active, buttons[0]
    // is the secondary's caption.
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
