/*
 * Holds a package's bytes and the linked blocks made from it. The bytes arrive through Transfer or
 * SetPackageData; SaveLinkedData copies each linked result into a block of its own, and
 * GetLinkedData lends out a pointer to that block without giving up ownership. The destructor
 * first makes the procedural system let go of the archive, then detaches the materials, and only
 * then frees the blocks.
 */
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/SubstanceSystem.h"

SubstanceArchive::SubstanceArchive(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}

SubstanceArchive::~SubstanceArchive()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
    {
        // The worker may need the registry (an input texture) to finish the computation being waited for.
        UnlockObjectRegistry();
        system->ForgetArchive(this);
        // The registry lock is held on entry, so it is taken back before the object search and is
        // still held when the destructor returns.
        LockObjectRegistry();
        // Materials of this package keep their linked handles (the kit copied the data) but link no more.
        std::vector<Object*> materials;
        Object::FindAllDerivedObjects(ClassID::ProceduralMaterial, &materials, false);
        for (Object* object : materials)
        {
            auto* material = static_cast<ProceduralMaterial*>(object);
            if (material->GetArchive() == this)
                material->SetArchive(nullptr);
        }
    }
    for (auto& [name, block] : m_LinkedData)
        FreeLabeled(block, kMemSubstance);
    m_LinkedData.clear();
    ClearBatchState();
}

template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The package holds bytes and no references, so a remapping pass has nothing to do here.
    if constexpr (!TransferFunction::IsRemappingReferences())
    {
        transfer.Transfer(m_PackageData, "m_PackageData");
        transfer.Align();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

void SubstanceArchive::SetPackageData(const uint8_t* data, size_t size)
{
    // With size 0 the data pointer is not looked at and may be null.
    if (size == 0)
        m_PackageData.clear();
    else
        m_PackageData.assign(data, data + size);
}

bool SubstanceArchive::HasLinkedData(const EngineString& prototypeName) const
{
    return m_LinkedData.count(prototypeName) != 0;
}

const uint8_t* SubstanceArchive::GetLinkedData(const EngineString& prototypeName) const
{
    // A lookup with find adds no entry for an absent name, which would make HasLinkedData answer
    // true.
    const auto found = m_LinkedData.find(prototypeName);
    return found != m_LinkedData.end() ? static_cast<const uint8_t*>(found->second) : nullptr;
}

bool SubstanceArchive::SaveLinkedData(const EngineString& prototypeName, const void* data, size_t size)
{
    // Handle records may point into the first block, so it is neither replaced nor freed here.
    if (HasLinkedData(prototypeName))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    void* block =
        AllocateLabeled(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (block == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    if (size != 0)
        std::memcpy(block, data, size);
    m_LinkedData[prototypeName] = block;
    return true;
}

void SubstanceArchive::ClearBatchState()
{
    m_PushedInBatch = false;
    m_BatchPrototypeNames.clear();
}
