// Canvas batching on records built directly: depths over overlapping records, merging of separated
// records of one material and texture, exclusions and placeholders, the canvas alpha, the vertex limit and
// the cut into meshes, colour spaces, normals under scale, the indexing of partial quads, property blocks,
// non-finite records, and the stencil variants of masks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace
{
using UI::CanvasBatchedMesh;
using UI::CanvasBatchedMeshes;
using UI::CanvasRenderRecord;

// The tests create no objects for these two IDs; batching compares the numbers, so no real
// material is needed. kImage is the smaller one, and at equal depth the lower material sorts
// first, so several expected batch orders below rest on that relation.
constexpr int kImage = 1001;
constexpr int kText = 1002;

// Quads covering rect, white, normal (0, 0, -1), tangent (1, 0, 0, -1); uv0 = corner index.
std::vector<UIVertex> QuadVertices(const Rectf& r, int quads = 1,
                                   ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255))
{
    std::vector<UIVertex> vertices;
    for (int q = 0; q < quads; ++q)
    {
        // The corners run lower left, upper left, upper right, lower right. With the index pattern
        // 0 1 2, 2 3 0 that splits the rect along the diagonal from corner 0 to corner 2. The
        // quads of one call all cover the same rect and differ in uv0.y alone, so a large quad
        // count raises the vertex count without changing the bounds.
        const Vector3f corners[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                                     Vector3f(r.x + r.width, r.y + r.height, 0),
                                     Vector3f(r.x + r.width, r.y, 0)};
        for (int i = 0; i < 4; ++i)
        {
            UIVertex v{};
            v.position = corners[i];
            v.normal = Vector3f(0, 0, -1);
            v.color = color;
            v.uv0 = Vector2f(float(i), float(q));
            v.tangent = Vector4f(1, 0, 0, -1);
            vertices.push_back(v);
        }
    }
    return vertices;
}

// The records keep pointers into the vertex lists, which stay put.
struct RecordSet
{
    // If this outer vector grows, the inner vectors are moved and keep their heap blocks, so the
    // vertex pointers in the records remain valid. Changing the length of an inner vector after
    // Add could break them; tests lower vertexCount instead.
    std::vector<std::vector<UIVertex>> lists;
    std::vector<CanvasRenderRecord> records;

    // The returned reference points into records and is good until the next Add or AddPlaceholder,
    // which may reallocate. Finish changing a record before adding another one.
    CanvasRenderRecord& Add(int material, int texture, const Rectf& rect, int quads = 1)
    {
        lists.reserve(64);
        lists.push_back(QuadVertices(rect, quads));
        CanvasRenderRecord record;
        record.material = material;
        record.texture = texture;
        // The order is the index the record is about to get, so records count up in the sequence
        // of the Add calls, placeholders included.
        record.order = int32_t(records.size());
        record.rect = rect;
        record.vertices = lists.back().data();
        record.vertexCount = int32_t(lists.back().size());
        records.push_back(record);
        return records.back();
    }
    CanvasRenderRecord& AddPlaceholder(const Rectf& rect)
    {
        // Material, texture, vertices and order keep the record's defaults. The batching must
        // therefore recognise a placeholder by its flag before it applies the rule that excludes
        // records without material or vertices.
        CanvasRenderRecord record;
        record.placeholder = 1;
        record.rect = rect;
        records.push_back(record);
        return records.back();
    }
    std::vector<int> Depths() const
    {
        // One key per record, read back at the record's own index, so the result is in the order
        // of adding and not in sorted order. An excluded record shows as -1.
        std::vector<UI::CanvasSortKey> keys(records.size());
        UI::ComputeCanvasRecordDepths(records.data(), int(records.size()), keys.data());
        std::vector<int> depths;
        for (const UI::CanvasSortKey& key : keys)
            depths.push_back(key.depth);
        return depths;
    }
};

Rectf R(float x, float y, float w, float h)
{
    return Rectf{x, y, w, h};
}

// Holds one set of meshes that successive Build calls of a test share, so a second Build exercises
// the reuse of entries left by the first. The colour space hooks are global, which is why they are
// reset after each test and not just after the one that sets them.
class CanvasBatchingTest : public uitest::UITest
{
protected:
    void TearDown() override
    {
        // The entries are cleared before the container forgets them, because it is the one place
        // in the fixture that refers to their meshes. Both steps come before the base class's
        // tear-down, the reverse of the set-up order.
        UI::ClearCanvasBatchedMeshes(meshes);
        meshes.clear();
        // Left in place, these hooks would carry the linear colour space into later tests, where a
        // colour of 0.5 would come out as 55 instead of the expected 128.
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
        uitest::UITest::TearDown();
    }
    void Build(const RecordSet& set, float alpha = 1.0f)
    {
        UI::BuildCanvasBatches(set.records.data(), int(set.records.size()), meshes, alpha);
    }
    Mesh& MeshOf(int number)
    {
        Mesh* mesh = meshes.at(number).GetMesh();
        EXPECT_NE(mesh, nullptr);
        return *mesh;
    }
    // Colours come in the mesh's vertex order, that is after the records were sorted into batches.
    // Index 0 is the first vertex of the first batch, which need not belong to the first record
    // added.
    std::vector<ColorRGBA32> Colors(int number)
    {
        Mesh& mesh = MeshOf(number);
        std::vector<ColorRGBA32> colors(mesh.GetVertexCount());
        mesh.GetColors32(colors.data());
        return colors;
    }
    // Indices count from the start of the mesh and not of the sub-mesh: a second batch behind 8
    // vertices starts at index 8.
    std::vector<uint32_t> Indices(int number, int subMesh)
    {
        std::vector<uint32_t> indices;
        MeshOf(number).GetSubMeshTriangles(indices, subMesh);
        return indices;
    }
    void UseLinearColorSpace()
    {
        // The settings reader installed below ignores its argument, so an object of any class will
        // do for the settings slot. It is made once and reused if the helper runs again.
        if (m_Settings == nullptr)
            m_Settings = Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Settings);
        SetLinearRenderingSupportQuery([] { return true; });
        SetColorSpaceSettingReader([](Object&) { return int(kLinearColorSpace); });
        // Checks that the settings object, the support query and the reader together have the
        // wanted effect. Without this, a test could compare colours in the wrong space and blame
        // the conversion.
        ASSERT_EQ(GetActiveColorSpace(), 1);
    }

    CanvasBatchedMeshes meshes;
    Object* m_Settings = nullptr;
};
} // namespace

TEST_F(CanvasBatchingTest, SeparatedImagesOfOneMaterialShareABatchAroundATextThatOverlapsNeither)
{
    RecordSet set;
    set.Add(kImage, 0, R(0, 0, 10, 10));
    set.Add(kText, 0, R(20, 0, 10, 10));
    set.Add(kImage, 0, R(40, 0, 10, 10));
    // The rects span x 0 to 10, 20 to 30 and 40 to 50, so nothing overlaps and every depth is 0.
    // Sorting by material then brings the two images together although the text was added between
    // them.
    EXPECT_EQ(set.Depths(), (std::vector<int>{0, 0, 0}));
    Build(set);
    ASSERT_EQ(meshes.size(), 1u);
    const CanvasBatchedMesh& entry = meshes.at(0);
    ASSERT_EQ(entry.GetSubMeshCount(), 2u);
    EXPECT_EQ(entry.materials[0], kImage); // lower material first at equal depth
    EXPECT_EQ(entry.materials[1], kText);
    EXPECT_EQ(MeshOf(0).GetSubMeshCount(), 2u);
    EXPECT_EQ(MeshOf(0).GetVertexCount(), 12u);
    // The images take vertices 0 to 3 and 4 to 7, the text 8 to 11. Each quad adds its first
    // vertex to the pattern 0 1 2 2 3 0.
    EXPECT_EQ(Indices(0, 0), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(Indices(0, 1), (std::vector<uint32_t>{8, 9, 10, 10, 11, 8}));
    EXPECT_EQ(MeshOf(0).GetSubMesh(1).firstVertex, 8u);
    EXPECT_EQ(MeshOf(0).GetSubMesh(1).vertexCount, 4u);
    EXPECT_EQ(MeshOf(0).GetHideFlags(), 13);
    EXPECT_STREQ(MeshOf(0).GetName(), "BatchedMesh");
    // The mesh box and the sub-meshes' boxes.
    EXPECT_EQ(MeshOf(0).GetLocalAABB().GetMin(), Vector3f(0, 0, 0));
    EXPECT_EQ(MeshOf(0).GetLocalAABB().GetMax(), Vector3f(50, 10, 0));
    // The text spans x 20 to 30 and y 0 to 10, so its centre is (25, 5). The extent on the next
    // line is half the size of the whole box, 50 by 10, and equals the same numbers by
    // coincidence.
    EXPECT_EQ(MeshOf(0).GetSubMesh(1).localAABB.GetCenter(), Vector3f(25, 5, 0));
    EXPECT_EQ(UI::GetCanvasBatchedMeshBounds(entry).GetExtent(), Vector3f(25, 5, 0));
}

// One row of the depth table: the records in the order they are added, and the depth expected for
// each at the same index.
struct DepthCase
{
    const char* name;
    std::vector<std::pair<int, Rectf>> records; // material, rect
    std::vector<int> depths;
};

// A record's depth is the largest value over the earlier records it overlaps: their depth if
// material and texture are equal, their depth plus 1 otherwise, and 0 with no overlap. In "the
// largest wins" the last image meets an image at 0 (gives 0), a text at 1 (gives 2) and a text at
// 0 (gives 1), so it gets 2.
TEST_F(CanvasBatchingTest, DepthsRiseOnlyOverOverlappingRecordsOfAnotherMaterialOrTexture)
{
    const DepthCase cases[] = {
        {"text over the first image only: the second image stays at depth 0",
         {{kImage, R(0, 0, 10, 10)}, {kText, R(5, 5, 10, 10)}, {kImage, R(40, 0, 10, 10)}},
         {0, 1, 0}},
        {"touching edges overlap", {{kImage, R(0, 0, 10, 10)}, {kText, R(10, 0, 10, 10)}}, {0, 1}},
        {"corners touching overlap", {{kImage, R(0, 0, 10, 10)}, {kText, R(10, 10, 5, 5)}}, {0, 1}},
        {"just apart", {{kImage, R(0, 0, 10, 10)}, {kText, R(10.001f, 0, 10, 10)}}, {0, 0}},
        {"the same material keeps the depth", {{kImage, R(0, 0, 10, 10)}, {kImage, R(5, 5, 10, 10)}}, {0, 0}},
        {"a stack climbs",
         {{kImage, R(0, 0, 10, 10)}, {kText, R(0, 0, 10, 10)}, {kImage, R(0, 0, 10, 10)}},
         {0, 1, 2}},
        {"the largest wins",
         {{kImage, R(0, 0, 10, 10)},
          {kText, R(0, 0, 10, 10)},
          {kText, R(50, 0, 5, 5)},
          {kImage, R(0, 0, 60, 10)}},
         {0, 1, 0, 2}},
        {"no material: excluded and raising nothing",
         {{kImage, R(0, 0, 10, 10)}, {0, R(0, 0, 10, 10)}, {kImage, R(0, 0, 10, 10)}},
         {0, -1, 0}},
    };
    for (const DepthCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh set for each case, so that records of one case cannot raise depths in the next.
        RecordSet set;
        for (const auto& [material, rect] : c.records)
            set.Add(material, 0, rect);
        EXPECT_EQ(set.Depths(), c.depths);
    }
    // Another texture counts as another material; no vertices exclude like no material.
    RecordSet set;
    set.Add(kImage, 7, R(0, 0, 10, 10));
    set.Add(kImage, 8, R(0, 0, 10, 10));
    // Counts of 0 and -1 are both treated as having no vertices. The two records cover the same
    // rect as the others, yet the last image still gets 1, from texture 7 at depth 0 and its own
    // texture 8 at depth 1.
    set.Add(kText, 0, R(0, 0, 10, 10)).vertexCount = 0;
    set.Add(kImage, 0, R(0, 0, 10, 10)).vertexCount = -1;
    set.Add(kImage, 8, R(0, 0, 10, 10));
    EXPECT_EQ(set.Depths(), (std::vector<int>{0, 1, -1, -1, 1}));
}

TEST_F(CanvasBatchingTest, GroupsOfSixteenFindOverlapsAcrossGroupsAndKeepUnionsOfExcludedRecords)
{
    // 40 records: an image at the far left first, then excluded records far away, then texts over it.
    RecordSet set;
    // With groups of sixteen, this image is in group 0 (records 0 to 15) and the first text,
    // record 20, is in group 1 (16 to 31). Their overlap is found only if the search goes back
    // past the text's own group.
    set.Add(kImage, 0, R(0, 0, 10, 10));
    for (int i = 1; i < 20; ++i)
        set.Add(0, 0, R(1000.0f + i, 0, 1, 1));
    for (int i = 20; i < 40; ++i)
        set.Add(kText, 0, R(float(i - 20) * 20.0f, 0, 5, 5));
    // The texts stand at x 0, 20, 40 and so on with width 5, and the image ends at x 10. Just the
    // text at x 0 reaches it; the others overlap neither the image nor each other and stay at 0.
    const std::vector<int> depths = set.Depths();
    EXPECT_EQ(depths[0], 0);
    EXPECT_EQ(depths[19], -1);
    EXPECT_EQ(depths[20], 1) << "the text at x 0 overlaps the image in group 0";
    for (int i = 21; i < 40; ++i)
        EXPECT_EQ(depths[i], 0) << i;
}

TEST_F(CanvasBatchingTest, PlaceholdersFormBatchesOfTheirOwnAndSortByTheirKeys)
{
    RecordSet set;
    set.Add(kImage, 0, R(0, 0, 10, 10));
    set.AddPlaceholder(R(0, 0, 10, 10));
    // The last image overlaps the first one too, but the placeholder at depth 1 gives the larger
    // value, 2.
    set.Add(kImage, 0, R(0, 0, 10, 10));
    // The placeholder stands apart from both images: each overlap raises the depth.
    EXPECT_EQ(set.Depths(), (std::vector<int>{0, 1, 2}));
    // The two images share a material but cannot merge, because the placeholder sorts between them
    // at depth 1. What the placeholder represents has to be drawn between the images.
    Build(set);
    const CanvasBatchedMesh& entry = meshes.at(0);
    ASSERT_EQ(entry.GetSubMeshCount(), 3u);
    EXPECT_EQ(std::vector<int>(entry.materials.begin(), entry.materials.end()),
              (std::vector<int>{kImage, 0, kImage}));
    EXPECT_EQ(std::vector<int>(entry.placeholderFlags.begin(), entry.placeholderFlags.end()),
              (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(entry.propertyBlocks[1], nullptr);
    // A placeholder keeps its sub-mesh slot so that the tables stay parallel, but adds neither
    // vertices nor indices. The second image therefore starts at vertex 4, right after the first.
    EXPECT_EQ(Indices(0, 1), std::vector<uint32_t>());
    EXPECT_EQ(Indices(0, 2), (std::vector<uint32_t>{4, 5, 6, 6, 7, 4}));
}

TEST_F(CanvasBatchingTest, CanvasAlphaNotAboveZeroLeavesMeshZeroWithoutSubMeshes)
{
    RecordSet set;
    set.Add(kImage, 0, R(0, 0, 10, 10));
    // NaN belongs in this list because each comparison with it is false: a test for "alpha above
    // 0" rejects it, while a test for "alpha at most 0" would let it through.
    for (float alpha : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(alpha);
        Build(set, alpha);
        ASSERT_EQ(meshes.count(0), 1u);
        EXPECT_EQ(meshes.at(0).GetSubMeshCount(), 0u);
        // The mesh object exists even when nothing is drawn, so callers can rely on entry 0 and
        // must go by the sub-mesh count to learn whether there is anything to draw.
        EXPECT_NE(meshes.at(0).GetMesh(), nullptr);
        EXPECT_EQ(MeshOf(0).CountIndices(), 0u);
    }
    // Nothing at all to draw: mesh 0 still exists.
    Build(RecordSet());
    EXPECT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes.at(0).GetSubMeshCount(), 0u);
}

TEST_F(CanvasBatchingTest, AlphaIsQuantisedAndMultipliesTheVertexColours)
{
    RecordSet set;
    CanvasRenderRecord& record = set.Add(kImage, 0, R(0, 0, 10, 10));
    record.color = ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f);
    record.alpha = 1.0f;
    // The canvas alpha enters the stored vertex alpha as 0.5 x 255 + 0.5 = 128. The vertices are
    // white, so they leave the record's colour as it is: 1 gives 255, 0.5 gives 128, 0 gives 0.
    Build(set, 0.5f);
    for (const ColorRGBA32& c : Colors(0))
    {
        EXPECT_EQ(c.a, 128);
        EXPECT_EQ(c.r, 255);
        EXPECT_EQ(c.g, 128);
        EXPECT_EQ(c.b, 0);
    }
    // The groups' alpha multiplies too; NaN colours become 0.
    set.records[0].alpha = 0.5f;
    set.records[0].color = ColorRGBAf(std::numeric_limits<float>::quiet_NaN(), 1, 1, 1);
    Build(set, 1.0f);
    // Here the 0.5 comes from the record and the canvas contributes 1; the product is the same 128
    // as before. The NaN in red does not spread to the alpha.
    EXPECT_EQ(Colors(0)[0].a, 128);
    EXPECT_EQ(Colors(0)[0].r, 0);
}

TEST_F(CanvasBatchingTest, LinearColourSpaceConvertsRecordAndVertexColoursButNotAlpha)
{
    // This checks the curve by itself, before the linear space is switched on. 0.5 gives ((0.5 +
    // 0.055) / 1.055) ^ 2.4 = 0.214041, 0.04045 is still on the straight part divided by 12.92,
    // and values above 1 follow a plain power of 2.4.
    EXPECT_NEAR(UI::CanvasGammaToLinear(0.5f), 0.214041f, 1e-6f);
    EXPECT_FLOAT_EQ(UI::CanvasGammaToLinear(0.04045f), 0.04045f / 12.92f);
    EXPECT_FLOAT_EQ(UI::CanvasGammaToLinear(2.0f), std::pow(2.0f, 2.4f));
    EXPECT_FLOAT_EQ(UI::CanvasGammaToLinear(1.0f), 1.0f);
    UseLinearColorSpace();
    RecordSet set;
    set.Add(kImage, 0, R(0, 0, 10, 10)).color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    Build(set);
    // 0.214041 x 255 + 0.5 = 55.08; alpha 0.5 x 255 + 0.5 = 128.
    for (const ColorRGBA32& c : Colors(0))
    {
        EXPECT_EQ(c.r, 55);
        EXPECT_EQ(c.g, 55);
        EXPECT_EQ(c.b, 55);
        EXPECT_EQ(c.a, 128);
    }
}

TEST_F(CanvasBatchingTest, AUniformlyScaledMatrixScalesPositionsAndOnlyRotatesNormalsAndTangents)
{
    RecordSet set;
    CanvasRenderRecord& record = set.Add(kImage, 0, R(0, 0, 10, 10));
    // The angle is in radians, a quarter turn about z. It takes the tangent (1, 0, 0) to (0, 1, 0)
    // and leaves the normal (0, 0, -1) alone, so a wrong length in either would come from the
    // scale of 2.
    record.matrix.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0, 0, 3.14159265f / 2)),
                         Vector3f(2, 2, 2));
    Build(set);
    Mesh& mesh = MeshOf(0);
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.GetVertices(positions.data());
    // (10, 10) rotated a quarter turn and doubled: (-20, 20), moved by (1, 2, 3).
    EXPECT_NEAR(positions[2].x, -19.0f, 1e-4f);
    EXPECT_NEAR(positions[2].y, 22.0f, 1e-4f);
    EXPECT_NEAR(positions[2].z, 3.0f, 1e-4f);
    const VertexData& data = mesh.GetVertexData();
    const uint8_t* normals = data.GetChannelPointer(kVertexChannelNormal);
    const uint8_t* tangents = data.GetChannelPointer(kVertexChannelTangent);
    for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
    {
        Vector3f normal;
        // The channels are read as raw bytes with the mesh's own stride, since attributes may be
        // interleaved. The sizes are three floats for the normal and four for the tangent.
        std::memcpy(&normal, normals + i * data.GetChannelStride(kVertexChannelNormal), 12);
        float tangent[4];
        std::memcpy(tangent, tangents + i * data.GetChannelStride(kVertexChannelTangent), 16);
        EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-5f);
        EXPECT_NEAR(normal.z, -1.0f, 1e-5f);
        EXPECT_NEAR(tangent[0], 0.0f, 1e-5f);
        EXPECT_NEAR(tangent[1], 1.0f, 1e-5f);
        // The tangent's w is a sign for handedness and not a direction, so it must pass through
        // without being rotated or scaled; hence the exact comparison.
        EXPECT_EQ(tangent[3], -1.0f);
    }
    // Scale 0: the direction matrix stays undivided (zero), nothing is NaN.
    set.records[0].matrix.SetTRS(Vector3f(0, 0, 0), Quaternionf(), Vector3f(0, 0, 0));
    Build(set);
    const VertexData& zero = MeshOf(0).GetVertexData();
    Vector3f normal;
    std::memcpy(&normal, zero.GetChannelPointer(kVertexChannelNormal), 12);
    // Removing a uniform scale means dividing by it, which at 0 would give NaN. A zero normal is
    // the accepted result here.
    EXPECT_EQ(normal, Vector3f(0, 0, 0));
}

TEST_F(CanvasBatchingTest, PartialQuadsAreWrittenButNeverIndexed)
{
    RecordSet set;
    CanvasRenderRecord& six = set.Add(kImage, 0, R(0, 0, 10, 10), 2);
    // The list holds two whole quads and just the count is lowered, so the memory behind the
    // pointer is valid for all 6 vertices. The same is done for the 3 vertices below.
    six.vertexCount = 6;
    set.Add(kImage, 0, R(20, 0, 10, 10));
    CanvasRenderRecord& three = set.Add(kText, 0, R(50, 0, 10, 10));
    three.vertexCount = 3;
    Build(set);
    Mesh& mesh = MeshOf(0);
    // The records are written back to back: 0 to 5, 6 to 9 and 10 to 12, which makes 13. Vertices
    // 4 and 5 are left over from the first record and appear in no index.
    EXPECT_EQ(mesh.GetVertexCount(), 13u);
    ASSERT_EQ(mesh.GetSubMeshCount(), 2u);
    // 10 vertices: two quads reserved; the six's first quad and the four's quad at 6 (none across the two).
    const std::vector<uint32_t> first = Indices(0, 0);
    EXPECT_EQ(first, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0, 6, 7, 8, 8, 9, 6}));
    // Three vertices make no quad, yet the text keeps its sub-mesh, with an empty index list.
    EXPECT_EQ(Indices(0, 1), std::vector<uint32_t>());
    for (uint32_t index : first)
        EXPECT_LT(index, 10u);

    // One record of 6: exactly one quad.
    RecordSet single;
    single.Add(kImage, 0, R(0, 0, 10, 10), 2).vertexCount = 6;
    Build(single);
    EXPECT_EQ(Indices(0, 0), (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(MeshOf(0).CountIndices(), 6u);
}

TEST_F(CanvasBatchingTest, TheVertexLimitFailsAMeshAndCutsMeshesBetweenBatches)
{
    RecordSet over;
    // 16384 quads are 65536 vertices, one more than the limit. A single record is not split, so
    // its mesh fails as a whole and one error is logged.
    over.Add(kImage, 0, R(0, 0, 10, 10), 16384);
    {
        ScopedLogCapture log;
        Build(over);
        EXPECT_NE(log.All().find("Canvas element contains more than 65535 vertices. This is not supported"),
                  std::string::npos)
            << log.All();
    }
    // The tables are filled; the mesh has no geometry to draw.
    EXPECT_EQ(meshes.at(0).GetSubMeshCount(), 1u);
    EXPECT_EQ(MeshOf(0).GetSubMeshCount(), 0u);
    EXPECT_EQ(MeshOf(0).GetVertexCount(), 0u);

    // 65,535 vertices in one record: the limit itself builds; the last, partial quad is not indexed.
    RecordSet limit;
    limit.Add(kImage, 0, R(0, 0, 10, 10), 16384).vertexCount = 65535;
    {
        ScopedLogCapture log;
        Build(limit);
        EXPECT_EQ(log.Count(), 0u) << log.All();
    }
    EXPECT_EQ(MeshOf(0).GetVertexCount(), 65535u);
    // 65535 / 4 is 16383 with 3 left over; the 3 are in the mesh but without indices.
    EXPECT_EQ(MeshOf(0).CountIndices(), 16383u * 6);

    RecordSet cut;
    // 16383 quads are 65532 vertices and the 8 text quads add 32, together 65564. Neither record
    // is too large by itself, so the cut falls between the two batches and nothing is logged.
    cut.Add(kImage, 0, R(0, 0, 10, 10), 16383);
    cut.Add(kText, 0, R(100, 0, 10, 10), 8);
    {
        ScopedLogCapture log;
        Build(cut);
        EXPECT_EQ(log.All().find("Canvas element"), std::string::npos) << log.All();
    }
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(MeshOf(0).GetVertexCount(), 65532u);
    EXPECT_EQ(MeshOf(1).GetVertexCount(), 32u);
    EXPECT_EQ(meshes.at(1).materials[0], kText);
    // Indices count from the start of their own mesh, so they begin at 0 again after a cut.
    EXPECT_EQ(Indices(1, 0).front(), 0u);
    EXPECT_EQ(Indices(0, 0).size(), 16383u * 6);

    // A later rebuild with less keeps the second entry, without sub-meshes.
    Build(RecordSet());
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes.at(1).GetSubMeshCount(), 0u);
    // Read through the entry and not through MeshOf, which expects a mesh. Entry 0 is the one that
    // keeps a mesh when there is nothing to draw.
    EXPECT_EQ(meshes.at(1).GetMesh(), nullptr);
}

TEST_F(CanvasBatchingTest, ATextureGivesAMainTexBlockAndOtherObjectsGiveNone)
{
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    Kavra::Material* notATexture = MakeMaterial("");
    RecordSet set;
    // The three records have different materials in rising order, so sub-mesh 0, 1 and 2 match the
    // order of adding, and each entry in the property blocks can be tied to its record.
    set.Add(kImage, texture->GetInstanceID(), R(0, 0, 10, 10));
    set.Add(kText, notATexture->GetInstanceID(), R(20, 0, 10, 10));
    set.Add(kText + 1, 987654, R(40, 0, 10, 10)); // resolves to nothing
    Build(set);
    const CanvasBatchedMesh& entry = meshes.at(0);
    ASSERT_EQ(entry.GetSubMeshCount(), 3u);
    ASSERT_NE(entry.propertyBlocks[0], nullptr);
    const RendererPropertyDescriptor& descriptor = entry.propertyBlocks[0]->GetDescriptors()[0];
    EXPECT_EQ(descriptor.name, ShaderPropertyName::Init("_MainTex"));
    EXPECT_EQ(descriptor.textureDimension, texture->GetDimension());
    EXPECT_EQ(entry.propertyBlocks[1], nullptr);
    EXPECT_EQ(entry.propertyBlocks[2], nullptr);
}

TEST_F(CanvasBatchingTest, NonFiniteRecordsStayOutOfTheOverlapSearchAndDrawNoNaNColours)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    RecordSet set;
    // A NaN edge makes each comparison false, and an infinite edge would stretch a group's union
    // over everything. Both records get depth 0 and leave the search of the finite ones
    // undisturbed.
    set.Add(kImage, 0, R(nan, 0, 10, 10));
    set.Add(kText, 0, R(-inf, -inf, inf, inf));
    set.Add(kImage, 0, R(0, 0, 10, 10));
    set.Add(kText, 0, R(5, 5, 10, 10));
    // The group's union kept only the finite rects: the last text still finds the image below it.
    EXPECT_EQ(set.Depths(), (std::vector<int>{0, 0, 0, 1}));
    set.records[0].matrix.m_Data[0] = nan;
    set.records[0].color = ColorRGBAf(inf, nan, -inf, 1);
    Build(set);
    // Images; then both texts, adjacent after sorting.
    ASSERT_EQ(meshes.at(0).GetSubMeshCount(), 2u);
    const std::vector<ColorRGBA32> colors = Colors(0);
    // Infinity is clamped to 255, while NaN and negative infinity become 0. Vertex 0 belongs to
    // the record with the broken matrix, whose positions are not checked here.
    EXPECT_EQ(colors[0].r, 255);
    EXPECT_EQ(colors[0].g, 0);
    EXPECT_EQ(colors[0].b, 0);
}

TEST_F(CanvasBatchingTest, ManyRecordsOfThreeMaterialsFillMeshesBatchByBatch)
{
    // 24,000 side-by-side records: three batches of 32,000 vertices; two fit in mesh 0, the third opens
    // mesh 1.
    RecordSet set;
    // Reserved up front so the lists do not move while 24,000 are added; the reserve(64) inside
    // Add has no effect on a larger capacity.
    set.lists.reserve(24000);
    set.records.reserve(24000);
    for (int i = 0; i < 24000; ++i)
        set.Add(kImage + i % 3, 0, R(float(i % 200) * 12.0f, float(i / 200) * 12.0f, 10, 10));
    ScopedLogCapture log;
    // The rects are 10 wide on a grid of 12, so none touch and all depths are 0. Sorting then
    // gathers 8000 records of 4 vertices for each material. Two batches make 64000 vertices, and a
    // third would pass 65535.
    Build(set);
    EXPECT_EQ(log.Count(), 0u) << log.All();
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(MeshOf(0).GetVertexCount(), 64000u);
    EXPECT_EQ(MeshOf(1).GetVertexCount(), 32000u);
    EXPECT_EQ(std::vector<int>(meshes.at(0).materials.begin(), meshes.at(0).materials.end()),
              (std::vector<int>{kImage, kImage + 1}));
    EXPECT_EQ(meshes.at(1).materials[0], kImage + 2);
    // The last quad starts at 32000 - 4 = 31996, and the index pattern of a quad ends on its first
    // corner.
    EXPECT_EQ(Indices(1, 0).back(), 31996u);
}

// Mask stencils
// ---------------------------------------------------------------------------------------------------------

struct StencilCase
{
    // The source material's stencil value, followed by what the two variants should hold. The
    // unmask write mask has no column because it equals the mask's.
    float stencil;
    float maskReference, maskWriteMask, unmaskReference;
};

// The source's value has the bits of the enclosing masks set from below, and a new mask takes the
// next free bit. For 3 the bits 1 and 2 are in use, so the write mask is 4 and the reference 3 + 4
// = 7.
TEST_F(CanvasBatchingTest, MaskAndUnmaskVariantsWriteAndClearTheNextStencilBit)
{
    const StencilCase cases[] = {
        {0, 1, 1, 1}, {1, 3, 2, 3}, {3, 7, 4, 7}, {3.9f, 7, 4, 7}, // truncated
    };
    const ShaderPropertyNameID stencil = ShaderPropertyName::Init("_Stencil");
    const ShaderPropertyNameID op = ShaderPropertyName::Init("_StencilOp");
    const ShaderPropertyNameID read = ShaderPropertyName::Init("_StencilReadMask");
    const ShaderPropertyNameID write = ShaderPropertyName::Init("_StencilWriteMask");
    const ShaderPropertyNameID colorMask = ShaderPropertyName::Init("_ColorMask");
    for (const StencilCase& c : cases)
    {
        SCOPED_TRACE(c.stencil);
        Kavra::Material* source =
            MakeMaterial("_Stencil _StencilOp _StencilReadMask _StencilWriteMask _ColorMask ");
        source->SetFloat(stencil, c.stencil);
        source->SetFloat(colorMask, 15);
        // Both IDs start as neither 0 nor a valid result, so an output that was not written would
        // show up in the lookups below.
        int maskID = -1;
        int unmaskID = -1;
        UI::CreateCanvasMaskMaterials(source->GetInstanceID(), maskID, unmaskID);
        auto* mask = dynamic_cast<Kavra::Material*>(Object::LookupInstanceID(maskID));
        auto* unmask = dynamic_cast<Kavra::Material*>(Object::LookupInstanceID(unmaskID));
        ASSERT_NE(mask, nullptr);
        ASSERT_NE(unmask, nullptr);
        EXPECT_EQ(mask->GetHideFlags(), 13);
        EXPECT_EQ(unmask->GetHideFlags(), 13);
        EXPECT_EQ(mask->GetFloat(op), 2.0f);
        EXPECT_EQ(mask->GetFloat(read), c.stencil) << "the stored value, not the truncated one";
        EXPECT_EQ(mask->GetFloat(write), c.maskWriteMask);
        EXPECT_EQ(mask->GetFloat(stencil), c.maskReference);
        EXPECT_EQ(mask->GetFloat(colorMask), 15.0f);
        EXPECT_EQ(unmask->GetFloat(op), 1.0f);
        EXPECT_EQ(unmask->GetFloat(colorMask), 0.0f);
        // The unmask variant compares with its own bit and the enclosing ones, 7 for a source
        // value of 3, where the mask variant reads just the enclosing ones.
        EXPECT_EQ(unmask->GetFloat(read), c.unmaskReference);
        EXPECT_EQ(unmask->GetFloat(write), c.maskWriteMask);
        EXPECT_EQ(unmask->GetFloat(stencil), c.unmaskReference);
        EXPECT_EQ(source->GetFloat(stencil), c.stencil) << "the source is untouched";
        // The IDs are passed by reference and set to 0, so the caller cannot go on using a
        // destroyed variant. The source material is still registered afterwards.
        UI::DestroyCanvasMaskMaterials(maskID, unmaskID);
        EXPECT_EQ(maskID, 0);
        EXPECT_EQ(unmaskID, 0);
        EXPECT_EQ(Object::LookupInstanceID(mask == nullptr ? 0 : source->GetInstanceID()), source);
    }
}

TEST_F(CanvasBatchingTest, MaskVariantsSetOnlyTheStencilPropertiesTheMaterialHas)
{
    const ShaderPropertyNameID stencil = ShaderPropertyName::Init("_Stencil");
    const ShaderPropertyNameID read = ShaderPropertyName::Init("_StencilReadMask");
    // Masks without a stencil value: the reference and masks stay as they are.
    Kavra::Material* source = MakeMaterial("_StencilReadMask _StencilWriteMask ");
    source->SetFloat(read, 255);
    int maskID = 0;
    int unmaskID = 0;
    UI::CreateCanvasMaskMaterials(source->GetInstanceID(), maskID, unmaskID);
    auto* mask = dynamic_cast<Kavra::Material*>(Object::LookupInstanceID(maskID));
    ASSERT_NE(mask, nullptr);
    // Without _Stencil there is no value to derive the new bit from, so the read mask keeps the
    // 255 it was copied with.
    EXPECT_EQ(mask->GetFloat(read), 255.0f);
    EXPECT_FALSE(mask->HasProperty(stencil));
    UI::DestroyCanvasMaskMaterials(maskID, unmaskID);

    // Not a material, or nothing: no variants.
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    for (int id : {0, texture->GetInstanceID(), 123456})
    {
        // The IDs are reset to -1 for each input, which shows that the call writes 0 on failure
        // and does not just leave the arguments as they were.
        maskID = -1;
        unmaskID = -1;
        UI::CreateCanvasMaskMaterials(id, maskID, unmaskID);
        EXPECT_EQ(maskID, 0);
        EXPECT_EQ(unmaskID, 0);
    }
    // Destroying IDs that are not materials leaves those objects alone.
    maskID = texture->GetInstanceID();
    unmaskID = 0;
    UI::DestroyCanvasMaskMaterials(maskID, unmaskID);
    EXPECT_EQ(Object::LookupInstanceID(texture->GetInstanceID()), texture);
    // The ID is cleared even though nothing was destroyed: the caller's variable ends at 0 in
    // either case.
    EXPECT_EQ(maskID, 0);
}
