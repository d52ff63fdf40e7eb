#pragma once

// SubstanceArchive (class 184): one package of procedural graphs, kept as the procedural-texture kit reads
// it. Procedural materials name their graph in it by prototype name; the linker pushes the package into the
// kit's linker and may keep the linked result per prototype name here, so that copies of a material reuse
// it. Linked blocks are allocated with alignment 32 under the "Substance" memory label and owned by the
// archive until it is destroyed.
//
// The batch state (pushed flag, prototype names of the current link batch) and the linked-data store are
// touched only by the procedural worker's link batch; they are not locked.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"

class SubstanceArchive : public NamedObject
{
    DECLARE_OBJECT_CLASS(SubstanceArchive, NamedObject)

    SubstanceArchive(MemoryLabel label, ObjectCreateMode mode);
    ~SubstanceArchive() override;

    // Stored form after the name: "m_PackageData" (a "vector" of "UInt8": int32 count, bytes), then
    // alignment to 4. The reference pass is the name's.
    DECLARE_OBJECT_SERIALIZE()

    // Null when the package is empty.
    const uint8_t* GetPackageData() const { return m_PackageData.empty() ? nullptr : m_PackageData.data(); }
    size_t GetPackageSize() const { return m_PackageData.size(); }
    // For archives made in code (tools and tests); loaded archives read theirs with the object.
    void SetPackageData(const uint8_t* data, size_t size);

    bool HasLinkedData(const EngineString& prototypeName) const;
    // Null when absent.
    const uint8_t* GetLinkedData(const EngineString& prototypeName) const;
    // Keeps a copy of the linked data under the prototype name. False, with a warning, when the name has
    // data already (the first block stays) or the copy can not be allocated.
    bool SaveLinkedData(const EngineString& prototypeName, const void* data, size_t size);

    // Link-batch state (the linker's).
    bool IsPushedInBatch() const { return m_PushedInBatch; }
    void SetPushedInBatch(bool pushed) { m_PushedInBatch = pushed; }
    bool IsInBatch(const EngineString& prototypeName) const
    {
        return m_BatchPrototypeNames.count(prototypeName) != 0;
    }
    void AddToBatch(const EngineString& prototypeName) { m_BatchPrototypeNames.insert(prototypeName); }
    void ClearBatchState();

private:
    DynamicArray<uint8_t> m_PackageData; // label DynamicArray
    bool m_PushedInBatch = false;
    std::set<EngineString> m_BatchPrototypeNames;
    std::map<EngineString, void*> m_LinkedData;
};
