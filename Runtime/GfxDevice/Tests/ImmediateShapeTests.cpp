/*
 * Draws immediate-mode shapes into a recording device and checks the geometry that comes out. The
 * recorder keeps each vertex twice, as a line in the call list and as plain floats, so call order
 * is checked on the text and positions on the numbers. Kind 0 must give a cube of quads, kind 1 a
 * twelve-sided solid of triangles, and other kinds a log entry with no drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"

namespace
{
// Keeps the vertices as numbers beside the recorded lines.
class ShapeRecorder : public GfxDeviceRecorder
{
public:
    struct Vertex
    {
        float x, y, z;
    };
    std::vector<Vertex> vertices;

    void ImmediateVertex(float x, float y, float z) override
    {
        vertices.push_back({x, y, z});
        // Forwarding keeps the vertex in the call list as well; without it the cube test would not
        // find its first corner at calls[3].
        GfxDeviceRecorder::ImmediateVertex(x, y, z);
    }
};

size_t CountPrefix(const std::vector<std::string>& calls, const std::string& prefix)
{
    size_t n = 0;
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // test.
    for (const std::string& c : calls)
        n += c.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}
} // namespace

TEST(ImmediateShape, CubeIsTwentyFourQuadCornersAtPlusMinusSize)
{
    ShapeRecorder device;
    device.ImmediateShape(0, 0.0f, 0.0f, 0.0f, 1.0f);
    const std::vector<std::string>& calls = device.GetCalls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "ImmediateShape(0, 0, 0, 0, 1)");
    EXPECT_EQ(calls[1], "ImmediateBegin(2)");
    EXPECT_EQ(calls[2], "ImmediateNormal(0, 0, 0)");
    EXPECT_EQ(calls.back(), "ImmediateEnd()");
    EXPECT_EQ(CountPrefix(calls, "ImmediateEnd"), 1u);
    ASSERT_EQ(device.vertices.size(), 24u);
    EXPECT_EQ(calls[3], "ImmediateVertex(1, -1, -1)");
    for (const ShapeRecorder::Vertex& v : device.vertices)
    {
        EXPECT_EQ(std::fabs(v.x), 1.0f);
        EXPECT_EQ(std::fabs(v.y), 1.0f);
        EXPECT_EQ(std::fabs(v.z), 1.0f);
    }
    // Each face's four corners share one coordinate at the face's side.
    const float sides[6][2] = {{2, -1}, {2, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 1}};
    // Each pair in sides holds an axis (0 for x, 1 for y, 2 for z) and the value shared there.
    // Face 0 is vertices 0 to 3 with z at -1; face 5 is vertices 20 to 23 with y at 1.
    for (int f = 0; f < 6; ++f)
        for (int i = 0; i < 4; ++i)
        {
            const ShapeRecorder::Vertex& v = device.vertices[size_t(f * 4 + i)];
            const float c[3] = {v.x, v.y, v.z};
            EXPECT_EQ(c[int(sides[f][0])], sides[f][1]) << "face " << f << " corner " << i;
        }
}

TEST(ImmediateShape, CubeIsCentredAndScaled)
{
    ShapeRecorder device;
    device.ImmediateShape(0, 10.0f, -2.0f, 3.0f, 0.5f);
    ASSERT_EQ(device.vertices.size(), 24u);
    for (const ShapeRecorder::Vertex& v : device.vertices)
    {
        // Exact comparison works because centre and size are exact in binary: x is either 9.5 or
        // 10.5.
        EXPECT_EQ(std::fabs(v.x - 10.0f), 0.5f);
        EXPECT_EQ(std::fabs(v.y + 2.0f), 0.5f);
        EXPECT_EQ(std::fabs(v.z - 3.0f), 0.5f);
    }
}

TEST(ImmediateShape, SphereIsADodecahedronOfThirtySixTriangles)
{
    ShapeRecorder device;
    const float size = 2.0f;
    device.ImmediateShape(1, 1.0f, 2.0f, 3.0f, size);
    const std::vector<std::string>& calls = device.GetCalls();
    EXPECT_EQ(calls[1], "ImmediateBegin(0)");
    EXPECT_EQ(calls[2], "ImmediateNormal(0, 0, 0)");
    EXPECT_EQ(calls.back(), "ImmediateEnd()");
    // Twelve pentagons, each fanned into three triangles of three vertices, make 108.
    ASSERT_EQ(device.vertices.size(), 108u);
    // With size 2 the radius is about 2.517, and the distance check allows 0.004 either way.
    const float r = 1.258408f * size;
    for (const ShapeRecorder::Vertex& v : device.vertices)
    {
        const float dx = v.x - 1.0f, dy = v.y - 2.0f, dz = v.z - 3.0f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), r, 2e-3f * size);
    }
    // The first face is the top ring fanned from (0.607, 0, 0.795).
    EXPECT_NEAR(device.vertices[0].x, 1.0f + r * 0.607f, 1e-5f);
    EXPECT_NEAR(device.vertices[0].y, 2.0f, 1e-5f);
    // Nine vertices are the three triangles of one pentagon, all at a height of about 5.001.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(device.vertices[size_t(i)].z, 3.0f + r * 0.795f, 1e-5f);
    // Every triangle's edges are edges or diagonals of a pentagon: no triangle spans the solid.
    for (size_t t = 0; t < 36; ++t)
        for (int e = 0; e < 3; ++e)
        {
            const ShapeRecorder::Vertex& a = device.vertices[t * 3 + size_t(e)];
            // The modulo closes the triangle, pairing corner 2 with corner 0.
            const ShapeRecorder::Vertex& b = device.vertices[t * 3 + size_t((e + 1) % 3)];
            const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                                      (a.z - b.z) * (a.z - b.z));
            // In a regular dodecahedron an edge is about 0.714 r and a face diagonal about 1.155
            // r, while the next larger distance between corners is about 1.633 r. The limit of 1.2
            // r therefore rejects a triangle that joins corners of different faces.
            EXPECT_LT(d, 1.2f * r) << "triangle " << t;
        }
}

TEST(ImmediateShape, UnknownKindsLogOnceAndDrawNothing)
{
    // These lie just outside the two drawable kinds, one on each side.
    for (int kind : {2, -1})
    {
        ScopedLogCapture log;
        ShapeRecorder device;
        device.ImmediateShape(kind, 0.0f, 0.0f, 0.0f, 1.0f);
        // The one call is ImmediateShape itself, so not even a begin or end was issued.
        EXPECT_EQ(device.GetCalls().size(), 1u) << kind;
        EXPECT_TRUE(device.vertices.empty());
        const std::vector<ScopedLogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].text.substr(0, entries[0].text.find('\n')), "Unknown ImmediateShape");
    }
}
