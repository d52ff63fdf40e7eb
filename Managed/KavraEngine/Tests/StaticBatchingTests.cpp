// KavraEngine.StaticBatchingUtility's two internal calls through the managed API over the engine's
// static combine: mesh records to one combined mesh in the records' space, sub-mesh records to one
// sub-mesh each, the mirrored record's winding, the records that contribute nothing, and the refusal of a
// missing target mesh.

#include <cstring>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Managed/KavraEngine/Rendering/StaticBatching.h"
#include "Managed/KavraEngine/Tests/MeshTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceRecorder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Shaders/CGProgram.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using MeshRecord = ke::MeshSubsetCombineUtility::MeshInstance;
using SubMeshRecord = ke::MeshSubsetCombineUtility::SubMeshInstance;

class ManagedStaticBatchingTest : public ManagedMeshTest
{
protected:
    // A script-made triangle at (0,0,0), (1,0,0), (0,1,0).
    static ke::Mesh* MakeTriangle()
    {
        auto* mesh = vantor::New<ke::Mesh>();
        mesh->Construct();
        mesh->set_vertices(ValueArray<ke::Vector3>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
        mesh->set_triangles(ValueArray<int32_t>({0, 1, 2}));
        return mesh;
    }
    static ke::Matrix4x4 Translation(float x, float y, float z)
    {
        ke::Matrix4x4 m{};
        m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
        m.m03 = x;
        m.m13 = y;
        m.m23 = z;
        return m;
    }
    static MeshRecord MeshOf(ke::Mesh* mesh, const ke::Matrix4x4& transform)
    {
        MeshRecord record{};
        record.meshInstanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        record.transform = transform;
        record.lightmapTilingOffset = ke::Vector4{1, 1, 0, 0};
        return record;
    }
    static SubMeshRecord SubMeshOf(ke::Mesh* mesh, int32_t vertexOffset, const ke::Matrix4x4& transform)
    {
        SubMeshRecord record{};
        record.meshInstanceID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        record.vertexOffset = vertexOffset;
        record.gameObjectInstanceID = 12345;
        record.subMeshIndex = 0;
        record.transform = transform;
        return record;
    }
    static std::vector<uint32_t> SubMesh(const ::Mesh& mesh, int index)
    {
        std::vector<uint32_t> indices;
        mesh.GetSubMeshTriangles(indices, index);
        return indices;
    }
};

TEST_F(ManagedStaticBatchingTest, TwoMeshRecordsMakeOneMeshWithASubMeshPerRecord)
{
    ke::Mesh* a = MakeTriangle();
    ke::Mesh* b = MakeTriangle();
    const ke::Matrix4x4 left = Translation(-5, 0, 0);
    const ke::Matrix4x4 up = Translation(0, 3, 1);
    ke::Mesh* combined = ke::StaticBatchingUtility::InternalCombineVertices(
        ValueArray<MeshRecord>({MeshOf(a, left), MeshOf(b, up)}), S("Combined Mesh (root: Track)"));
    ::Mesh* native = Native(combined);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(std::string(native->GetName()), "Combined Mesh (root: Track)");
    ASSERT_EQ(native->GetVertexCount(), 6u);
    std::vector<Vector3f> positions(6);
    native->GetVertices(positions.data());
    EXPECT_EQ(positions[0], Vector3f(-5, 0, 0));
    EXPECT_EQ(positions[1], Vector3f(-4, 0, 0));
    EXPECT_EQ(positions[5], Vector3f(0, 4, 1));
    EXPECT_TRUE(combined->get_canAccess());

    ke::StaticBatchingUtility::InternalCombineIndices(
        ValueArray<SubMeshRecord>({SubMeshOf(a, 0, left), SubMeshOf(b, 3, up)}), combined);
    ASSERT_EQ(native->GetSubMeshCount(), 2u);
    EXPECT_EQ(SubMesh(*native, 0), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(SubMesh(*native, 1), (std::vector<uint32_t>{3, 4, 5}));
    // No longer readable by scripts: later reads are refused, a later batching run skips it.
    EXPECT_FALSE(combined->get_canAccess());
    EXPECT_TRUE(native->GetKeepIndices());
    ScopedLogCapture log;
    EXPECT_EQ(vantor::ArrayGetLength(combined->get_vertices()), 0u);
    EXPECT_NE(log.All().find("Not allowed to access vertices on mesh 'Combined Mesh (root: Track)'"),
              std::string::npos);
}

TEST_F(ManagedStaticBatchingTest, AMirroringRecordKeepsItsWinding)
{
    ke::Mesh* a = MakeTriangle();
    ke::Matrix4x4 mirror = Translation(0, 0, 0);
    mirror.m00 = -1.0f;
    ke::Mesh* combined =
        ke::StaticBatchingUtility::InternalCombineVertices(ValueArray<MeshRecord>({MeshOf(a, mirror)}), S("Mirror"));
    ASSERT_NE(Native(combined), nullptr);
    ke::StaticBatchingUtility::InternalCombineIndices(ValueArray<SubMeshRecord>({SubMeshOf(a, 0, mirror)}), combined);
    EXPECT_EQ(SubMesh(*Native(combined), 0), (std::vector<uint32_t>{2, 1, 0}));
}

TEST_F(ManagedStaticBatchingTest, RecordsThatResolveToNothingAddNothing)
{
    ke::Mesh* a = MakeTriangle();
    ke::Mesh* gone = MakeTriangle();
    const int goneID = gone->GetInstanceID();
    DestroySingleObject(Native(gone));
    MeshRecord stale = MeshOf(a, Translation(0, 0, 0));
    stale.meshInstanceID = goneID;
    ke::Mesh* combined = ke::StaticBatchingUtility::InternalCombineVertices(
        ValueArray<MeshRecord>({MeshOf(nullptr, Translation(0, 0, 0)), stale, MeshOf(a, Translation(0, 0, 0))}),
        S("Some"));
    ASSERT_NE(Native(combined), nullptr);
    EXPECT_EQ(Native(combined)->GetVertexCount(), 3u);

    // An empty or null array: an empty mesh with the name.
    for (vantor::ManagedArray* records : {ValueArray<MeshRecord>({}), static_cast<vantor::ManagedArray*>(nullptr)})
    {
        ke::Mesh* empty = ke::StaticBatchingUtility::InternalCombineVertices(records, S("Empty"));
        ASSERT_NE(Native(empty), nullptr);
        EXPECT_EQ(Native(empty)->GetVertexCount(), 0u);
        EXPECT_EQ(std::string(Native(empty)->GetName()), "Empty");
        ke::StaticBatchingUtility::InternalCombineIndices(nullptr, empty);
    }
}

TEST_F(ManagedStaticBatchingTest, AMissingTargetMeshRaises)
{
    ke::Mesh* a = MakeTriangle();
    const auto records = ValueArray<SubMeshRecord>({SubMeshOf(a, 0, Translation(0, 0, 0))});
    ke::Mesh* combined =
        ke::StaticBatchingUtility::InternalCombineVertices(ValueArray<MeshRecord>({MeshOf(a, Translation(0, 0, 0))}),
                                                           S("Target"));
    DestroySingleObject(Native(combined));
    for (ke::Mesh* target : {static_cast<ke::Mesh*>(nullptr), combined})
    {
        const Raised raised = Catch([&] { ke::StaticBatchingUtility::InternalCombineIndices(records, target); });
        EXPECT_EQ(raised.className, "NullReferenceException");
    }
    // The source is untouched.
    EXPECT_TRUE(a->get_canAccess());
    EXPECT_EQ(a->get_vertexCount(), 3);
}
} // namespace
} // namespace enginetest
