#pragma once

// The halo records and the vertices of their camera-facing discs. Every halo is 21 vertices of one
// triangle strip: its centre (pulled toward the camera by a third of its size) fanned around eight points
// of a square, with the centre repeated at both ends so that consecutive halos join through degenerate
// triangles; all halos of a camera go into one strip. Halos closer than one size in front of the camera
// are left out; those between one and two sizes away fade toward the camera. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"

struct HaloRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f}; // world
    ColorRGBA32 color{0, 0, 0, 255};
    float size = 1.0f; // world units
    int handle = 0;    // >= 1
    uint32_t layerMask = 1;
};

// One vertex as the halo strip stores it: position, colour, texture coordinate 0.
struct HaloVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

inline constexpr int kHaloVertexCount = 21;
// The most halos one strip holds: 3120 x 21 = 65520 vertices, within a 16-bit vertex range.
inline constexpr int kMaxHaloCount = 3120;

// The records of a scene's halos, in the order they were added.
class HaloRecordList
{
public:
    // A new record (black, size 1, layer mask 1) and its handle: one more than the last handle given (the
    // first is 1), so a freed handle is not given again; 0 (no record) when the list already holds the
    // most halos a strip can draw.
    int AddHalo();
    // Overwrites the record with that handle; nothing for an unknown handle.
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask);
    // Erases the record with that handle, keeping the order of the rest; nothing for an unknown handle.
    void DeleteHalo(int handle);

    const std::vector<HaloRecord>& GetRecords() const { return m_Records; }

private:
    std::vector<HaloRecord> m_Records;
    int m_NextHandle = 1;
};

// The colour of a halo at camera-space depth z (negative in front) with size s > 0: the record's colour
// from two sizes away, else every channel (alpha too) x k / 256 with k from 1 at one size to 256 at two.
ColorRGBA32 FadeHaloColor(ColorRGBA32 color, float z, float size);

// Writes the strip vertices of the first min(count, kMaxHaloCount) records that are drawn (at least one
// size in front of the camera, a positive size, a layer in the culling mask) to out, which has room for
// kHaloVertexCount vertices per record; positions are in camera space. Returns the halos written.
int BuildHaloVertices(const HaloRecord* records, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                      HaloVertex* out);
