// The cloth scene pool: its size from the processor count, where new cloths go, the release of emptied
// scenes, the smoothed frame time and the scaling of gravity and external accelerations by the cloth pass,
// a game started paused, and four scenes stepped on workers against the same scenes stepped on the caller.

#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/Cloth.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/Tests/ClothRenderTestSupport.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;
using clothtest::NextFrame;

namespace
{
// A hanging grid cloth of n x n particles 0.1 apart in the x-y plane, made with plain kit calls in
// `scene`; the receive buffers belong to the record.
struct KitCloth
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<uint16_t> indices;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    PhysicsKit::Cloth* cloth = nullptr;
};

void MakeKitCloth(PhysicsKit::Scene& scene, int n, KitCloth& out, const Vector3f& origin = Vector3f())
{
    std::vector<Vector3f> points;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            points.push_back(origin + Vector3f(0.1f * float(i), -0.1f * float(j), 0.0f));
    std::vector<uint16_t> triangles;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            const uint16_t a = uint16_t(j * n + i), b = uint16_t(a + 1), c = uint16_t(a + n),
                           d = uint16_t(c + 1);
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    PhysicsKit::ClothMeshDesc meshDesc;
    meshDesc.numVertices = uint32_t(points.size());
    meshDesc.numTriangles = uint32_t(triangles.size() / 3);
    meshDesc.triangleStrideBytes = 6;
    meshDesc.points = points.data();
    meshDesc.triangles = triangles.data();
    meshDesc.flags = PhysicsKit::kClothMesh16BitIndices;
    MemoryStream stream(0);
    ASSERT_TRUE(PhysicsKit::CookClothMesh(meshDesc, stream));
    PhysicsKit::ClothDesc desc;
    desc.clothMesh = GetPhysicsSDK()->CreateClothMesh(stream);
    out.positions.assign(points.size(), Vector3f());
    out.normals.assign(points.size(), Vector3f());
    out.indices.assign(triangles.size(), 0);
    desc.meshData.verticesPosBegin = out.positions.data();
    desc.meshData.verticesNormalBegin = out.normals.data();
    desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = 12;
    desc.meshData.maxVertices = uint32_t(points.size());
    desc.meshData.numVerticesPtr = &out.vertexCount;
    desc.meshData.indicesBegin = out.indices.data();
    desc.meshData.indicesByteStride = 2;
    desc.meshData.maxIndices = uint32_t(triangles.size());
    desc.meshData.numIndicesPtr = &out.indexCount;
    desc.meshData.flags = PhysicsKit::kMeshData16BitIndices;
    desc.flags = PhysicsKit::kClothGravity | PhysicsKit::kClothDisableCollision;
    out.cloth = scene.CreateCloth(desc);
    ASSERT_NE(out.cloth, nullptr);
}

void ReleaseKitCloth(KitCloth& kit)
{
    PhysicsKit::ClothMesh& mesh = kit.cloth->GetClothMesh();
    kit.cloth->GetScene().ReleaseCloth(*kit.cloth);
    GetPhysicsSDK()->ReleaseClothMesh(mesh);
    kit.cloth = nullptr;
}

class ClothScenePoolTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The time manager's first frame keeps its time: take it here.
        GetTimeManager().Update();
    }
    void TearDown() override
    {
        for (KitCloth& kit : cloths)
            if (kit.cloth != nullptr)
                ReleaseKitCloth(kit);
        PhysicsTest::TearDown();
    }
    // The pool made `size` entries long, every entry none.
    static void SetPoolSize(size_t size)
    {
        ReleaseClothScenes(false);
        GetClothScenes().assign(size, nullptr);
    }
    KitCloth& AddCloth(PhysicsKit::Scene& scene, int n, const Vector3f& origin = Vector3f())
    {
        cloths.emplace_back();
        MakeKitCloth(scene, n, cloths.back(), origin);
        return cloths.back();
    }
    std::vector<KitCloth> cloths = std::vector<KitCloth>();

    void Reserve() { cloths.reserve(64); }
};

TEST(ClothScenePoolSize, OneOnASingleProcessorElseFourPerProcessorUpTo32)
{
    struct Row
    {
        int processors;
        int pool;
    };
    const Row rows[] = {{0, 1}, {1, 1}, {2, 8}, {3, 12}, {7, 28}, {8, 32}, {15, 32}, {1024, 32}};
    for (const Row& row : rows)
        EXPECT_EQ(ClothScenePoolSize(row.processors), row.pool) << row.processors;
}

TEST_F(ClothScenePoolTest, TheModuleSizesThePoolFromTheProcessorCountWithEveryEntryNone)
{
    const std::vector<PhysicsKit::Scene*>& pool = GetClothScenes();
    EXPECT_EQ(pool.size(), size_t(ClothScenePoolSize(GetProcessorCount())));
    for (PhysicsKit::Scene* scene : pool)
        EXPECT_EQ(scene, nullptr);
}

TEST_F(ClothScenePoolTest, NewClothsTakeTheFirstEmptySceneThenTheFewestParticles)
{
    Reserve();
    SetPoolSize(3);
    std::vector<PhysicsKit::Scene*>& pool = GetClothScenes();
    const uint32_t scenesBefore = GetPhysicsSDK()->GetNbScenes();
    const int sizes[] = {4, 3, 3};
    for (int i = 0; i < 3; ++i)
    {
        PhysicsKit::Scene* scene = PickClothScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene, pool[size_t(i)]) << i;
        AddCloth(*scene, sizes[i]);
    }
    EXPECT_EQ(GetPhysicsSDK()->GetNbScenes(), scenesBefore + 3);
    // Made like the main scene, with the cloth scenes' own gravity and timing.
    float maxTimestep = 0.0f;
    uint32_t maxIter = 0;
    PhysicsKit::TimeStepMethod method = PhysicsKit::TimeStepMethod::kFixed;
    pool[0]->GetTiming(maxTimestep, maxIter, method);
    EXPECT_EQ(maxTimestep, 1.0f);
    EXPECT_EQ(maxIter, 8u);
    EXPECT_EQ(method, PhysicsKit::TimeStepMethod::kVariable);
    EXPECT_EQ(pool[0]->GetGravity(), (PhysicsKit::Vec3{0.0f, -9.81f, 0.0f}));

    // Loads 16, 9, 9: the tie keeps the earlier scene.
    EXPECT_EQ(PickClothScene(), pool[1]);
    AddCloth(*pool[1], 3);
    // Loads 16, 18, 9.
    EXPECT_EQ(PickClothScene(), pool[2]);
    AddCloth(*pool[2], 4);
    // Loads 16, 18, 25.
    EXPECT_EQ(PickClothScene(), pool[0]);
    EXPECT_EQ(GetPhysicsSDK()->GetNbScenes(), scenesBefore + 3);
}

TEST_F(ClothScenePoolTest, AnEmptiedSceneIsReleasedAtTheNextPassAndMadeAgainOnDemand)
{
    Reserve();
    SetPoolSize(2);
    std::vector<PhysicsKit::Scene*>& pool = GetClothScenes();
    const uint32_t scenesBefore = GetPhysicsSDK()->GetNbScenes();
    KitCloth& first = AddCloth(*PickClothScene(), 3);
    AddCloth(*PickClothScene(), 3);
    ASSERT_NE(pool[0], nullptr);
    ASSERT_NE(pool[1], nullptr);
    ReleaseKitCloth(first);
    // Empty, yet still there until the pass.
    EXPECT_NE(pool[0], nullptr);
    NextFrame(0.02f);
    manager->BeforeRender();
    EXPECT_EQ(pool[0], nullptr);
    EXPECT_NE(pool[1], nullptr);
    EXPECT_EQ(GetPhysicsSDK()->GetNbScenes(), scenesBefore + 1);
    // The next cloth needs a scene without cloth: the entry is made again.
    PhysicsKit::Scene* again = PickClothScene();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, pool[0]);
    EXPECT_EQ(GetPhysicsSDK()->GetNbScenes(), scenesBefore + 2);
}

TEST_F(ClothScenePoolTest, ARebuildReleasesTheEmptySceneAndKeepsTheOneHoldingCloth)
{
    Reserve();
    SetPoolSize(2);
    std::vector<PhysicsKit::Scene*>& pool = GetClothScenes();
    KitCloth& first = AddCloth(*PickClothScene(), 3);
    KitCloth& kept = AddCloth(*PickClothScene(), 3);
    ReleaseKitCloth(first);
    const uint32_t scenesBefore = GetPhysicsSDK()->GetNbScenes();
    // The main scene is empty: the rebuild runs.
    manager->RebuildSceneIfEmpty();
    EXPECT_EQ(pool[0], nullptr);
    ASSERT_NE(pool[1], nullptr);
    EXPECT_EQ(&kept.cloth->GetScene(), pool[1]);
    EXPECT_EQ(GetPhysicsSDK()->GetNbScenes(), scenesBefore - 1);
    EXPECT_NE(GetPhysicsScene(), nullptr);

    // Releasing the whole pool takes the cloth with its scene.
    ReleaseClothScenes(false);
    kept.cloth = nullptr;
    EXPECT_EQ(pool[1], nullptr);
    EXPECT_EQ(GetPhysicsSDK()->GetNbScenes(), scenesBefore - 2);
    // The rebuilt main scene sized the pool from the processor count again; its entries stay none.
    EXPECT_EQ(pool.size(), size_t(ClothScenePoolSize(GetProcessorCount())));
    for (PhysicsKit::Scene* scene : pool)
        EXPECT_EQ(scene, nullptr);
}

TEST_F(ClothScenePoolTest, TheFirstFrameSeedsTheSmoothingThenOnePercentOfEachFrameJoins)
{
    const float frames[] = {0.05f, 0.01f, 0.01f, 0.1f, 0.02f};
    float expected = 0.0f;
    for (size_t i = 0; i < std::size(frames); ++i)
    {
        NextFrame(frames[i]);
        const float dt = GetTimeManager().GetDeltaTime();
        ASSERT_NEAR(dt, frames[i], 1e-6f);
        expected = i == 0 ? dt : 0.99f * expected + 0.01f * dt;
        manager->StepClothScenes();
        manager->FinishClothScenes();
        EXPECT_EQ(manager->GetSmoothedDeltaTime(), expected) << i;
    }
}

TEST_F(ClothScenePoolTest, GravityAndExternalAccelerationsAreScaledByFixedOverSmoothedTime)
{
    Reserve();
    SetPoolSize(1);
    GetTimeManager().SetFixedDeltaTime(0.02f);
    manager->SetGravity(Vector3f(0.0f, -10.0f, 0.0f));
    KitCloth& kit = AddCloth(*PickClothScene(), 3);
    kit.cloth->SetExternalAcceleration({1.0f, 2.0f, 3.0f});
    NextFrame(0.04f);
    const float smoothed = GetTimeManager().GetDeltaTime();
    manager->BeforeRender();
    ASSERT_EQ(manager->GetSmoothedDeltaTime(), smoothed);
    const float ratio = GetTimeManager().GetFixedDeltaTime() / smoothed;
    EXPECT_NEAR(ratio, 0.5f, 1e-5f);
    const PhysicsKit::Vec3 gravity = GetClothScenes()[0]->GetGravity();
    EXPECT_EQ(gravity.x, 0.0f);
    EXPECT_EQ(gravity.y, -10.0f * ratio);
    const PhysicsKit::Vec3 a = kit.cloth->GetExternalAcceleration();
    EXPECT_EQ(a.x, 1.0f * ratio);
    EXPECT_EQ(a.y, 2.0f * ratio);
    EXPECT_EQ(a.z, 3.0f * ratio);
    // The cloth moved, by the smoothed time.
    EXPECT_EQ(kit.vertexCount, 9u);
    EXPECT_LT(kit.positions[8].y, -0.2f);
}

TEST_F(ClothScenePoolTest, AGameStartedPausedKeepsTheClothStillAndFinite)
{
    Reserve();
    SetPoolSize(1);
    KitCloth& kit = AddCloth(*PickClothScene(), 3);
    PhysicsKit::Scene& scene = *GetClothScenes()[0];
    const PhysicsKit::Vec3 gravityBefore = scene.GetGravity();
    std::vector<Vector3f> start(9);
    kit.cloth->GetPositions(start.data(), 9);
    for (int frame = 0; frame < 3; ++frame)
    {
        NextFrame(0.0f);
        ASSERT_EQ(GetTimeManager().GetDeltaTime(), 0.0f);
        manager->BeforeRender();
        EXPECT_EQ(manager->GetSmoothedDeltaTime(), 0.0f) << frame;
    }
    EXPECT_EQ(scene.GetGravity(), gravityBefore);
    std::vector<Vector3f> now(9);
    kit.cloth->GetPositions(now.data(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(now[size_t(i)], start[size_t(i)]) << i;

    // The first real frame seeds the smoothing and the cloth falls, finite.
    NextFrame(0.02f);
    manager->BeforeRender();
    EXPECT_EQ(manager->GetSmoothedDeltaTime(), GetTimeManager().GetDeltaTime());
    kit.cloth->GetPositions(now.data(), 9);
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_TRUE(std::isfinite(now[size_t(i)].x) && std::isfinite(now[size_t(i)].y) &&
                    std::isfinite(now[size_t(i)].z))
            << i;
    }
    EXPECT_LT(now[8].y, start[8].y);
    // A pause later only lets the smoothed time decay: the steps go on, finite.
    for (int frame = 0; frame < 5; ++frame)
    {
        NextFrame(0.0f);
        manager->BeforeRender();
    }
    EXPECT_GT(manager->GetSmoothedDeltaTime(), 0.0f);
    kit.cloth->GetPositions(now.data(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(std::isfinite(now[size_t(i)].y)) << i;
}

// Four scenes of one cloth each, stepped for a number of frames; the particles at the end.
std::vector<Vector3f> StepFourScenes(PhysicsManager& manager, std::vector<KitCloth>& cloths)
{
    ReleaseClothScenes(false);
    GetClothScenes().assign(4, nullptr);
    cloths.clear();
    cloths.reserve(4);
    for (int i = 0; i < 4; ++i)
    {
        cloths.emplace_back();
        MakeKitCloth(*PickClothScene(), 12, cloths.back(), Vector3f(float(i), 0.0f, 0.0f));
        cloths.back().cloth->SetExternalAcceleration({0.5f * float(i), 0.0f, 1.0f});
    }
    const float frames[] = {0.016f, 0.02f, 0.033f, 0.016f, 0.016f, 0.025f, 0.016f, 0.016f};
    for (float frame : frames)
    {
        NextFrame(frame);
        manager.BeforeRender();
    }
    std::vector<Vector3f> out;
    for (KitCloth& kit : cloths)
        out.insert(out.end(), kit.positions.begin(), kit.positions.end());
    for (KitCloth& kit : cloths)
        ReleaseKitCloth(kit);
    cloths.clear();
    return out;
}

class ClothScenePoolThreadedTest : public ClothScenePoolTest
{
};

TEST_F(ClothScenePoolThreadedTest, FourScenesSteppedOnWorkersMatchTheScenesSteppedOnTheCaller)
{
    ASSERT_EQ(GetJobScheduler(), nullptr);
    std::vector<KitCloth> local;
    // Without a scheduler every job runs on the caller; the second run starts the engine afresh.
    const std::vector<Vector3f> alone = StepFourScenes(*manager, local);
    const float smoothedAlone = manager->GetSmoothedDeltaTime();

    StopPhysicsEngine();
    manager = StartPhysicsEngine();
    GetTimeManager().Update();
    CreateJobScheduler();
    ASSERT_NE(GetJobScheduler(), nullptr);
    const std::vector<Vector3f> onWorkers = StepFourScenes(*manager, local);
    DestroyJobScheduler();
    EXPECT_EQ(manager->GetSmoothedDeltaTime(), smoothedAlone);
    ASSERT_EQ(onWorkers.size(), alone.size());
    ASSERT_EQ(alone.size(), size_t(4 * 144));
    for (size_t i = 0; i < alone.size(); ++i)
        ASSERT_EQ(onWorkers[i], alone[i]) << i;
    // They did fall.
    EXPECT_LT(alone[143].y, -1.2f);
}
} // namespace
