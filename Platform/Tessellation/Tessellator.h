#pragma once

// Polygon tessellation into convex pieces: contours are added one by one, then tessTesselate fills the
// region chosen by a winding rule with triangles (the system GLU tessellator, which needs no GL context)
// and merges adjacent triangles greedily into convex polygons of at most polySize vertices.
//
// Output: tessGetVertices holds tessGetVertexCount vertices of vertexSize floats each; tessGetElements
// holds tessGetElementCount polygons of polySize vertex indices each, a polygon of fewer vertices padded
// with TESS_UNDEF. Polygons are counter-clockwise seen from +z. Vertices where edges cross are made by
// the tessellator; their positions are the crossing points.
//
// A failure (a contour with a non-finite coordinate, an unsupported argument, an error reported by the
// tessellator, no memory) leaves both counts 0 and tessTesselate returns 0. Not thread-safe per
// tessellator; separate tessellators may be used on separate threads.

struct Tessellator;

enum TessWindingRule
{
    TESS_WINDING_ODD = 0,
    TESS_WINDING_NONZERO = 1,
    TESS_WINDING_POSITIVE = 2,
    TESS_WINDING_NEGATIVE = 3,
    TESS_WINDING_ABS_GEQ_TWO = 4,
};

enum TessElementType
{
    TESS_POLYGONS = 0,
};

// The index that pads a polygon of fewer than polySize vertices.
constexpr int TESS_UNDEF = -1;

// A new, empty tessellator (default allocator); null when memory runs out.
Tessellator* tessNewTess();
void tessDeleteTess(Tessellator* tess);

// Copies one closed contour: count vertices of size (2 or 3) floats each, stride bytes apart, from
// pointer. A contour of fewer than 3 vertices adds nothing; a non-finite coordinate or a size other than
// 2 or 3 refuses the contour and makes the next tessTesselate fail.
void tessAddContour(Tessellator* tess, int size, const void* pointer, int stride, int count);

// Tessellates the contours added so far: windingRule selects the inside, elementType must be
// TESS_POLYGONS, polySize [Limit: >= 3] caps the vertices per polygon, vertexSize (2 or 3) is the number of
// coordinates per output vertex; normal is the projection direction (3 floats), null for (0, 0, 1).
// Returns 1 on success (also when nothing is inside), 0 on failure with both counts 0.
int tessTesselate(Tessellator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const float* normal);

int tessGetVertexCount(const Tessellator* tess);
const float* tessGetVertices(const Tessellator* tess);
int tessGetElementCount(const Tessellator* tess);
const int* tessGetElements(const Tessellator* tess);
