// ClothRenderer on the recording device: the buffer made at load, the interleaved layout of every channel,
// white colours for a cloth without them, the remembered missing channel and the refill rules, the
// bounds around the world-space vertices with an identity world matrix, pausing by visibility, the stored
// form, and a renderer without a cloth.

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/Tests/ClothRenderTestSupport.h"

using Kavra::InteractiveCloth;
using namespace clothtest;

namespace
{
// One bit per channel from bit 0 up: position, normal, colour, first UVs, second UVs, tangent.
constexpr uint32_t kAllChannels = 0x3f;

// Reads a value at a byte offset of stream 0. Copying the bytes avoids any demand on alignment;
// the caller must keep offset + sizeof(T) within the stream.
template <class T> T At(const CpuFakeVBO& vbo, size_t offset)
{
    T value;
    std::memcpy(&value, vbo.streamBytes[0].data() + offset, sizeof(T));
    return value;
}

// Turns a channel mask into the bindings a draw asks for: each set bit c binds channel c to
// kTargets[c]. The mask 0x21, for example, binds channel 0 to target 1 and channel 5 to target 7.
VertexChannelBindings Requested(uint32_t mask)
{
    static const int kTargets[6] = {1, 3, 2, 5, 6, 7};
    VertexChannelBindings bindings;
    for (int c = 0; c < 6; ++c)
        if ((mask & (1u << c)) != 0)
            bindings.Bind(c, kTargets[c]);
    return bindings;
}

class ClothRendererTest : public ClothEngineTest
{
protected:
    // An n x n grid 0.5 apart in the x-z plane, normals up; UV1 and tangents only when asked for.
    static Mesh& MakeGrid(int n, bool secondUVs, bool tangents)
    {
        auto* mesh = static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uv0, uv1;
        std::vector<Vector4f> tangentData;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
            {
                positions.push_back(Vector3f(0.5f * float(i), 0.0f, 0.5f * float(j)));
                normals.push_back(Vector3f(0.0f, 1.0f, 0.0f));
                // The division by n - 1 spreads the UVs over 0 to 1 and requires n to be at least
                // 2.
                uv0.push_back(Vector2f(float(i) / float(n - 1), float(j) / float(n - 1)));
                // The second set holds the plain column number, so it cannot be mistaken for the
                // first set when the buffer is read back.
                uv1.push_back(Vector2f(0.25f, float(i)));
                tangentData.push_back(Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
            }
        mesh->SetVertices(positions.data(), positions.size());
        mesh->SetNormals(normals.data(), normals.size());
        mesh->SetUv(0, uv0.data(), uv0.size());
        if (secondUVs)
            mesh->SetUv(1, uv1.data(), uv1.size());
        if (tangents)
            mesh->SetTangents(tangentData.data(), tangentData.size());
        mesh->SetSubMeshCount(1, false);
        std::vector<uint32_t> triangles;
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
            {
                // The corners of one cell: a and b in row j, c and d in the next row. For n = 3
                // the first cell has a = 0, b = 1, c = 3, d = 4 and gives the triangles 0 3 1 and
                // 1 3 4. The cross product of the edges in this order points up, like the normals.
                const uint32_t a = uint32_t(j * n + i), b = a + 1, c = a + uint32_t(n), d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh->SetTriangles(triangles.data(), triangles.size(), 0);
        mesh->RecalculateBounds();
        return *mesh;
    }

    // An interactive cloth of the mesh at `position`, with its cloth renderer.
    ClothRenderer& MakeClothRenderer(Mesh* mesh, const Vector3f& position = Vector3f())
    {
        // The cloth is added and given its mesh before the renderer, so the renderer finds a
        // loaded cloth when it is added. With a null mesh the cloth stays empty, which the tests
        // use for the zero box.
        GameObject& object = MakeObject("Cloth");
        object.GetTransform().SetPosition(position);
        EngineString error;
        cloth =
            static_cast<InteractiveCloth*>(AddComponent(object, ClassID::InteractiveCloth, nullptr, &error));
        EXPECT_NE(cloth, nullptr) << error.c_str();
        if (mesh != nullptr)
        {
            cloth->SetMesh(mesh->GetInstanceID());
            // SetMesh only receives an instance ID; the load step is then run by hand, as no
            // stored object is being loaded here.
            cloth->OnAfterLoad(0);
        }
        auto* renderer =
            static_cast<ClothRenderer*>(AddComponent(object, ClassID::ClothRenderer, nullptr, &error));
        EXPECT_NE(renderer, nullptr) << error.c_str();
        return *renderer;
    }

    static CpuFakeVBO& Buffer(ClothRenderer& renderer)
    {
        // The cast holds because SkinDevice creates every buffer as a CpuFakeVBO. The renderer
        // must already have a buffer, since the result is dereferenced.
        return *static_cast<CpuFakeVBO*>(renderer.GetDeviceBuffer());
    }

    // The cloth of the latest MakeClothRenderer call. A test that makes a second renderer loses
    // the first cloth here, so it has to be done with it by then.
    InteractiveCloth* cloth = nullptr;
};

TEST_F(ClothRendererTest, LoadingMakesADynamicBufferAndDrawingFillsEveryChannelInterleaved)
{
    Mesh& mesh = MakeGrid(3, true, true);
    ClothRenderer& renderer = MakeClothRenderer(&mesh, Vector3f(2.0f, 1.0f, 0.0f));
    ASSERT_NE(renderer.GetDeviceBuffer(), nullptr);
    EXPECT_EQ(renderer.GetDeviceBuffer()->GetStreamMode(0), 2);
    EXPECT_TRUE(renderer.GetDeviceBuffer()->AreIndicesDynamic());
    // The buffer exists from loading on, but it holds no channels until the first Render fills it.
    EXPECT_EQ(renderer.GetChannelMask(), 0u);
    ASSERT_NE(cloth->GetKitCloth(), nullptr);
    EXPECT_EQ(ClothRenderer::AvailableChannels(*cloth), kAllChannels);

    renderer.Render(0, Requested(kAllChannels));
    CpuFakeVBO& vbo = Buffer(renderer);
    // Position 12, normal 12, colour 4, two UV sets 8 each, tangent 16.
    EXPECT_EQ(vbo.GetStream(0).channelMask, kAllChannels);
    // 12 + 12 + 4 + 8 + 8 + 16 = 60, so the channels start at bytes 0, 12, 24, 28, 36 and 44 of
    // each vertex, the offsets read in the loop.
    ASSERT_EQ(vbo.GetStream(0).stride, 60u);
    ASSERT_EQ(vbo.vertexCount, 9u);
    ASSERT_EQ(vbo.streamBytes[0].size(), 9u * 60u);
    for (uint32_t v = 0; v < 9; ++v)
    {
        const size_t base = size_t(v) * 60u;
        EXPECT_EQ(At<Vector3f>(vbo, base), cloth->GetRenderPositionsView()[v]) << v;
        // The cloth's vertices are in world space.
        EXPECT_EQ(At<Vector3f>(vbo, base).x, 2.0f + 0.5f * float(v % 3)) << v;
        EXPECT_EQ(At<Vector3f>(vbo, base + 12), cloth->GetRenderNormalsView()[v]) << v;
        EXPECT_EQ(At<uint32_t>(vbo, base + 24), 0xffffffffu) << v;
        EXPECT_EQ(At<Vector2f>(vbo, base + 28), cloth->GetUV0()[v]) << v;
        EXPECT_EQ(At<Vector2f>(vbo, base + 36), Vector2f(0.25f, float(v % 3))) << v;
        EXPECT_EQ(At<Vector4f>(vbo, base + 44), Vector4f(1.0f, 0.0f, 0.0f, -1.0f)) << v;
    }
    // White colours were filled in for the cloth.
    ASSERT_EQ(cloth->GetColors().size(), 9u);
    EXPECT_EQ(cloth->GetColors()[4].GetPacked(), 0xffffffffu);
    // The indices are the cloth's, and the draw covers them.
    ASSERT_EQ(vbo.indices.size(), 24u);
    for (size_t i = 0; i < vbo.indices.size(); ++i)
        EXPECT_EQ(vbo.indices[i], cloth->GetRenderIndicesView()[i]) << i;
    ASSERT_EQ(vbo.draws.size(), 1u);
    EXPECT_EQ(vbo.draws[0].indexCount, 24u);
    EXPECT_EQ(vbo.draws[0].topology, 0);
    EXPECT_EQ(vbo.draws[0].vertexCount, 9u);
    EXPECT_EQ(renderer.GetMissingChannels(), 0u);

    // Destroyed, the renderer gives its buffer back.
    const size_t buffers = skinDevice.vbos.size();
    DestroySingleObject(&renderer);
    EXPECT_EQ(skinDevice.vbos.size(), buffers - 1);
}

TEST_F(ClothRendererTest, AMissingChannelIsRememberedAndOnlyChangesRefillTheBuffer)
{
    Mesh& mesh = MakeGrid(3, false, false);
    ClothRenderer& renderer = MakeClothRenderer(&mesh);
    const uint32_t available = 0x0f; // position, normal, colour, first UVs
    EXPECT_EQ(ClothRenderer::AvailableChannels(*cloth), available);
    const uint32_t request = 0x1b; // position, normal, both UV sets
    renderer.Render(0, Requested(request));
    CpuFakeVBO& vbo = Buffer(renderer);
    // The fill takes what the cloth has and not only what was asked for: colour is in the buffer
    // although 0x1b does not request it. That is why the stride is 12 + 12 + 4 + 8 = 36.
    EXPECT_EQ(vbo.GetStream(0).channelMask, available);
    EXPECT_EQ(vbo.GetStream(0).stride, 36u);
    EXPECT_EQ(renderer.GetChannelMask(), available);
    // Requested but not available: 0x1b without the bits of 0x0f leaves 0x10, the second UVs.
    EXPECT_EQ(renderer.GetMissingChannels(), 0x10u);
    // Filling the buffer also clears the cloth's pending change, otherwise the next Render would
    // fill it again.
    EXPECT_FALSE(cloth->HasPendingVertexChange());

    struct Row
    {
        const char* what;
        uint32_t request;
        bool pendingChange;
        bool refilled;
    };
    // The rows depend on their order, because the renderer keeps its state between them. A refill
    // happens when the cloth has a pending change or a requested channel is neither in the buffer
    // nor remembered as missing. So 0x21 refills the first time, when bit 0x20 is new, and not the
    // second time.
    const Row rows[] = {
        {"the same request", request, false, false},  {"fewer channels", 0x01, false, false},
        {"new vertices", request, true, true},        {"tangents, not there: asked once", 0x21, false, true},
        {"tangents, remembered", 0x21, false, false}, {"the same again", request, false, false}};
    for (const Row& row : rows)
    {
        // A marker in the buffer shows whether it was written again.
        std::memset(vbo.streamBytes[0].data(), 0xAB, 4);
        if (row.pendingChange)
            cloth->SetPendingVertexChange(true);
        renderer.Render(0, Requested(row.request));
        EXPECT_EQ(At<uint32_t>(vbo, 0) != 0xABABABABu, row.refilled) << row.what;
    }
    // The missing channels add up over the draws: 0x10 from the first request and 0x20 from the
    // tangents.
    EXPECT_EQ(renderer.GetMissingChannels(), 0x30u);
    // Every Render issues a draw, whether or not it refilled the buffer: six rows and the first
    // call make seven.
    EXPECT_EQ(vbo.draws.size(), std::size(rows) + 1);
}

TEST_F(ClothRendererTest, TheBoundsAreTheBoxAroundTheWorldVerticesUnderAnIdentityMatrix)
{
    Mesh& mesh = MakeGrid(3, false, false);
    ClothRenderer& renderer = MakeClothRenderer(&mesh, Vector3f(2.0f, 1.0f, -1.0f));
    // The object is given a rotation and a position that are not the identity, so a renderer that
    // passed on its transform would fail the matrix check.
    renderer.GetGameObject().GetTransform().SetLocalEulerAngles(Vector3f(0.0f, 45.0f, 0.0f));
    renderer.UpdateTransformInfo();
    const TransformInfo& info = renderer.GetTransformInfo();
    Matrix4x4f identity;
    identity.SetIdentity();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(info.worldMatrix.m_Data[i], identity.m_Data[i]) << i;
    // The grid spans 1 x 1 in x and z around its world centre.
    const DynamicArray<Vector3f>& p = cloth->GetRenderPositionsView();
    Vector3f low = p[0], high = p[0];
    for (uint32_t i = 0; i < cloth->GetRenderVertexCount(); ++i)
    {
        low = Min(low, p[i]);
        high = Max(high, p[i]);
    }
    // The comparison is exact, so the renderer's box has to come from the same arithmetic on the
    // same lowest and highest corners.
    EXPECT_EQ(renderer.GetLocalBounds().GetCenter(), (low + high) * 0.5f);
    EXPECT_EQ(renderer.GetLocalBounds().GetExtent(), (high - low) * 0.5f);
    // Guards against a box that collapsed to a point, which could otherwise agree with equally
    // collapsed vertices.
    EXPECT_GT(renderer.GetLocalBounds().GetExtent().x, 0.3f);
    EXPECT_EQ(info.localAABB.GetCenter(), renderer.GetLocalBounds().GetCenter());
    // With an identity world matrix the local and the world box must be the same.
    EXPECT_EQ(info.worldAABB.GetCenter(), renderer.GetLocalBounds().GetCenter());
    EXPECT_EQ(info.worldAABB.GetExtent(), renderer.GetLocalBounds().GetExtent());

    // The cloth falls: the next refresh after its step follows it.
    for (int step = 0; step < 10; ++step)
    {
        // In each step the cloth's update runs before the physics step. After ten of them the
        // cloth reports changed vertices that the renderer has not seen yet.
        cloth->FixedUpdate();
        physics->FixedUpdate();
    }
    EXPECT_TRUE(cloth->HasPendingVertexChange());
    // The refresh takes up the pending change and recomputes the box; the centre started at y = 1
    // and must now be below 0.99.
    renderer.UpdateTransformInfo();
    EXPECT_FALSE(cloth->HasPendingVertexChange());
    EXPECT_LT(renderer.GetLocalBounds().GetCenter().y, 0.99f);

    // A cloth without a mesh has a zero box.
    ClothRenderer& empty = MakeClothRenderer(nullptr, Vector3f(5.0f, 5.0f, 5.0f));
    empty.UpdateTransformInfo();
    EXPECT_EQ(empty.GetLocalBounds().GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(empty.GetLocalBounds().GetExtent(), Vector3f(0.0f, 0.0f, 0.0f));
    empty.Render(0, Requested(kAllChannels));
    // The empty cloth's renderer does have a buffer, but Render must not issue a draw with it.
    EXPECT_TRUE(Buffer(empty).draws.empty());
}

TEST_F(ClothRendererTest, InvisibilityPausesTheClothOnceAndVisibilityResumesIt)
{
    Mesh& mesh = MakeGrid(3, false, false);
    ClothRenderer& renderer = MakeClothRenderer(&mesh);
    // The count is compared with its starting value, as the test does not assume that a new cloth
    // starts at 0.
    const int before = cloth->GetSuspendCount();
    renderer.RendererBecameInvisible();
    EXPECT_TRUE(renderer.IsPausedByVisibility());
    EXPECT_EQ(cloth->GetSuspendCount(), before + 1);
    EXPECT_TRUE(cloth->IsSuspended());
    // The cloth counts its suspensions, so a second one from a repeated call would need a second
    // resume and leave the cloth halted after becoming visible once.
    renderer.RendererBecameInvisible();
    EXPECT_EQ(cloth->GetSuspendCount(), before + 1);
    renderer.RendererBecameVisible();
    EXPECT_FALSE(renderer.IsPausedByVisibility());
    EXPECT_EQ(cloth->GetSuspendCount(), before);
    EXPECT_FALSE(cloth->IsSuspended());
    // Likewise a repeated call must not resume twice, or it would cancel a suspension that someone
    // else had asked for.
    renderer.RendererBecameVisible();
    EXPECT_EQ(cloth->GetSuspendCount(), before);

    // Told not to pause, it leaves the cloth alone.
    renderer.SetPauseWhenNotVisible(false);
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(renderer.IsPausedByVisibility());
    EXPECT_EQ(cloth->GetSuspendCount(), before);
}

TEST_F(ClothRendererTest, WithoutAnInteractiveClothNothingIsDrawnOrPaused)
{
    GameObject& object = MakeObject("Alone");
    EngineString error;
    auto* renderer =
        static_cast<ClothRenderer*>(AddComponent(object, ClassID::ClothRenderer, nullptr, &error));
    ASSERT_NE(renderer, nullptr) << error.c_str();
    // The renderer brings an interactive cloth along; this one lost it.
    if (Object* required = object.FindComponentDerivedFrom(ClassID::InteractiveCloth))
        DestroyObjectImmediateChecked(required, true);
    // The rest of the test means nothing if a cloth is still attached, so this check stops it at
    // once.
    ASSERT_EQ(object.FindComponentDerivedFrom(ClassID::InteractiveCloth), nullptr);
    renderer->RendererBecameInvisible();
    EXPECT_FALSE(renderer->IsPausedByVisibility());
    renderer->RendererBecameVisible();
    renderer->UpdateTransformInfo();
    // None of these calls may rely on finding a cloth. The renderer keeps its buffer, issues no
    // draw and reports an empty box.
    renderer->Render(0, Requested(kAllChannels));
    ASSERT_NE(renderer->GetDeviceBuffer(), nullptr);
    EXPECT_TRUE(Buffer(*renderer).draws.empty());
    EXPECT_EQ(renderer->GetLocalBounds().GetExtent(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ClothRendererTest, StoredFormAndReset)
{
    GameObject& object = MakeObject("Stored");
    EngineString error;
    auto& renderer =
        *static_cast<ClothRenderer*>(AddComponent(object, ClassID::ClothRenderer, nullptr, &error));
    EXPECT_TRUE(renderer.GetPauseWhenNotVisible());
    renderer.SetPauseWhenNotVisible(false);
    const std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(renderer);
    ASSERT_FALSE(bytes.empty());
    // The pause flag is the last byte of the stored form: 0 here, and 1 once pausing is switched
    // on again. The equal sizes below confirm that the flag changes a value and not the layout.
    EXPECT_EQ(bytes.back(), 0);
    renderer.SetPauseWhenNotVisible(true);
    const std::vector<uint8_t> pausing = objectmodeltest::WriteStoredForm(renderer);
    ASSERT_EQ(pausing.size(), bytes.size());
    EXPECT_EQ(pausing.back(), 1);

    GameObject& otherObject = MakeObject("Other");
    auto& other =
        *static_cast<ClothRenderer*>(AddComponent(otherObject, ClassID::ClothRenderer, nullptr, &error));
    // A new renderer pauses by default, so the false found after reading can only come from the
    // stored bytes.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    EXPECT_FALSE(other.GetPauseWhenNotVisible());
    // Reset brings back the default of true over the value that was just read.
    other.Reset();
    EXPECT_TRUE(other.GetPauseWhenNotVisible());

    TypeTreeNode root;
    GenerateTypeTree(renderer, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "ClothRenderer");
    const TypeTreeNode* node = FindTypeTreeNodeByPath(root, "m_PauseWhenNotVisible");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_Type, "bool");
    // The inherited field must be in the tree too, so the class adds its flag to the base
    // renderer's data and does not replace it.
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_Materials"), nullptr);
}
} // namespace
