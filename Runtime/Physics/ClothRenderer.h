#pragma once

// ClothRenderer: draws the interactive cloth of its game object from the cloth's own buffers, which hold
// world-space vertices (so its world matrix is the identity). It keeps one device buffer of its own,
// refilled interleaved whenever the cloth has new vertices, a requested channel is missing or the device
// lost the buffer; keeps the box around the cloth's vertices as its bounds; and, unless told otherwise,
// pauses the cloth while no camera sees it. Main thread only.

#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"

class VBO;

namespace Kavra
{
class InteractiveCloth;
}

class ClothRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(ClothRenderer, Renderer)

    ClothRenderer(MemoryLabel label, ObjectCreateMode mode);
    // Gives the device buffer back to the device.
    ~ClothRenderer() override;

    // The renderer's step, then the device buffer (a dynamic stream 0) made when there is none.
    void OnAfterLoad(int mode) override;
    void Reset() override;
    // Stored form after the Renderer's: "m_PauseWhenNotVisible".
    DECLARE_OBJECT_SERIALIZE()

    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    // The identity world matrix; bounds from the cloth's vertices.
    void UpdateTransformInfo() override;
    // Nothing without an interactive cloth, a device buffer or vertices.
    void Render(int subsetIndex, const ChannelAssignments& channels) override;

    bool GetPauseWhenNotVisible() const { return m_PauseWhenNotVisible; }
    void SetPauseWhenNotVisible(bool pause) { m_PauseWhenNotVisible = pause; }
    bool IsPausedByVisibility() const { return m_PausedByVisibility; }
    VBO* GetDeviceBuffer() const { return m_VBO; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    uint32_t GetMissingChannels() const { return m_MissingChannels; }
    const AABB& GetLocalBounds() const { return m_LocalAABB; }

    // Channels the cloth supplies: position, normal and colour always; UVs and tangents when its array of
    // that kind has one entry per vertex.
    static uint32_t AvailableChannels(const Kavra::InteractiveCloth& cloth);

private:
    Kavra::InteractiveCloth* FindCloth() const;
    void CreateDeviceBuffer();
    // The cloth's torn vertices taken in, its pending change cleared, the box around its vertices.
    void RecomputeBounds(Kavra::InteractiveCloth& cloth);
    void Refill(Kavra::InteractiveCloth& cloth, uint32_t channels);

    VBO* m_VBO = nullptr;
    uint32_t m_ChannelMask = 0;
    uint32_t m_MissingChannels = 0;
    AABB m_LocalAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    bool m_PauseWhenNotVisible = true;
    bool m_PausedByVisibility = false;
    bool m_AABBDirty = true;
    DynamicArray<uint8_t> m_Scratch;
};
