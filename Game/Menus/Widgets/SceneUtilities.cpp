/*
 * Gives menu code three helpers for scene objects: a shared set of anchors, layer changes for one
 * object or a subtree, and searches by part of a name. The layer functions walk the children
 * themselves through WalkChildren, with no test for active objects. The searches instead take one
 * array of active transforms from SearchOrder and filter it with NameContains. Only the anchor set
 * keeps state, in its static instance; the other two classes work purely from their arguments.
 */
#include "Game/Menus/Widgets/SceneUtilities.h"

#include <algorithm>

#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

Ref<UiAnchorSet> UiAnchorSet::instance;

void UiAnchorSet::Awake()
{
    // The set that woke last wins, so a newly loaded scene's anchors replace those of the previous
    // one. RatingBridge does the opposite and keeps the first.
    instance = this;
}

// Affects the component's own object alone; its children keep their layers. SetLayerRecursively
// covers a subtree.
void LayerUtil::SetLayer(ke::Component* component, vantor::ManagedString* layerName)
{
    Ref<ke::GameObject> object(Ref<ke::Component>(component)->GetGameObject());
    object->set_layer(ke::LayerMask::NameToLayer(layerName));
}

namespace
{
// Each child of `root` in child order through the transform's own enumeration, visited before its
// children. The enumerator is a managed object: leaving early (an exception) leaves nothing to release.
template <class Visit> void WalkChildren(ke::Transform* root, const Visit& visit)
{
    // GetEnumerator hands back a general object, so it is cast to the transform's own enumerator
    // before it can be stepped.
    Ref<ke::Transform::Enumerator> children(
        vantor::Cast<ke::Transform::Enumerator>(Ref<ke::Transform>(root)->GetEnumerator()));
    while (children->MoveNext())
    {
        Ref<ke::Transform> child(vantor::Cast<ke::Transform>(children->get_Current()));
        visit(child.Get());
        // Recursing straight after the visit gives depth-first order: for a root with children A
        // and B, where A has a child A1, the visits are A, A1, B. The root itself is not visited.
        // A transform without children ends the recursion, as its first MoveNext returns false.
        WalkChildren(child.Get(), visit);
    }
}

// A layer belongs to the game object and not to its transform, hence the step through
// GetGameObject.
void SetLayerOf(ke::Transform* transform, int32_t layer)
{
    Ref<ke::GameObject>(Ref<ke::Transform>(transform)->GetGameObject())->set_layer(layer);
}

// Ordinal, case-sensitive substring test of an object's name (a null part raises as the string test does).
bool NameContains(ke::Transform* transform, vantor::ManagedString* part)
{
    // Raised when a name is actually tested, so a search whose root is missing or destroyed
    // returns before a null part is noticed.
    if (part == nullptr)
        vantor::RaiseByName("System", "ArgumentNullException", "Value cannot be null.");
    Ref<vantor::ManagedString> name(Ref<ke::Transform>(transform)->get_name());
    // Without a name there are no characters to search, so no text of one or more characters can
    // match.
    if (name.Get() == nullptr)
        return part->length == 0;
    const char16_t* const begin = name->Chars();
    const char16_t* const end = begin + name->length;
    // The search returns the end when nothing is found. "Button" is found in "PlayButton" at
    // offset 4, whereas "button" is not found, because code units are compared exactly.
    return std::search(begin, end, part->Chars(), part->Chars() + part->length) != end;
}

// Every transform of the root and its active descendants, the root first, then depth first.
vantor::ArrayOf<Ref<ke::Transform>>* SearchOrder(ke::GameObject* root)
{
    return Ref<ke::GameObject>(root)->GetComponentsInSelfOrChildren<ke::Transform>(false);
}
} // namespace

void LayerUtil::SetLayerRecursively(ke::Transform* root, vantor::ManagedString* layerName)
{
    // The name is looked up once: the whole subtree takes the same layer.
    const int32_t layer = ke::LayerMask::NameToLayer(layerName);
    // The root is set separately because the walk that follows starts at its children.
    SetLayerOf(root, layer);
    SetLayerRecursivelyById(root, layer);
}

// Despite taking the root, this leaves the root's own layer alone. A caller who wants the whole
// subtree on a layer number must set the root as well, as SetLayerRecursively does.
void LayerUtil::SetLayerRecursivelyById(ke::Transform* root, int32_t layer)
{
    WalkChildren(root, [&](ke::Transform* child) { SetLayerOf(child, layer); });
}

// The result is a list in every case, empty when the root is gone or nothing matches, so callers
// can loop over it without a null test. The root itself can be among the matches.
ChildSearch::TransformList* ChildSearch::FindAllByName(ke::GameObject* root, vantor::ManagedString* part)
{
    Ref<vantor::ManagedString> held(part);
    Ref<TransformList> found(TransformList::New());
    if (!ke::Object::Exists(root))
        return found.Get();
    Ref<vantor::ArrayOf<Ref<ke::Transform>>> order(SearchOrder(root));
    // Matches are added in search order, so a parent comes before its own matching descendants.
    for (int32_t i = 0; i < order->Count(); ++i)
        if (NameContains((*order)[i].Get(), held.Get()))
            found->Add((*order)[i]);
    return found.Get();
}

// A null exclusion switches the second name test off, so both functions share one loop and one
// order.
ke::Transform* ChildSearch::FindFirstByName(ke::GameObject* root, vantor::ManagedString* part)
{
    return FindFirstByNameExcluding(root, part, nullptr);
}

// Returns the first name that contains part but not excluded. With part "Arrow" and excluded
// "Left", "LeftArrow" is passed over and "RightArrow" is returned. An excluded object does not
// rule out its children, which are judged by their own names. Null means either that nothing
// matched or that the root does not exist.
ke::Transform* ChildSearch::FindFirstByNameExcluding(ke::GameObject* root, vantor::ManagedString* part,
                                                     vantor::ManagedString* excluded)
{
    Ref<vantor::ManagedString> held(part);
    Ref<vantor::ManagedString> heldExcluded(excluded);
    if (!ke::Object::Exists(root))
        return nullptr;
    Ref<vantor::ArrayOf<Ref<ke::Transform>>> order(SearchOrder(root));
    for (int32_t i = 0; i < order->Count(); ++i)
    {
        ke::Transform* transform = (*order)[i].Get();
        // The null test on the exclusion has to come before its name test, because NameContains
        // raises on a null text.
        if (NameContains(transform, held.Get()) &&
            (heldExcluded.Get() == nullptr || !NameContains(transform, heldExcluded.Get())))
            return transform;
    }
    return nullptr;
}

namespace
{
// Adapters between the runtime's calling form and the C++ methods. Constructors here run just the
// base behaviour's construction, as these classes have nothing of their own to set up.
void UiAnchorSet_ctor(UiAnchorSet* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<UiAnchorSet>(self).Get());
}
void UiAnchorSet_Awake(UiAnchorSet* self, const Method*)
{
    Ref<UiAnchorSet>(self)->Awake();
}
ke::Transform* UiAnchorSet_GetAnchor1(UiAnchorSet* self, const Method*)
{
    return Ref<UiAnchorSet>(self)->GetAnchor1();
}
ke::Transform* UiAnchorSet_GetAnchor2(UiAnchorSet* self, const Method*)
{
    return Ref<UiAnchorSet>(self)->GetAnchor2();
}
ke::Transform* UiAnchorSet_GetAnchor3(UiAnchorSet* self, const Method*)
{
    return Ref<UiAnchorSet>(self)->GetAnchor3();
}
ke::Transform* UiAnchorSet_GetAnchor4(UiAnchorSet* self, const Method*)
{
    return Ref<UiAnchorSet>(self)->GetAnchor4();
}
ke::Transform* UiAnchorSet_GetAnchor5(UiAnchorSet* self, const Method*)
{
    return Ref<UiAnchorSet>(self)->GetAnchor5();
}
void LayerUtil_ctor(LayerUtil* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<LayerUtil>(self).Get());
}
// For static methods the runtime still passes a first argument where the object would be; it is
// unnamed and ignored here and in the other static adapters.
void LayerUtil_SetLayer(void*, ke::Component* component, vantor::ManagedString* layerName, const Method*)
{
    LayerUtil::SetLayer(component, layerName);
}
void LayerUtil_SetLayerRecursively(void*, ke::Transform* root, vantor::ManagedString* layerName,
                                   const Method*)
{
    LayerUtil::SetLayerRecursively(root, layerName);
}
void LayerUtil_SetLayerRecursivelyById(void*, ke::Transform* root, int32_t layer, const Method*)
{
    LayerUtil::SetLayerRecursivelyById(root, layer);
}
void ChildSearch_ctor(ChildSearch* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ChildSearch>(self).Get());
}
ChildSearch::TransformList* ChildSearch_FindAllByName(void*, ke::GameObject* root,
                                                      vantor::ManagedString* part, const Method*)
{
    return ChildSearch::FindAllByName(root, part);
}
ke::Transform* ChildSearch_FindFirstByName(void*, ke::GameObject* root, vantor::ManagedString* part,
                                           const Method*)
{
    return ChildSearch::FindFirstByName(root, part);
}
ke::Transform* ChildSearch_FindFirstByNameExcluding(void*, ke::GameObject* root, vantor::ManagedString* part,
                                                    vantor::ManagedString* excluded, const Method*)
{
    return ChildSearch::FindFirstByNameExcluding(root, part, excluded);
}
} // namespace

// The names in these tables are how the runtime finds the members, so they must stay as they are
// even if a C++ function is renamed. The methods of LayerUtil and ChildSearch are registered as
// static, matching adapters that ignore their first argument, so calling them takes no instance.
VANTOR_CLASS_BEGIN(UiAnchorSet, "", "UiAnchorSet", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(anchor1, vantor::kFieldPublic)
VANTOR_FIELD(anchor2, vantor::kFieldPublic)
VANTOR_FIELD(anchor3, vantor::kFieldPublic)
VANTOR_FIELD(anchor4, vantor::kFieldPublic)
VANTOR_FIELD(anchor5, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &UiAnchorSet_ctor)
VANTOR_METHOD("Awake", &UiAnchorSet_Awake)
VANTOR_METHOD("GetAnchor1", &UiAnchorSet_GetAnchor1)
VANTOR_METHOD("GetAnchor2", &UiAnchorSet_GetAnchor2)
VANTOR_METHOD("GetAnchor3", &UiAnchorSet_GetAnchor3)
VANTOR_METHOD("GetAnchor4", &UiAnchorSet_GetAnchor4)
VANTOR_METHOD("GetAnchor5", &UiAnchorSet_GetAnchor5)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LayerUtil, "", "LayerUtil", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &LayerUtil_ctor)
VANTOR_STATIC_METHOD("SetLayer", &LayerUtil_SetLayer)
VANTOR_STATIC_METHOD("SetLayerRecursively", &LayerUtil_SetLayerRecursively)
VANTOR_STATIC_METHOD("SetLayerRecursivelyById", &LayerUtil_SetLayerRecursivelyById)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ChildSearch, "", "ChildSearch", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &ChildSearch_ctor)
VANTOR_STATIC_METHOD("FindAllByName", &ChildSearch_FindAllByName)
VANTOR_STATIC_METHOD("FindFirstByName", &ChildSearch_FindFirstByName)
VANTOR_STATIC_METHOD("FindFirstByNameExcluding", &ChildSearch_FindFirstByNameExcluding)
VANTOR_CLASS_END()
} // namespace game
