#pragma once

// Three services the HUD, the car builders and the menus lean on:
//   UiAnchorSet  the scene's five UI anchors, published in a static field by the last set that woke;
//   LayerUtil    the layer of an object, or of an object and its whole subtree, by layer name or number;
//   ChildSearch  the transforms of an object and its active descendants (the object first, then depth
//                first) whose object name holds a text (ordinal, case-sensitive).

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct UiAnchorSet : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UiAnchorSet);

    vantor::Ref<kavraengine::Transform> anchor1;
    vantor::Ref<kavraengine::Transform> anchor2;
    vantor::Ref<kavraengine::Transform> anchor3;
    vantor::Ref<kavraengine::Transform> anchor4;
    vantor::Ref<kavraengine::Transform> anchor5;

    // The last set that woke (null before any).
    static vantor::Ref<UiAnchorSet> instance;

    void Awake();
    kavraengine::Transform* GetAnchor1() { return anchor1.Get(); }
    kavraengine::Transform* GetAnchor2() { return anchor2.Get(); }
    kavraengine::Transform* GetAnchor3() { return anchor3.Get(); }
    kavraengine::Transform* GetAnchor4() { return anchor4.Get(); }
    kavraengine::Transform* GetAnchor5() { return anchor5.Get(); }
};

struct LayerUtil : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LayerUtil);

    // An unknown name gives layer -1, which the engine refuses with its out-of-range error.
    static void SetLayer(kavraengine::Component* component, vantor::ManagedString* layerName);
    // The root's object and every object below it (the name looked up for each).
    static void SetLayerRecursively(kavraengine::Transform* root, vantor::ManagedString* layerName);
    // Every object below the root; the root's own object keeps its layer.
    static void SetLayerRecursivelyById(kavraengine::Transform* root, int32_t layer);
};

struct ChildSearch : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ChildSearch);

    using TransformList = vantor::List<vantor::Ref<kavraengine::Transform>>;

    // A new list (empty when nothing matches or the root is null).
    static TransformList* FindAllByName(kavraengine::GameObject* root, vantor::ManagedString* part);
    // The first match, or null.
    static kavraengine::Transform* FindFirstByName(kavraengine::GameObject* root,
                                                   vantor::ManagedString* part);
    // The first whose name holds `part` and not `excluded`, or null.
    static kavraengine::Transform* FindFirstByNameExcluding(kavraengine::GameObject* root,
                                                            vantor::ManagedString* part,
                                                            vantor::ManagedString* excluded);
};
} // namespace game
