// The cloth pass before rendering: PhysicsManager::BeforeRender with four skinned cloths of 32 x 32 =
// 1,024 particles each (one per cloth scene, each following a two-bone skinned grid whose renderer the
// pass skins, its bones swinging every frame), with the cloth jobs on 1 thread (the caller alone) and on 4
// (the caller and three workers), beside the same frame without the pass: the same skinning and hand-off,
// the four kit scenes stepped one after another with plain kit calls (Simulate, FlushStream, FetchResults)
// and each cloth's write-back. Both keep the kit cloths awake. Goals: 4 threads at least 2x one (ratio <=
// 0.5, on a machine with at least four cores); the pass on one thread within 1.2x the plain steps (ratio
// <= 1.2). Times are per frame. Run with --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true for interleaved medians.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CameraEngineStart.h"
#include "Platform/PhysicsKit/Cloth.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
constexpr int kSide = 32;
constexpr int kCloths = 4;
constexpr float kFrame = 0.02f;
constexpr float kNominalStep = 0.02f;

// The camera classes with the physics module's, a time manager and a physics manager, a device for the
// skinning, and frames of kFrame seconds.
PhysicsManager& StartEngine()
{
    static PhysicsManager* s_Manager = nullptr;
    static NullGfxDevice s_Device;
    if (s_Manager != nullptr)
        return *s_Manager;
    SetMainThreadID();
    InitializeCommonStringTable();
    InitializeEventManager();
    InitializeObjectRegistry();
    ResetComponentRequirementTable();
    CreateFieldNameConversionTable();
    RegisterAllClasses();
    RegisterGraphicsClasses();
    RegisterCameraClasses();
    RegisterClassCallbacksOf<TimeManager>();
    ResetEngineModules();
    RegisterPhysicsModule();
    RegisterEngineModules();
    GetEngineModule(kPhysicsModule).registerClasses();
    RunClassRegisterCallbacks();
    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    RunClassInitializeCallbacks();
    RunClassPostInitializeCallbacks();
    GameObject::InitializeMessageHandlers();
    SetGfxDevice(&s_Device);
    SetManagerPtrInContext(ManagerContext::kTimeManager, CreateManagerFromCode(ClassID::TimeManager));
    s_Manager = static_cast<PhysicsManager*>(CreateManagerFromCode(ClassID::PhysicsManager));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, s_Manager);
    TimeManager& time = GetTimeManager();
    time.Update();
    time.SetFixedDeltaTime(kFrame);
    time.SetTimeScale(kFrame / kNominalStep);
    time.RequestNominalStep();
    time.Update();
    GetClothScenes().assign(kCloths, nullptr);
    return *s_Manager;
}

// A kSide x kSide grid 0.05 apart in the x-y plane: the upper half on bone 0, the lower on bone 1.
Mesh& MakeGrid()
{
    auto* mesh =
        static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    std::vector<Vector3f> positions, normals;
    std::vector<BoneInfluence> skin;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
        {
            positions.push_back(Vector3f(0.05f * float(i), -0.05f * float(j), 0.0f));
            normals.push_back(Vector3f(0.0f, 0.0f, -1.0f));
            BoneInfluence influence;
            influence.weight[0] = 1.0f;
            influence.boneIndex[0] = j < kSide / 2 ? 0 : 1;
            skin.push_back(influence);
        }
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetBoneWeights(skin.data(), skin.size());
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetTranslate(Vector3f(0.0f, 0.8f, 0.0f));
    mesh->SetBindposes(poses, 2);
    mesh->SetSubMeshCount(1, false);
    std::vector<uint32_t> triangles;
    for (int j = 0; j + 1 < kSide; ++j)
        for (int i = 0; i + 1 < kSide; ++i)
        {
            const uint32_t a = uint32_t(j * kSide + i), b = a + 1, c = a + kSide, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh->SetTriangles(triangles.data(), triangles.size(), 0);
    mesh->RecalculateBounds();
    return *mesh;
}

// Four skinned cloths, one per cloth scene; gone with the record.
struct SkinnedCloths
{
    std::vector<GameObject*> objects;
    std::vector<Kavra::SkinnedCloth*> cloths;
    Mesh* mesh = nullptr;
    bool ok = true;

    SkinnedCloths()
    {
        StartEngine();
        mesh = &MakeGrid();
        for (int c = 0; c < kCloths; ++c)
        {
            GameObject* bone0 = CreateGameObjectWithHideFlags("Bone0", true, 0, "Transform", nullptr);
            GameObject* bone1 = CreateGameObjectWithHideFlags("Bone1", true, 0, "Transform", nullptr);
            bone0->GetTransform().SetPosition(Vector3f(2.0f * float(c), 0.0f, 0.0f));
            bone1->GetTransform().SetPosition(Vector3f(2.0f * float(c), -0.8f, 0.0f));
            bone1->GetTransform().SetLocalEulerAngles(Vector3f(0.0f, 0.0f, 20.0f));
            GameObject* object =
                CreateGameObjectWithHideFlags("Cloth", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
            object->GetTransform().SetPosition(Vector3f(2.0f * float(c), 0.0f, 0.0f));
            auto* renderer = static_cast<SkinnedMeshRenderer*>(
                object->FindComponentExactClass(ClassID::SkinnedMeshRenderer));
            renderer->SetQuality(1);
            renderer->SetSharedMesh(mesh);
            const int bones[2] = {bone0->GetTransform().GetInstanceID(),
                                  bone1->GetTransform().GetInstanceID()};
            renderer->SetBones(bones, 2);
            renderer->RendererBecameVisible();
            EngineString error;
            auto* cloth = static_cast<Kavra::SkinnedCloth*>(
                AddComponent(*object, ClassID::SkinnedCloth, nullptr, &error));
            ok = ok && cloth != nullptr && cloth->GetKitCloth() != nullptr;
            if (cloth != nullptr)
                cloth->SetFadeTime(0.0f);
            objects.insert(objects.end(), {bone0, bone1, object});
            cloths.push_back(cloth);
        }
        // The first frames hand over the skinned vertices and settle the fade.
        for (int frame = 0; frame < 3 && ok; ++frame)
            Frame(*GetPhysicsManager());
    }
    ~SkinnedCloths()
    {
        for (GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        DestroySingleObject(mesh);
    }
    // The bones swing so that the skinned grids move, the kit cloths are kept awake, the late updates run.
    void LateFrame()
    {
        swing = -swing;
        for (size_t c = 0; c < cloths.size(); ++c)
        {
            objects[3 * c + 1]->GetTransform().SetLocalEulerAngles(Vector3f(0.0f, 0.0f, swing));
            cloths[c]->GetKitCloth()->WakeUp();
            cloths[c]->LateUpdate();
        }
    }
    void Frame(PhysicsManager& manager)
    {
        LateFrame();
        manager.BeforeRender();
    }
    float swing = 20.0f;
};

void RunClothPass(benchmark::State& state, int threads)
{
    SkinnedCloths scene;
    if (!scene.ok)
    {
        state.SkipWithError("skinned cloth creation failed");
        return;
    }
    JobScheduler scheduler(threads - 1, JobScheduler::kDefaultGroupCount, -1);
    PhysicsManager& manager = *GetPhysicsManager();
    manager.SetClothJobScheduler(&scheduler);
    for (auto _ : state)
        scene.Frame(manager);
    manager.SetClothJobScheduler(nullptr);
}

void BM_ClothPassOneThread(benchmark::State& state)
{
    RunClothPass(state, 1);
}
BENCHMARK(BM_ClothPassOneThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ClothPassFourThreads(benchmark::State& state)
{
    RunClothPass(state, 4);
}
BENCHMARK(BM_ClothPassFourThreads)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The peer: the same frame without the pass: the late updates, the skinning with its hand-off, the same
// kit scenes stepped one after another with the kit's own calls, each cloth's write-back and the upload.
void BM_PlainClothSteps(benchmark::State& state)
{
    SkinnedCloths scene;
    if (!scene.ok)
    {
        state.SkipWithError("skinned cloth creation failed");
        return;
    }
    std::vector<PhysicsKit::Scene*> scenes;
    for (Kavra::SkinnedCloth* cloth : scene.cloths)
        scenes.push_back(&cloth->GetKitCloth()->GetScene());
    DynamicArray<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    for (auto _ : state)
    {
        scene.LateFrame();
        SkinnedMeshRenderer::UpdateAllSkinnedMeshes(0, &skinned);
        for (size_t c = 0; c < scenes.size(); ++c)
        {
            scenes[c]->Simulate(kFrame);
            scenes[c]->FlushStream();
            scenes[c]->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
            scene.cloths[c]->PostSimulationUpdate();
        }
        SkinnedMeshRenderer::CopyClothSkinningToBuffers(skinned);
    }
}
BENCHMARK(BM_PlainClothSteps)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    const int result = BenchmarkRatios::Main(argc, argv,
                                             {{"BM_ClothPassFourThreads", "BM_ClothPassOneThread", "<= 0.5"},
                                              {"BM_ClothPassOneThread", "BM_PlainClothSteps", "<= 1.2"}});
    std::printf("goals: 4 threads / 1 thread <= 0.5 (at least four cores); pass / plain steps <= 1.2\n");
    return result;
}
