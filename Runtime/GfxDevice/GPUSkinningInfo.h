#pragma once

// One skinned renderer's GPU skinning job as a back end keeps it: the vertex layout the renderer set once
// (vertex count, channel map, stride, bones per vertex), the VBO the skinned vertices are written into, and
// the operations the device forwards its skinning calls to. The base of each back end's own record.

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

class VBO;

struct GPUSkinningInfo
{
    GPUSkinningInfo() = default;
    GPUSkinningInfo(const GPUSkinningInfo&) = delete;
    GPUSkinningInfo& operator=(const GPUSkinningInfo&) = delete;
    virtual ~GPUSkinningInfo() = default;

    virtual int GetVertexCount() const { return m_VertexCount; }
    virtual uint32_t GetChannelMap() const { return m_ChannelMap; }
    virtual int GetStride() const { return m_Stride; }
    virtual VBO* GetDestVBO() const { return m_DestVBO; }
    virtual int GetBonesPerVertex() const { return m_BonesPerVertex; }
    virtual void SetVertexCount(int count) { m_VertexCount = count; }
    virtual void SetChannelMap(uint32_t channels) { m_ChannelMap = channels; }
    virtual void SetStride(int stride) { m_Stride = stride; }
    virtual void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    virtual void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }

    // Source vertices (stride bytes each) and their bone influences; force rebuilds the source even when
    // its storage is unchanged.
    virtual void UpdateSourceData(const void* vertices, const void* influences, bool force) = 0;
    // Bone matrices (column-major 4x4) of this frame.
    virtual void UpdateSourceBones(int boneCount, const Matrix4x4f* matrices) = 0;
    // Queues the skin; the last one of a batch runs every queued skin.
    virtual void SkinOnGPU(bool last) = 0;

protected:
    int32_t m_VertexCount = 0;
    uint32_t m_ChannelMap = 0;
    int32_t m_Stride = 0;
    VBO* m_DestVBO = nullptr;
    int32_t m_BonesPerVertex = 4;
};
