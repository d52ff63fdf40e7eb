#pragma once

// The object-tree helpers of the prefab builders: objects on the hooks' layer under a parent at a local
// position, behaviours added through the hooks, labels and sprites with the hooks' font and atlas, and kit
// buttons whose click list runs a handler of a target by name.

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/PopupPrefabs.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
struct PrefabBuilder
{
    const PrefabHooks& hooks;

    kavraengine::GameObject* Object(const char* name, kavraengine::GameObject* parent, float x, float y)
    {
        vantor::Ref<kavraengine::GameObject> made(hooks.makeObject(name));
        made->set_layer(hooks.layer);
        vantor::Ref<kavraengine::Transform> transform(made->get_transform());
        if (parent != nullptr)
            transform->SetParent(vantor::Ref<kavraengine::GameObject>(parent)->get_transform(), false);
        transform->set_localPosition(kavraengine::Vector3{x, y, 0.0f});
        return made.Get();
    }
    template <class T> T* Add(kavraengine::GameObject* object)
    {
        return static_cast<T*>(hooks.addBehaviour(object, vantor::ClassOf<T>()));
    }
    uikit::UILabel* Label(kavraengine::GameObject* parent, const char* name, float x, float y, int w, int h)
    {
        uikit::UILabel* label = Add<uikit::UILabel>(Object(name, parent, x, y));
        label->SetDimensions(float(w), float(h));
        label->SetDepth(2);
        if (hooks.font.Get() != nullptr)
            label->SetBitmapFont(hooks.font.Get());
        return label;
    }
    uikit::UISprite* Sprite(kavraengine::GameObject* object, int w, int h, int depth)
    {
        uikit::UISprite* sprite = Add<uikit::UISprite>(object);
        sprite->SetDimensions(float(w), float(h));
        sprite->SetDepth(depth);
        if (hooks.atlas.Get() != nullptr)
        {
            sprite->SetAtlas(hooks.atlas.Get());
            sprite->SetSpriteName(vantor::StringNew(texts::kPrefabPlainSprite));
        }
        return sprite;
    }
    // A kit button on the widget's object whose click list runs the target's handler, and its collider.
    void Clickable(kavraengine::Component* widget, kavraengine::ScriptBehaviour* target, const char* handler)
    {
        vantor::Ref<kavraengine::GameObject> object(
            vantor::Ref<kavraengine::Component>(widget)->GetGameObject());
        uikit::UIButton* button = Add<uikit::UIButton>(object.Get());
        uikit::EventDelegate::Add(button->onClick.Get(),
                                  uikit::EventDelegate::New(target, vantor::StringNew(handler)));
        uikit::NGUITools::AddWidgetCollider(object.Get());
    }
    uikit::UILabel* LabelButton(kavraengine::GameObject* parent, const char* name, float x, float y,
                                kavraengine::ScriptBehaviour* target, const char* handler)
    {
        uikit::UILabel* label = Label(parent, name, x, y, 180, 60);
        Clickable(label, target, handler);
        return label;
    }
};
} // namespace game
