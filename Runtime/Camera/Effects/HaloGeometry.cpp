/*
 * Keeps the halo records by handle and turns them into strip vertices. BuildHaloVertices skips
 * records by size, layer and depth, moves the rest into camera space, tints them through
 * FadeHaloColor and packs them without gaps, so the caller can draw the first 21 vertices per halo
 * counted.
 */
#include "Runtime/Camera/Effects/HaloGeometry.h"

#include <algorithm>
#include <cmath>

int HaloRecordList::AddHalo()
{
    if (m_Records.size() >= size_t(kMaxHaloCount))
        return 0;
    HaloRecord record;
    // Handles only grow (from 1), so a stale owner's handle never names another owner's record.
    record.handle = m_NextHandle;
    m_NextHandle = m_NextHandle == 0x7fffffff ? 1 : m_NextHandle + 1;
    m_Records.push_back(record);
    return record.handle;
}

void HaloRecordList::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size,
                                uint32_t layerMask)
{
    for (HaloRecord& record : m_Records)
        if (record.handle == handle)
        {
            record.position = position;
            record.color = color;
            record.size = size;
            record.layerMask = layerMask;
            return;
        }
}

void HaloRecordList::DeleteHalo(int handle)
{
    for (auto it = m_Records.begin(); it != m_Records.end(); ++it)
        if (it->handle == handle)
        {
            // Erasing invalidates the iterator, so the loop must end here.
            m_Records.erase(it);
            return;
        }
}

ColorRGBA32 FadeHaloColor(ColorRGBA32 color, float z, float size)
{
    if (z <= -2.0f * size)
        return color;
    // Maps one to two sizes of distance onto 1 to 256. With size 5 and z -7.5: 382.5 - 255 + 0.5 =
    // 128, so k is 129 and a channel of 200 becomes 100. At exactly one size k is 1, and the
    // integer division turns every channel into 0.
    int k = int(std::floor(z * -255.0f / size - 255.0f + 0.5f)) + 1;
    k = std::clamp(k, 1, 256);
    auto scale = [k](uint8_t channel) { return uint8_t(unsigned(channel) * unsigned(k) / 256u); };
    return ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

int BuildHaloVertices(const HaloRecord* records, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                      HaloVertex* out)
{
    const int n = std::min(count, kMaxHaloCount);
    int written = 0;
    HaloVertex* v = out;
    for (int i = 0; i < n; ++i)
    {
        const HaloRecord& record = records[i];
        const float s = record.size;
        // A size of 0, a negative one or NaN would draw nothing or a disc turned inside out.
        if (!(s > 0.0f) || (record.layerMask & cullingMask) == 0)
            continue;
        const Vector3f p = worldToCamera.MultiplyPoint3(record.position);
        // Written as a negated comparison so that a NaN depth is rejected too.
        if (!(p.z <= -s))
            continue;
        const ColorRGBA32 color = FadeHaloColor(record.color, p.z, s);
        // Camera space looks down negative z, so adding moves the centre nearer; at the closest
        // allowed depth, -s, it is still in front at -0.667 s.
        const Vector3f c(p.x, p.y, p.z + 0.333f * s);
        auto emit = [&](const Vector3f& position, float u, float w) {
            v->position = position;
            v->color = color;
            v->uv = Vector2f(u, w);
            ++v;
        };
        auto centre = [&] { emit(c, 0.5f, 0.5f); };
        const struct
        {
            float dx, dy, u, w;
        } ring[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0}, {1, 0, 1, 0.5f},
                     {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
        // The count must match kHaloVertexCount: 2 centres, 8 ring and centre pairs, the closing
        // ring point and 2 centres make 21.
        centre();
        centre();
        for (int r = 0; r < 8; ++r)
        {
            emit(Vector3f(p.x + ring[r].dx * s, p.y + ring[r].dy * s, p.z), ring[r].u, ring[r].w);
            centre();
        }
        emit(Vector3f(p.x + ring[8].dx * s, p.y + ring[8].dy * s, p.z), ring[8].u, ring[8].w);
        centre();
        centre();
        ++written;
    }
    return written;
}
