/*
 * Turns contours into triangles or larger convex polygons by running GLU's tessellator behind a
 * small C-style interface. tessAddContour stores points, and tessTesselate sends them through GLU,
 * whose callbacks collect triangle corners in the Tessellator. The triangles are then turned
 * counter-clockwise, merged where larger polygons are allowed, and written to flat arrays that the
 * getters expose. Contours stay stored after a run, so one tessellator can be run again with other
 * settings. A refused contour marks the tessellator, and its later runs fail.
 */
#include "Platform/Tessellation/Tessellator.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>
#include <vector>

namespace
{
// A vertex handed to GLU. GLU keeps the pointers it is given (and those the combine callback returns)
// until the polygon ends, so every vertex lives in a deque, whose elements never move.
struct TessVertex
{
    double coords[3];
    int index; // the vertex's number in the triangle pass, -1 until a triangle uses it
};

using Polygon = std::vector<int>;

// Twice the signed area of the triangle o, a, b: positive when it turns counter-clockwise with y
// up, 0 when the points lie on a line. For (0,0), (1,0), (0,1) it is 1. The differences are taken
// in double to keep float rounding out of the sign.
double Cross(const float* o, const float* a, const float* b)
{
    return (double(a[0]) - o[0]) * (double(b[1]) - o[1]) - (double(a[1]) - o[1]) * (double(b[0]) - o[0]);
}

// Packs a directed edge into one key: 1 to 2 gives 0x0000000100000002, while 2 to 1 gives another
// key. MergeConvex needs the direction, because two counter-clockwise neighbours run along their
// shared edge in opposite ways.
uint64_t EdgeKey(int from, int to)
{
    return (uint64_t(uint32_t(from)) << 32) | uint32_t(to);
}

// Returns 0 for an unknown rule. No GLU rule has that value, so tessTesselate uses it to refuse
// the call.
GLenum GluWindingRule(int rule)
{
    switch (rule)
    {
    case TESS_WINDING_ODD:
        return GLU_TESS_WINDING_ODD;
    case TESS_WINDING_NONZERO:
        return GLU_TESS_WINDING_NONZERO;
    case TESS_WINDING_POSITIVE:
        return GLU_TESS_WINDING_POSITIVE;
    case TESS_WINDING_NEGATIVE:
        return GLU_TESS_WINDING_NEGATIVE;
    case TESS_WINDING_ABS_GEQ_TWO:
        return GLU_TESS_WINDING_ABS_GEQ_TWO;
    default:
        return 0;
    }
}
} // namespace

struct Tessellator
{
    // Input, as added.
    std::vector<double> contourCoords; // x, y, z per vertex
    // Vertices per contour, in step with contourCoords: the sizes add up to a third of its length.
    std::vector<int> contourSizes;
    bool refusedInput = false;

    // One pass.
    std::deque<TessVertex> vertices;
    std::vector<TessVertex*> corners; // three per triangle, in GLU's order
    bool failed = false;

    // Output.
    std::vector<float> outVertices;
    std::vector<int> outElements;
    int outVertexCount = 0;
    int outElementCount = 0;
};

namespace
{
void GLAPIENTRY OnBegin(GLenum type, void* data)
{
    // The edge-flag callback makes GLU emit independent triangles only.
    if (type != GL_TRIANGLES)
        static_cast<Tessellator*>(data)->failed = true;
}

// Does nothing, but has to be registered: its presence is what keeps GLU from emitting fans and
// strips.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    // No exception may travel through GLU's C code, so running out of memory is noted in the flag
    // and reported after the run.
    auto* tess = static_cast<Tessellator*>(data);
    try
    {
        tess->corners.push_back(static_cast<TessVertex*>(vertex));
    }
    catch (const std::bad_alloc&)
    {
        tess->failed = true;
    }
}

void GLAPIENTRY OnEnd(void*) {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    auto* tess = static_cast<Tessellator*>(data);
    try
    {
        tess->vertices.push_back(TessVertex{{coords[0], coords[1], coords[2]}, -1});
        *out = &tess->vertices.back();
    }
    catch (const std::bad_alloc&)
    {
        // GLU then drops the crossing; the result is refused as a whole.
        tess->failed = true;
        *out = nullptr;
    }
}

void GLAPIENTRY OnError(GLenum, void* data)
{
    static_cast<Tessellator*>(data)->failed = true;
}

// The _DATA forms are used throughout, so each callback receives the pointer given to
// gluTessBeginPolygon, here the Tessellator.
template <class Callback> void SetCallback(GLUtesselator* glu, GLenum which, Callback callback)
{
    gluTessCallback(glu, which, reinterpret_cast<_GLUfuncptr>(callback));
}

// Runs GLU over the stored contours; fills tess.corners. False on any failure.
bool Triangulate(Tessellator& tess, GLenum windingRule, const float* normal)
{
    GLUtesselator* glu = gluNewTess();
    if (glu == nullptr)
        return false;
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, windingRule);
    // Without a normal GLU would derive one from the contours and could flip the orientation.
    // Fixing +z keeps the sign of each winding, which the positive and negative rules depend on.
    if (normal != nullptr)
        gluTessNormal(glu, normal[0], normal[1], normal[2]);
    else
        gluTessNormal(glu, 0.0, 0.0, 1.0);
    SetCallback(glu, GLU_TESS_BEGIN_DATA, &OnBegin);
    SetCallback(glu, GLU_TESS_EDGE_FLAG_DATA, &OnEdgeFlag);
    SetCallback(glu, GLU_TESS_VERTEX_DATA, &OnVertex);
    SetCallback(glu, GLU_TESS_END_DATA, &OnEnd);
    SetCallback(glu, GLU_TESS_COMBINE_DATA, &OnCombine);
    SetCallback(glu, GLU_TESS_ERROR_DATA, &OnError);

    // The input vertices go in first, so their positions in the deque match contourCoords.
    // Crossings found by OnCombine are appended behind them.
    for (size_t c = 0; c + 2 < tess.contourCoords.size(); c += 3)
        tess.vertices.push_back(
            TessVertex{{tess.contourCoords[c], tess.contourCoords[c + 1], tess.contourCoords[c + 2]}, -1});
    gluTessBeginPolygon(glu, &tess);
    // Runs on across contours, because the vertices of all of them lie in one sequence.
    size_t vertex = 0;
    for (int size : tess.contourSizes)
    {
        gluTessBeginContour(glu);
        for (int i = 0; i < size; ++i, ++vertex)
            gluTessVertex(glu, tess.vertices[vertex].coords, &tess.vertices[vertex]);
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    gluDeleteTess(glu);
    return !tess.failed && tess.corners.size() % 3 == 0;
}

// Merges adjacent counter-clockwise polygons while the result stays convex and within maxVertices;
// each polygon in turn takes in its neighbours until none fits.
void MergeConvex(std::vector<Polygon>& polygons, const std::vector<float>& positions, int maxVertices)
{
    // Maps each directed edge to the polygon it bounds. The neighbour across edge a, b is then the
    // owner of b, a.
    std::unordered_map<uint64_t, int> owner;
    owner.reserve(polygons.size() * 3);
    for (size_t p = 0; p < polygons.size(); ++p)
    {
        const Polygon& poly = polygons[p];
        for (size_t k = 0; k < poly.size(); ++k)
            owner[EdgeKey(poly[k], poly[(k + 1) % poly.size()])] = int(p);
    }
    auto at = [&](int index) { return &positions[size_t(index) * 2]; };
    std::vector<bool> alive(polygons.size(), true);
    Polygon merged;
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        bool grew = alive[i];
        while (grew)
        {
            grew = false;
            Polygon& poly = polygons[i];
            const size_t n = poly.size();
            for (size_t k = 0; k < n && !grew; ++k)
            {
                const int a = poly[k], b = poly[(k + 1) % n];
                auto found = owner.find(EdgeKey(b, a));
                if (found == owner.end() || found->second == int(i) || !alive[size_t(found->second)])
                    continue;
                const Polygon& other = polygons[size_t(found->second)];
                const size_t m = other.size();
                // The two shared corners are counted once, so two triangles give 3 + 3 - 2 = 4
                // vertices.
                if (int(n + m) - 2 > maxVertices)
                    continue;
                size_t at_b = 0;
                while (at_b < m && !(other[at_b] == b && other[(at_b + 1) % m] == a))
                    ++at_b;
                if (at_b == m)
                    continue;
                // Around this polygon from b to a, then around the other one from after a to before b.
                merged.clear();
                // Starts at b and ends at a. Triangles b, c, a and a, d, b, for example, give b,
                // c, a and then d.
                for (size_t s = 0; s < n; ++s)
                    merged.push_back(poly[(k + 1 + s) % n]);
                for (size_t s = 2; s < m; ++s)
                    merged.push_back(other[(at_b + s) % m]);
                const size_t total = merged.size();
                // The two joins: a sits at total - (m - 2) - 1, b at 0.
                const size_t joinA = n - 1;
                const int beforeA = merged[joinA - 1], afterA = merged[(joinA + 1) % total];
                const int beforeB = merged[total - 1], afterB = merged[1];
                // Both polygons are convex already, so a reflex corner can arise only at a or b. A
                // value of 0 is let through, so corners on a straight line stay in the polygon.
                if (Cross(at(beforeA), at(a), at(afterA)) < 0.0 ||
                    Cross(at(beforeB), at(b), at(afterB)) < 0.0)
                    continue;
                // Copied out because erasing the edge b, a below invalidates the iterator found.
                const int j = found->second;
                owner.erase(EdgeKey(a, b));
                owner.erase(EdgeKey(b, a));
                // The absorbed polygon's outer edges now belong to i, so later lookups find the
                // merged polygon and not a dead one.
                for (size_t s = 0; s < m; ++s)
                {
                    auto edge = owner.find(EdgeKey(other[s], other[(s + 1) % m]));
                    if (edge != owner.end() && edge->second == j)
                        edge->second = int(i);
                }
                alive[size_t(j)] = false;
                poly = merged;
                // Ends the scan over the old corners and starts again on the grown polygon, whose
                // edges have changed.
                grew = true;
            }
        }
    }
    size_t kept = 0;
    for (size_t p = 0; p < polygons.size(); ++p)
        if (alive[p])
        {
            // Skips moving a polygon onto itself, which could leave it empty.
            if (kept != p)
                polygons[kept] = std::move(polygons[p]);
            ++kept;
        }
    polygons.resize(kept);
}

void ClearOutput(Tessellator& tess)
{
    tess.outVertices.clear();
    tess.outElements.clear();
    tess.outVertexCount = 0;
    tess.outElementCount = 0;
}

bool Tessellate(Tessellator& tess, int windingRule, int polySize, int vertexSize, const float* normal)
{
    tess.vertices.clear();
    tess.corners.clear();
    tess.failed = false;
    if (!Triangulate(tess, GluWindingRule(windingRule), normal))
        return false;

    // Triangles over the vertices they use, numbered in order of first use.
    std::vector<float> positions;
    std::vector<const TessVertex*> used;
    std::vector<Polygon> polygons;
    polygons.reserve(tess.corners.size() / 3);
    for (size_t c = 0; c < tess.corners.size(); c += 3)
    {
        int index[3];
        for (int k = 0; k < 3; ++k)
        {
            TessVertex* vertex = tess.corners[c + size_t(k)];
            // OnCombine hands out null when memory runs out, so a null corner means the result is
            // incomplete.
            if (vertex == nullptr)
                return false;
            if (vertex->index < 0)
            {
                vertex->index = int(used.size());
                used.push_back(vertex);
                positions.push_back(float(vertex->coords[0]));
                positions.push_back(float(vertex->coords[1]));
            }
            index[k] = vertex->index;
        }
        if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2])
            continue;
        // Measured on the float positions, so a triangle that collapses when rounded to float
        // counts as flat and is dropped too.
        double turn = Cross(&positions[size_t(index[0]) * 2], &positions[size_t(index[1]) * 2],
                            &positions[size_t(index[2]) * 2]);
        if (turn == 0.0)
            continue;
        // Triangles may come out clockwise, for instance with a normal along -z. Swapping two
        // corners gives the one direction that the edge matching in MergeConvex needs.
        if (turn < 0.0)
            std::swap(index[1], index[2]);
        polygons.push_back(Polygon{index[0], index[1], index[2]});
    }

    if (polySize > 3)
        MergeConvex(polygons, positions, polySize);

    // Output vertices renumbered in order of use by the kept polygons.
    std::vector<int> renumber(used.size(), -1);
    // Each polygon gets polySize slots, set to TESS_UNDEF beforehand: with polySize 6 a triangle
    // fills three and leaves three undefined.
    tess.outElements.assign(polygons.size() * size_t(polySize), TESS_UNDEF);
    for (size_t p = 0; p < polygons.size(); ++p)
        for (size_t k = 0; k < polygons[p].size(); ++k)
        {
            int& number = renumber[size_t(polygons[p][k])];
            if (number < 0)
            {
                number = tess.outVertexCount++;
                const TessVertex& vertex = *used[size_t(polygons[p][k])];
                for (int d = 0; d < vertexSize; ++d)
                    tess.outVertices.push_back(float(vertex.coords[d]));
            }
            tess.outElements[p * size_t(polySize) + k] = number;
        }
    tess.outElementCount = int(polygons.size());
    return true;
}
} // namespace

Tessellator* tessNewTess()
{
    return new (std::nothrow) Tessellator();
}

void tessDeleteTess(Tessellator* tess)
{
    delete tess;
}

// Adds one contour whole or not at all. Fewer than three points are ignored without complaint,
// while a bad size, pointer or stride, a non-finite coordinate or lack of memory sets
// refusedInput, which nothing here resets.
void tessAddContour(Tessellator* tess, int size, const void* pointer, int stride, int count)
{
    if (tess == nullptr || count < 3)
        return;
    if ((size != 2 && size != 3) || pointer == nullptr || stride < size * int(sizeof(float)))
    {
        tess->refusedInput = true;
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(pointer);
    const size_t start = tess->contourCoords.size();
    try
    {
        for (int i = 0; i < count; ++i)
        {
            float point[3] = {0.0f, 0.0f, 0.0f};
            // Copying bytes avoids any demand on the pointer's alignment. With two coordinates per
            // point, z keeps its 0.
            std::memcpy(point, bytes + size_t(i) * size_t(stride), size_t(size) * sizeof(float));
            if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2]))
            {
                tess->contourCoords.resize(start);
                tess->refusedInput = true;
                return;
            }
            for (float coordinate : point)
                tess->contourCoords.push_back(coordinate);
        }
        tess->contourSizes.push_back(count);
    }
    catch (const std::bad_alloc&)
    {
        // Cuts back to the length before this contour, so coordinates and sizes stay in step even
        // if the size itself could not be stored.
        tess->contourCoords.resize(start);
        tess->refusedInput = true;
    }
}

int tessTesselate(Tessellator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const float* normal)
{
    if (tess == nullptr)
        return 0;
    // Comes before the checks, so a refused call leaves empty output rather than the previous
    // result.
    ClearOutput(*tess);
    if (tess->refusedInput || elementType != TESS_POLYGONS || polySize < 3 ||
        (vertexSize != 2 && vertexSize != 3) || GluWindingRule(windingRule) == 0)
        return 0;
    if (normal != nullptr &&
        !(std::isfinite(normal[0]) && std::isfinite(normal[1]) && std::isfinite(normal[2])))
        return 0;
    bool done = false;
    try
    {
        done = Tessellate(*tess, windingRule, polySize, vertexSize, normal);
    }
    catch (const std::bad_alloc&)
    {
        done = false;
    }
    // The pass data is no longer needed: Tessellate has copied the coordinates out, and the
    // pointers in corners must not outlive the vertices.
    tess->vertices.clear();
    tess->corners.clear();
    if (!done)
    {
        ClearOutput(*tess);
        return 0;
    }
    return 1;
}

int tessGetVertexCount(const Tessellator* tess)
{
    return tess != nullptr ? tess->outVertexCount : 0;
}

// Holds vertexSize floats per vertex, as passed to the last run. The pointer is good until the
// next tessTesselate or tessDeleteTess on this tessellator.
const float* tessGetVertices(const Tessellator* tess)
{
    return tess != nullptr ? tess->outVertices.data() : nullptr;
}

int tessGetElementCount(const Tessellator* tess)
{
    return tess != nullptr ? tess->outElementCount : 0;
}

// Holds polySize indices per element, with TESS_UNDEF after the last corner of a shorter polygon.
// It is valid for as long as the vertex pointer.
const int* tessGetElements(const Tessellator* tess)
{
    return tess != nullptr ? tess->outElements.data() : nullptr;
}
