/*
 * Owns a scene's baked occlusion block and tells the renderer scene when to rebuild from it.
 * Stored bytes and bytes given by code both go through LoadData, which drops the old block before
 * it tries the new one. While reading, Transfer only fills this object; OnAfterLoad then marks the
 * renderer scene dirty, and SetOcclusionData does so itself.
 */
#include "Runtime/Camera/SceneSettings.h"

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogAssert.h"

SceneSettings::SceneSettings(MemoryLabel label, ObjectCreateMode mode)
    : LevelGameManager(label, mode), m_PVSObjectsArray(kMemDynamicArray), m_PVSPortalsArray(kMemDynamicArray)
{
}

SceneSettings::~SceneSettings()
{
    FreeData();
}

void SceneSettings::OnAfterLoad(int mode)
{
    Super::OnAfterLoad(mode);
    if (RendererScene* scene = GetRendererScenePtr())
        scene->MarkOcclusionDirty();
}

void SceneSettings::FreeData()
{
    if (m_OcclusionData == nullptr)
        return;
    // Never leave the renderer scene pointing at freed data.
    RendererScene* scene = GetRendererScenePtr();
    // A renderer scene that uses some other block is left alone.
    if (scene != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->MarkOcclusionDirty();
    occlusion::Free(m_OcclusionData);
}

bool SceneSettings::LoadData(const uint8_t* bytes, size_t size)
{
    // The old block goes first, so refused or deprecated bytes leave no data at all rather than
    // the previous block.
    FreeData();
    // No bytes is a valid state, a scene without baked occlusion, and so counts as success.
    if (bytes == nullptr || size == 0)
        return true;
    const char* reason = nullptr;
    occlusion::Data* data = occlusion::LoadOcclusionData(bytes, size, &reason);
    if (data == nullptr)
    {
        ErrorFormatObject(GetInstanceID(),
                          "SceneSettings: the occlusion culling data cannot be loaded (%s); the scene is culled "
                          "without occlusion.",
                          reason != nullptr ? reason : "unknown reason");
        return false;
    }
    if (occlusion::IsDeprecated(data))
    {
        WarningStringObject(
            "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.",
            GetInstanceID());
        // The deprecated block did load, so it has to be freed here; only a refusal by the kit
        // returns false.
        occlusion::Free(data);
        return true;
    }
    m_OcclusionData = data;
    return true;
}

bool SceneSettings::SetOcclusionData(const void* bytes, size_t size)
{
    const bool loaded = LoadData(static_cast<const uint8_t*>(bytes), size);
    // Marked even after a failed load, because the previous block is gone by then.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->MarkOcclusionDirty();
    return loaded;
}

template <class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The data block is the kit's, byte for byte: read into a temporary array and loaded from there,
    // written from the loaded block's own bytes.
    DynamicArray<uint8_t> bytes(kMemDynamicArray);
    if constexpr (TransferFunction::IsWriting())
    {
        // Without data the array stays empty, which LoadData reads back as no data.
        const uint32_t size = occlusion::GetDataSize(m_OcclusionData);
        if (size > 0)
        {
            const uint8_t* source = occlusion::GetDataBytes(m_OcclusionData);
            bytes.assign(source, source + size);
        }
    }
    transfer.Transfer(bytes, "m_PVSData");
    // The byte array can have any length, so the position is aligned before the references, in
    // reading and writing alike.
    transfer.Align();
    // A failed load does not stop the transfer: the two lists behind the data are still read.
    if constexpr (TransferFunction::IsReading())
        LoadData(bytes.data(), bytes.size());
    // The references are always read element by element into owned arrays, so that stored
    // (file, path) pairs go through the reader's remapping.
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

SceneSettings* GetSceneSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kSceneSettings);
    // The class is checked before the static cast, which does no check of its own.
    if (manager == nullptr || manager->GetClassID() != ClassID::SceneSettings)
        return nullptr;
    return static_cast<SceneSettings*>(manager);
}
