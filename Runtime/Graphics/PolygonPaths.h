#pragma once

// PolygonPaths: a list of closed 2D paths (the last point joins the first), the shape source of the 2D
// polygon collider. A new list holds one path, the square (-1, -1), (-1, 1), (1, 1), (1, -1). Stored as
// "Polygon2D": "m_Paths", a "vector" of paths, each a "vector" of "Vector2f".

#include <cstddef>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Math/Vector2f.h"

class Sprite;

class PolygonPaths
{
public:
    using Path = DynamicArray<Vector2f>;

    PolygonPaths();

    // One path: the default square.
    void MakeDefault();
    // Resizes the list to count paths [Limit: >= 0]; new paths are empty.
    void SetPathCount(int count);
    // Path index becomes a copy of the points. Index 0 on an empty list first adds a path; an index
    // below 0 or not below the path count logs "Failed setting path. Index is out of bounds." and
    // changes nothing.
    void SetPath(int index, const Vector2f* points, size_t count);
    void SetPath(int index, const Path& points) { SetPath(index, points.data(), points.size()); }
    // Empties the list, then one path per outline traced from the sprite's alpha (extrusion 0, the
    // given tolerance, hole flags and detail), each point shifted by offset. A null sprite leaves no path.
    // The polygon collider's default: tolerance 200, hole flags 1, detail 0.25, offset (0, 0).
    void CreateFromSprite(Sprite* sprite, const Vector2f& offset, int alphaTolerance, int holeFlags, float detail);
    // Every path emptied away: no path at all.
    void Clear() { m_Paths.clear(); }

    int GetPathCount() const { return int(m_Paths.size()); }
    const Path& GetPath(int index) const { return m_Paths[size_t(index)]; }
    // The number of points over all paths.
    size_t GetTotalPointCount() const;

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Paths, "m_Paths");
    }

private:
    std::vector<Path> m_Paths;
};
