#pragma once

// Outline tracing of a block of 32-bit RGBA texels: the texels whose alpha exceeds a tolerance (grown by
// an edge extrusion) become closed polygons on the lattice of texel corners: outer outlines and holes,
// straightened, pushed outward, simplified to a requested amount and rounded to whole texels. On request
// the polygons are triangulated through the polygon tessellation layer.
//
// Coordinates are crop texels: x along a row, y from row to row, the origin at the corner of texel
// (0, 0). Lattice point (x, y) is bit x + y (cw + 1) of a (cw + 1) x (ch + 1) bit grid; reading outside
// the grid gives 0 and writing there does nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Math/Vector2f.h"

struct OutlinePoint
{
    float x = 0.0f;
    float y = 0.0f;
    float normalX = 0.0f;
    float normalY = 0.0f;
    int32_t convexity = 0;    // +1 or -1 (simplification mode 1)
    float accumulated = 0.0f; // cost already spent on this point by removals of its neighbours
    float cost = 0.0f;        // -1: not removable
    float shift = 0.0f;       // how far the neighbours move when the point is removed
};
static_assert(sizeof(OutlinePoint) == 32, "OutlinePoint is eight 32-bit fields");

struct OutlinePolygon
{
    enum
    {
        kOuter = '+',
        kHole = '-'
    };

    std::vector<OutlinePoint> points;
    int32_t width = 0;  // crop size: the limits of the bounds
    int32_t height = 0;
    int32_t sign = kOuter;
    float area = 0.0f;  // absolute area of the traced outline, in texels
    Vector2f boundsMin; // of the straightened, offset points, limited to 0..width and 0..height
    Vector2f boundsMax;
    std::vector<OutlinePoint> saved; // straightened and offset: the input of every simplification
    std::vector<int32_t> pending;    // indices to re-evaluate (mode 1)
};

// A bit grid of lattice points in 64-bit words.
class OutlineLattice
{
public:
    void Resize(int width, int height);
    bool Get(int x, int y) const;
    void Set(int x, int y);
    void Clear(int x, int y);
    void Toggle(int x, int y);
    // The first set point in bit order; false when none is set.
    bool FindFirst(int& x, int& y) const;
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    size_t m_BitCount = 0;
    std::vector<uint64_t> m_Words;
    size_t m_FirstWord = 0; // no set bit lies in a word before this one
};

class OutlineTracer
{
public:
    enum
    {
        kHolesKept = 1 // hole flag bit 0
    };

    // texels: cw x ch RGBA32 texels, row 0 first, rows rowBytes apart (0: packed rows of cw x 4 bytes). A
    // texel is solid when its alpha is above the tolerance.
    // extrusion 0 leaves the solid region as it is; mode 1 is the area-adding collapse, any other mode
    // the farthest-point refinement; a negative amount selects the automatic amount. Replaces what an
    // earlier Trace produced.
    void Trace(const uint8_t* texels, int cw, int ch, int alphaTolerance, int holeFlags, int extrusion,
               int simplificationMode, float amount, float outwardOffset, size_t rowBytes = 0);

    size_t GetOutlineCount() const { return m_Polygons.size(); }
    // A copy of polygon index with its nearly collinear points removed.
    OutlinePolygon GetOutline(size_t index) const;
    // Triangles over all polygons (non-zero winding): points merged within 1e-5 and rounded, three
    // indices per triangle. With no polygon both outputs are left as they are.
    void Tessellate(std::vector<Vector2f>& points, std::vector<int32_t>& indices) const;
    // The union of the polygons' bounds; false when there is no polygon.
    bool GetBounds(Rectf& bounds) const;

    const std::vector<OutlinePolygon>& GetPolygons() const { return m_Polygons; }

private:
    std::vector<OutlinePolygon> m_Polygons;
};

// Removes points whose distance to the segment between their neighbours is at most 1e-4.
void RemoveCollinearOutlinePoints(std::vector<OutlinePoint>& points);
