/*
 * Draws line renderers into a recording vertex buffer and checks the strip they write, along with
 * their reset values, bounds, visibility and stored form. A drawing test sets a current camera,
 * gives the line its points, calls Render and then reads the vertices left in stripDevice.dynamic.
 * Each point yields two vertices, so point i owns vertices 2i and 2i + 1. Points at z = 5 come out
 * at z = -5, because the strip is in camera space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/LineRenderer.h"
#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Camera/Tests/LineRendererTestSupport.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"

namespace
{
using linetest::ExpectPosition;

class LineRendererTest : public linetest::LineTest
{
protected:
    // The line lives on an activated game object, which is positioned before activation. The
    // returned reference belongs to that object's component, and the cast relies on the exact
    // class lookup.
    static LineRenderer& MakeLine(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* gameObject = CreateGameObjectWithHideFlags(name, false, 0, "Transform", "LineRenderer", nullptr);
        gameObject->GetTransform().SetPosition(position);
        gameObject->Activate();
        return *static_cast<LineRenderer*>(gameObject->FindComponentExactClass(ClassID::LineRenderer));
    }
    // Points run along x at a constant z of 5, in front of the camera. A count of 3 and a step of
    // 0.5 give x = 0, 0.5 and 1.
    static std::vector<Vector3f> Along(int count, float step)
    {
        std::vector<Vector3f> points;
        for (int i = 0; i < count; ++i)
            points.emplace_back(float(i) * step, 0.0f, 5.0f);
        return points;
    }
};

TEST_F(LineRendererTest, ConstructorAndResetValues)
{
    EXPECT_EQ(Object::ClassIDToString(120), "LineRenderer");
    EXPECT_TRUE(Object::IsDerivedFromClassID(120, 25));

    // Created without a game object, so it shows the plain constructor values: local space, no
    // points, zero colour, invisible. Nothing else owns it, hence the explicit destroy below.
    auto* bare = static_cast<LineRenderer*>(
        Object::CreateByClassID(ClassID::LineRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(bare->GetRendererType(), kRendererLine);
    EXPECT_FALSE(bare->GetVisible());
    EXPECT_FALSE(bare->GetUseWorldSpace());
    EXPECT_TRUE(bare->GetPositions().empty());
    EXPECT_EQ(bare->GetParameters().startColor, ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(bare->GetParameters().startWidth, 1.0f);
    EXPECT_EQ(bare->GetParameters().endWidth, 1.0f);
    DestroySingleObject(bare);

    // A component added to a game object is reset: world space, two points, white, visible.
    LineRenderer& line = MakeLine("L");
    // Widths other than the constructor's 1 are needed to tell keeping them from setting them
    // again.
    line.SetWidth(3.0f, 4.0f);
    line.Reset();
    EXPECT_TRUE(line.GetUseWorldSpace());
    ASSERT_EQ(line.GetPositions().size(), 2u);
    EXPECT_EQ(line.GetPositions()[0], Vector3f(0, 0, 0));
    EXPECT_EQ(line.GetPositions()[1], Vector3f(0, 0, 1));
    EXPECT_EQ(line.GetParameters().startColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(line.GetParameters().endColor, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(line.GetParameters().startWidth, 3.0f) << "Reset keeps the widths";
    EXPECT_TRUE(line.GetVisible());
}

// The line runs along x and the camera looks along z, so the width opens along y. The default
// width of 1 puts the two vertices of each point at y = -0.5 and y = 0.5.
TEST_F(LineRendererTest, TwoPointLineSeenFromTheSide)
{
    Camera& camera = UseCameraAtOrigin();
    LineRenderer& line = MakeLine("L");
    const std::vector<Vector3f> points = Along(2, 1.0f);
    line.SetPositions(points.data(), 2);
    line.Render(0, StripBindings());

    const linetest::StripDynamicVBO& vbo = stripDevice.dynamic;
    EXPECT_EQ(vbo.mask, 0x0Du);
    EXPECT_EQ(vbo.mode, int(kPrimitiveTriangleStrip));
    // Two vertices for each of two points, and no indices, since the strip is drawn in vertex
    // order. The released counts must match what was written.
    EXPECT_EQ(vbo.asked[0], 4u);
    EXPECT_EQ(vbo.asked[1], 0u);
    EXPECT_EQ(vbo.released[0], 4u);
    EXPECT_EQ(vbo.released[1], 0u);
    EXPECT_EQ(vbo.draws, 1);
    ASSERT_EQ(vbo.vertices.size(), 4u);
    ExpectPosition(vbo.vertices[0], 0, -0.5f, -5);
    ExpectPosition(vbo.vertices[1], 0, 0.5f, -5);
    ExpectPosition(vbo.vertices[2], 1, -0.5f, -5);
    ExpectPosition(vbo.vertices[3], 1, 0.5f, -5);
    // u runs from 0 at the first point to 1 at the last; v is 1 on the lower edge and 0 on the
    // upper one.
    const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vbo.vertices[size_t(i)].u, uv[i][0]);
        EXPECT_EQ(vbo.vertices[size_t(i)].v, uv[i][1]);
        EXPECT_EQ(vbo.vertices[size_t(i)].color, 0xFFFFFFFFu);
    }
    // The strip is in camera space: the device draws it through the camera-to-world matrix.
    const Matrix4x4f toWorld = camera.GetCameraToWorldMatrix();
    // Compared exactly, not within a tolerance: the matrix has to be handed over unchanged.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(stripDevice.GetWorldMatrix()[i], toWorld[i]);
}

// The transform's z of 5 moves the local points to where the other tests place theirs. Width goes
// from 2 to 4 over three points, giving 2, 3 and 4, so the half widths are 1, 1.5 and 2. The
// middle colour is halfway between red and blue: 127.5 per channel, rounded to 128.
TEST_F(LineRendererTest, LocalPointsGoThroughTheTransformAndColoursBlend)
{
    UseCameraAtOrigin();
    LineRenderer& line = MakeLine("L", Vector3f(0, 0, 5));
    line.SetUseWorldSpace(false);
    const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(2, 0, 0)};
    line.SetPositions(points, 3);
    line.SetColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    line.SetWidth(2.0f, 4.0f);
    line.Render(0, StripBindings());
    const std::vector<LineStripVertex>& v = stripDevice.dynamic.vertices;
    ASSERT_EQ(v.size(), 6u);
    ExpectPosition(v[0], 0, -1.0f, -5);
    ExpectPosition(v[3], 1, 1.5f, -5);
    ExpectPosition(v[5], 2, 2.0f, -5);
    EXPECT_EQ(ColorRGBA32::FromPacked(v[2].color), ColorRGBA32(128, 0, 128, 255));
    EXPECT_EQ(ColorRGBA32::FromPacked(v[4].color), ColorRGBA32(0, 0, 255, 255));
}

// Covers the three early exits of Render. Without a camera or with fewer than two points it must
// not even ask for a chunk; when the chunk is refused it must stop before touching the device.
TEST_F(LineRendererTest, NothingIsDrawnWithoutTwoPointsACameraOrAChunk)
{
    LineRenderer& line = MakeLine("L");
    const std::vector<Vector3f> points = Along(3, 1.0f);
    line.SetPositions(points.data(), 3);
    // This draw has to come before UseCameraAtOrigin, while there is no current camera.
    line.Render(0, StripBindings());
    EXPECT_EQ(stripDevice.dynamic.chunkRequests, 0) << "no current camera";

    UseCameraAtOrigin();
    for (int count : {0, 1})
    {
        // SetPositions also updates visibility: 0 or 1 points hide the line, and setting 3 again
        // further down shows it.
        line.SetPositions(points.data(), count);
        EXPECT_FALSE(line.GetVisible());
        line.Render(0, StripBindings());
        EXPECT_EQ(stripDevice.dynamic.chunkRequests, 0) << count;
    }
    line.SetPositions(points.data(), 3);
    EXPECT_TRUE(line.GetVisible());
    stripDevice.dynamic.refuse = true;
    // Calls recorded earlier would otherwise be mixed into the search below. A refused chunk must
    // leave the world matrix unset.
    stripDevice.ClearCalls();
    line.Render(0, StripBindings());
    EXPECT_EQ(stripDevice.dynamic.chunkRequests, 1);
    EXPECT_EQ(stripDevice.dynamic.draws, 0);
    for (const std::string& call : stripDevice.GetCalls())
        EXPECT_EQ(call.find("SetWorldMatrix"), std::string::npos) << call;
}

// Up to 165 points fit in the scratch object itself and 166 is the first count that allocates.
// Drawing at both sides of that limit, and far above it, shows that the output does not depend on
// where the scratch space lies.
TEST_F(LineRendererTest, ScratchSpaceMovesToTheHeapAbove165Points)
{
    EXPECT_FALSE(LinePointScratch(0).IsOnHeap());
    EXPECT_FALSE(LinePointScratch(165).IsOnHeap());
    EXPECT_TRUE(LinePointScratch(166).IsOnHeap());

    UseCameraAtOrigin();
    LineRenderer& line = MakeLine("L");
    for (int count : {165, 166, 100000})
    {
        SCOPED_TRACE(count);
        const std::vector<Vector3f> points = Along(count, 0.5f);
        line.SetPositions(points.data(), count);
        line.Render(0, StripBindings());
        const std::vector<LineStripVertex>& v = stripDevice.dynamic.vertices;
        ASSERT_EQ(v.size(), size_t(count) * 2);
        // The last vertex proves that the whole list was processed. For 165 points it sits at x =
        // 164 * 0.5 = 82.
        ExpectPosition(v[v.size() - 1], float(count - 1) * 0.5f, 0.5f, -5);
        EXPECT_EQ(v[v.size() - 1].u, 1.0f);
    }
}

// A point with any non-finite component is left out whole. The finite points (0, 0, 0) and (2, 4,
// -2) give centre (1, 2, -1) and half size (1, 2, 1); had the NaN point's z of 1 been counted, the
// box would reach from -2 to 1 in z.
TEST_F(LineRendererTest, BoundsComeFromTheFinitePointsOnly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    LineRenderer& line = MakeLine("L", Vector3f(10, 0, 0));
    line.SetWidth(5.0f, 5.0f);
    const Vector3f points[4] = {Vector3f(0, 0, 0), Vector3f(nan, 1, 1), Vector3f(2, 4, -2), Vector3f(inf, 0, 0)};
    line.SetPositions(points, 4);
    AABB world;
    line.GetWorldAABB(world);
    // World-space points: the box is the world bounds, without the width.
    EXPECT_EQ(world.GetCenter(), Vector3f(1, 2, -1));
    EXPECT_EQ(world.GetExtent(), Vector3f(1, 2, 1));
    // World-space points ignore the transform, so the local box is found by going back through it:
    // 1 - 10 = -9 in x.
    EXPECT_EQ(line.GetTransformInfo().localAABB.GetCenter(), Vector3f(-9, 2, -1));

    // The same points now count as local, so the local box keeps x = 1 and the world box moves to
    // 1 + 10 = 11.
    line.SetUseWorldSpace(false);
    line.GetWorldAABB(world);
    EXPECT_EQ(world.GetCenter(), Vector3f(11, 2, -1));
    EXPECT_EQ(line.GetTransformInfo().localAABB.GetCenter(), Vector3f(1, 2, -1));
    EXPECT_TRUE(std::isfinite(world.GetExtent().x));
}

TEST_F(LineRendererTest, StoredFormAndVisibilityAfterLoading)
{
    LineRenderer& source = MakeLine("S");
    const Vector3f points[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    source.SetPositions(points, 3);
    source.SetWidth(0.25f, 0.75f);
    source.SetColors(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8));
    source.SetUseWorldSpace(false);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
    // This line starts with its own reset values, world space and white among them, so the checks
    // below can pass only if the read replaced them.
    LineRenderer& back = MakeLine("B");
    ASSERT_TRUE(ReadObjectFromByteArray(back, bytes, kTransferNone));
    back.OnAfterLoad(0);
    ASSERT_EQ(back.GetPositions().size(), 3u);
    EXPECT_EQ(back.GetPositions()[2], Vector3f(7, 8, 9));
    EXPECT_EQ(back.GetParameters().startWidth, 0.25f);
    EXPECT_EQ(back.GetParameters().endWidth, 0.75f);
    EXPECT_EQ(back.GetParameters().startColor, ColorRGBA32(1, 2, 3, 4));
    EXPECT_EQ(back.GetParameters().endColor, ColorRGBA32(5, 6, 7, 8));
    EXPECT_FALSE(back.GetUseWorldSpace());
    EXPECT_TRUE(back.GetVisible());

    // Loaded with one point: kept out of the scene until it has more.
    source.SetPositions(points, 1);
    // Loads over the line that just held three points, so both the shorter list and the change
    // from visible to hidden are tested. OnAfterLoad is where visibility follows the loaded point
    // count.
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
    ASSERT_TRUE(ReadObjectFromByteArray(back, bytes, kTransferNone));
    back.OnAfterLoad(0);
    EXPECT_EQ(back.GetPositions().size(), 1u);
    EXPECT_FALSE(back.GetVisible());
    EXPECT_FALSE(back.ShouldBeInScene());

    TypeTreeNode root;
    GenerateTypeTree(source, root, kTransferNone);
    struct Node
    {
        const char* path;
        const char* type;
        uint32_t flags;
    };
    const Node nodes[] = {
        {"m_Positions", "vector", 0x800},
        {"m_Positions.Array.data", "Vector3f", 0x200800},
        {"m_Parameters", "LineParameters", 0x800},
        {"m_Parameters.startWidth", "float", 0x800},
        {"m_Parameters.endWidth", "float", 0x800},
        {"m_Parameters.m_StartColor", "ColorRGBA", 0x800},
        {"m_Parameters.m_EndColor.rgba", "unsigned int", 0x801},
        {"m_UseWorldSpace", "bool", 0},
    };
    for (const Node& n : nodes)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, n.path);
        ASSERT_NE(node, nullptr) << n.path;
        EXPECT_EQ(std::string(node->m_Type.c_str()), n.type) << n.path;
        // The child alignment bit is masked out, so the expected flags hold whether or not it is
        // set on a node.
        EXPECT_EQ(node->m_MetaFlag & ~uint32_t(kMetaAnyChildAligned), n.flags) << n.path;
    }
    EXPECT_EQ(FindTypeTreeNodeByPath(root, "m_Parameters.m_StartColor")->m_Version, 2);
}

TEST_F(LineRendererTest, TheOldWorldSpaceFieldNameIsConverted)
{
    // The conversion table is shared by the process and may exist already. The test creates it
    // only when absent and destroys only what it created.
    const bool made = GetFieldNameConversionTable() == nullptr;
    if (made)
        CreateFieldNameConversionTable();
    // Class initialization registers the former field names, so the table has to exist before this
    // call.
    LineRenderer::InitializeClass();
    const FieldNameConversionTable::FormerNames* names =
        GetFieldNameConversionTable()->Find("LineRenderer", "m_UseWorldSpace");
    ASSERT_NE(names, nullptr);
    // Searches the whole list, as a field may have several former names in any order.
    bool found = false;
    for (const auto& name : *names)
        found = found || std::string(name) == "m_WorldSpace";
    EXPECT_TRUE(found);
    if (made)
        DestroyFieldNameConversionTable();
}
} // namespace
