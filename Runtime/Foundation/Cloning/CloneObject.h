#pragma once

// Deep copies of engine objects through their stored form. A game object, or any of its components,
// is cloned with the whole hierarchy below the game object; references between the copied objects are
// redirected to the copies, references to anything else stay. Any other object is cloned alone.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Serialize/RemapPPtrTransfer.h"

class Object;
class GameObject;
class Transform;

// (source instance ID, clone instance ID) pairs, ascending by source ID, each source at most once.
class TempRemapTable
{
public:
    typedef std::pair<int32_t, int32_t> Pair;

    TempRemapTable() : m_Pairs(kMemTempAlloc) {}

    void Reserve(size_t count) { m_Pairs.reserve(count); }
    // Inserted at its sorted place; a source already present is left as it is.
    void Insert(int32_t sourceID, int32_t cloneID);
    // The clone's ID, or 0 when sourceID is not a source.
    int32_t FindClone(int32_t sourceID) const;
    bool Contains(int32_t sourceID) const;
    size_t size() const { return m_Pairs.size(); }
    const Pair* begin() const { return m_Pairs.begin(); }
    const Pair* end() const { return m_Pairs.end(); }

private:
    const Pair* LowerBound(int32_t sourceID) const;

    DynamicArray<Pair> m_Pairs;
};

// Sources in the table become their clones; every other ID is returned unchanged.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, TransferMetaFlags metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// Clones, appends "(Clone)" to the name and awakens (mode 4); null for an abstract class.
Object* CloneObject(Object& source);
// Clones, renames, places the clone's transform (when it has one) at the world pose, then awakens.
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation);
// InstantiateObject without the awake step; the caller runs AwakeAndActivateClonedObjects(table).
Object* InstantiateWithoutAwake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                TempRemapTable& table);

// The steps, for callers that need them apart.
Object* CloneObjectImpl(Object& source, TempRemapTable& table);
void CollectAndProduceClones(Object& source, TempRemapTable& table);
// Gives the clone's transform (null when transform is null); the clone root has no father.
Transform* CloneGameObjectHierarchy(GameObject& gameObject, Transform* transform, TempRemapTable& table);
// A fresh run-time object of the source's class; null for an abstract class.
Object* ProduceClone(Object& source);
// Clears every clone's hide flags and runs their after-load step with mode 4.
void AwakeAndActivateClonedObjects(const TempRemapTable& table);

// Filled by the scripting bridge: gives a freshly produced script behaviour clone the source's script
// (or script class) so that reading the data finds the same fields.
typedef void (*SetupCloneScriptFunction)(Object& source, Object& clone);
void SetSetupCloneScriptFunction(SetupCloneScriptFunction function);
SetupCloneScriptFunction GetSetupCloneScriptFunction();

// Filled by the loading code with its after-load queue (categories by class). Until then the clones are
// awakened in table order.
typedef void (*AwakeClonedObjectsFunction)(const int* instanceIDs, size_t count, int awakeMode);
void SetAwakeClonedObjectsFunction(AwakeClonedObjectsFunction function);
AwakeClonedObjectsFunction GetAwakeClonedObjectsFunction();
