// Cloth through our physics kit beside raw Bullet.
//
// 1. One Simulate of a kit scene holding a 32 x 32 cloth (1.6 m square, bending and damping on) draped over
//    a static box, beside raw Bullet stepping the same btSoftBody (same links, bending links, masses and
//    settings) in a soft-rigid world without our additions (the kit's side includes its own rigid contacts
//    after each substep, which keep the draped particles the thickness out of the box). The kit's cloth
//    never sleeps here, so neither side skips work. Each side runs steps 0..179 from one start, over and
//    over (the rebuild is not timed).
//    Goal: the kit within 1.3x of raw Bullet per step.
// 2. Four cloth scenes (one such cloth each) stepped once each, on one worker and on four workers at once
//    (persistent threads meeting at a barrier): the speed-up is 1-worker time / 4-worker time.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true: the last lines give
// kit / raw and four workers / one worker from the medians.

#include <benchmark/benchmark.h>

#include <barrier>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Platform/PhysicsKit/ByteStream.h"
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/PhysicsKit/ClothBullet.h"

namespace
{
using namespace PhysicsKit;

constexpr int kSide = 32;
constexpr float kSpacing = 0.05f;
constexpr int kStepsPerStart = 180;
constexpr float kStep = 1.0f / 60.0f;
// The cloth spans 0 to 31 x 0.05 = 1.55 m in x and z, so a centre of 0.775 puts the box under its
// middle. The box top is at y = 0.4.
const btVector3 kBoxHalf(0.4f, 0.4f, 0.4f);
const btVector3 kBoxAt(0.775f, 0.0f, 0.775f);
// The cloth starts 0.2 m above the box top, so the first steps of a run are free fall and the
// later ones are contact.
constexpr float kClothHeight = 0.6f;

class QuietStream : public UserOutputStream
{
public:
    void ReportError(ErrorCode, const char*, const char*, int) override { ++errors; }
    AssertResponse ReportAssertViolation(const char*, const char*, int) override
    {
        return AssertResponse::kContinue;
    }
    void Print(const char*) override {}
    int errors = 0;
};

using Bytes = ByteStream;

// The flat grid that both sides simulate: 32 x 32 = 1,024 points and 31 x 31 x 2 = 1,922
// triangles. Points are stored row by row, so point (x, z) has index z * kSide + x.
struct GridMesh
{
    GridMesh()
    {
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                points.insert(points.end(), {float(x) * kSpacing, kClothHeight, float(z) * kSpacing});
        for (int z = 0; z + 1 < kSide; ++z)
            for (int x = 0; x + 1 < kSide; ++x)
            {
                // The four corners of a cell. For z = 1, x = 2: a = 34, b = 35, c = 66, d = 67,
                // giving the triangles (34, 66, 35) and (35, 66, 67). The highest index is 1,023,
                // well inside 16 bits.
                const uint16_t a = uint16_t(z * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                               d = uint16_t(c + 1);
                // Both triangles share the diagonal b-c and wind so that their normals point up
                // (+y).
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
    }
    std::vector<float> points;
    std::vector<uint16_t> indices;
};

// Built on first use and then shared, so both sides start from identical points and the pointers
// handed out from it stay valid from one rebuild to the next.
const GridMesh& Mesh()
{
    static const GridMesh mesh;
    return mesh;
}

struct KitCloth
{
    KitCloth()
    {
        sdk = CreateSdk(kSdkVersion, nullptr, &stream);
        InitCooking(nullptr, &stream);
        ClothMeshDesc meshDesc;
        meshDesc.numVertices = uint32_t(Mesh().points.size() / 3);
        meshDesc.numTriangles = uint32_t(Mesh().indices.size() / 3);
        meshDesc.points = Mesh().points.data();
        meshDesc.triangles = Mesh().indices.data();
        // Three 16-bit indices per triangle; this has to agree with the 16-bit flag below and with
        // the element type of GridMesh::indices.
        meshDesc.triangleStrideBytes = 6;
        meshDesc.flags = kClothMesh16BitIndices;
        Bytes cooked;
        CookClothMesh(meshDesc, cooked);
        mesh = sdk->CreateClothMesh(cooked);
        SceneDesc desc;
        desc.gravity = Vec3{0, -9.81f, 0};
        desc.timeStepMethod = TimeStepMethod::kVariable;
        scene = sdk->CreateScene(desc);
        BoxShapeDesc box;
        box.dimensions = FromBullet(kBoxHalf);
        ActorDesc actor;
        actor.globalPose.t = FromBullet(kBoxAt);
        // The descriptor holds a pointer to the shape descriptor, so box must still exist when
        // CreateActor is called.
        actor.shapes.push_back(&box);
        scene->CreateActor(actor);
        ClothDesc clothDesc;
        clothDesc.clothMesh = mesh;
        clothDesc.flags = kClothGravity | kClothBending | kClothDamping;
        // A threshold of zero keeps the cloth awake; the raw side does the same with
        // DISABLE_DEACTIVATION.
        clothDesc.sleepLinearVelocity = 0.0f;
        // The cloth descriptor gets raw pointers into these two vectors, so they are sized before
        // data() is taken and must not be resized afterwards. They are members, not locals, so
        // that they last as long as the scene.
        positions.resize(Mesh().points.size() / 3);
        normals.resize(positions.size());
        clothDesc.meshData.verticesPosBegin = positions.data();
        clothDesc.meshData.verticesNormalBegin = normals.data();
        clothDesc.meshData.verticesPosByteStride = clothDesc.meshData.verticesNormalByteStride = 12;
        clothDesc.meshData.maxVertices = uint32_t(positions.size());
        scene->CreateCloth(clothDesc);
    }
    // The destructor body runs before the members are destroyed, so the stream and the two vertex
    // buffers still exist while the SDK shuts down.
    ~KitCloth() { ReleaseSdk(sdk); }
    void Step() { scene->Simulate(kStep); }
    QuietStream stream;
    Sdk* sdk;
    ClothMesh* mesh;
    Scene* scene;
    std::vector<Vec3> positions, normals;
};

struct RawCloth
{
    RawCloth()
    {
        world.setGravity(btVector3(0, -9.81f, 0));
        btContactSolverInfo& info = world.getSolverInfo();
        info.m_linearSlop = 0.025f;
        btRigidBody::btRigidBodyConstructionInfo boxInfo(0.0f, nullptr, &box, btVector3(0, 0, 0));
        boxInfo.m_startWorldTransform.setOrigin(kBoxAt);
        // Mass 0 makes the box static. Group 1 and mask -1 are given for the box and the cloth
        // alike, so the filter lets the two collide.
        world.addRigidBody(new btRigidBody(boxInfo), 1, -1);
        // A soft body works from this info block rather than from the world: gravity has to be set
        // here as well, and the sparse distance field must be initialised before the body collides
        // with the box.
        softInfo.m_broadphase = &broadphase;
        softInfo.m_dispatcher = &dispatcher;
        softInfo.m_sparsesdf.Initialize();
        softInfo.m_gravity = btVector3(0, -9.81f, 0);
        std::vector<btVector3> x;
        for (size_t i = 0; i < Mesh().points.size(); i += 3)
            x.emplace_back(Mesh().points[i], Mesh().points[i + 1], Mesh().points[i + 2]);
        std::vector<uint32_t> faces(Mesh().indices.begin(), Mesh().indices.end());
        // Without a mass array each node starts with mass 1; the setMass loop below replaces that.
        btSoftBody* body = new btSoftBody(&softInfo, int(x.size()), x.data(), nullptr);
        // A symmetric table of the pairs already linked. Inner edges belong to two triangles and
        // would otherwise get two links, making them stiffer than the border. The grid yields
        // 1,984 straight and 961 diagonal links, 2,945 in all.
        std::vector<std::vector<bool>> linked(x.size(), std::vector<bool>(x.size(), false));
        for (size_t t = 0; t < faces.size(); t += 3)
        {
            // j trails k by one corner, so the pass visits the edges (2,0), (0,1) and (1,2).
            for (int j = 2, k = 0; k < 3; j = k++)
            {
                const uint32_t a = faces[t + size_t(j)], b = faces[t + size_t(k)];
                if (!linked[a][b])
                {
                    linked[a][b] = linked[b][a] = true;
                    body->appendLink(int(a), int(b));
                }
            }
            body->appendFace(int(faces[t]), int(faces[t + 1]), int(faces[t + 2]));
        }
        btSoftBody::Material* bending = body->appendMaterial();
        // Joins nodes that are two links apart, so it has to run after the triangle edges have
        // been linked.
        body->generateBendingConstraints(2, bending);
        const std::vector<btScalar> masses = ClothParticleMasses(x, faces, 1.0f);
        for (size_t i = 0; i < x.size(); ++i)
            body->setMass(int(i), masses[i]);
        body->m_cfg.kDP = 0.5f;
        body->m_cfg.kDF = 0.5f;
        body->m_cfg.kAHR = 0.2f;
        body->m_cfg.piterations = 5;
        body->getCollisionShape()->setMargin(0.01f);
        body->setActivationState(DISABLE_DEACTIVATION);
        world.addSoftBody(body, 1, -1);
    }
    ~RawCloth()
    {
        // Soft bodies are also in the world's collision object array. Taking them out first leaves
        // the rigid box for the second loop, and going backwards keeps the remaining indices valid
        // as the arrays shrink.
        for (int i = world.getSoftBodyArray().size() - 1; i >= 0; --i)
        {
            btSoftBody* body = world.getSoftBodyArray()[i];
            world.removeSoftBody(body);
            delete body;
        }
        for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
        {
            btCollisionObject* object = world.getCollisionObjectArray()[i];
            world.removeCollisionObject(object);
            delete object;
        }
    }
    // With zero substeps Bullet advances once by exactly kStep instead of accumulating time, which
    // matches the kit's variable time step.
    void Step() { world.stepSimulation(kStep, 0); }

    // Declaration order matters: the dispatcher takes the configuration's address and the world
    // takes the addresses of all four objects above it. Destruction runs in reverse, so the world
    // goes before them.
    btSoftBodyRigidBodyCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btSoftRigidDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape box{kBoxHalf};
    btSoftBodyWorldInfo softInfo;
};

template <class Cloth> void RunCloth(benchmark::State& state)
{
    std::unique_ptr<Cloth> cloth;
    // Starting at the limit makes the first iteration build the cloth through the same path as
    // later restarts.
    int step = kStepsPerStart;
    for (auto _ : state)
    {
        if (step == kStepsPerStart)
        {
            state.PauseTiming();
            // Destroys the old scene before the new one is built; the assignment alone would keep
            // both alive during construction.
            cloth.reset();
            cloth = std::make_unique<Cloth>();
            step = 0;
            state.ResumeTiming();
        }
        cloth->Step();
        ++step;
    }
}

void BM_KitCloth(benchmark::State& state)
{
    RunCloth<KitCloth>(state);
}
BENCHMARK(BM_KitCloth)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RawBulletCloth(benchmark::State& state)
{
    RunCloth<RawCloth>(state);
}
BENCHMARK(BM_RawBulletCloth)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Four cloth scenes, one step each per iteration, on `workers` persistent threads (1 or 4).
void RunFourScenes(benchmark::State& state, int workers)
{
    std::vector<std::unique_ptr<KitCloth>> scenes;
    // A plain bool is enough: it is written before the main thread arrives at the start barrier
    // and read after the workers leave it, so the barrier orders the two.
    bool stop = false;
    // One place more than there are workers, because the benchmark thread takes part in both
    // barriers.
    std::barrier<> start(workers + 1), done(workers + 1);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            for (;;)
            {
                start.arrive_and_wait();
                if (stop)
                    return;
                // Deals the scenes out by stride: with four workers, worker 1 steps scene 1 alone;
                // with one worker, worker 0 steps scenes 0, 1, 2 and 3 in turn. No scene is
                // stepped by two threads.
                for (size_t s = size_t(w); s < scenes.size(); s += size_t(workers))
                    scenes[s]->Step();
                done.arrive_and_wait();
            }
        });
    int step = kStepsPerStart;
    for (auto _ : state)
    {
        if (step == kStepsPerStart)
        {
            state.PauseTiming();
            // The workers are waiting at the start barrier here, so the vector can be changed
            // without a lock.
            scenes.clear();
            for (int s = 0; s < 4; ++s)
                scenes.push_back(std::make_unique<KitCloth>());
            step = 0;
            state.ResumeTiming();
        }
        start.arrive_and_wait();
        done.arrive_and_wait();
        ++step;
    }
    stop = true;
    // Releases the workers one last time. They return without arriving at done, so waiting on that
    // barrier here would hang.
    start.arrive_and_wait();
    for (std::thread& thread : threads)
        thread.join();
}

void BM_FourClothScenesFourWorkers(benchmark::State& state)
{
    RunFourScenes(state, 4);
}
// The stepping happens on other threads, so the benchmark thread's CPU time would miss it; wall
// time is what shows the speed-up.
BENCHMARK(BM_FourClothScenesFourWorkers)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_FourClothScenesOneWorker(benchmark::State& state)
{
    RunFourScenes(state, 1);
}
BENCHMARK(BM_FourClothScenesOneWorker)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
} // namespace

// The second ratio is four workers over one, so lower is better: 0.25 would be a speed-up of 4.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_KitCloth", "BM_RawBulletCloth"},
                                 {"BM_FourClothScenesFourWorkers", "BM_FourClothScenesOneWorker"})
