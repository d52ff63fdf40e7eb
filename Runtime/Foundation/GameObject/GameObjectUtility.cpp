/*
 * Adds components to game objects and destroys components, game objects and whole transform
 * hierarchies. Adding first plans the requested component and what it requires in two lists,
 * attaching nothing, then creates the second list in order. Destroying a hierarchy runs in phases:
 * deactivate, tell the objects, repeat for those the callbacks added, detach from the father,
 * collect one batch, unregister and free it. Callbacks may destroy what is being worked on, so
 * instance IDs are looked up again after several of these calls. Script knowledge comes from one
 * replaceable hook table, shared by adding, removal checks and destruction.
 */
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_set>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
// Borrowed, not copied: SetComponentScriptingHooks stores the caller's pointer, so the table has
// to stay alive until another one, or null, is set. A member of the table may be null on its own,
// and the code tests the member it needs before calling it.
const ComponentScriptingHooks* s_ScriptingHooks = nullptr;
// Null means no hook. There is one slot, so setting a hook replaces the previous one; a caller
// that wants both has to fetch the old one with GetPreDestroyHook and call it from its own.
PreDestroyHook s_PreDestroyHook = nullptr;

constexpr char kEngineNamespacePrefix[] = "KavraEngine.";
// sizeof counts the terminating zero, so one is taken off: the 12 characters of "KavraEngine."
// give sizeof 13 and length 12. With 13, the comparison in AddComponentByName would include the
// zero and match only the bare prefix.
constexpr size_t kEngineNamespacePrefixLength = sizeof(kEngineNamespacePrefix) - 1;

// One planned component. The same type fills both lists of a collection: pending holds the entries
// accepted so far and answers whether a requirement is already met, creation holds the order in
// which they are built.
struct ComponentToAdd
{
    int classID;
    // Null for an engine component. A script behaviour entry with null here gets neither the
    // script checks while collecting nor the script setup after attaching.
    ScriptingClass* scriptClass;
};
typedef DynamicArray<ComponentToAdd> ComponentsToAdd;

// The text is assigned, not appended, and a null target is allowed. Because earlier text is lost,
// AddComponentToGameObject gives each entry a string of its own and joins them itself.
void SetError(EngineString* error, const EngineString& text)
{
    if (error != nullptr)
        *error = text;
}

const char* ClassName(int classID)
{
    return Object::ClassIDToString(classID).c_str();
}

// Tells whether a component that is planned but not attached yet will meet a requirement. An entry
// of a derived class is enough.
bool PendingDerivesFrom(const ComponentsToAdd& pending, int classID)
{
    for (const ComponentToAdd& entry : pending)
        if (Object::IsDerivedFromClassID(entry.classID, classID))
            return true;
    return false;
}

// An abstract required class cannot be created for the caller: name the concrete classes instead.
bool CheckRequiredClassIsConcrete(GameObject& gameObject, int requiredClassID, EngineString* error)
{
    const ClassInfo* info = Object::GetClassInfo(requiredClassID);
    // Without class info there is nothing to judge, so the class passes here and the checks in
    // CollectComponentsToAdd decide.
    if (info == nullptr || !info->isAbstract)
        return true;
    std::vector<int> concrete;
    Object::FindAllDerivedClasses(requiredClassID, concrete, true);
    EngineString names;
    // The separator goes before every name but the first: classes A and B give the text 'A' or
    // 'B'.
    for (size_t i = 0; i < concrete.size(); ++i)
    {
        if (i > 0)
            names += " or ";
        names += "'";
        names += ClassName(concrete[i]);
        names += "'";
    }
    SetError(error, FormatString(
                        "Adding component failed. Add required component of type %s to the game object '%s' "
                        "first.",
                        names.c_str(), gameObject.GetName()));
    return false;
}

// Declared ahead because the two collectors call each other: a script entry is examined here, and
// each component its attributes require goes back through CollectComponentsToAdd with the same
// lists.
bool CollectScriptRequirements(GameObject& gameObject, ScriptingClass* scriptClass, ComponentsToAdd& pending,
                               ComponentsToAdd& creation, EngineString* error);

// Plans one component and, depth first, those it requires. An entry joins pending before its
// requirements are examined and creation after them. If A requires B and B requires C, pending
// becomes A, B, C and creation C, B, A, so a requirement is created before the component that
// needs it and the requested one comes last. The first check that fails writes the error, and its
// false result passes up through all levels; the lists may then hold a partial plan and must be
// dropped.
bool CollectComponentsToAdd(GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                            ComponentsToAdd& pending, ComponentsToAdd& creation, EngineString* error)
{
    const char* className = ClassName(classID);
    const char* objectName = gameObject.GetName();

    if (!Object::IsDerivedFromClassID(classID, ClassID::Component))
    {
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    if (Component* existing = gameObject.FindConflictingComponent(classID))
    {
        SetError(error,
                 FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' "
                              "derived component!",
                              className, objectName, existing->GetClassName().c_str()));
        return false;
    }
    // Planned entries are not attached yet, so FindConflictingComponent above can't see them. They
    // are compared here with the conflict list of the new class; an entry derived from a listed
    // class is enough to refuse.
    const ComponentClassIDList conflicts = FindConflictingComponents(classID);
    for (const ComponentToAdd& entry : pending)
    {
        for (int conflicting : conflicts)
        {
            if (!Object::IsDerivedFromClassID(entry.classID, conflicting))
                continue;
            SetError(error,
                     FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                  "component!",
                                  className, objectName, ClassName(conflicting)));
            return false;
        }
    }
    if (gameObject.CountDerivedComponents(classID) > 0 && !DoesComponentAllowMultipleInclusion(classID))
    {
        SetError(error, FormatString(
                            "Can't add component '%s' to %s because such a component is already added to the "
                            "game object!",
                            className, objectName));
        return false;
    }
    // Generated prefabs change only through the import pipeline.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kNotEditable) != 0)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated "
                                     "prefab and can only be modified through an AssetPostprocessor.",
                                     className, objectName));
        return false;
    }
    const ClassInfo* info = Object::GetClassInfo(classID);
    if (info != nullptr && info->isAbstract)
    {
        SetError(error, FormatString(
                            "Cannot add component of type '%s' because it is abstract. Add component of type "
                            "that is derived from '%s' instead.",
                            className, className));
        return false;
    }

    // Has to come before the requirements are walked. When A requires B and B requires A, the walk
    // for B finds A in pending and stops; added later, the two would call each other without end.
    pending.push_back(ComponentToAdd{classID, scriptClass});

    const ComponentClassIDList requirements = FindComponentRequirements(classID);
    for (int required : requirements)
    {
        // Tested just before the requirement is followed, because an earlier one in the same loop
        // may have planned a component that meets this one too.
        if (gameObject.FindComponentDerivedFrom(required) != nullptr || PendingDerivesFrom(pending, required))
            continue;
        if (!CheckRequiredClassIsConcrete(gameObject, required, error))
            return false;
        if (!CollectComponentsToAdd(gameObject, required, nullptr, pending, creation, error))
            return false;
    }

    // The script's own requirements are planned after those of its engine class and before the
    // script joins creation, so both kinds are created ahead of it.
    if (classID == ClassID::ScriptBehaviour && scriptClass != nullptr &&
        !CollectScriptRequirements(gameObject, scriptClass, pending, creation, error))
        return false;
    creation.push_back(ComponentToAdd{classID, scriptClass});
    return true;
}

bool HasHook(bool present)
{
    return s_ScriptingHooks != nullptr && present;
}

// The managed class standing for an entry or component: its script class, else the class registered for
// its engine class.
ScriptingClass* ManagedClassOf(int classID, ScriptingClass* scriptClass)
{
    if (scriptClass != nullptr)
        return scriptClass;
    return HasHook(s_ScriptingHooks->classIDScriptingClass != nullptr)
               ? s_ScriptingHooks->classIDScriptingClass(classID)
               : nullptr;
}

ScriptingClass* ScriptClassOf(const Component& component)
{
    if (component.GetClassID() != ClassID::ScriptBehaviour ||
        !HasHook(s_ScriptingHooks->scriptClassOfComponent != nullptr))
        return nullptr;
    return s_ScriptingHooks->scriptClassOfComponent(component);
}

// A null on either side is no match, so callers can pass the results of ScriptClassOf and
// ManagedClassOf without testing them first.
bool IsOrDerives(ScriptingClass* klass, ScriptingClass* baseClass)
{
    return klass != nullptr && baseClass != nullptr &&
           HasHook(s_ScriptingHooks->classIsSubclassOf != nullptr) &&
           s_ScriptingHooks->classIsSubclassOf(klass, baseClass);
}

const char* ScriptClassName(ScriptingClass* klass)
{
    return HasHook(s_ScriptingHooks->getClassName != nullptr) ? s_ScriptingHooks->getClassName(klass) : "";
}

// A script component whose class is or derives from the single-instance base class.
Component* FindSingleInstanceConflict(GameObject& gameObject, ScriptingClass* baseClass)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && IsOrDerives(ScriptClassOf(*component), baseClass))
            return component;
    }
    return nullptr;
}

// A script component is compared through its script class, an engine component through the managed
// class registered for its class ID. A required managed class can therefore be met by either kind.
bool ComponentMatchesScriptingClass(const Component& component, ScriptingClass* klass)
{
    return IsOrDerives(ManagedClassOf(component.GetClassID(), ScriptClassOf(component)), klass);
}

// Script types of a script asset (the script method cache's classification).
enum
{
    kScriptTypeBehaviour = 0,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotFound = -3,
    kScriptTypeAbstract = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGeneric = -6,
};

// Refuses a script whose script asset exists with a type other than a script behaviour, with the first
// text that applies; %s is the script asset's name.
bool CheckScriptType(ScriptingClass* scriptClass, EngineString* error)
{
    // Starts as the accepted value, so a hook that returns true but leaves the type alone doesn't
    // cause a refusal.
    int type = kScriptTypeBehaviour;
    bool editorScript = false;
    EngineString scriptName;
    if (!HasHook(s_ScriptingHooks->scriptTypeOfClass != nullptr) ||
        !s_ScriptingHooks->scriptTypeOfClass(scriptClass, &type, &editorScript, &scriptName) ||
        type == kScriptTypeBehaviour)
        return true;
    const char* format;
    // The order decides which text is shown: an abstract script that is also an editor script gets
    // the editor folder text, since that test comes first. The last branch takes any other type
    // value, so format is always set. Each text must hold exactly one %s, because the script name
    // is the only argument passed.
    if (type == kScriptTypeClassNotFound)
        format = "Can't add script behaviour %s. The scripts file name does not match the name of the class "
                 "defined in the script!";
    else if (editorScript)
        format =
            "Can't add script behaviour %s because it is an editor script. To attach a script it needs to "
            "be outside the 'Editor' folder.";
    else if (type == kScriptTypeInterface)
        format = "Can't add script behaviour %s. The script can't be an interface!";
    else if (type == kScriptTypeAbstract)
        format = "Can't add script behaviour %s. The script class can't be abstract!";
    else if (type == kScriptTypeNotInitialized)
        format =
            "Script %s has not finished compilation yet. Please wait until compilation of the script has "
            "finished and try again.";
    else if (type == kScriptTypeGeneric)
        format = "Can't add script behaviour %s. Generic ScriptBehaviours are not supported!";
    else
        format = "Can't add script behaviour %s. The script needs to derive from ScriptBehaviour!";
    SetError(error, FormatString(format, scriptName.c_str()));
    return false;
}

// What a required managed class adds: an engine component class when the class is of the engine
// namespace (any case) and names one, else a script component of the class's script asset. False when
// there is nothing to add (no script asset).
bool ResolveRequiredClass(ScriptingClass* requiredClass, int* classID, ScriptingClass** scriptClass)
{
    const char* nameSpace = HasHook(s_ScriptingHooks->getClassNamespace != nullptr)
                                ? s_ScriptingHooks->getClassNamespace(requiredClass)
                                : "";
    // The whole namespace is compared: "kavraengine" matches, while a nested one such as
    // "KavraEngine.Sub" does not and goes on to the script asset lookup.
    if (nameSpace != nullptr && strcasecmp(nameSpace, "KavraEngine") == 0)
    {
        int engineClassID = Object::StringToClassID(ScriptClassName(requiredClass));
        // A class of the engine namespace that names no engine component is not an error yet; it
        // falls through and may still have a script asset.
        if (engineClassID != -1 && Object::IsDerivedFromClassID(engineClassID, ClassID::Component))
        {
            *classID = engineClassID;
            *scriptClass = nullptr;
            return true;
        }
    }
    ScriptingClass* scriptOfClass = HasHook(s_ScriptingHooks->scriptAssetClass != nullptr)
                                        ? s_ScriptingHooks->scriptAssetClass(requiredClass)
                                        : nullptr;
    // The two outputs are written only when the result is true; on false the caller's values stay
    // as they were.
    if (scriptOfClass == nullptr)
        return false;
    *classID = ClassID::ScriptBehaviour;
    *scriptClass = scriptOfClass;
    return true;
}

// The script's type, its single-instance rule and the components its attributes require.
bool CollectScriptRequirements(GameObject& gameObject, ScriptingClass* scriptClass, ComponentsToAdd& pending,
                               ComponentsToAdd& creation, EngineString* error)
{
    // Without hooks nothing can be learned about the script, so it is accepted as it is and adds
    // no requirements.
    if (s_ScriptingHooks == nullptr)
        return true;
    if (!CheckScriptType(scriptClass, error))
        return false;

    // A null base class means that the script has no single-instance rule.
    ScriptingClass* singleBase = s_ScriptingHooks->singleInstanceBaseClass != nullptr
                                     ? s_ScriptingHooks->singleInstanceBaseClass(scriptClass)
                                     : nullptr;
    if (singleBase != nullptr)
    {
        if (Component* existing = FindSingleInstanceConflict(gameObject, singleBase))
        {
            ScriptingClass* existingClass = ScriptClassOf(*existing);
            // The second sentence of the other text names the base class, which would only repeat
            // the name when the existing component is of the base class itself. If D derives from
            // base B and a D is present, the message names D as already added and B as the limited
            // component.
            if (existingClass == singleBase)
                SetError(error,
                         FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                      "object!",
                                      ScriptClassName(scriptClass), gameObject.GetName(),
                                      ScriptClassName(existingClass)));
            else
                SetError(error,
                         FormatString("Can't add '%s' to %s because a '%s' is already added to the game "
                                      "object!\nA GameObject can only contain one '%s' component",
                                      ScriptClassName(scriptClass), gameObject.GetName(),
                                      ScriptClassName(existingClass), ScriptClassName(singleBase)));
            return false;
        }
    }

    if (s_ScriptingHooks->requiredScriptClasses == nullptr)
        return true;
    std::vector<ScriptingClass*> required;
    s_ScriptingHooks->requiredScriptClasses(scriptClass, required);
    for (ScriptingClass* requiredClass : required)
    {
        if (requiredClass == nullptr)
            continue;
        // Planned entries are asked first, then the attached components. The script itself is
        // already in pending, so a requirement that its own class meets plans nothing more.
        bool provided = false;
        for (const ComponentToAdd& entry : pending)
            provided =
                provided || IsOrDerives(ManagedClassOf(entry.classID, entry.scriptClass), requiredClass);
        for (int i = 0; !provided && i < gameObject.GetComponentCount(); ++i)
        {
            Component* component = gameObject.GetComponentPtrAtIndex(i);
            provided = component != nullptr && ComponentMatchesScriptingClass(*component, requiredClass);
        }
        if (provided)
            continue;
        int requiredID = -1;
        ScriptingClass* requiredScript = nullptr;
        // A required class with nothing to add is passed over without an error, and the script is
        // still added.
        if (!ResolveRequiredClass(requiredClass, &requiredID, &requiredScript))
            continue;
        if (!CheckRequiredClassIsConcrete(gameObject, requiredID, error))
            return false;
        // The shared lists make this entry come before the requiring script in creation, and let
        // it meet requirements that this loop reaches later.
        if (!CollectComponentsToAdd(gameObject, requiredID, requiredScript, pending, creation, error))
            return false;
    }
    return true;
}

// Builds one planned entry and carries it through reset, attaching, script setup, defaults and
// load callbacks. Null comes with an error text when a second Transform is refused or nothing was
// produced, but without one when the script setup fails or callbacks destroyed the component. A
// caller must therefore test the pointer and not take an empty error for success.
Component* ProduceAndAttachComponent(GameObject& gameObject, const ComponentToAdd& entry, EngineString* error)
{
    if (entry.classID == ClassID::Transform &&
        gameObject.FindComponentExactClass(ClassID::Transform) != nullptr)
    {
        SetError(error, FormatString("Can't add a %s component because one is already added.",
                                     ClassName(entry.classID)));
        return nullptr;
    }
    Object* produced = Object::CreateByClassID(entry.classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (produced == nullptr)
    {
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     ClassName(entry.classID)));
        return nullptr;
    }
    Component* component = static_cast<Component*>(produced);
    // Read now, because the component may be gone after the calls below. The later checks compare
    // only the pointer with the registry's answer for this ID and so read nothing from freed
    // memory.
    int instanceID = component->GetInstanceID();
    component->Reset();
    gameObject.AttachComponent(*component);

    if (entry.scriptClass != nullptr && s_ScriptingHooks != nullptr &&
        s_ScriptingHooks->setupScriptBehaviour != nullptr)
    {
        bool alive = s_ScriptingHooks->setupScriptBehaviour(*component, entry.scriptClass);
        // The hook can report the component as gone, and the registry is asked as well. In either
        // case the component must not be used again, so the remaining steps are left out.
        if (!alive || Object::LookupInstanceID(instanceID) != component)
            return nullptr;
    }
    // Defaults that depend on the game object (and a script's own Reset outside play mode).
    component->Reset();
    component->ApplyDefaultsOnCreate();

    if (entry.classID == ClassID::Transform || entry.classID == ClassID::RectTransform)
        gameObject.EnsureTransformFirst(entry.classID == ClassID::Transform, false);
    component->OnAfterLoad(4);
    // Its own callbacks may have destroyed it.
    return Object::LookupInstanceID(instanceID) == component ? component : nullptr;
}

void LogCannotDestroyWhileActivating(GameObject& gameObject)
{
    LogEngineMessage("Cannot destroy GameObject while it is being activated or deactivated.", 0, "", __LINE__,
                     kLogError, gameObject.GetInstanceID());
}

// Links read from files may disagree. A child belongs to the destroyed hierarchy only when it names
// the transform as its father and is its own game object's transform; the game object is then returned.
GameObject* HierarchyChildObject(const Transform& parent, Transform& child)
{
    if (child.GetParent() != &parent)
        return nullptr;
    GameObject* gameObject = child.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->GetTransformPtr() == &child ? gameObject : nullptr;
}

// The components destroyed with the game object: those listed that name it as their game object. A
// component listed here that belongs to another game object stays alive with that one.
template <class Function> void ForEachOwnedComponent(GameObject& gameObject, Function function)
{
    // The count is read again at each step, so components that the function appends to the list
    // are visited in the same walk.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component != nullptr && component->GetGameObjectPtr() == &gameObject)
            function(*component);
    }
}

std::vector<Transform*> ResolvedChildren(const Transform& transform)
{
    // The pointers are copied so that a caller may detach children while it walks; removing one
    // from the live list would shift the indices of those after it. Children that give no pointer
    // are left out.
    std::vector<Transform*> children;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChildPtr(i))
            children.push_back(child);
    return children;
}

// Components already told that they are about to be destroyed.
typedef std::unordered_set<const Component*> ToldComponents;

// Goes through every owned component derived from Transform and not just the one from
// GetTransformPtr, so a game object that lists several has the children of each visited. The
// father link is tested when a child's turn comes, so a child given another father by an earlier
// call is passed over.
template <class Function> void ForEachHierarchyChild(GameObject& gameObject, Function function)
{
    ForEachOwnedComponent(gameObject,
                          [&](Component& component)
                          {
                              if (!component.IsDerivedFrom(ClassID::Transform))
                                  return;
                              Transform& transform = static_cast<Transform&>(component);
                              for (Transform* child : ResolvedChildren(transform))
                                  if (GameObject* childObject = HierarchyChildObject(transform, *child))
                                      function(*childObject);
                          });
}

// Parent before children. A game object that is being activated keeps itself and its subtree.
void PrepareHierarchyForDestruction(GameObject& gameObject, int& count, ToldComponents& told)
{
    if (gameObject.IsActivating())
    {
        LogCannotDestroyWhileActivating(gameObject);
        return;
    }
    // The hook runs before WillDestroyGameObject on the same game object, so it sees the object
    // before that call has changed anything. A parent gets its hook call before its children get
    // theirs.
    CallPreDestroyHook(gameObject);
    gameObject.WillDestroyGameObject();
    // The game object tells components added by these callbacks too.
    ForEachOwnedComponent(gameObject, [&](Component& component) { told.insert(&component); });
    // A game object with three components adds 4: the components and itself. The total only sizes
    // the batch in DestroyGameObjectHierarchy, so a value that is off changes how often the batch
    // grows, not what is deleted.
    count += gameObject.GetComponentCount() + 1;
    ForEachHierarchyChild(gameObject,
                          [&](GameObject& child)
                          {
                              // Being destroyed already: reached a second time through links that
                              // disagree.
                              if (!child.IsDestroying())
                                  PrepareHierarchyForDestruction(child, count, told);
                          });
}

// Preparation callbacks may add components to game objects already prepared, or children below them.
// These are prepared now, so that every deleted object was told first. True when any was found.
bool PrepareLateArrivals(GameObject& gameObject, int& count, ToldComponents& told,
                         std::unordered_set<const GameObject*>& visited)
{
    // The visited set ends cycles and double links within one pass. DestroyGameObjectHierarchy
    // hands in an empty one for the next pass, because every game object has to be looked at again
    // after more callbacks have run.
    if (gameObject.IsActivating() || !visited.insert(&gameObject).second)
        return false;
    // Not marked yet, so this is a game object the callbacks brought in. Its whole subtree is
    // prepared in one go, and the true result makes the caller run another pass.
    if (!gameObject.IsDestroying())
    {
        PrepareHierarchyForDestruction(gameObject, count, told);
        return true;
    }
    bool found = false;
    // Here the game object was prepared before, so only components missing from the told set are
    // notified. Inserting into the set before the callback keeps a component from being told
    // twice, even when the callback adds further ones.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || component->GetGameObjectPtr() != &gameObject ||
            !told.insert(component).second)
            continue;
        found = true;
        ++count;
        component->OnWillDestroyComponent();
    }
    // Gathered before descending, because the recursion runs callbacks that can change the
    // component lists this walk goes through.
    std::vector<GameObject*> children;
    ForEachHierarchyChild(gameObject, [&](GameObject& child) { children.push_back(&child); });
    // The call must stay to the left of the ||. The other way round, the first child with a late
    // arrival would make the loop skip its remaining siblings in this pass.
    for (GameObject* child : children)
        found = PrepareLateArrivals(*child, count, told, visited) || found;
    return found;
}

// Objects already visited by one collection: links that disagree may reach one twice.
typedef std::unordered_set<const Object*> CollectedObjects;

// Takes the object out of persistence, through the manager if there is one and otherwise by
// clearing its flag, and then adds it to the batch. The batch does not look for duplicates, so
// callers first pass the object through the collected set.
void AppendForDeletion(Object& object, DynamicArray<Object*>& batch)
{
    if (object.IsPersistent())
    {
        if (IPersistentManager* manager = GetPersistentManagerInterface())
            manager->MakeObjectUnpersistent(object.GetInstanceID(), 1);
        else
            object.SetIsPersistent(false);
    }
    batch.push_back(&object);
}

bool IsDestroyedWithItsGameObject(const Transform& transform)
{
    // The game object being destroyed is not enough: only components in its list are collected, so
    // a transform missing from the list would outlive it and still needs its child list updated.
    GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsDestroying() &&
           gameObject->GetComponentIndex(&transform) >= 0;
}

// A transform about to be freed: its children that stay become roots, and a father that stays forgets
// it, so that no surviving object keeps its address.
void UnlinkDestroyedTransform(Transform& transform, DynamicArray<Object*>& batch,
                              CollectedObjects& collected);

// Children before their parent; each game object's components in list order, then the game object.
void CollectHierarchyForDeletion(GameObject& gameObject, DynamicArray<Object*>& batch,
                                 CollectedObjects& collected)
{
    // Marked before descending, which also ends the recursion when child links form a cycle.
    if (!collected.insert(&gameObject).second)
        return;
    if (gameObject.IsActivating())
    {
        // Survives as a root of its own.
        if (Transform* transform = gameObject.GetTransformPtr())
            transform->RemoveFromParent();
        LogCannotDestroyWhileActivating(gameObject);
        return;
    }
    // Two walks are needed to keep children ahead of their parent. The first collects the subtrees
    // below all owned transforms, the second appends this game object's own components. A root R
    // with component X and a child C with component Y gives the batch Y, C, X, R.
    ForEachOwnedComponent(gameObject,
                          [&](Component& component)
                          {
                              if (component.IsDerivedFrom(ClassID::Transform))
                                  UnlinkDestroyedTransform(static_cast<Transform&>(component), batch,
                                                           collected);
                          });
    ForEachOwnedComponent(gameObject,
                          [&](Component& component)
                          {
                              if (collected.insert(&component).second)
                                  AppendForDeletion(component, batch);
                          });
    AppendForDeletion(gameObject, batch);
}

void UnlinkDestroyedTransform(Transform& transform, DynamicArray<Object*>& batch, CollectedObjects& collected)
{
    // A surviving child leaves the list while it is walked.
    for (Transform* child : ResolvedChildren(transform))
    {
        if (GameObject* childObject = HierarchyChildObject(transform, *child))
            CollectHierarchyForDeletion(*childObject, batch, collected);
        else if (child->GetParent() == &transform)
            child->SetParentInternal(nullptr);
    }
    Transform* parent = transform.GetParent();
    // A father that goes in the same destruction is left as it is, since nothing will read its
    // child list afterwards; a surviving one has to drop this transform.
    if (parent != nullptr && !IsDestroyedWithItsGameObject(*parent))
        transform.RemoveFromParent();
}

void LogDestroyedMultipleTimes()
{
    LogEngineMessage("Destroying object multiple times. Don't use DestroyImmediate on the same object in "
                     "OnDisable or OnDestroy.",
                     0, "", __LINE__, kLogError, 0);
}

// The game object whose list holds the component although the component's link is null (a damaged
// stored link): every game object's records are compared by address or tagged instance ID, so that
// nothing is loaded. Null when no list holds it.
GameObject* FindComponentHolder(const Component& component)
{
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
    const uintptr_t address = reinterpret_cast<uintptr_t>(&component);
    // A record's raw word holds either an address or an instance ID with its lowest bit set. ID 10
    // is looked for as 11, and a negative ID is sign-extended to pointer width before the bit is
    // set.
    const uintptr_t tagged = uintptr_t(intptr_t(component.GetInstanceID())) | 1u;
    for (Object* object : gameObjects)
    {
        auto* gameObject = static_cast<GameObject*>(object);
        for (const GameObject::ComponentPair& record : gameObject->GetComponentContainerInternal())
            if (record.component.GetRawWord() == address || record.component.GetRawWord() == tagged)
                return gameObject;
    }
    return nullptr;
}

// Every refusal logs a message and leaves the component alive. The force flag skips only
// CanRemoveComponent, not the other checks. Once they have passed, the order is deactivate,
// notify, leave the game object's list, free.
void DestroyComponentChecked(Component& component, bool force)
{
    if (component.GetClassID() == ClassID::ScriptBehaviour && s_ScriptingHooks != nullptr &&
        s_ScriptingHooks->scriptBehaviourWillBeDestroyed != nullptr &&
        s_ScriptingHooks->scriptBehaviourWillBeDestroyed(component))
    {
        LogDestroyedMultipleTimes();
        return;
    }
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        // A list that still holds the component would keep its freed address: the link is mended and the
        // component leaves that list through the checks below.
        gameObject = FindComponentHolder(component);
        if (gameObject != nullptr)
            component.SetGameObjectInternal(gameObject);
    }
    // Held by no game object, so there is no list to leave and no other component that could
    // depend on it; it is told and freed directly.
    if (gameObject == nullptr)
    {
        component.OnWillDestroyComponent();
        DestroySingleObject(&component);
        return;
    }
    if (GetDisableImmediateDestruction())
    {
        LogEngineMessage(
            "Destroying components immediately is not permitted during physics trigger/contact, animation "
            "event callbacks or OnValidate. You must use Destroy instead.",
            0, "", __LINE__, kLogError, component.GetInstanceID());
        return;
    }
    // A hierarchy destruction collects this component into its own batch. Freeing it here as well,
    // for example from a callback, would free it twice.
    if (gameObject->IsDestroying())
    {
        LogDestroyedMultipleTimes();
        return;
    }
    if (gameObject->IsActivating())
    {
        LogEngineMessage("Cannot destroy Component while GameObject is being activated or deactivated.", 0,
                         "", __LINE__, kLogError, gameObject->GetInstanceID());
        return;
    }
    EngineString error;
    // Without its transform the game object and its children would be left with dangling links; the
    // transform goes only with its game object (which is not being destroyed here, see above).
    if (force && component.GetClassID() == ClassID::Transform)
        force = false;
    if (!force && !CanRemoveComponent(component, &error))
    {
        LogEngineMessage(error, 0, "", __LINE__, kLogError, component.GetInstanceID());
        return;
    }
    // Tested apart from CanRemoveComponent, which refuses only the exact Transform class. A
    // RectTransform is therefore refused here, with or without force.
    if (component.GetClassID() == ClassID::RectTransform)
    {
        LogEngineMessage(
            FormatString("Can't destroy RectTransform component of '%s'. If you want to destroy the game "
                         "object, please call 'Destroy' on the game object instead. Destroying the "
                         "RectTransform component is not allowed.",
                         gameObject->GetName()),
            0, "", __LINE__, kLogError, component.GetInstanceID());
        return;
    }

    // Read before the callbacks of Deactivate and OnWillDestroyComponent, either of which may
    // destroy the component. When the registry no longer gives the same object for this ID, the
    // work is done already and the pointer must not be used.
    int instanceID = component.GetInstanceID();
    if (gameObject->IsActiveInHierarchy())
    {
        component.Deactivate(kWillDestroySingleComponentDeactivate);
        if (Object::LookupInstanceID(instanceID) != &component)
            return;
    }
    component.OnWillDestroyComponent();
    if (Object::LookupInstanceID(instanceID) != &component)
        return;
    // Looked up only now, since the callbacks may have changed the list and with it the index. The
    // component leaves the list before it is freed, or the list would keep its address. When it
    // isn't found, that is logged and the component is still freed.
    int index = gameObject->GetComponentIndex(&component);
    if (index < 0)
        LogEngineMessage("Component Removing internal failure", 0, "", __LINE__, kLogError, 0);
    else
        gameObject->RemoveComponentAtIndex(index);
    DestroySingleObject(&component);
}

void DestroyGameObjectChecked(GameObject& gameObject)
{
    if (GetDisableImmediateDestruction())
    {
        LogEngineMessage(
            "Destroying GameObjects immediately is not permitted during physics trigger/contact, "
            "animation event callbacks or OnValidate. You must use Destroy instead.",
            0, "", __LINE__, kLogError, gameObject.GetInstanceID());
        return;
    }
    if (gameObject.IsDestroying())
    {
        LogDestroyedMultipleTimes();
        return;
    }
    if (gameObject.IsActivating())
    {
        LogCannotDestroyWhileActivating(gameObject);
        return;
    }
    // Destroying a child removes it from its father's child list. A father in the middle of
    // activation refuses that, even though this game object itself is not activating.
    if (Transform* transform = gameObject.GetTransformPtr())
    {
        Transform* parent = transform->GetParent();
        GameObject* parentObject = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
        if (parentObject != nullptr && parentObject->IsActivating())
        {
            LogCannotDestroyWhileActivating(gameObject);
            return;
        }
    }
    DestroyGameObjectHierarchy(gameObject);
}
} // namespace

void SetPreDestroyHook(PreDestroyHook hook)
{
    s_PreDestroyHook = hook;
}

PreDestroyHook GetPreDestroyHook()
{
    return s_PreDestroyHook;
}

void CallPreDestroyHook(GameObject& gameObject)
{
    if (s_PreDestroyHook != nullptr)
        s_PreDestroyHook(gameObject);
}

void SetComponentScriptingHooks(const ComponentScriptingHooks* hooks)
{
    s_ScriptingHooks = hooks;
}

const ComponentScriptingHooks* GetComponentScriptingHooks()
{
    return s_ScriptingHooks;
}

// Adding
// ----------------------------------------------------------------------------------------------------------

Component* AddComponentToGameObject(GameObject& gameObject, int classID, ScriptingClass* scriptClass,
                                    EngineString* error)
{
    // Cleared first, so that afterwards the string holds only what this call wrote; the creation
    // loop appends to it.
    if (error != nullptr)
        error->clear();
    ComponentsToAdd pending(kMemTempAlloc);
    ComponentsToAdd creation(kMemTempAlloc);
    // A refusal while planning returns before anything has been attached.
    if (!CollectComponentsToAdd(gameObject, classID, scriptClass, pending, creation, error))
        return nullptr;

    Component* component = nullptr;
    // The requested component is the last entry, so the pointer left after the loop is its result.
    // An entry that fails does not stop the loop: a failed requirement adds its text to the error
    // while the requested component may still be returned.
    for (const ComponentToAdd& entry : creation)
    {
        EngineString entryError;
        component = ProduceAndAttachComponent(gameObject, entry, &entryError);
        if (!entryError.empty() && error != nullptr)
            *error += entryError;
    }
    return component;
}

Component* AddComponent(GameObject& gameObject, int classID, ScriptingClass* scriptClass, EngineString* error)
{
    // Done before planning, because the checks and requirements there are asked with this same
    // script class.
    if (scriptClass != nullptr && s_ScriptingHooks != nullptr &&
        s_ScriptingHooks->ensureRuntimeScript != nullptr)
        s_ScriptingHooks->ensureRuntimeScript(scriptClass);
    return AddComponentToGameObject(gameObject, classID, scriptClass, error);
}

Component* AddComponentByName(GameObject& gameObject, const char* className, EngineString* error)
{
    const char* name = className != nullptr ? className : "";
    // Only the exact, case-sensitive prefix is cut: "KavraEngine.Foo" is looked up as "Foo". The
    // error texts below show the shortened name too.
    if (std::strncmp(name, kEngineNamespacePrefix, kEngineNamespacePrefixLength) == 0)
        name += kEngineNamespacePrefixLength;

    int classID = Object::StringToClassID(name);
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID::Component))
        return AddComponentToGameObject(gameObject, classID, nullptr, error);

    // Also reached when the name belongs to an engine class that is not a component, so a script
    // of the same name can still be added. Going through AddComponent gives the script its
    // ensureRuntimeScript call.
    if (s_ScriptingHooks != nullptr && s_ScriptingHooks->findScriptClassByName != nullptr)
        if (ScriptingClass* scriptClass = s_ScriptingHooks->findScriptClassByName(name))
            return AddComponent(gameObject, ClassID::ScriptBehaviour, scriptClass, error);

    // Both lookups have failed; the class ID tells whether the name is unknown or names an engine
    // class of the wrong kind.
    if (classID == -1)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

// The names must end with a null pointer, which is the only thing that stops the loop. If the
// first name is null, the argument list isn't read at all. A name that fails is logged and the
// next one is still tried.
void AddComponentsByNameV(GameObject& gameObject, const char* componentName, va_list names)
{
    for (const char* component = componentName; component != nullptr; component = va_arg(names, const char*))
    {
        EngineString error;
        if (AddComponentByName(gameObject, component, &error) == nullptr)
            LogEngineMessage(error, 0, "", __LINE__, kLogError, 0);
    }
}

void AddComponentsByName(GameObject& gameObject, const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    // The callee reads from the list, so its position is unspecified afterwards and only va_end
    // may follow.
    AddComponentsByNameV(gameObject, componentName, names);
    va_end(names);
}

GameObject* CreateGameObjectWithHideFlagsV(const char* name, bool activate, int hideFlags,
                                           const char* componentName, va_list names)
{
    // Null is returned only when the game object itself can't be produced. Components that can't
    // be added are logged, and the game object is returned without them.
    Object* produced = Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault);
    if (produced == nullptr)
        return nullptr;
    GameObject& gameObject = *static_cast<GameObject*>(produced);
    if (hideFlags != 0)
        gameObject.SetHideFlags(hideFlags);
    gameObject.Reset();
    gameObject.SetName(name);
    gameObject.OnAfterLoad(4);
    // Comes before the components are added, so with activate set they are attached to a game
    // object that was already activated.
    if (activate)
        gameObject.Activate();
    AddComponentsByNameV(gameObject, componentName, names);
    return &gameObject;
}

GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    GameObject* gameObject = CreateGameObjectWithHideFlagsV(name, activate, hideFlags, componentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithComponentsV(const char* name, const char* componentName, va_list names)
{
    return CreateGameObjectWithHideFlagsV(name, true, 0, componentName, names);
}

GameObject* CreateGameObject(const char* name, const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    // Variable arguments can't be passed on to another function with an ellipsis, so this calls
    // the va_list form, with activation on and no hide flags.
    GameObject* gameObject = CreateGameObjectWithHideFlagsV(name, true, 0, componentName, names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObjectWithComponents(const char* name, const char* componentName, ...)
{
    va_list names;
    va_start(names, componentName);
    GameObject* gameObject = CreateGameObjectWithHideFlagsV(name, true, 0, componentName, names);
    va_end(names);
    return gameObject;
}

// Removing
// ----------------------------------------------------------------------------------------------------------

EngineString GetComponentDisplayName(const Component& component)
{
    if (component.GetClassID() == ClassID::ScriptBehaviour && s_ScriptingHooks != nullptr &&
        s_ScriptingHooks->scriptDisplayClassName != nullptr)
        return s_ScriptingHooks->scriptDisplayClassName(component) + " (Script)";
    return EngineString(component.GetClassName().c_str());
}

namespace
{
// Components satisfying a requirement, the removed one included. Script components stand in for each
// other only when they run the same script class.
int CountSatisfying(const GameObject& gameObject, int required, const Component& removed)
{
    ScriptingClass* removedScript = ScriptClassOf(removed);
    // For an engine component any component derived from the required class is a full replacement,
    // so the plain count is enough.
    if (removed.GetClassID() != ClassID::ScriptBehaviour)
        return gameObject.CountDerivedComponents(required);
    int count = 0;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* other = gameObject.GetComponentPtrAtIndex(i);
        if (other == nullptr || !other->IsDerivedFrom(required))
            continue;
        // If the removed component runs script S and the other one script T, only the removed one
        // counts, giving 1; a second component running S gives 2. Components that are not script
        // behaviours count whenever they derive from the required class. When the removed
        // component's script class is unknown, no other script behaviour counts.
        if (other == &removed || other->GetClassID() != ClassID::ScriptBehaviour ||
            (removedScript != nullptr && ScriptClassOf(*other) == removedScript))
            ++count;
    }
    return count;
}
} // namespace

// Decides without changing the game object. False leaves the error untouched when the component
// has no game object or isn't in its list, so a caller that shows the text should start with an
// empty string. True clears the error.
bool CanRemoveComponent(Component& component, EngineString* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    if (component.GetClassID() == ClassID::Transform)
    {
        SetError(
            error,
            FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, "
                         "please call 'Destroy' on the game object instead. Destroying the transform "
                         "component is not allowed.",
                         gameObject->GetName()));
        return false;
    }

    // A component depends on the removed one when one of its required classes is satisfied by the removed
    // component and by no other component of the game object.
    EngineString dependents;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* other = gameObject->GetComponentPtrAtIndex(i);
        if (other == nullptr || other == &component)
            continue;
        for (int required : FindComponentRequirements(gameObject->GetComponentClassIDAtIndex(i)))
        {
            // The count includes the removed component, so 2 or more means another one remains to
            // meet the requirement, and 1 means that removal would leave it unmet.
            if (!component.IsDerivedFrom(required) || CountSatisfying(*gameObject, required, component) >= 2)
                continue;
            if (!dependents.empty())
                dependents += ", ";
            dependents += GetComponentDisplayName(*other);
            // One unmet requirement is enough; stopping here keeps a component with several of
            // them from being named more than once.
            break;
        }
    }
    if (!dependents.empty())
    {
        SetError(error, FormatString("Can't remove %s because %s depends on it",
                                     GetComponentDisplayName(component).c_str(), dependents.c_str()));
        return false;
    }
    if (error != nullptr)
        error->clear();
    return true;
}

// Destroying
// ---------------------------------------------------------------------------------------------------------

void DeleteObjectBatch(DynamicArray<Object*>& batch)
{
    // Every object is unregistered before the first one is freed, so none is still registered
    // while another member of the batch is being destroyed. The batch must hold no null and no
    // object twice, which the callers see to with their sets and lookups.
    ObjectRegistryLock lock;
    for (Object* object : batch)
        Object::UnregisterInstance(object);
    for (Object* object : batch)
        Object::DestroyAndFree(object);
}

void DeleteObjectsByInstanceID(const int* instanceIDs, size_t count)
{
    // A repeated ID would free its object twice.
    std::vector<int> sorted(instanceIDs, instanceIDs + count);
    // The sorted copy only answers whether any ID repeats, so the set is filled only when needed.
    // The IDs 7, 3, 7 sort to 3, 7, 7 and count as repeated; the loop then takes 7 and 3 and skips
    // the last, keeping the caller's order.
    std::sort(sorted.begin(), sorted.end());
    bool repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    std::unordered_set<int> seen;

    DynamicArray<Object*> batch(kMemGarbageCollector);
    batch.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (repeated && !seen.insert(instanceIDs[i]).second)
            continue;
        // IDs without a registered object are skipped. Nothing here notifies the objects or takes
        // them out of component and child lists, so a caller that needs this must do it
        // beforehand.
        if (Object* object = Object::LookupInstanceID(instanceIDs[i]))
            batch.push_back(object);
    }
    DeleteObjectBatch(batch);
}

// Destroys the game object with its subtree, except for parts that are being activated. The count
// is set to 0 first, so it stays 0 on a false result; on success it is the number of objects
// freed, components included. The checks for a disabled immediate destruction and for a game
// object already being destroyed are in DestroyGameObjectChecked, not here.
bool DestroyGameObjectHierarchy(GameObject& gameObject, int* objectCount)
{
    if (objectCount != nullptr)
        *objectCount = 0;
    if (gameObject.IsActivating())
    {
        LogCannotDestroyWhileActivating(gameObject);
        return false;
    }
    int instanceID = gameObject.GetInstanceID();
    gameObject.Deactivate(kWillDestroyGameObjectDeactivate);
    // Callbacks run by the deactivation may have destroyed the game object. Nothing is left to do
    // then, and the reference must not be used.
    if (Object::LookupInstanceID(instanceID) != &gameObject)
        return false;

    int count = 0;
    ToldComponents told;
    PrepareHierarchyForDestruction(gameObject, count, told);
    // A late arrival's own callbacks may add still more objects, so passes repeat until one finds
    // nothing new. The loop ends only once the callbacks stop adding.
    for (bool found = true; found;)
    {
        std::unordered_set<const GameObject*> visited;
        found = PrepareLateArrivals(gameObject, count, told, visited);
    }
    // Follows the preparation, so the callbacks there still run with the link to the father in
    // place, and comes before collecting, so that a surviving father no longer lists this
    // transform.
    if (Transform* transform = gameObject.GetTransformPtr())
        transform->RemoveFromParent(true);

    DynamicArray<Object*> batch(kMemGarbageCollector);
    batch.reserve(size_t(count));
    CollectedObjects collected;
    CollectHierarchyForDeletion(gameObject, batch, collected);
    if (objectCount != nullptr)
        *objectCount = int(batch.size());
    DeleteObjectBatch(batch);
    return true;
}

void DestroyObjectImmediateChecked(Object* object, bool force)
{
    if (object == nullptr)
        return;
    // The class picks the route: components and game objects have their own checks, asset bundles
    // are only reported and stay alive, and anything else is freed directly. The force flag has an
    // effect for components only.
    int classID = object->GetCachedClassID();
    if (Object::IsDerivedFromClassID(classID, ClassID::Component))
        DestroyComponentChecked(*static_cast<Component*>(object), force);
    else if (Object::IsDerivedFromClassID(classID, ClassID::GameObject))
        DestroyGameObjectChecked(*static_cast<GameObject*>(object));
    else if (Object::IsDerivedFromClassID(classID, ClassID::AssetBundle))
        LogEngineMessage(
            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an "
            "asset bundle.",
            0, "", __LINE__, kLogError, object->GetInstanceID());
    else
        DestroySingleObject(object);
}
