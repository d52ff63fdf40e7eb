#pragma once

// SceneSettings (class 29): the per-scene manager (manager-context slot 17) that carries the scene's
// baked occlusion data: the occlusion kit's data block and the two lists that tie the data's objects to
// renderers and its gates to occlusion portals. Object i of the data has a user index u: entry u of the
// renderer list is its renderer. Gate g has a user index v: entry v - (renderer count) of the portal list
// is its portal. Loading marks the renderer scene for an occlusion rebuild; destruction takes the data
// away from the renderer scene before freeing it. Its class callbacks create and destroy the renderer
// scene.

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"

namespace occlusion
{
struct Data;
}
class OcclusionPortal;

class SceneSettings : public LevelGameManager
{
    DECLARE_OBJECT_CLASS(SceneSettings, LevelGameManager)

    using RendererList = DynamicArray<PPtr<Renderer>>;
    using PortalList = DynamicArray<PPtr<OcclusionPortal>>;

    SceneSettings(MemoryLabel label, ObjectCreateMode mode);
    // Marks the renderer scene dirty when it uses this object's data, then frees the data.
    ~SceneSettings() override;

    // The manager's step, then the renderer scene rebuilds its occlusion state before the next camera.
    void OnAfterLoad(int mode) override;

    // Stored form after the manager's (nothing): "m_PVSData" (bytes, then aligned), "m_PVSObjectsArray",
    // "m_PVSPortalsArray". Reading data the kit refuses logs an error naming this object and keeps none
    // (frustum culling only); data of the deprecated format logs the rebake warning and keeps none.
    DECLARE_OBJECT_SERIALIZE()

    const occlusion::Data* GetOcclusionData() const { return m_OcclusionData; }
    const RendererList& GetPVSObjectsArray() const { return m_PVSObjectsArray; }
    const PortalList& GetPVSPortalsArray() const { return m_PVSPortalsArray; }

    // Code and tests: a data block (loaded like the stored form's) and the two lists; marks the renderer
    // scene dirty. False when the kit refuses the block (the error is logged, no data kept).
    bool SetOcclusionData(const void* bytes, size_t size);
    void SetPVSObjectsArray(const RendererList& list) { m_PVSObjectsArray = list; }
    void SetPVSPortalsArray(const PortalList& list) { m_PVSPortalsArray = list; }

private:
    // Frees the current data and loads the bytes (empty: no data); the deprecated warning or the refusal
    // error as the stored form describes.
    bool LoadData(const uint8_t* bytes, size_t size);
    void FreeData();

    occlusion::Data* m_OcclusionData = nullptr;
    RendererList m_PVSObjectsArray;
    PortalList m_PVSPortalsArray;
};

// The active scene settings (manager-context slot 17), or null.
SceneSettings* GetSceneSettingsPtr();
