#pragma once

// Cloth of the physics kit over Bullet's soft bodies: cloth meshes and their cooking, cloth descriptions,
// the cloth object with its settings, attachments, constraint positions and receive buffers. A cloth lives
// in a scene (Scene::CreateCloth) and moves with the scene's Simulate.
//
// Bullet simulates the particles (links, bending links, damping, friction, rigid collisions both ways,
// anchors to rigid bodies, self-collision). Our own code on top: the per-cloth gravity and external
// acceleration, the pressure as a target volume, one-way and tearable attachments, tearing by vertex
// splits, constraint positions with maximum distances and back-stop spheres, sleeping by the wake counter,
// the receive buffers and the guard against non-finite particles. README.md's "Physics kit" section maps
// every description field to its Bullet setting.

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
// Cloth meshes ------------------------------------------------------------------------------------------
enum ClothMeshFlag : uint32_t
{
    kClothMesh16BitIndices = 0x2,
    kClothMeshTearable = 0x100,
};

// Vertex masses, vertex flags, welding and hierarchy levels are not supported: they must stay empty/0.
struct ClothMeshDesc
{
    uint32_t numVertices = 0;          // [Limit: 3..65535]
    uint32_t numTriangles = 0;         // [Limit: >= 1]
    uint32_t pointStrideBytes = 12;    // [Limit: >= 12]
    uint32_t triangleStrideBytes = 12; // [Limit: >= 3 x the index size]
    const void* points = nullptr;      // float x, y, z each, finite
    const void* triangles = nullptr;   // three indices each, below numVertices
    uint32_t flags = 0;                // ClothMeshFlag
    uint32_t vertexMassStrideBytes = 0;
    const void* vertexMasses = nullptr;
    uint32_t vertexFlagStrideBytes = 0;
    const void* vertexFlags = nullptr;
    float weldingDistance = 0.0f;
    uint32_t numHierarchyLevels = 0;
    bool IsValid() const;
};

// Cooked cloth meshes are the kit's own format (little-endian): "KCM1", version 1, flags (tearable), vertex
// count, triangle count, the points (3 floats each, in the description's order: no welding), 16-bit
// indices (3 per triangle) and "KEND". Reading checks every field.
constexpr uint32_t kCookedClothMeshVersion = 1;

// False, with an error through the cooking stream, for an invalid description, non-finite points, an index
// out of range or more than kMaximumMeshVertices vertices; nothing is written then.
bool CookClothMesh(const ClothMeshDesc& desc, Stream& stream);

class ClothMesh
{
public:
    uint32_t GetNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t GetNbTriangles() const { return uint32_t(m_Indices.size() / 3); }
    const float* GetPoints() const { return m_Points.data(); }
    const uint16_t* GetIndices() const { return m_Indices.data(); }
    uint32_t GetFlags() const { return m_Flags; }
    // The cloths built from this mesh.
    uint32_t GetReferenceCount() const { return m_References; }

private:
    friend class Sdk;
    friend class Cloth;
    friend struct ClothAccess;
    ClothMesh() = default;
    std::vector<float> m_Points;
    std::vector<uint16_t> m_Indices;
    uint32_t m_Flags = 0;
    uint32_t m_References = 0;
    bool m_Released = false; // released by the caller, still used by cloths
};

// Receive buffers ---------------------------------------------------------------------------------------
enum MeshDataFlag : uint32_t
{
    kMeshData16BitIndices = 0x1,
};

// Where the kit writes the simulated mesh after every step. Each buffer comes with its maximum and a
// count target (may be null); a buffer pointer of null receives nothing. Each count says how many entries
// were written, never more than the maximum (tearing stops at the maximum).
struct MeshData
{
    void* verticesPosBegin = nullptr;
    void* verticesNormalBegin = nullptr;
    uint32_t verticesPosByteStride = 0;    // [Limit: >= 12 with positions]
    uint32_t verticesNormalByteStride = 0; // [Limit: >= 12 with normals]
    uint32_t maxVertices = 0;
    uint32_t* numVerticesPtr = nullptr;
    void* indicesBegin = nullptr;
    uint32_t indicesByteStride = 0; // [Limit: >= the index size]
    uint32_t maxIndices = 0;
    uint32_t* numIndicesPtr = nullptr;
    void* parentIndicesBegin = nullptr;
    uint32_t parentIndicesByteStride = 0; // [Limit: >= the index size]
    uint32_t maxParentIndices = 0;
    uint32_t* numParentIndicesPtr = nullptr;
    uint32_t flags = 0; // MeshDataFlag
    bool IsValid() const;
};

// Cloth descriptions -------------------------------------------------------------------------------------
enum ClothFlag : uint32_t
{
    kClothPressure = 0x1,
    kClothStatic = 0x2,
    kClothDisableCollision = 0x4,
    kClothSelfCollision = 0x8,
    kClothGravity = 0x20,
    kClothBending = 0x40,
    kClothDamping = 0x100,
    kClothCollisionTwoWay = 0x200,
    kClothTearable = 0x1000,
};

enum ClothAttachmentFlag : uint32_t
{
    kClothAttachmentTwoWay = 0x1,
    kClothAttachmentTearable = 0x2,
};

constexpr float kClothDefaultWakeCounter = 0.39999998f;

struct ClothDesc
{
    ClothMesh* clothMesh = nullptr;
    Mat34 globalPose;
    float thickness = 0.01f;
    float selfCollisionThickness = 0.2f;
    float density = 1.0f;
    float bendingStiffness = 1.0f;
    float stretchingStiffness = 1.0f;
    float hardStretchLimitationFactor = 1.0f;
    float dampingCoefficient = 0.5f;
    float friction = 0.5f;
    float pressure = 1.0f;
    float tearFactor = 1.5f;
    float collisionResponseCoefficient = 0.2f;
    float attachmentResponseCoefficient = 0.2f;
    float attachmentTearFactor = 1.5f;
    float toFluidResponseCoefficient = 1.0f;
    float fromFluidResponseCoefficient = 1.0f;
    float minAdhereVelocity = 1.0f;
    uint32_t flags = kClothGravity;
    uint32_t solverIterations = 5;
    uint32_t hierarchicalSolverIterations = 2;
    float wakeUpCounter = kClothDefaultWakeCounter;
    float sleepLinearVelocity = -1.0f; // < 0: the SDK's default sleep velocity
    uint16_t collisionGroup = 0;
    uint32_t groupsMask[4] = {0, 0, 0, 0};
    uint16_t forceFieldMaterial = 0;
    Bounds3 validBounds = {{3.4028235e38f, 3.4028235e38f, 3.4028235e38f},
                           {-3.4028235e38f, -3.4028235e38f, -3.4028235e38f}};
    float relativeGridSpacing = 0.25f;
    Vec3 externalAcceleration;
    Vec3 windAcceleration;
    MeshData meshData;
    void* userData = nullptr;
    const char* name = nullptr;
    bool IsValid() const;
};

// Per-particle coefficients of SetConstrainCoefficients (16 bytes).
struct ClothConstrainCoefficients
{
    float maxDistance = 0.0f;     // >= 0: the particle stays within this of its constraint position
    float maxDistanceBias = 0.0f; // moves that sphere's centre along the normal by bias x maxDistance
    float collisionSphereRadius = 0.0f;   // > 0: the back-stop sphere ...
    float collisionSphereDistance = 0.0f; // ... touching the constraint position from behind at this gap
};
static_assert(sizeof(ClothConstrainCoefficients) == 16);

struct ClothBullet;

class Cloth
{
public:
    Scene& GetScene() const { return *m_Scene; }
    ClothMesh& GetClothMesh() const { return *m_Mesh; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }
    uint32_t GetNumberOfParticles() const;

    // Settings: out-of-range or non-finite values are refused with an error and change nothing.
    void SetFlags(uint32_t flags);
    uint32_t GetFlags() const { return m_Desc.flags; }
    void SetThickness(float value);
    float GetThickness() const { return m_Desc.thickness; }
    void SetSelfCollisionThickness(float value);
    float GetSelfCollisionThickness() const { return m_Desc.selfCollisionThickness; }
    float GetDensity() const { return m_Desc.density; }
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_Desc.bendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_Desc.stretchingStiffness; }
    void SetDampingCoefficient(float value);
    float GetDampingCoefficient() const { return m_Desc.dampingCoefficient; }
    void SetFriction(float value);
    float GetFriction() const { return m_Desc.friction; }
    void SetPressure(float value);
    float GetPressure() const { return m_Desc.pressure; }
    void SetTearFactor(float value);
    float GetTearFactor() const { return m_Desc.tearFactor; }
    void SetAttachmentTearFactor(float value);
    float GetAttachmentTearFactor() const { return m_Desc.attachmentTearFactor; }
    void SetCollisionResponseCoefficient(float value);
    float GetCollisionResponseCoefficient() const { return m_Desc.collisionResponseCoefficient; }
    void SetAttachmentResponseCoefficient(float value);
    float GetAttachmentResponseCoefficient() const { return m_Desc.attachmentResponseCoefficient; }
    void SetSolverIterations(uint32_t iterations);
    uint32_t GetSolverIterations() const { return m_Desc.solverIterations; }
    void SetGroup(uint16_t group);
    uint16_t GetGroup() const { return m_Desc.collisionGroup; }
    void SetSleepLinearVelocity(float velocity);
    float GetSleepLinearVelocity() const { return m_Desc.sleepLinearVelocity; }
    // Added to the particles' acceleration in every step [m/s^2].
    void SetExternalAcceleration(const Vec3& acceleration);
    Vec3 GetExternalAcceleration() const { return m_Desc.externalAcceleration; }
    void SetWindAcceleration(const Vec3& acceleration);
    Vec3 GetWindAcceleration() const { return m_Desc.windAcceleration; }

    // Sleep: a sleeping (or static) cloth does not move. WakeUp keeps it awake for at least `counter`
    // seconds; after that it sleeps once every particle is slower than the sleep velocity.
    void WakeUp(float counter = kClothDefaultWakeCounter);
    void PutToSleep();
    bool IsSleeping() const { return m_Sleeping; }

    // `count` entries, `count` the particle count (a shorter array is refused), read with `byteStride`.
    // SetPositions teleports the particles and zeroes their velocities.
    void SetPositions(const void* buffer, uint32_t count, uint32_t byteStride = 12);
    void GetPositions(void* buffer, uint32_t count, uint32_t byteStride = 12) const;
    void SetConstrainPositions(const void* buffer, uint32_t count, uint32_t byteStride = 12);
    void SetConstrainNormals(const void* buffer, uint32_t count, uint32_t byteStride = 12);
    void SetConstrainCoefficients(const void* buffer, uint32_t count, uint32_t byteStride = 16);
    Vec3 GetPosition(uint32_t particle) const;

    // Attaches the particles within the thickness of `shape` (a shape of this scene; convex shapes only).
    // False, with an error, for another scene's or a released shape, or when no particle touches it.
    bool AttachToShape(const Shape* shape, uint32_t attachmentFlags);
    void DetachFromShape(const Shape* shape);
    uint32_t GetNbAttachedParticles() const;
    uint32_t GetNbAttachments() const;
    // The flags `shape` was attached with; false when the cloth is not attached to it.
    bool GetAttachmentFlags(const Shape* shape, uint32_t& attachmentFlags) const;

    // The receive buffers (validated as in the description).
    bool SetMeshData(const MeshData& data);
    const MeshData& GetMeshData() const { return m_Desc.meshData; }
    // Vertices made by tearing so far.
    uint32_t GetNbTornVertices() const;

    // Kit-internal ------------------------------------------------------------------------------------
    ClothBullet& GetBullet() const { return *m_Bullet; }
    void BeforeStep(float dt);
    void AfterStep(float dt);
    // Particles nearer a rigid shape than the thickness go out to it (after each substep).
    void ProjectContacts();
    void ForgetShape(const Shape& shape);
    void ForgetActor(const Actor& actor);
    const char* Name() const { return m_Name.c_str(); }
    ~Cloth();

private:
    friend class Scene;
    Cloth(Scene& scene, const ClothDesc& desc);
    Sdk& GetSdk() const;
    bool CheckRange(float value, float low, float high, bool openLow, const char* operation) const;
    void ApplySettings();
    void Rebuild();
    void Tear(float dt);
    void ApplyConstraints();
    void UpdateSleep(float dt);
    void WriteMeshData();
    void SyncWorld();
    void ReleaseAttachments(float dt);

    Scene* m_Scene;
    ClothMesh* m_Mesh;
    ClothDesc m_Desc;
    void* m_UserData;
    std::string m_Name;
    ClothBullet* m_Bullet;
    bool m_Sleeping = false;
    float m_WakeCounter;
};
} // namespace PhysicsKit
