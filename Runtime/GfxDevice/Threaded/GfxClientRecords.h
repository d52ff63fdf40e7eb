#pragma once

// What the threaded device client hands out in place of the real device's objects. While the client
// serializes, the real objects are made later on the worker thread: the caller gets a record of the
// client's own, the creation command carries the record's address, and the worker stores the real object
// into the record's last field. Pass-through calls unwrap a record at once.
//
// State records live in four maps keyed by the description's bytes (compared as unsigned bytes, in
// order); a record's address is its handle and stays valid while the maps live: one record and one
// creation per distinct description.

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class CommandRingBuffer;
class GfxDevice;

struct ClientDeviceBlendState : DeviceBlendState
{
    DeviceBlendState* real = nullptr;
};
struct ClientDeviceDepthState : DeviceDepthState
{
    DeviceDepthState* real = nullptr;
};
struct ClientDeviceStencilState : DeviceStencilState
{
    DeviceStencilState* real = nullptr;
};
struct ClientDeviceRasterState : DeviceRasterState
{
    DeviceRasterState* real = nullptr;
};

// One render surface of the client (also the two back-buffer surfaces). A null `real` stands for the
// back buffer wherever the record is translated.
struct ClientDeviceRenderSurface : RenderSurfaceBase
{
    RenderSurfaceHandle real = nullptr;
    // What the shared surface record does not hold: slices of a 3D surface, the dimension, and the
    // render-texture format (colour) or depth format the surface was made with.
    int32_t depth = 1;
    int32_t dimension = 2;
    int32_t format = 0;
    int32_t depthFormat = 0; // depth surfaces; 0 for colour surfaces
    // 0 untouched, 1 cleared, 2 drawn, 3 left after use.
    int32_t state = 0;
};

// A texture-combiner set of the client: the real combiners (null until made, and when their creation
// failed), copies of the caller's stages and the two creation flags. Made and freed with the memory label
// GfxThread; the worker frees the serialized form after deleting the real combiners.
struct ClientDeviceTextureCombiners : TextureCombinersBase
{
    TextureCombinersHandle real = nullptr;
    ShaderCombinerStage* stages = nullptr;
    bool hasVertexColorOrLighting = false;
    bool usesAddSpecular = false;
};
// Copies count stages (count >= 0); null stages copy nothing.
ClientDeviceTextureCombiners* CreateClientTextureCombiners(int count, const ShaderCombinerStage* stages,
                                                           bool hasVertexColorOrLighting, bool usesAddSpecular);
// Frees the record and its stage copies (not the real combiners). Null is ignored.
void DestroyClientTextureCombiners(ClientDeviceTextureCombiners* record);

// The cell of a VBO proxy: the real VBO, stored by the worker (or at once when passing through).
void* AllocateVBOCell();
void FreeVBOCell(void* cell);

// Compute cells the callers hold pointers to.
struct ClientComputeProgramCell
{
    uint64_t real = 0;
};
struct ClientComputeConstantBufferCell
{
    uint64_t real = 0;
    uint32_t size = 0;
};

// The client's GPU skinning record: wraps the real device's info. The layout fields are the real
// info's; the destination is the client's own VBO proxy (a ThreadedVBO), kept here and handed to the
// real info as the proxy's real VBO when the skin is run. The work itself goes through the device's
// skinning operations, so the record's own work operations do nothing.
class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    explicit ClientGPUSkinningInfo(GPUSkinningInfo* real) : m_Real(real) {}

    int GetVertexCount() const override { return m_Real->GetVertexCount(); }
    uint32_t GetChannelMap() const override { return m_Real->GetChannelMap(); }
    int GetStride() const override { return m_Real->GetStride(); }
    VBO* GetDestVBO() const override { return m_DestVBO; }
    int GetBonesPerVertex() const override { return m_Real->GetBonesPerVertex(); }
    void SetVertexCount(int count) override { m_Real->SetVertexCount(count); }
    void SetChannelMap(uint32_t channels) override { m_Real->SetChannelMap(channels); }
    void SetStride(int stride) override { m_Real->SetStride(stride); }
    void SetDestVBO(VBO* vbo) override { m_DestVBO = vbo; }
    void SetBonesPerVertex(int bones) override { m_Real->SetBonesPerVertex(bones); }

    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinOnGPU(bool) override {}

    GPUSkinningInfo* GetReal() const { return m_Real; }

private:
    GPUSkinningInfo* m_Real;
};

// The four maps. Records are never removed while the maps live.
class ClientDeviceStateRecords
{
public:
    // The record of `desc`, and whether it was made just now.
    std::pair<ClientDeviceBlendState*, bool> FindOrInsert(const BlendStateDesc& desc)
    {
        return FindOrInsertIn<ClientDeviceBlendState>(m_Blend, desc);
    }
    std::pair<ClientDeviceDepthState*, bool> FindOrInsert(const DepthStateDesc& desc)
    {
        return FindOrInsertIn<ClientDeviceDepthState>(m_Depth, desc);
    }
    std::pair<ClientDeviceStencilState*, bool> FindOrInsert(const StencilStateDesc& desc)
    {
        return FindOrInsertIn<ClientDeviceStencilState>(m_Stencil, desc);
    }
    std::pair<ClientDeviceRasterState*, bool> FindOrInsert(const RasterStateDesc& desc)
    {
        return FindOrInsertIn<ClientDeviceRasterState>(m_Raster, desc);
    }

    size_t GetBlendCount() const { return m_Blend.size(); }
    size_t GetDepthCount() const { return m_Depth.size(); }
    size_t GetStencilCount() const { return m_Stencil.size(); }
    size_t GetRasterCount() const { return m_Raster.size(); }

private:
    template <class Desc> using Key = std::array<uint8_t, sizeof(Desc)>;
    template <class Desc> static Key<Desc> KeyOf(const Desc& desc)
    {
        Key<Desc> key;
        std::memcpy(key.data(), &desc, sizeof(Desc));
        return key;
    }
    template <class Record, class Map, class Desc>
    static std::pair<Record*, bool> FindOrInsertIn(Map& map, const Desc& desc)
    {
        auto [it, inserted] = map.try_emplace(KeyOf(desc));
        if (inserted)
            it->second.sourceState = desc;
        return {&it->second, inserted};
    }

    std::map<Key<BlendStateDesc>, ClientDeviceBlendState> m_Blend;
    std::map<Key<DepthStateDesc>, ClientDeviceDepthState> m_Depth;
    std::map<Key<StencilStateDesc>, ClientDeviceStencilState> m_Stencil;
    std::map<Key<RasterStateDesc>, ClientDeviceRasterState> m_Raster;
};

// The client's creation of a state object: the record of the description; for a new one either (not
// serializing) the real object made at once on `realDevice`, or (serializing) the creation command
// (10008-10011) with the record's address written into `queue` and submitted.
DeviceBlendState* CreateClientBlendState(ClientDeviceStateRecords& records, const BlendStateDesc& desc,
                                         bool serializing, CommandRingBuffer* queue, GfxDevice* realDevice);
DeviceDepthState* CreateClientDepthState(ClientDeviceStateRecords& records, const DepthStateDesc& desc,
                                         bool serializing, CommandRingBuffer* queue, GfxDevice* realDevice);
DeviceStencilState* CreateClientStencilState(ClientDeviceStateRecords& records, const StencilStateDesc& desc,
                                             bool serializing, CommandRingBuffer* queue,
                                             GfxDevice* realDevice);
DeviceRasterState* CreateClientRasterState(ClientDeviceStateRecords& records, const RasterStateDesc& desc,
                                           bool serializing, CommandRingBuffer* queue, GfxDevice* realDevice);

// The real objects behind client handles (null stays null).
inline const DeviceBlendState* GetRealState(const DeviceBlendState* state)
{
    return state != nullptr ? static_cast<const ClientDeviceBlendState*>(state)->real : nullptr;
}
inline const DeviceDepthState* GetRealState(const DeviceDepthState* state)
{
    return state != nullptr ? static_cast<const ClientDeviceDepthState*>(state)->real : nullptr;
}
inline const DeviceStencilState* GetRealState(const DeviceStencilState* state)
{
    return state != nullptr ? static_cast<const ClientDeviceStencilState*>(state)->real : nullptr;
}
inline const DeviceRasterState* GetRealState(const DeviceRasterState* state)
{
    return state != nullptr ? static_cast<const ClientDeviceRasterState*>(state)->real : nullptr;
}

// The real colour (depth) surface a pass-through call gets for a client record: the record's real
// surface, or the real device's back buffer for a null record or a record without one.
RenderSurfaceHandle GetRealColorSurface(RenderSurfaceHandle record, GfxDevice& realDevice);
RenderSurfaceHandle GetRealDepthSurface(RenderSurfaceHandle record, GfxDevice& realDevice);
