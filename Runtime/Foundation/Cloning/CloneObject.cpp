/*
 * Copies objects in three stages. First an empty clone is made for each object to be copied and
 * paired with its source by instance ID in a table; then each source is written to a memory stream
 * and read back into its clone; last the clones are awakened. The table has to be complete before
 * any data is copied, because a reference can point at any object of the set. The table passes
 * between the stages, so a caller can do its own work, such as placing the clone, before the
 * awakening.
 */
#include "Runtime/Foundation/Cloning/CloneObject.h"

#include <string>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Cloning/BlockMemoryCacheWriter.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Serialize/FileCachers.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"

namespace
{
constexpr size_t kInitialTableCapacity = 64;
constexpr int kCloneAwakeMode = 4;

SetupCloneScriptFunction s_SetupCloneScript = nullptr;
AwakeClonedObjectsFunction s_AwakeClonedObjects = nullptr;

void AwakeInTableOrder(const int* instanceIDs, size_t count, int awakeMode)
{
    // Each ID is looked up just before its call, so one that no longer resolves after an earlier
    // OnAfterLoad is skipped.
    for (size_t i = 0; i < count; ++i)
        if (Object* object = Object::LookupInstanceID(instanceIDs[i]))
            object->OnAfterLoad(awakeMode);
}

void AppendCloneSuffix(Object& clone)
{
    std::string name = clone.GetName();
    name += "(Clone)";
    clone.SetName(name.c_str());
}

int IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
} // namespace

void SetSetupCloneScriptFunction(SetupCloneScriptFunction function)
{
    s_SetupCloneScript = function;
}

SetupCloneScriptFunction GetSetupCloneScriptFunction()
{
    return s_SetupCloneScript;
}

void SetAwakeClonedObjectsFunction(AwakeClonedObjectsFunction function)
{
    s_AwakeClonedObjects = function;
}

AwakeClonedObjectsFunction GetAwakeClonedObjectsFunction()
{
    return s_AwakeClonedObjects;
}

// Remap table
// -------------------------------------------------------------------------------------------------------------

const TempRemapTable::Pair* TempRemapTable::LowerBound(int32_t sourceID) const
{
    // Binary search for the first pair whose source is not below sourceID, or end() when there is
    // none. With sources 10, 20, 30 and a search for 20, the middle entry 20 narrows the range to
    // the first entry, 10 is then passed over, and the result is the entry 20.
    const Pair* first = m_Pairs.begin();
    size_t count = m_Pairs.size();
    while (count > 0)
    {
        size_t half = count / 2;
        if (first[half].first < sourceID)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
        {
            count = half;
        }
    }
    return first;
}

void TempRemapTable::Insert(int32_t sourceID, int32_t cloneID)
{
    const Pair* position = LowerBound(sourceID);
    if (position != m_Pairs.end() && position->first == sourceID)
        return;
    // insert takes a mutable iterator, so the const position is carried over as an index.
    size_t index = size_t(position - m_Pairs.begin());
    m_Pairs.insert(m_Pairs.begin() + index, Pair(sourceID, cloneID));
}

int32_t TempRemapTable::FindClone(int32_t sourceID) const
{
    const Pair* position = LowerBound(sourceID);
    return position != m_Pairs.end() && position->first == sourceID ? position->second : 0;
}

bool TempRemapTable::Contains(int32_t sourceID) const
{
    const Pair* position = LowerBound(sourceID);
    return position != m_Pairs.end() && position->first == sourceID;
}

int32_t RemapFunctorTempRemapTable::GenerateInstanceID(int32_t instanceID, TransferMetaFlags /*metaFlags*/)
{
    // Contains is asked first because a 0 from FindClone does not tell an absent source from one
    // paired with 0, and an absent ID must come back unchanged.
    return m_Table.Contains(instanceID) ? m_Table.FindClone(instanceID) : instanceID;
}

// Producing the clones
// -----------------------------------------------------------------------------------------------------

Object* ProduceClone(Object& source)
{
    Object* clone = Object::CreateByClassID(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    if (clone == nullptr)
        return nullptr;
    if (s_SetupCloneScript != nullptr && clone->IsDerivedFrom(ClassID::ScriptBehaviour))
        s_SetupCloneScript(source, *clone);
    return clone;
}

// Works depth first: the game object, its components, then each child with the same table. The
// links between clones are set by hand here, since no data has been copied yet. A null result does
// not mean that nothing was cloned: objects made before the return stay in the table and are
// filled and awakened with the rest.
Transform* CloneGameObjectHierarchy(GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    auto* clone = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    table.Insert(gameObject.GetInstanceID(), clone->GetInstanceID());

    GameObject::Container& components = clone->GetComponentContainerInternal();
    components.reserve(size_t(gameObject.GetComponentCount()));
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        // Empty slots and components that could not be produced are left out, so at this stage the
        // clone's list can be shorter than the source's and its indices can differ.
        if (component == nullptr)
            continue;
        auto* componentClone = static_cast<Component*>(ProduceClone(*component));
        if (componentClone == nullptr)
            continue;
        GameObject::ComponentPair entry;
        entry.classID = gameObject.GetComponentClassIDAtIndex(i);
        entry.component = LazyPtr<Component>(componentClone);
        components.push_back(entry);
        componentClone->SetGameObjectInternal(clone);
        table.Insert(component->GetInstanceID(), componentClone->GetInstanceID());
    }

    if (transform == nullptr)
        return nullptr;
    // Asked for only after the loop above, which has put the component clones into the container.
    Transform* cloneTransform = clone->GetTransformPtr();
    if (cloneTransform == nullptr)
        return nullptr;
    Transform::Children& children = cloneTransform->GetChildrenInternal();
    children.reserve(transform->GetChildrenCount());
    for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
    {
        Transform* child = transform->GetChildrenInternal()[i].Get();
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        Transform* childClone = CloneGameObjectHierarchy(*childObject, child, table);
        if (childClone == nullptr)
            continue;
        // Both directions are linked, child to parent and parent to child, and children keep the
        // source's order.
        childClone->SetParentInternal(cloneTransform);
        children.push_back(LazyPtr<Transform>(childClone));
    }
    return cloneTransform;
}

void CollectAndProduceClones(Object& source, TempRemapTable& table)
{
    table.Reserve(kInitialTableCapacity);
    GameObject* root = nullptr;
    // A component leads to its own game object, not to the top of the hierarchy, so parents and
    // siblings of that object are not copied. A component without a game object is cloned alone,
    // like any other object.
    if (source.IsDerivedFrom(ClassID::GameObject))
        root = static_cast<GameObject*>(&source);
    else if (source.IsDerivedFrom(ClassID::Component))
        root = static_cast<Component&>(source).GetGameObjectPtr();

    if (root != nullptr)
        CloneGameObjectHierarchy(*root, root->GetTransformPtr(), table);
    else
        table.Insert(source.GetInstanceID(), IDOf(ProduceClone(source)));
}

// Copying through the stored form
// ----------------------------------------------------------------------------------------------

Object* CloneObjectImpl(Object& source, TempRemapTable& table)
{
    // Fills the whole table first. The loop below walks the table's storage by pointer, so nothing
    // may be inserted while it runs.
    CollectAndProduceClones(source, table);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    RemapPPtrTransfer remap(kTransferInMemoryCopy, true);
    remap.SetGenerateIDFunctor(&functor);

    // Pairs come in order of source ID, not of hierarchy. That is enough, because redirecting a
    // reference needs only the ID of the other clone, not its data.
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* original = DereferenceInstanceID(pair.first);
        Object* clone = DereferenceInstanceID(pair.second);
        if (original == nullptr || clone == nullptr)
            continue;

        BinaryWriteTransfer write;
        write.BeginTransfer(writer, kTransferInMemoryCopy);
        original->VirtualTransferWrite(write);
        write.EndTransfer();

        // The length is the one recorded by CompleteWriting and the block pointers may change
        // while writing grows the list, so the write has to end before the blocks are wrapped for
        // reading.
        MemoryCacherReadBlocks blocks(writer.GetBlocks(), writer.GetFileLength(),
                                      BlockMemoryCacheWriter::kBlockSize);
        BinaryReadTransfer read;
        read.BeginTransfer(blocks, 0, writer.GetFileLength(), kTransferInMemoryCopy);
        clone->VirtualTransferRead(read);
        read.EndTransfer();

        // Has to follow the read, which brings in references still holding source IDs. With the
        // pair (10, 50), a reference to 10 becomes 50, while one to 99, which is not in the table,
        // stays 99.
        clone->VirtualTransferRemapPPtrs(remap);
    }
    // For a component source this is the clone of that component, although its whole game object
    // was copied.
    return DereferenceInstanceID(table.FindClone(source.GetInstanceID()));
}

void AwakeAndActivateClonedObjects(const TempRemapTable& table)
{
    DynamicArray<int> clones(kMemTempAlloc);
    clones.reserve(table.size());
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* clone = DereferenceInstanceID(pair.second);
        if (clone == nullptr)
            continue;
        // Flags are cleared on all clones before the first is awakened, so no after-load step
        // meets a clone still carrying the source's flags.
        clone->SetHideFlags(kHideFlagsNone);
        clones.push_back(pair.second);
    }
    AwakeClonedObjectsFunction awake =
        s_AwakeClonedObjects != nullptr ? s_AwakeClonedObjects : &AwakeInTableOrder;
    awake(clones.data(), clones.size(), kCloneAwakeMode);
}

Object* CloneObject(Object& source)
{
    TempRemapTable table;
    // The name is changed before the awakening, so after-load code already sees the final one.
    Object* clone = CloneObjectImpl(source, table);
    if (clone != nullptr)
        AppendCloneSuffix(*clone);
    AwakeAndActivateClonedObjects(table);
    return clone;
}

Object* InstantiateWithoutAwake(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                TempRemapTable& table)
{
    Object* clone = CloneObjectImpl(source, table);
    if (clone == nullptr)
        return nullptr;
    // The pose goes to the transform of the clone's game object, also when the source was a
    // component. An object with neither gets the new name but no pose.
    Transform* transform = nullptr;
    if (clone->IsDerivedFrom(ClassID::Component))
    {
        if (GameObject* gameObject = static_cast<Component*>(clone)->GetGameObjectPtr())
            transform = gameObject->GetTransformPtr();
    }
    else if (clone->IsDerivedFrom(ClassID::GameObject))
    {
        transform = static_cast<GameObject*>(clone)->GetTransformPtr();
    }
    AppendCloneSuffix(*clone);
    if (transform != nullptr)
    {
        // A RectTransform runs its after-load step here, in mode 0, before the pose is written;
        // any other transform goes without this extra step.
        if (transform->GetClassID() == ClassID::RectTransform)
            transform->OnAfterLoad(0);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return clone;
}

Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    Object* clone = InstantiateWithoutAwake(source, position, rotation, table);
    // Runs even when the clone is null, since the table can still hold other clones that were
    // produced.
    AwakeAndActivateClonedObjects(table);
    return clone;
}
