#pragma once

// The optional modules of a particle system (all disabled by default) and the shape module: their
// fields with their defaults, stored forms and consistency checks. What they do to particles lands with
// the simulation step (velocity and forces, collision, appearance at render time).

#include <cstdint>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/GfxSupport/ParticlePlaneCache.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleStorage.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Particles/ParticleSystemSettings.h"

#define KAVRA_PARTICLE_MODULE(Name)                                                                                \
    template <class TransferFunction> void Transfer(TransferFunction& transfer);                                   \
    static const char* GetTypeString() { return #Name; }

// Where new particles start and which way they move (nine shapes and meshes).
class ShapeModule : public ParticleSystemModule
{
public:
    enum ShapeType : int
    {
        kSphereVolume = 0,
        kSphereSurface = 1,
        kHemisphereVolume = 2,
        kHemisphereSurface = 3,
        kConeBase = 4,
        kBox = 5,
        kFromMesh = 6,
        kConeBaseEdge = 7,
        kConeVolume = 8,
        kConeSurface = 9,
    };
    enum PlacementMode : int
    {
        kVertex = 0,
        kEdge = 1,
        kTriangle = 2,
    };
    ShapeModule() : ParticleSystemModule(true) {}
    // Seeds the generator with the settings' seed, or with NextRandomSeed when it is 0.
    void ResetSeed(const ParticleMainSettings& settings)
    {
        random.SetSeed(settings.randomSeed != 0 ? settings.randomSeed : NextRandomSeed());
    }
    // type 0..9, placementMode 0..2, angle 0..90, radius >= 0.01, length and the box >= 0.
    void CheckConsistency();
    // Places particles first..count-1 (at the frame's origin, moving along its third axis) on the shape,
    // scaled by the emitter's scale and turned by the frame's rotation; their speed is kept.
    void Start(const ParticleSystemRuntime& runtime, ParticleStorage& particles, const Matrix4x4f& frame, size_t first);
    // The corners of where emitted particles can be after travelling between a and b units along their
    // directions (shape space, times scale).
    void CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Vector3f& scale, float a, float b) const;

    // The mesh placement's caches from mesh (its vertices and its first sub-mesh's triangles or strip;
    // triangles naming a vertex past the cache are left out). Another topology keeps the caches and
    // drops the mesh; null empties them.
    void UpdateMeshData(const Mesh* mesh);
    // The mesh is gone: no more mesh placement (the caches stay unused).
    void DidDeleteMesh() { m_ResolvedMesh = nullptr; }
    const Mesh* GetResolvedMesh() const { return m_ResolvedMesh; }

    struct MeshVertex
    {
        Vector3f position;
        Vector3f normal;
        ColorRGBA32 color;
    };
    struct MeshTriangle
    {
        float area;
        uint16_t index[3];
    };
    const DynamicArray<MeshVertex>& GetVertexCache() const { return m_VertexCache; }
    const DynamicArray<MeshTriangle>& GetTriangleList() const { return m_TriangleList; }
    float GetTotalArea() const { return m_TotalArea; }
    // Version 2: "enabled", "type", "radius", "angle", "length", "boxX", "boxY", "boxZ", "placementMode",
    // "m_Mesh", "randomDirection", aligned to 4.
    KAVRA_PARTICLE_MODULE(ShapeModule)
    static constexpr bool kMightContainReference = true;

    int type = kConeBase;
    float radius = 1.0f;
    float angle = 25.0f; // degrees
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    int placementMode = kVertex;
    PPtr<Mesh> mesh;
    bool randomDirection = false;
    XorShiftRandom random;

private:
    // One shape sample onto particle i: direction (optionally a random one) normalised, position scaled
    // and turned into the frame, speed along the direction, axis of rotation from the direction.
    void ApplyToParticle(const Matrix4x4f& frame, ParticleStorage& particles, size_t i, Vector3f position,
                         Vector3f direction, bool withRandomDirection);
    // A point, normal and colour on the area-weighted triangles (on an edge of one with edge).
    void SampleMeshTriangle(bool edge, Vector3f& position, Vector3f& normal, ColorRGBA32& color);
    Vector3f m_EmitterScale{1.0f, 1.0f, 1.0f};
    const Mesh* m_ResolvedMesh = nullptr;
    DynamicArray<MeshVertex> m_VertexCache;
    DynamicArray<MeshTriangle> m_TriangleList; // largest area first
    DynamicArray<float> m_RunningArea;         // the sums of the areas up to each triangle
    float m_TotalArea = 0.0f;
    Vector3f m_MeshBoundsMin, m_MeshBoundsMax; // the mesh's box when the caches were built
};

class SizeModule : public ParticleSystemModule
{
public:
    SizeModule() : ParticleSystemModule(false) {}
    KAVRA_PARTICLE_MODULE(SizeModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve curve; // a multiplier over the particle's life
};

class RotationModule : public ParticleSystemModule
{
public:
    RotationModule() : ParticleSystemModule(false) {}
    KAVRA_PARTICLE_MODULE(RotationModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve curve; // radians per second over the particle's life
};

class ColorModule : public ParticleSystemModule
{
public:
    ColorModule() : ParticleSystemModule(false) {}
    KAVRA_PARTICLE_MODULE(ColorModule)
    static constexpr bool kMightContainReference = false;
    MinMaxGradient gradient;
};

// Texture sheet animation.
class UVModule : public ParticleSystemModule
{
public:
    UVModule() : ParticleSystemModule(false) {}
    // animationType 0..1; tiles below 2 become 1; cycles whole, 1 below 2; rowIndex within the rows;
    // frameOverTime's scalar 0..1 (rebuilt).
    void CheckConsistency();
    KAVRA_PARTICLE_MODULE(UVModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve frameOverTime;
    int tilesX = 1, tilesY = 1;
    int animationType = 0; // 0 whole sheet, 1 a single row
    int rowIndex = 0;
    float cycles = 1.0f;
    bool randomRow = true;
};

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false) {}
    // animatedVelocity of particles [first, end) += the velocity at their age (Modules/MotionModules.cpp).
    void Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime, ParticleStorage& particles,
                size_t first, size_t end, float dt);
    // Every particle's displacement since its birth in closed form, and its velocity now.
    void UpdateProcedural(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                          ParticleStorage& particles);
    // The displacement box over a life of up to maxLifetime (worldToLocal turns a world-space module's box).
    void CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToLocal, float maxLifetime);
    KAVRA_PARTICLE_MODULE(VelocityModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve x, y, z; // world units per second
    bool inWorldSpace = false;
};

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false) {}
    // velocity of particles [first, end) += the force at their age x dt.
    void Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime, ParticleStorage& particles,
                size_t first, size_t end, float dt);
    void UpdateProcedural(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime,
                          ParticleStorage& particles);
    void CalculateBounds(Vector3f& outMin, Vector3f& outMax, const Matrix4x4f& worldToLocal, float maxLifetime);
    KAVRA_PARTICLE_MODULE(ForceModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve x, y, z; // world units per second squared
    bool inWorldSpace = false;
    bool randomizePerFrame = false;
    XorShiftRandom random; // never reseeded
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    ExternalForcesModule() : ParticleSystemModule(false) {}
    // The frame's wind zones (runtime.windZones) on the velocity of particles [first, end).
    void Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime, ParticleStorage& particles,
                size_t first, size_t end, float dt) const;
    KAVRA_PARTICLE_MODULE(ExternalForcesModule)
    static constexpr bool kMightContainReference = false;
    float multiplier = 1.0f;
};

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false) {}
    // dampen 0..1; the scalars of x, y, z and magnitude >= 0 (rebuilt).
    void CheckConsistency();
    // The speed of particles [first, end) (per axis, or as a whole) brought down towards the limit.
    void Update(const ParticleMainSettings& settings, const ParticleSystemRuntime& runtime, ParticleStorage& particles,
                size_t first, size_t end);
    KAVRA_PARTICLE_MODULE(ClampVelocityModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve x, y, z, magnitude;
    bool inWorldSpace = false;
    bool separateAxis = false;
    float dampen = 1.0f;
};

class SizeBySpeedModule : public ParticleSystemModule
{
public:
    SizeBySpeedModule() : ParticleSystemModule(false) {}
    // range.x = min(x, y - 0.001).
    void CheckConsistency();
    KAVRA_PARTICLE_MODULE(SizeBySpeedModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve curve;
    Vector2f range{0.0f, 1.0f}; // the speeds mapped to 0 and 1
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    RotationBySpeedModule() : ParticleSystemModule(false) {}
    // range.y = max(y, x + 0.001).
    void CheckConsistency();
    KAVRA_PARTICLE_MODULE(RotationBySpeedModule)
    static constexpr bool kMightContainReference = false;
    MinMaxCurve curve; // radians per second
    Vector2f range{0.0f, 1.0f};
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    ColorBySpeedModule() : ParticleSystemModule(false) {}
    // range.x = min(x, y - 0.001).
    void CheckConsistency();
    KAVRA_PARTICLE_MODULE(ColorBySpeedModule)
    static constexpr bool kMightContainReference = false;
    MinMaxGradient gradient;
    Vector2f range{0.0f, 1.0f};
};

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;
    enum Type : int
    {
        kPlanes = 0,
        kWorld = 1,
    };
    // The world collision's cache is emptied when it grows past this many cells.
    static constexpr size_t kMaxCachedCells = 16384;
    CollisionModule() : ParticleSystemModule(false) {}
    // dampen, energyLossOnCollision 0..1, bounce 0..2, particleRadius >= 0.01.
    void CheckConsistency();

    // The frame's planes (runtime.collisionPlanes) from the plane transforms, in simulation space (main
    // thread, before the job); FreePlanes after it (Modules/CollisionModule.cpp).
    void PreparePlanes(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime) const;
    static void FreePlanes(ParticleSystemRuntime& runtime);
    // Collides particles first..count-1 that moved over dt: bounces, lifetime losses, kills, collision
    // sub-emitters and events. Runs in the system's job.
    void Update(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime, ParticleStorage& particles,
                size_t first, float dt);
    const ParticlePlaneCache& GetCache() const { return m_Cache; }
    void ClearCache() { m_Cache.Clear(); }
    // "enabled", "type", "plane0".."plane5", "dampen", "bounce", "energyLossOnCollision", "minKillSpeed",
    // "particleRadius", aligned, "collidesWith", "quality", aligned, "voxelSize", "collisionMessages".
    KAVRA_PARTICLE_MODULE(CollisionModule)
    static constexpr bool kMightContainReference = true;
    int type = 0; // 0 planes, 1 the world's colliders
    float dampen = 0.0f;
    float bounce = 1.0f;
    float energyLossOnCollision = 0.0f;
    float minKillSpeed = 0.0f;
    float particleRadius = 0.01f;
    CameraLayerMask collidesWith;
    int quality = 0;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];

private:
    ParticlePlaneCache m_Cache; // world collision with quality above 0; this system's job only
};

// The collision events of a store: the job appends to the current buffer; the frame's finish swaps and
// delivers the other one.
namespace CollisionEvents
{
void Add(ParticleStorage& particles, const ParticleCollisionEvent& event);
void SortByTarget(ParticleStorage& particles);
void SwapBuffers(ParticleStorage& particles);
// "OnParticleCollision" once per target object of the delivered buffer, to the system's game object (with
// the target's as argument) and to the target's (with the system's). Main thread.
void Deliver(ParticleStorage& particles, ParticleSystem& system);
} // namespace CollisionEvents

// The frame's wind zones (runtime.windZones) from the enabled zones of the scene, main thread before the
// job; FreeWindZones after it.
void CollectWindZones(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime);
void FreeWindZones(ParticleSystemRuntime& runtime);

#undef KAVRA_PARTICLE_MODULE
