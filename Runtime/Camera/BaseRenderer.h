#pragma once

// The interface through which culling, shadows and the render loops reach anything that draws: the
// Renderer component (which places this part after its Component part) and the intermediate renderers.
// A renderer keeps a copy of its transform (world matrix, world and local bounds, inverse scale, transform
// type) that it refreshes lazily behind two dirty flags; culling copies it into a VisibleNode.
// Main thread only.

#include <cstdint>

#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class Shader;
class VertexChannelBindings;
// The vertex-channel to shader-input assignment a pass hands to a draw.
using ChannelAssignments = VertexChannelBindings;
namespace Kavra
{
class Material;
}
struct RendererPropertyBlock;

// Renderer type bytes.
enum RendererType : uint8_t
{
    kRendererUndefined = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererCloth = 3,
    kRendererSprite = 4,
    kRendererLegacyParticle = 5,
    kRendererTrail = 6,
    kRendererLine = 7,
    kRendererParticleSystem = 8,
    kRendererIntermediate = 9,
};

// The handle of a renderer in the renderer scene; -1 = not registered.
using SceneHandle = int;
constexpr SceneHandle kInvalidSceneHandle = -1;

// A renderer's transform as culling and the render loops read it.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // 1 / the transform's uniform scale: infinite or NaN when the scale is zero.
    float invScale = 1.0f;
    // Transform-type bits handed to the device's world-matrix setter.
    int transformType = 0;
};

class BaseRenderer
{
public:
    explicit BaseRenderer(uint8_t rendererType);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the pass already bound.
    virtual void Render(int subsetIndex, const ChannelAssignments& channels) = 0;
    // Refreshes the transform info from the renderer's transform and bounds.
    virtual void UpdateTransformInfo() = 0;
    // Set and cleared by the renderer scene's visibility steps; a renderer component tells its scripts.
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    virtual int GetLayer() const = 0;
    virtual float GetSortingDepthBias() const { return 0.0f; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Kavra::Material> GetMaterial(int index) const = 0;
    virtual int GetSubsetIndex(int index) const { return index; }
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshInternalID() const { return 0; }
    virtual uint16_t GetDistanceSortingOrder() const { return 0; }
    // The renderer scene writes a renderer's handle whenever its node moves; renderers that are never in
    // the scene (intermediate renderers) keep none.
    virtual void SetSceneHandle(SceneHandle /*handle*/) {}
    virtual SceneHandle GetSceneHandle() const { return kInvalidSceneHandle; }
    // The game object's component that receives "OnWillRenderObject" (null: none to tell).
    virtual class Component* GetMessageReceiver() { return nullptr; }
    // Light probes: whether the renderer asks for them, and where it samples them (the given bounds
    // centre unless the renderer has an anchor of its own).
    virtual bool GetUseLightProbes() const { return false; }
    virtual Vector3f GetLightProbePosition(const Vector3f& defaultPosition) const { return defaultPosition; }
    // The light-probe cell the last look-up ended in; -1 none.
    int GetLastLightProbeCell() const { return m_LastLightProbeCell; }
    void SetLastLightProbeCell(int cell) { m_LastLightProbeCell = cell; }

    // The world bounds, refreshing the transform info first when either dirty flag is set.
    void GetWorldAABB(AABB& out);
    // The transform info, refreshed likewise.
    const TransformInfo& GetTransformInfo();
    const TransformInfo& GetTransformInfoNoRefresh() const { return m_TransformInfo; }
    void SetTransformDirty() { m_TransformDirty = true; }
    void SetBoundsDirty() { m_BoundsDirty = true; }
    bool IsTransformDirty() const { return m_TransformDirty; }
    bool IsBoundsDirty() const { return m_BoundsDirty; }

    // The stored byte with 255 returned as -1.
    int GetLightmapIndex() const { return m_LightmapIndex == 255 ? -1 : int(m_LightmapIndex); }
    // -1 stores 255; above 255 stores 255 and logs "Lightmap index must be less than 256"; other values
    // (0..254) are stored as they are. Below -1 is not a lightmap index either: stored as 255, logged.
    void SetLightmapIndex(int index);
    uint8_t GetLightmapIndexByte() const { return m_LightmapIndex; }
    // 254 and 255 both mean not lightmapped.
    bool IsLightmapped() const { return m_LightmapIndex < 254; }
    bool HasLightmapIndex() const { return m_LightmapIndex != 255; }
    const Vector4f& GetLightmapScaleOffset() const { return m_LightmapScaleOffset; }
    void SetLightmapScaleOffset(const Vector4f& scaleOffset) { m_LightmapScaleOffset = scaleOffset; }

    uint8_t GetRendererType() const { return m_RendererType; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }
    // Light pre-pass: some material's shader has no pre-pass sub-shader, so the forward loop draws it and
    // it takes per-object lights (refreshed by culling).
    bool GetNeedsForwardLighting() const { return m_NeedsForwardLighting; }
    void SetNeedsForwardLighting(bool value) { m_NeedsForwardLighting = value; }
    bool IsVisibleInScene() const { return m_IsVisibleInScene; }

    RendererPropertyBlock* GetPropertyBlock() const { return m_PropertyBlock; }
    // Not owned here: the renderer that owns the block sets it and calls UpdateCustomPropertiesHash.
    void SetPropertyBlockPointer(RendererPropertyBlock* block) { m_PropertyBlock = block; }
    // The hash of the block's 32-bit property words (seed 0x9747b28c); 0 without a block.
    void UpdateCustomPropertiesHash();
    uint32_t GetCustomPropertiesHash() const { return m_CustomPropertiesHash; }
    int32_t GetSortingKey() const { return m_SortingKey; }
    // The block's values that the shader's fixed state reads, written into the material by their shape:
    // 1 x 4 as a colour, 1 x 1 as a float, 4 x 4 as a matrix. Nothing without a block or state properties.
    void ApplyPropertyBlockToMaterial(Kavra::Material& material, const Shader* shader,
                                      int subShaderIndex) const;
    void SetSortingKey(int32_t key) { m_SortingKey = key; }

protected:
    TransformInfo& GetTransformInfoForWriting() { return m_TransformInfo; }
    // For renderers whose transform info is final once written: nothing refreshes it afterwards.
    void ClearTransformDirtyFlags()
    {
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }

private:
    Vector4f m_LightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
    uint8_t m_RendererType;
    uint8_t m_LightmapIndex = 255;
    bool m_CastShadows = true;
    bool m_ReceiveShadows = true;
    bool m_NeedsForwardLighting = true;
    bool m_IsVisibleInScene = false;
    bool m_TransformDirty = true;
    bool m_BoundsDirty = true;
    TransformInfo m_TransformInfo;
    RendererPropertyBlock* m_PropertyBlock = nullptr;
    uint32_t m_CustomPropertiesHash = 0;
    int32_t m_SortingKey = 0;
    int m_LastLightProbeCell = -1;
};

// The 32-bit property words of a renderer's property block, as the property-block type lays them out.
// Until that type exists no block is ever set, and the hash stays 0.
struct RendererPropertyBlockHooks
{
    // The block's words and their count; false when it has none.
    bool (*getWords)(const RendererPropertyBlock& block, const uint32_t*& words, size_t& count);
};
// Null uninstalls. The table is not copied.
void SetRendererPropertyBlockHooks(const RendererPropertyBlockHooks* hooks);
const RendererPropertyBlockHooks* GetRendererPropertyBlockHooks();

// One visible renderer in the results of a culling: a copy of the renderer's transform info taken after
// the renderer refreshed it, the renderer, and its LOD fade (0 when made).
struct VisibleNode
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    float invScale = 1.0f;
    int transformType = 0;
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;

    void SetTransformInfo(const TransformInfo& info)
    {
        worldMatrix = info.worldMatrix;
        worldAABB = info.worldAABB;
        localAABB = info.localAABB;
        invScale = info.invScale;
        transformType = info.transformType;
    }
};
