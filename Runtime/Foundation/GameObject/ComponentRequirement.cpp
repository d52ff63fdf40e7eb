/*
 * Answers which component classes need, exclude or may repeat one another on a game object. Rules
 * are written as class names and turned into class IDs when the table is built, which the first
 * query does on demand. The left class of each pair is expanded to its derived classes, while the
 * right one is stored as written, so callers compare it with a derived-from test. All queries
 * share one heap-allocated table, and a rebuild or reset empties it, which ends the life of list
 * references handed out earlier.
 */
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"

#include <algorithm>
#include <map>
#include <set>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

namespace
{
typedef ComponentClassIDList ClassIDList;
typedef std::map<int, ClassIDList, std::less<int>,
                 StlAllocator<std::pair<const int, ClassIDList>, kMemResource>>
    ClassIDListMap;
typedef std::set<int, std::less<int>, StlAllocator<int, kMemResource>> ClassIDSet;

struct RequirementTable
{
    ClassIDListMap requirements;
    ClassIDListMap conflicts;
    ClassIDSet multipleInclusion;
    // Tells an unbuilt table from a built one whose containers happen to be empty, as they are
    // when none of the named classes is registered.
    bool built = false;
};
RequirementTable* s_Table = nullptr;

StaticInitCleanupRegistration s_TableRegistration(&InitializeComponentRequirementTable,
                                                  &CleanupComponentRequirementTable, 0);

RequirementTable& Table()
{
    // Created on demand, so a query or registration that comes before the start-up call still
    // finds a table.
    if (s_Table == nullptr)
        s_Table = KAVRA_NEW(RequirementTable, kMemResource)();
    return *s_Table;
}

// Inserts value into every list of class A and of its derived classes (abstract ones included).
void AddPair(ClassIDListMap& map, const char* nameA, const char* nameB)
{
    int a = Object::StringToClassID(nameA);
    int b = Object::StringToClassID(nameB);
    // A pair counts only when both classes are registered; a build without one of them simply
    // lacks the rule.
    if (a == -1 || b == -1)
        return;
    std::vector<int> classes;
    Object::FindAllDerivedClasses(a, classes, false);
    // The class itself must get the rule too, so it is added when the derived-class search did not
    // return it.
    if (std::find(classes.begin(), classes.end(), a) == classes.end())
        classes.push_back(a);
    for (int classID : classes)
    {
        ClassIDList& list = map[classID];
        // Keeps each list sorted and free of duplicates, even when a class inherits the same rule
        // from several pairs. With {4, 20, 54}, adding 20 finds 20 and changes nothing, while
        // adding 33 stops at 54 and inserts before it.
        auto position = std::lower_bound(list.begin(), list.end(), b);
        if (position == list.end() || *position != b)
            list.insert(position, b);
    }
}

// Exact classes only; a name that is not registered adds nothing.
void AddMultipleInclusion(const char* name)
{
    int classID = Object::StringToClassID(name);
    if (classID != -1)
        Table().multipleInclusion.insert(classID);
}

void RegisterRequirements()
{
    ClassIDListMap& requires_ = Table().requirements;
    ClassIDListMap& conflicts = Table().conflicts;

    AddPair(requires_, "Renderer", "Transform");
    AddPair(requires_, "MeshFilter", "Transform");
    AddPair(requires_, "ParticleAnimator", "Transform");
    AddPair(requires_, "EllipsoidParticleEmitter", "Transform");
    AddPair(requires_, "WorldParticleCollider", "Transform");
    AddPair(requires_, "ParticleSystem", "Transform");
    AddPair(requires_, "ParticleSystemRenderer", "Transform");
    AddPair(requires_, "Camera", "Transform");
    AddPair(requires_, "Light", "Transform");
    AddPair(requires_, "SpriteRenderer", "Transform");
    AddPair(requires_, "Rigidbody", "Transform");
    AddPair(requires_, "Rigidbody2D", "Transform");
    AddPair(requires_, "Collider2D", "Transform");
    AddPair(requires_, "Joint2D", "Transform");
    AddMultipleInclusion("SpringJoint2D");
    AddMultipleInclusion("DistanceJoint2D");
    AddMultipleInclusion("HingeJoint2D");
    AddMultipleInclusion("SliderJoint2D");
    AddMultipleInclusion("WheelJoint2D");
    AddPair(requires_, "Joint2D", "Rigidbody2D");
    AddPair(requires_, "GUIElement", "Transform");
    AddPair(requires_, "AudioSource", "Transform");
    AddPair(requires_, "AudioListener", "Transform");
    AddPair(requires_, "AudioReverbZone", "Transform");
    // The required class may be a base class: the stored ID is that of AudioBehaviour itself, and
    // it is not expanded to the classes derived from it.
    AddPair(requires_, "AudioLowPassFilter", "AudioBehaviour");
    AddPair(requires_, "AudioEchoFilter", "AudioBehaviour");
    AddPair(requires_, "AudioDistortionFilter", "AudioBehaviour");
    AddPair(requires_, "AudioReverbFilter", "AudioBehaviour");
    AddPair(requires_, "AudioHighPassFilter", "AudioBehaviour");
    AddPair(requires_, "AudioChorusFilter", "AudioBehaviour");
    AddPair(requires_, "TextMesh", "Transform");
    AddPair(requires_, "TextMesh", "MeshRenderer");
    AddPair(requires_, "Collider", "Transform");
    AddPair(requires_, "Joint", "Rigidbody");
    AddPair(requires_, "ConstantForce", "Rigidbody");
    AddPair(requires_, "FlareLayer", "Camera");
    AddPair(requires_, "GUILayer", "Camera");
    AddPair(requires_, "Halo", "Transform");
    AddPair(requires_, "Canvas", "RectTransform");
    AddPair(requires_, "Cloth", "Transform");
    AddPair(requires_, "ClothRenderer", "InteractiveCloth");
    AddPair(requires_, "SkinnedCloth", "SkinnedMeshRenderer");

    // Conflicts are entered in both directions because a query looks only under the class it is
    // asked about. With one direction missing, the outcome would depend on which component was
    // added first.
    AddPair(conflicts, "MeshFilter", "SpriteRenderer");
    AddPair(conflicts, "MeshRenderer", "SpriteRenderer");
    AddPair(conflicts, "SpriteRenderer", "MeshFilter");
    AddPair(conflicts, "SpriteRenderer", "MeshRenderer");
    // Four classes against three give 12 pairs in each direction, and each pair then spreads to
    // the derived classes of its left side.
    const char* const physics3D[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};
    const char* const physics2D[] = {"Rigidbody2D", "Collider2D", "Joint2D"};
    for (const char* a : physics3D)
        for (const char* b : physics2D)
            AddPair(conflicts, a, b);
    for (const char* a : physics2D)
        for (const char* b : physics3D)
            AddPair(conflicts, a, b);

    // Names here are not expanded, so every concrete class that may repeat needs its own entry.
    // Listing a base class would not allow its derived classes to repeat.
    const char* const multiple[] = {
        "HingeJoint",    "FixedJoint",     "CharacterJoint",   "ConfigurableJoint", "SpringJoint",
        "AudioSource",   "OffMeshLink",    "Skybox",           "ScriptBehaviour",   "NetworkView",
        "BoxCollider",   "SphereCollider", "CapsuleCollider",  "MeshCollider",      "CircleCollider2D",
        "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D"};
    for (const char* name : multiple)
        AddMultipleInclusion(name);
}

RequirementTable& BuiltTable()
{
    RequirementTable& table = Table();
    if (!table.built)
        BuildComponentRequirementTable();
    return table;
}
} // namespace

void BuildComponentRequirementTable()
{
    RequirementTable& table = Table();
    table.built = true;
    // Emptied before filling, so a rebuild keeps no IDs from an earlier state of the class
    // registry.
    table.requirements.clear();
    table.conflicts.clear();
    table.multipleInclusion.clear();
    RegisterRequirements();
}

void ResetComponentRequirementTable()
{
    if (s_Table == nullptr)
        return;
    s_Table->built = false;
    s_Table->requirements.clear();
    s_Table->conflicts.clear();
    s_Table->multipleInclusion.clear();
}

const ComponentClassIDList& FindComponentRequirements(int classID)
{
    // The index operator inserts an empty list for a class without rules, so there is always a
    // list to refer to. Map nodes do not move when other keys are added, so the reference survives
    // further queries but not a rebuild or reset. The query can therefore change the map.
    return BuiltTable().requirements[classID];
}

const ComponentClassIDList& FindConflictingComponents(int classID)
{
    return BuiltTable().conflicts[classID];
}

bool DoesComponentAllowMultipleInclusion(int classID)
{
    const ClassIDSet& set = BuiltTable().multipleInclusion;
    return set.find(classID) != set.end();
}

void InitializeComponentRequirementTable()
{
    Table();
}

void CleanupComponentRequirementTable()
{
    KAVRA_DELETE(s_Table, kMemResource);
    // With the pointer null, a later query would create and build a fresh table instead of using
    // the deleted one.
    s_Table = nullptr;
}
