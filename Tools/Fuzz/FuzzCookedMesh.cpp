// Cooked meshes of the physics kit: the first byte chooses the reader (even: triangle mesh, odd: convex
// mesh), the rest is the cooked stream. A mesh the kit accepts goes into a scene as a shape (a static
// triangle mesh, with smooth spheres when the choice byte's bit 1 is set, or a dynamic convex hull), a
// ball and a box fall onto it for a few steps, rays are cast at it from above and across, and everything is
// released again; the SDK must then hold no mesh. The kit has no engine dependency; the engine is started
// only because the program links it (its allocator serves the whole process).

#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/ByteStream.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
using namespace PhysicsKit;

// The input is copied once into the stream (reads past its end give 0).
using InputStream = ByteStream;

// Bad input is expected: the kit's reports are dropped.
class QuietStream : public UserOutputStream
{
public:
    void ReportError(ErrorCode, const char*, const char*, int) override {}
    AssertResponse ReportAssertViolation(const char*, const char*, int) override { return AssertResponse::kContinue; }
    void Print(const char*) override {}
};

QuietStream s_Quiet;
Sdk* s_Sdk = nullptr;

void Drop(Scene& scene, float height)
{
    SphereShapeDesc sphere;
    sphere.radius = 0.5f;
    BoxShapeDesc box;
    box.dimensions = Vec3{0.4f, 0.3f, 0.5f};
    BodyDesc body;
    body.mass = 1.0f;
    ActorDesc ball;
    ball.globalPose.t = Vec3{0.1f, height, 0.2f};
    ball.body = &body;
    ball.shapes.push_back(&sphere);
    scene.CreateActor(ball);
    ActorDesc block;
    block.globalPose.t = Vec3{-0.3f, height + 2.0f, 0.1f};
    block.body = &body;
    block.shapes.push_back(&box);
    scene.CreateActor(block);
}

void Exercise(Scene& scene, const Bounds3& bounds)
{
    for (int i = 0; i < 8; ++i)
        scene.Simulate(1.0f / 60.0f);
    scene.FetchResults();
    const Vec3 middle{(bounds.min.x + bounds.max.x) * 0.5f, (bounds.min.y + bounds.max.y) * 0.5f,
                      (bounds.min.z + bounds.max.z) * 0.5f};
    const Ray rays[] = {
        {Vec3{middle.x, bounds.max.y + 1.0f, middle.z}, Vec3{0.0f, -1.0f, 0.0f}},
        {Vec3{bounds.min.x - 1.0f, middle.y, middle.z}, Vec3{1.0f, 0.0f, 0.0f}},
        {Vec3{bounds.min.x - 1.0f, bounds.min.y - 1.0f, bounds.min.z - 1.0f}, Vec3{0.577f, 0.577f, 0.577f}},
        {Vec3{0.0f, 1e30f, 0.0f}, Vec3{0.0f, -1.0f, 0.0f}},
    };
    struct Count : UserRaycastReport
    {
        bool onHit(const RaycastHit&) override { return true; }
    } count;
    for (const Ray& ray : rays)
    {
        RaycastHit hit;
        scene.RaycastClosestShape(ray, kAllShapes, hit);
        scene.RaycastAllShapes(ray, count, kAllShapes);
    }
    Shape* found[8];
    scene.OverlapAABBShapes(bounds, kAllShapes, 8, found);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartEngine();
    s_Sdk = CreateSdk(kSdkVersion, nullptr, &s_Quiet);
    InitCooking(nullptr, &s_Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (s_Sdk == nullptr || size == 0)
        return 0;
    const uint8_t choice = bytes[0];
    InputStream stream(bytes + 1, size - 1);
    SceneDesc sceneDesc;
    sceneDesc.gravity = Vec3{0.0f, -9.81f, 0.0f};
    Scene* scene = s_Sdk->CreateScene(sceneDesc);
    if ((choice & 1) == 0)
    {
        TriangleMesh* mesh = s_Sdk->CreateTriangleMesh(stream);
        if (mesh != nullptr)
        {
            TriangleMeshShapeDesc shape;
            shape.meshData = mesh;
            shape.meshFlags = (choice & 2) != 0 ? uint32_t(kMeshSmoothSphereCollisions) : 0u;
            ActorDesc desc;
            desc.shapes.push_back(&shape);
            if (Actor* actor = scene->CreateActor(desc))
            {
                const Bounds3 bounds = actor->GetShapes()[0]->GetWorldBounds();
                Drop(*scene, bounds.max.y + 1.0f);
                Exercise(*scene, bounds);
            }
        }
        s_Sdk->ReleaseScene(*scene);
        if (mesh != nullptr)
            s_Sdk->ReleaseTriangleMesh(*mesh);
    }
    else
    {
        ConvexMesh* mesh = s_Sdk->CreateConvexMesh(stream);
        if (mesh != nullptr)
        {
            PlaneShapeDesc plane;
            ActorDesc ground;
            ground.shapes.push_back(&plane);
            scene->CreateActor(ground);
            ConvexShapeDesc shape;
            shape.meshData = mesh;
            BodyDesc body;
            ActorDesc desc;
            desc.globalPose.t = Vec3{0.0f, 3.0f, 0.0f};
            desc.body = &body;
            desc.density = 1.0f;
            desc.shapes.push_back(&shape);
            if (Actor* actor = scene->CreateActor(desc))
                Exercise(*scene, actor->GetShapes()[0]->GetWorldBounds());
        }
        s_Sdk->ReleaseScene(*scene);
        if (mesh != nullptr)
            s_Sdk->ReleaseConvexMesh(*mesh);
    }
    // Every mesh went with its shapes.
    if (s_Sdk->GetNbTriangleMeshes() != 0 || s_Sdk->GetNbConvexMeshes() != 0 || s_Sdk->GetNbScenes() != 0)
        __builtin_trap();
    return 0;
}
