#pragma once

// Our physics kit: SDK, scenes, rigid actors with box, sphere, capsule and plane shapes, materials,
// collision groups, joints (Joints.h) and the step, over Bullet 3.24 (single precision). Only this library includes Bullet;
// the engine sees the types below. README.md's "Physics kit" section maps each operation to its Bullet
// calls and lists where the kit differs from the kit the physics components were written against.
//
// Objects are created and released through their owners (Sdk -> Scene -> Actor -> Shape) and handed out
// as plain pointers. A release checks that the object belongs to the owner before touching it, so a
// second release of the same object is reported, never a use after free.
//
// Bad input (non-finite numbers, coordinates beyond +-1e18, dynamic masses or inertia below 1e-7,
// out-of-range groups, unknown materials) is reported through the SDK's output stream and changes
// nothing. A scene runs on one thread at a time; scenes of one SDK may run on different threads at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class btVector3;
class btSoftBodyRigidBodyCollisionConfiguration;
struct btTriangleInfoMap;

namespace PhysicsKit
{
struct SceneBullet;
struct SceneJoints;
class Joint;
struct JointDesc;
class Cloth;
struct ClothDesc;
class ClothMesh;
struct SceneCloths;

// Math ------------------------------------------------------------------------------------------------
struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
inline bool operator==(const Vec3& a, const Vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// Row-major 3x3 rotation: m[row][column].
struct Mat33
{
    float m[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
};

// A pose: rotation M, then translation t.
struct Mat34
{
    Mat33 M;
    Vec3 t;
};

struct Bounds3
{
    Vec3 min, max;
};

Mat33 Mat33FromQuat(const Quat& q);
Quat QuatFromMat33(const Mat33& m);

// Version, errors, callbacks --------------------------------------------------------------------------
constexpr uint32_t kSdkVersion = 0x02080300;

enum ErrorCode : int
{
    kErrorNone = 0,
    kErrorInvalidParameter = 1,
    kErrorInvalidOperation = 2,
    kErrorOutOfMemory = 3,
    kErrorInternal = 4,
    kErrorAssertion = 5,
    kErrorDebugInfo = 205,
    kErrorDebugWarning = 206,
    kErrorDebugPrint = 208,
};

enum class AssertResponse : int
{
    kContinue = 0,
    kIgnore = 1,
    kBreakpoint = 2,
};

// What an allocation of the kit is for (recorded only; every kind comes from the same allocator).
enum class MemoryType : int
{
    kPersistent = 0,
    kTemporary = 1,
};

// Every allocation of Bullet goes through the first allocator handed to CreateSdk in the process: it is
// installed once, before the first Bullet object, and stays for the rest of the process (Bullet has one
// process-wide hook; memory it allocated must be freed by the same functions). Allocations ask for
// alignment 16 or less; the kit aligns larger requests itself.
class UserAllocator
{
public:
    virtual ~UserAllocator() = default;
    virtual void* MallocDebug(size_t size, const char* fileName, int line) = 0;
    virtual void* MallocDebug(size_t size, const char* fileName, int line, const char* className,
                              MemoryType type) = 0;
    virtual void* Malloc(size_t size) = 0;
    virtual void* Malloc(size_t size, MemoryType type) = 0;
    virtual void* Realloc(void* memory, size_t size) = 0;
    virtual void Free(void* memory) = 0;
    virtual void CheckDataIntegrity() = 0;
};

// The kit's errors, assertion failures and prints. `file` and `line` name the kit's own source.
class UserOutputStream
{
public:
    virtual ~UserOutputStream() = default;
    virtual void ReportError(ErrorCode code, const char* message, const char* file, int line) = 0;
    virtual AssertResponse ReportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void Print(const char* message) = 0;
};

// SDK ---------------------------------------------------------------------------------------------------
// The hardware fields describe an accelerator Bullet does not have: they are checked and kept.
struct SdkDesc
{
    uint32_t hardwarePageSize = 65536; // [Limit: a power of two]
    uint32_t hardwarePageMax = 256;
    uint32_t hardwareConvexMax = 2048;
    uint32_t cookerThreadMask = 0;
    uint32_t flags = 0x80000000; // kSdkNoHardware
    uint32_t workerStackSizeKb = 128;
    int32_t workerAffinity = -1;
    bool IsValid() const;
};
constexpr uint32_t kSdkNoHardware = 0x80000000;

enum class Parameter : uint32_t
{
    kSkinWidth = 1,                          // [m], >= 0; Bullet's linear slop (default 0.025)
    kDefaultSleepLinearVelocitySquared = 2,  // [m^2/s^2] (default 0.0225)
    kDefaultSleepAngularVelocitySquared = 3, // [rad^2/s^2] (default 0.0196)
    kBounceThreshold = 4,                    // [m/s], held negated (default -2)
    kMaxAngularVelocity = 7,                 // [rad/s], > 0 (default 7)
    kContinuousCollisionDetection = 8,       // 0 off, else on (default 0)
    kCCDEpsilon = 11,                        // [m] (default 0.01; kept, no effect in Bullet)
    kImprovedSpringSolver = 98,              // kept, no effect: Bullet has one spring solver
};

enum class SceneRelease
{
    kFreeAll,
    kKeepPoolsForNextScene,
};

enum class SdkMode
{
    kSimulating,
    kRecording, // every call and descriptor is recorded as a line; Simulate advances nothing
};

struct SimpleTriangleMesh
{
    uint32_t numVertices = 0;
    uint32_t numTriangles = 0;
    uint32_t pointStrideBytes = 12;    // [Limit: >= 12]
    uint32_t triangleStrideBytes = 12; // [Limit: >= 12] three 32-bit indices
    const void* points = nullptr;      // float x, y, z each
    const void* triangles = nullptr;
    uint32_t flags = 0;
    bool IsValid() const;
};

// A continuous-collision skeleton: its mesh is kept, and Bullet sweeps a sphere of the mesh's inscribed
// radius (the distance from the shape's origin to the nearest triangle plane).
class CCDSkeleton
{
public:
    const std::vector<Vec3>& GetPoints() const { return m_Points; }
    const std::vector<uint32_t>& GetIndices() const { return m_Indices; }
    float GetInscribedRadius() const { return m_InscribedRadius; }
    uint32_t GetReferenceCount() const { return m_References; }

private:
    friend class Sdk;
    friend class Shape;
    std::vector<Vec3> m_Points;
    std::vector<uint32_t> m_Indices;
    float m_InscribedRadius = 0.0f;
    uint32_t m_References = 0;
};

class Scene;
struct SceneDesc;
class Stream;
class TriangleMesh;
class ConvexMesh;
class HeightField;
struct ConvexMeshDesc;
struct HeightFieldDesc;

class Sdk
{
public:
    Scene* CreateScene(const SceneDesc& desc);
    // Releases the scene with every actor, shape and material in it.
    // kKeepPoolsForNextScene: the scene's emptied collision pools serve the next scene this SDK makes
    // (the costly part of making one), for a scene released to be made anew; freed with the SDK otherwise.
    void ReleaseScene(Scene& scene, SceneRelease release = SceneRelease::kFreeAll);
    uint32_t GetNbScenes() const { return uint32_t(m_Scenes.size()); }
    Scene* GetScene(uint32_t index) const { return index < m_Scenes.size() ? m_Scenes[index] : nullptr; }

    // False, with an error, for an unknown parameter or a value outside its range.
    bool SetParameter(Parameter parameter, float value);
    float GetParameter(Parameter parameter) const;

    // Null, with an error, for an invalid mesh. Released through ReleaseCCDSkeleton; a skeleton still
    // held by shapes is released when the last of them lets go of it.
    CCDSkeleton* CreateCCDSkeleton(const SimpleTriangleMesh& mesh);
    void ReleaseCCDSkeleton(CCDSkeleton& skeleton);

    // A mesh from cooked bytes: null, with an error, for a stream that is not a valid cooked mesh.
    TriangleMesh* CreateTriangleMesh(const Stream& stream);
    // A mesh still used by shapes is refused with an error.
    void ReleaseTriangleMesh(TriangleMesh& mesh);
    uint32_t GetNbTriangleMeshes() const { return uint32_t(m_Meshes.size()); }
    // A convex mesh from cooked bytes (CookConvexMesh): null, with an error, for a bad stream. A mesh still
    // used by shapes is refused on release, with an error.
    ConvexMesh* CreateConvexMesh(const Stream& stream);
    void ReleaseConvexMesh(ConvexMesh& mesh);
    uint32_t GetNbConvexMeshes() const { return uint32_t(m_ConvexMeshes.size()); }
    // A height field from its samples: null, with an error, for an invalid description. A height field
    // still used by shapes is refused on release, with an error.
    HeightField* CreateHeightField(const HeightFieldDesc& desc);
    void ReleaseHeightField(HeightField& heightField);
    uint32_t GetNbHeightFields() const { return uint32_t(m_HeightFields.size()); }
    bool OwnsTriangleMesh(const TriangleMesh& mesh) const;
    bool OwnsConvexMesh(const ConvexMesh& mesh) const;
    bool OwnsHeightField(const HeightField& field) const;
    // Cloth meshes (Cloth.h): null, with an error, for a stream that is not a valid cooked cloth mesh. A
    // mesh released while cloths use it goes when the last of them is released.
    ClothMesh* CreateClothMesh(const Stream& stream);
    void ReleaseClothMesh(ClothMesh& mesh);
    uint32_t GetNbClothMeshes() const { return uint32_t(m_ClothMeshes.size()); }

    const SdkDesc& GetDesc() const { return m_Desc; }
    UserOutputStream* GetOutputStream() const { return m_Stream; }

    bool IsRecording() const { return m_Mode == SdkMode::kRecording; }
    const std::vector<std::string>& GetRecordedCalls() const { return m_Recorded; }
    void ClearRecordedCalls() { m_Recorded.clear(); }

    // Kit-internal ------------------------------------------------------------------------------------
    void Report(ErrorCode code, const std::string& message, const char* file, int line) const;
    void Record(std::string line);
    uint32_t NextObjectId() { return ++m_NextId; } // object names in errors and recordings
    void RefreshSceneParameters();
    void DropSkeletonReference(CCDSkeleton* skeleton);
    void DropClothMeshReference(ClothMesh& mesh);
    bool HasClothMesh(const ClothMesh* mesh) const;
    // The spare collision configuration kept by a release (owned by the caller from then on), or null.
    btSoftBodyRigidBodyCollisionConfiguration* TakeSpareConfiguration();
    // A released scene's configuration: kept as the spare when its pools hold nothing, else deleted.
    void KeepSpareConfiguration(btSoftBodyRigidBodyCollisionConfiguration* configuration);
    ~Sdk();

private:
    friend Sdk* CreateSdk(uint32_t, UserAllocator*, UserOutputStream*, const SdkDesc&, SdkMode);
    Sdk(UserOutputStream* stream, const SdkDesc& desc, SdkMode mode);

    UserOutputStream* m_Stream;
    SdkDesc m_Desc;
    SdkMode m_Mode;
    std::vector<Scene*> m_Scenes;
    std::vector<CCDSkeleton*> m_Skeletons;
    std::vector<CCDSkeleton*> m_ReleasedSkeletons; // released by the caller, still held by shapes
    std::vector<TriangleMesh*> m_Meshes;
    std::vector<ConvexMesh*> m_ConvexMeshes;
    std::vector<HeightField*> m_HeightFields;
    std::vector<ClothMesh*> m_ClothMeshes; // the caller's, released ones still used by cloths excluded
    float m_Parameters[99];
    bool m_ParameterKnown[99];
    std::vector<std::string> m_Recorded;
    std::atomic<uint32_t> m_NextId{0};
    // A released scene's collision configuration, its pools all free, for the next scene made.
    btSoftBodyRigidBodyCollisionConfiguration* m_SpareConfiguration = nullptr;
};

// Null, with an error through `stream`, for a wrong version, an invalid description, or while
// SetSdkCreationFailsForTests(true) is in effect. `allocator` may be null (Bullet's own allocator stays).
Sdk* CreateSdk(uint32_t version, UserAllocator* allocator, UserOutputStream* stream,
               const SdkDesc& desc = SdkDesc(), SdkMode mode = SdkMode::kSimulating);
void ReleaseSdk(Sdk* sdk);
void SetSdkCreationFailsForTests(bool fails);

// Mesh cooking (the cookers come with the mesh shapes). False, with an error, while
// SetCookingInitFailsForTests(true) is in effect.
bool InitCooking(UserAllocator* allocator, UserOutputStream* stream);
void CloseCooking();
bool IsCookingInitialized();
void SetCookingInitFailsForTests(bool fails);

// Streams and meshes ------------------------------------------------------------------------------------
// The kit's byte stream for cooked meshes. Values are raw little-endian bytes; a read past the end gives
// 0 (the engine's memory stream behaves so).
class Stream
{
public:
    virtual ~Stream() = default;
    virtual uint8_t ReadByte() const = 0;
    virtual uint16_t ReadWord() const = 0;
    virtual uint32_t ReadDword() const = 0;
    virtual float ReadFloat() const = 0;
    virtual double ReadDouble() const = 0;
    virtual void ReadBuffer(void* buffer, uint32_t size) const = 0;
    virtual Stream& StoreByte(uint8_t value) = 0;
    virtual Stream& StoreWord(uint16_t value) = 0;
    virtual Stream& StoreDword(uint32_t value) = 0;
    virtual Stream& StoreFloat(float value) = 0;
    virtual Stream& StoreDouble(double value) = 0;
    virtual Stream& StoreBuffer(const void* buffer, uint32_t size) = 0;
};

enum MeshFlag : uint32_t
{
    kMeshFlipNormals = 1,  // flip the winding of every triangle
    kMesh16BitIndices = 2, // triangle indices are 16-bit
};

struct TriangleMeshDesc
{
    uint32_t numVertices = 0;            // [Limit: 3..65535]
    uint32_t numTriangles = 0;           // [Limit: >= 1]
    uint32_t pointStrideBytes = 12;      // [Limit: >= 12]
    uint32_t triangleStrideBytes = 12;   // [Limit: >= 3 x the index size]
    const void* points = nullptr;        // float x, y, z each, finite
    const void* triangles = nullptr;     // three indices each, below numVertices
    uint32_t flags = 0;                  // MeshFlag
    uint32_t materialIndexStride = 0;    // kept: per-triangle materials are not supported
    const void* materialIndices = nullptr;
    uint32_t heightFieldVerticalAxis = 255; // 255: none
    float heightFieldVerticalExtent = 0.0f;
    float convexEdgeThreshold = 0.001f;
    bool IsValid() const;
};

// Cooked triangle meshes are the kit's own format (little-endian): "KTM1", version 1, flags, welded
// vertex count, triangle count, the welded points (3 floats each), 16-bit indices (3 per triangle, in
// the description's triangle order, degenerate triangles included), one edge byte per triangle (bit e:
// edge e is shared with another triangle), and "KEND". Reading checks every field.
constexpr uint32_t kCookedMeshVersion = 1;
constexpr uint32_t kMaximumMeshVertices = 65535;
constexpr uint32_t kMaximumMeshTriangles = 1u << 22;

// False, with an error through the cooking stream, for an invalid description, non-finite points,
// an index out of range or more than kMaximumMeshVertices welded points; nothing is written then.
bool CookTriangleMesh(const TriangleMeshDesc& desc, Stream& stream);

struct TriangleMeshBullet;

class TriangleMesh
{
public:
    uint32_t GetNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t GetNbTriangles() const { return uint32_t(m_Indices.size() / 3); }
    const float* GetPoints() const { return m_Points.data(); }
    const uint16_t* GetIndices() const { return m_Indices.data(); }
    const uint8_t* GetEdgeFlags() const { return m_Edges.data(); }
    uint32_t GetFlags() const { return m_Flags; }
    uint32_t GetReferenceCount() const { return m_References; }
    // Kit-internal ------------------------------------------------------------------------------------
    TriangleMeshBullet& GetBullet() const { return *m_Bullet; }
    void AddReference() { ++m_References; }
    void DropReference() { --m_References; }
    ~TriangleMesh();

private:
    friend class Sdk;
    TriangleMesh() = default;
    std::vector<float> m_Points;
    std::vector<uint16_t> m_Indices;
    std::vector<uint8_t> m_Edges;
    uint32_t m_Flags = 0;
    uint32_t m_References = 0;
    TriangleMeshBullet* m_Bullet = nullptr;
};

// Convex meshes: the hull of a point set (btConvexHullComputer), cooked into the kit's own format
// (little-endian): "KCV1", version 1, hull vertex count (4..kMaximumConvexVertices), hull triangle
// count, the hull's points (3 floats each), its triangles as 16-bit indices (outward winding), "KEND".
// Reading checks every field and that the hull encloses a volume.
enum ConvexFlag : uint32_t
{
    kConvexFlipNormals = 1,    // kept: the hull's own winding is used
    kConvex16BitIndices = 2,   // triangle indices (when given) are 16-bit
    kConvexComputeConvex = 4,  // compute the hull of the points (the kit always does)
    kConvexInflateConvex = 8,  // kept
};
constexpr uint32_t kCookedConvexVersion = 1;
constexpr uint32_t kMaximumConvexVertices = 256;

struct ConvexMeshDesc
{
    uint32_t numVertices = 0;          // [Limit: 4..65535]
    uint32_t numTriangles = 0;         // kept: the hull is computed from the points
    uint32_t pointStrideBytes = 12;    // [Limit: >= 12]
    uint32_t triangleStrideBytes = 12;
    const void* points = nullptr;      // float x, y, z each, finite
    const void* triangles = nullptr;
    uint32_t flags = 0;                // ConvexFlag
    bool IsValid() const;
};

// False, with an error through the cooking stream, for an invalid description, non-finite points,
// points that span no volume, or a hull of more than kMaximumConvexVertices vertices; nothing is
// written then.
bool CookConvexMesh(const ConvexMeshDesc& desc, Stream& stream);

class ConvexMesh
{
public:
    uint32_t GetNbVertices() const { return uint32_t(m_Points.size() / 3); }
    uint32_t GetNbTriangles() const { return uint32_t(m_Indices.size() / 3); }
    const float* GetPoints() const { return m_Points.data(); }
    const uint16_t* GetIndices() const { return m_Indices.data(); }
    float GetVolume() const { return m_Volume; }
    uint32_t GetReferenceCount() const { return m_References; }
    // Kit-internal ------------------------------------------------------------------------------------
    void AddReference() { ++m_References; }
    void DropReference() { --m_References; }

private:
    friend class Sdk;
    ConvexMesh() = default;
    std::vector<float> m_Points;
    std::vector<uint16_t> m_Indices;
    float m_Volume = 0.0f;
    uint32_t m_References = 0;
};

// Height fields: rows along the shape's local x, columns along its local z, heights along y. Each sample
// is 32 bits: a signed 16-bit height in the low half; the upper half (materials, tessellation) is kept.
// Each grid cell splits into two triangles along one diagonal; the cell of vertex (row r, column c) holds
// faces 2 x (r x columns + c) and that + 1.
struct HeightFieldDesc
{
    uint32_t nbRows = 0;          // [Limit: >= 2]
    uint32_t nbColumns = 0;       // [Limit: >= 2; rows x columns <= kMaximumHeightFieldSamples]
    uint32_t format = 0;          // 0: 16-bit height and material bits
    uint32_t sampleStride = 4;    // [Limit: >= 4]
    const void* samples = nullptr; // row after row
    float verticalExtent = 0.0f;  // kept
    float thickness = 0.0f;       // kept
    float convexEdgeThreshold = 0.0f; // kept
    uint32_t flags = 0;           // kept
    bool IsValid() const;
};
constexpr uint32_t kMaximumHeightFieldSamples = 1u << 24;

class HeightField
{
public:
    uint32_t GetNbRows() const { return m_Rows; }
    uint32_t GetNbColumns() const { return m_Columns; }
    int16_t GetHeight(uint32_t row, uint32_t column) const { return m_Heights[size_t(column) * m_Rows + row]; }
    uint32_t GetSample(uint32_t row, uint32_t column) const { return m_Samples[size_t(row) * m_Columns + column]; }
    uint32_t GetReferenceCount() const { return m_References; }
    // Kit-internal ------------------------------------------------------------------------------------
    // Heights column after column (Bullet's order: x runs fastest).
    const std::vector<int16_t>& GetBulletHeights() const { return m_Heights; }
    int16_t GetMinHeight() const { return m_Min; }
    int16_t GetMaxHeight() const { return m_Max; }
    void AddReference() { ++m_References; }
    void DropReference() { --m_References; }

private:
    friend class Sdk;
    HeightField() = default;
    uint32_t m_Rows = 0, m_Columns = 0;
    std::vector<int16_t> m_Heights;
    std::vector<uint32_t> m_Samples;
    int16_t m_Min = 0, m_Max = 0;
    uint32_t m_References = 0;
};

// Materials ---------------------------------------------------------------------------------------------
enum CombineMode : uint32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

enum MaterialFlag : uint32_t
{
    kMaterialAnisotropic = 1,
    kMaterialDisableFriction = 0x10,
};

// Bullet has one friction coefficient per contact: the dynamic frictions combine into it; the static
// frictions are kept. The second-direction frictions are kept; an anisotropic material turns the
// contact's first friction direction along its direction of anisotropy.
struct MaterialDesc
{
    float dynamicFriction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f; // [Limit: 0..1]
    float dynamicFrictionV = 0.0f;
    float staticFrictionV = 0.0f;
    Vec3 dirOfAnisotropy = {1.0f, 0.0f, 0.0f}; // shape space; unit length when anisotropic
    uint32_t flags = 0;
    uint32_t frictionCombineMode = kCombineAverage;
    uint32_t restitutionCombineMode = kCombineAverage;
    bool IsValid() const;
};

class Material
{
public:
    uint16_t GetMaterialIndex() const { return m_Index; }
    Scene& GetScene() const { return *m_Scene; }
    // False, with an error, for an invalid description (the material keeps its values).
    bool LoadFromDesc(const MaterialDesc& desc);
    void SaveToDesc(MaterialDesc& desc) const { desc = m_Desc; }
    const MaterialDesc& GetDesc() const { return m_Desc; }

    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetRestitution(float value);
    void SetDynamicFrictionV(float value);
    void SetStaticFrictionV(float value);
    void SetDirOfAnisotropy(const Vec3& direction);
    void SetFlags(uint32_t flags);
    void SetFrictionCombineMode(uint32_t mode);
    void SetRestitutionCombineMode(uint32_t mode);
    float GetDynamicFriction() const { return m_Desc.dynamicFriction; }
    float GetStaticFriction() const { return m_Desc.staticFriction; }
    float GetRestitution() const { return m_Desc.restitution; }
    Vec3 GetDirOfAnisotropy() const { return m_Desc.dirOfAnisotropy; }
    uint32_t GetFlags() const { return m_Desc.flags; }
    uint32_t GetFrictionCombineMode() const { return m_Desc.frictionCombineMode; }
    uint32_t GetRestitutionCombineMode() const { return m_Desc.restitutionCombineMode; }

private:
    friend class Scene;
    Material(Scene& scene, uint16_t index, const MaterialDesc& desc)
        : m_Scene(&scene), m_Index(index), m_Desc(desc)
    {
    }
    bool Apply(const MaterialDesc& desc, const char* operation);
    Scene* m_Scene;
    uint16_t m_Index;
    MaterialDesc m_Desc;
};

// Queries -----------------------------------------------------------------------------------------------
// A ray: origin and direction in world space. The direction should be unit length; a finite non-zero
// direction of another length is normalised, and distances run along the unit direction.
struct Ray
{
    Vec3 orig;
    Vec3 dir;
};

// The largest finite float, the queries' "no limit".
constexpr float kMaxRayDistance = 3.4028235e38f;

enum ShapesType : uint32_t
{
    kStaticShapes = 1,  // shapes of static actors
    kDynamicShapes = 2, // shapes of dynamic actors, kinematic ones included
    kAllShapes = 3,
};

// Hint flags: which fields of a hit the caller needs. The kit always fills every field.
enum RaycastBit : uint32_t
{
    kRaycastShape = 1,
    kRaycastImpact = 2,
    kRaycastNormal = 4,
    kRaycastFaceIndex = 8,
    kRaycastDistance = 16,
    kRaycastUV = 32,
    kRaycastFaceNormal = 64,
    kRaycastMaterial = 128,
};

class Shape;

struct RaycastHit
{
    Shape* shape = nullptr;
    Vec3 worldImpact;
    Vec3 worldNormal;
    uint32_t faceID = 0;         // the triangle of a mesh or height field; 0 for primitives
    uint32_t internalFaceID = 0; // the same
    float distance = 0.0f;       // from the ray's origin to the impact [m]
    float u = 0.0f, v = 0.0f;    // barycentric coordinates of the impact in its triangle; 0 for primitives
    uint16_t materialIndex = 0;
    uint32_t flags = 0; // the RaycastBit fields filled (all of them)
};

// Receives the hits of Scene::RaycastAllShapes, one per shape; returning false stops the query.
class UserRaycastReport
{
public:
    virtual ~UserRaycastReport() = default;
    virtual bool onHit(const RaycastHit& hit) = 0;
};

// Shapes ------------------------------------------------------------------------------------------------
enum class ShapeType : uint32_t
{
    kPlane = 0,
    kSphere = 1,
    kBox = 2,
    kCapsule = 3,
    kWheel = 4,
    kConvex = 5,
    kMesh = 6,
    kHeightField = 7,
};

enum ShapeFlag : uint32_t
{
    kTriggerOnEnter = 1,
    kTriggerOnLeave = 2,
    kTriggerOnStay = 4,
    kTriggerEnable = 7,
    kShapeVisualization = 8,          // recorded only
    kShapeDisableRaycasting = 0x40,   // ray casts skip the shape
    kShapeDynamicDynamicCCD = 0x2000, // recorded: Bullet sweeps against dynamic bodies anyway
};

constexpr uint32_t kGroupCount = 32;

// Common shape settings. Skin width -1 takes the SDK's; density and mass feed UpdateMassFromShapes.
struct ShapeDesc
{
    Mat34 localPose;
    uint32_t shapeFlags = kShapeVisualization;
    uint16_t group = 0; // [Limit: < 32]
    uint16_t materialIndex = 0;
    CCDSkeleton* ccdSkeleton = nullptr;
    float density = 1.0f;
    float mass = -1.0f;
    float skinWidth = -1.0f; // [Limit: >= 0 or exactly -1]
    void* userData = nullptr;
    ShapeType GetType() const { return m_Type; }
    virtual bool IsValid() const;
    virtual ~ShapeDesc() = default;

protected:
    explicit ShapeDesc(ShapeType type) : m_Type(type) {}
    ShapeType m_Type;
};

struct BoxShapeDesc : ShapeDesc
{
    BoxShapeDesc() : ShapeDesc(ShapeType::kBox) {}
    Vec3 dimensions; // half extents [m], finite and > 0
    bool IsValid() const override;
};

struct SphereShapeDesc : ShapeDesc
{
    SphereShapeDesc() : ShapeDesc(ShapeType::kSphere) {}
    float radius = 1.0f; // [m], finite and > 0
    bool IsValid() const override;
};

// Along the shape's local y axis; `height` is the cylinder between the two cap centres.
struct CapsuleShapeDesc : ShapeDesc
{
    CapsuleShapeDesc() : ShapeDesc(ShapeType::kCapsule) {}
    float radius = 1.0f; // [m], finite and > 0
    float height = 1.0f; // [m], finite and > 0
    uint32_t flags = 0;
    bool IsValid() const override;
};

// Static actors only: the half space below normal . x = d (in the actor's frame).
struct PlaneShapeDesc : ShapeDesc
{
    PlaneShapeDesc() : ShapeDesc(ShapeType::kPlane) {}
    Vec3 normal = {0.0f, 1.0f, 0.0f}; // unit length
    float d = 0.0f;
    bool IsValid() const override;
};

class Actor;
class BoxShape;
class SphereShape;
class CapsuleShape;
class PlaneShape;
class WheelShape;
class ConvexShape;
class TriangleMeshShape;
class HeightFieldShape;

class Shape
{
public:
    Actor& GetActor() const { return *m_Actor; }
    ShapeType GetType() const { return m_Type; }
    BoxShape* IsBox();
    SphereShape* IsSphere();
    CapsuleShape* IsCapsule();
    PlaneShape* IsPlane();
    WheelShape* IsWheel();
    ConvexShape* IsConvexMesh();
    TriangleMeshShape* IsTriangleMesh();
    HeightFieldShape* IsHeightField();

    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }

    // Collision group [Limit: < 32]; the scene's group table decides which groups collide.
    void SetGroup(uint16_t group);
    uint16_t GetGroup() const { return m_Group; }
    // One flag of ShapeFlag (kTriggerEnable sets all three trigger flags).
    void SetFlag(uint32_t flag, bool value);
    bool GetFlag(uint32_t flag) const { return (m_Flags & flag) != 0; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsTrigger() const { return (m_Flags & kTriggerEnable) != 0; }

    // In the actor's frame. Changing the pose of a shape does not change the actor's mass frame.
    void SetLocalPose(const Mat34& pose);
    Mat34 GetLocalPose() const { return m_LocalPose; }
    // World pose: sets the local pose that puts the shape there.
    void SetGlobalPose(const Mat34& pose);
    Mat34 GetGlobalPose() const;

    // False, with an error, for an index with no material in the scene.
    bool SetMaterial(uint16_t materialIndex);
    uint16_t GetMaterial() const { return m_Material; }
    float GetSkinWidth() const { return m_SkinWidth; }
    void SetSkinWidth(float skinWidth);

    Bounds3 GetWorldBounds() const;
    // This shape alone (no mask, no kShapeDisableRaycasting): true with `hit` filled when the ray hits
    // it within maxDist. `firstHit` allows any hit in place of the nearest (the kit gives the nearest).
    bool Raycast(const Ray& ray, float maxDist, uint32_t hintFlags, RaycastHit& hit, bool firstHit) const;
    void SetCCDSkeleton(CCDSkeleton* skeleton);
    CCDSkeleton* GetCCDSkeleton() const { return m_Skeleton; }

    // Kit-internal ------------------------------------------------------------------------------------
    btCollisionShape* GetBulletShape() const { return m_BulletShape; }
    virtual float GetVolume() const;
    float GetDensity() const { return m_Density; }
    float GetShapeMass() const { return m_Mass; }
    void SetSkeletonReference(CCDSkeleton* skeleton);
    const char* Name() const { return m_Name.c_str(); }
    // The distance from the actor's frame that holds the whole shape [m] (planes: infinite).
    virtual float GetReach() const;
    // Where Bullet's shape sits in the shape's frame (identity but for height fields, whose Bullet shape
    // is centred on its bounds).
    // The Bullet shape's pose in the actor's frame: the local pose times the offset.
    Mat34 GetBulletLocalPose() const;
    // Solid: in the actor's collision (not a trigger, not a wheel).
    bool IsSolid() const { return !IsTrigger() && m_Type != ShapeType::kWheel; }
    // Meshes and height fields with smooth sphere collisions: a collision object of their own through
    // which Bullet's edge utility finds them (null otherwise).
    virtual btCollisionObject* EdgeObject() const { return nullptr; }
    void ReplaceBulletShape(btCollisionShape* shape);
    // The description of the shape's material (the default material's once its own is released).
    const MaterialDesc& GetMaterialDesc() const { return *m_MaterialDesc; }
    void ResolveMaterial();
    virtual ~Shape();

protected:
    friend class Actor;
    Shape(Actor& actor, const ShapeDesc& desc, btCollisionShape* bulletShape);
    bool CheckFinite(std::initializer_list<float> values, const char* operation) const;
    // The fields every shape description shares, as the shape holds them now (the CCD skeleton aside).
    void SaveShapeFields(ShapeDesc& desc) const
    {
        desc.localPose = m_LocalPose;
        desc.shapeFlags = m_Flags;
        desc.group = m_Group;
        desc.materialIndex = m_Material;
        desc.skinWidth = m_SkinWidth;
        desc.density = m_Density;
        desc.mass = m_Mass;
        desc.userData = m_UserData;
    }
    Actor* m_Actor;
    ShapeType m_Type;
    btCollisionShape* m_BulletShape;
    Mat34 m_LocalPose;
    uint32_t m_Flags;
    uint16_t m_Group;
    uint16_t m_Material;
    const MaterialDesc* m_MaterialDesc = nullptr;
    float m_SkinWidth;
    float m_Density;
    float m_Mass;
    CCDSkeleton* m_Skeleton = nullptr;
    void* m_UserData;
    std::string m_Name;
    Mat34 m_BulletOffset;
    bool m_HasBulletOffset = false;
};

class BoxShape : public Shape
{
public:
    void SetDimensions(const Vec3& halfExtents);
    Vec3 GetDimensions() const { return m_Dimensions; }

private:
    friend class Actor;
    BoxShape(Actor& actor, const BoxShapeDesc& desc, btCollisionShape* shape)
        : Shape(actor, desc, shape), m_Dimensions(desc.dimensions)
    {
    }
    Vec3 m_Dimensions;
};

class SphereShape : public Shape
{
public:
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }

private:
    friend class Actor;
    SphereShape(Actor& actor, const SphereShapeDesc& desc, btCollisionShape* shape)
        : Shape(actor, desc, shape), m_Radius(desc.radius)
    {
    }
    float m_Radius;
};

class CapsuleShape : public Shape
{
public:
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDimensions(float radius, float height);
    float GetRadius() const { return m_Radius; }
    float GetHeight() const { return m_Height; }

private:
    friend class Actor;
    CapsuleShape(Actor& actor, const CapsuleShapeDesc& desc, btCollisionShape* shape)
        : Shape(actor, desc, shape), m_Radius(desc.radius), m_Height(desc.height)
    {
    }
    float m_Radius;
    float m_Height;
};

class PlaneShape : public Shape
{
public:
    Vec3 GetNormal() const { return m_Normal; }
    float GetD() const { return m_D; }

private:
    friend class Actor;
    PlaneShape(Actor& actor, const PlaneShapeDesc& desc, btCollisionShape* shape)
        : Shape(actor, desc, shape), m_Normal(desc.normal), m_D(desc.d)
    {
    }
    Vec3 m_Normal;
    float m_D;
};

// Mesh shapes ---------------------------------------------------------------------------------------------
enum MeshShapeFlag : uint32_t
{
    // Contacts of spheres (and other convex shapes) on the mesh's inner edges take the face normals, so a
    // wheel rolling across adjacent triangles does not bump on their shared edges.
    kMeshSmoothSphereCollisions = 1,
    kMeshDoubleSided = 2, // kept
};

// A triangle mesh on a static or kinematic actor (Bullet has no dynamic concave collision). Many shapes
// share one mesh; the mesh cannot be released while they use it.
struct TriangleMeshShapeDesc : ShapeDesc
{
    TriangleMeshShapeDesc() : ShapeDesc(ShapeType::kMesh) {}
    TriangleMesh* meshData = nullptr;
    uint32_t meshFlags = 0; // MeshShapeFlag
    bool IsValid() const override;
};

struct ConvexShapeDesc : ShapeDesc
{
    ConvexShapeDesc() : ShapeDesc(ShapeType::kConvex) {}
    ConvexMesh* meshData = nullptr;
    uint32_t meshFlags = 0; // kept
    bool IsValid() const override;
};

// A height field on a static or kinematic actor: vertex (r, c) at (r x rowScale, height x heightScale,
// c x columnScale) in the shape's frame.
struct HeightFieldShapeDesc : ShapeDesc
{
    HeightFieldShapeDesc() : ShapeDesc(ShapeType::kHeightField) {}
    HeightField* heightField = nullptr;
    float heightScale = 1.0f;       // finite, > 0
    float rowScale = 1.0f;          // finite, > 0
    float columnScale = 1.0f;       // finite, > 0
    uint16_t materialIndexHighBits = 0; // kept
    uint16_t holeMaterial = 0;          // kept
    uint32_t meshFlags = 0;             // MeshShapeFlag (smooth spheres)
    bool IsValid() const override;
};

class TriangleMeshShape : public Shape
{
public:
    TriangleMesh& GetTriangleMesh() const { return *m_Mesh; }
    uint32_t GetMeshFlags() const { return m_MeshFlags; }
    void SaveToDesc(TriangleMeshShapeDesc& desc) const;
    float GetVolume() const override { return 0.0f; }
    float GetReach() const override;
    btCollisionObject* EdgeObject() const override;
    ~TriangleMeshShape() override;

private:
    friend Shape* MakeMeshOrWheelShape(Actor&, const ShapeDesc&, const char*);
    TriangleMeshShape(Actor& actor, const TriangleMeshShapeDesc& desc, btCollisionShape* shape);
    TriangleMesh* m_Mesh;
    uint32_t m_MeshFlags;
    btCollisionObject* m_EdgeObject = nullptr;
};

class ConvexShape : public Shape
{
public:
    ConvexMesh& GetConvexMesh() const { return *m_Mesh; }
    void SaveToDesc(ConvexShapeDesc& desc) const;
    float GetVolume() const override;
    float GetReach() const override;
    ~ConvexShape() override;

private:
    friend Shape* MakeMeshOrWheelShape(Actor&, const ShapeDesc&, const char*);
    ConvexShape(Actor& actor, const ConvexShapeDesc& desc, btCollisionShape* shape);
    ConvexMesh* m_Mesh;
    uint32_t m_MeshFlags;
};

class HeightFieldShape : public Shape
{
public:
    HeightField& GetHeightField() const { return *m_HeightField; }
    float GetHeightScale() const { return m_HeightScale; }
    float GetRowScale() const { return m_RowScale; }
    float GetColumnScale() const { return m_ColumnScale; }
    void SaveToDesc(HeightFieldShapeDesc& desc) const;
    float GetVolume() const override { return 0.0f; }
    float GetReach() const override;
    // The triangle of a face index in the shape's frame; false for an index outside the grid.
    bool GetTriangle(uint32_t face, Vec3 corners[3]) const;
    btCollisionObject* EdgeObject() const override;
    ~HeightFieldShape() override;

private:
    friend Shape* MakeMeshOrWheelShape(Actor&, const ShapeDesc&, const char*);
    HeightFieldShape(Actor& actor, const HeightFieldShapeDesc& desc, btCollisionShape* shape);
    HeightField* m_HeightField;
    float m_HeightScale, m_RowScale, m_ColumnScale;
    uint32_t m_MeshFlags;
    uint16_t m_MaterialIndexHighBits, m_HoleMaterial;
    btCollisionObject* m_EdgeObject = nullptr;
    btTriangleInfoMap* m_TriangleInfo = nullptr;
};

// Wheel shapes ----------------------------------------------------------------------------------------------
// A spring: force = spring x (compression - target) + damper x compression speed.
struct SpringDesc
{
    float spring = 0.0f;      // [Limit: >= 0]
    float damper = 0.0f;      // [Limit: >= 0]
    // Wheels: the rest compression as a share of the suspension travel; revolute joints: the target
    // angle [rad]; distance joints: ignored.
    float targetValue = 0.0f;
    bool IsValid() const;
};

// A tyre force function of the slip: a cubic from (0, 0) to the extremum (flat there), a cubic from the
// extremum to the asymptote (flat there), then the asymptote's value; times the stiffness factor [N].
struct TireFunctionDesc
{
    float extremumSlip = 1.0f;
    float extremumValue = 0.02f;
    float asymptoteSlip = 2.0f;
    float asymptoteValue = 0.01f;
    float stiffnessFactor = 1000000.0f;
    // 0 < extremum slip < asymptote slip, both values > 0, stiffness >= 0, all finite.
    bool IsValid() const;
    float Evaluate(float slip) const; // of |slip|, >= 0
};

enum WheelShapeFlag : uint32_t
{
    kWheelAxisContactNormal = 1,        // the suspension pushes along the contact normal, not the wheel's axis
    kWheelInputLateralSlipVelocity = 2, // lateral slip is the sideways velocity [m/s], not an angle [rad]
    kWheelInputLongitudinalSlipVelocity = 4, // longitudinal slip is a velocity [m/s], not a ratio
    kWheelUnscaledSpringBehavior = 8,   // kept
    kWheelAxleSpeedOverride = 16,       // the axle speed is the caller's (SetAxleSpeed); no wheel dynamics
};

// A wheel on a dynamic actor: a ray from the shape's origin along its local -y of length radius +
// suspension travel finds the ground; the spring pushes the actor up at the contact; the tyre functions
// give the longitudinal and lateral forces from the slips; motor and brake torques turn the wheel (inverse
// wheel mass: the wheel's inertia is mass x radius^2 / 2). The wheel rolls about its local x axis,
// forward is its local z turned by the steer angle about y. It has no collision volume of its own.
struct WheelShapeDesc : ShapeDesc
{
    WheelShapeDesc() : ShapeDesc(ShapeType::kWheel) {}
    float radius = 1.0f;           // [m], finite and > 0
    float suspensionTravel = 1.0f; // [m], finite and >= 0
    SpringDesc suspension;
    TireFunctionDesc longitudalTireForceFunction;
    TireFunctionDesc lateralTireForceFunction;
    float inverseWheelMass = 1.0f; // [1/kg], finite and > 0
    uint32_t wheelFlags = 0;       // WheelShapeFlag
    float motorTorque = 0.0f;      // [N m]
    float brakeTorque = 0.0f;      // [N m], >= 0
    float steerAngle = 0.0f;       // [rad]
    bool IsValid() const override;
};

struct WheelContactData
{
    Vec3 contactPoint;          // world space
    Vec3 contactNormal;         // world space, of the ground
    Vec3 longitudalDirection;   // world space, along the ground
    Vec3 lateralDirection;      // world space, along the ground
    float contactForce = 0.0f;  // the suspension's force [N]
    float longitudalSlip = 0.0f;
    float lateralSlip = 0.0f;
    float longitudalImpulse = 0.0f; // of the last step [N s]
    float lateralImpulse = 0.0f;
    uint16_t otherShapeMaterialIndex = 0;
    float contactPosition = 0.0f; // compression: 0 fully extended .. suspension travel [m]
};

struct WheelState;

class WheelShape : public Shape
{
public:
    void SetRadius(float radius);
    float GetRadius() const { return m_Desc.radius; }
    void SetSuspensionTravel(float travel);
    float GetSuspensionTravel() const { return m_Desc.suspensionTravel; }
    void SetSuspension(const SpringDesc& spring);
    SpringDesc GetSuspension() const { return m_Desc.suspension; }
    void SetLongitudalTireForceFunction(const TireFunctionDesc& function);
    TireFunctionDesc GetLongitudalTireForceFunction() const { return m_Desc.longitudalTireForceFunction; }
    void SetLateralTireForceFunction(const TireFunctionDesc& function);
    TireFunctionDesc GetLateralTireForceFunction() const { return m_Desc.lateralTireForceFunction; }
    void SetInverseWheelMass(float inverseMass);
    float GetInverseWheelMass() const { return m_Desc.inverseWheelMass; }
    void SetWheelFlags(uint32_t flags);
    uint32_t GetWheelFlags() const { return m_Desc.wheelFlags; }
    void SetMotorTorque(float torque);
    float GetMotorTorque() const { return m_Desc.motorTorque; }
    void SetBrakeTorque(float torque);
    float GetBrakeTorque() const { return m_Desc.brakeTorque; }
    void SetSteerAngle(float angle);
    float GetSteerAngle() const { return m_Desc.steerAngle; }
    // [rad/s] about the wheel's axle.
    void SetAxleSpeed(float speed);
    float GetAxleSpeed() const;
    // The shape under the wheel after the last step (null without contact), with its contact data.
    Shape* GetContact(WheelContactData& data) const;
    void SaveToDesc(WheelShapeDesc& desc) const;
    float GetVolume() const override { return 0.0f; }
    float GetReach() const override;

    // Kit-internal ------------------------------------------------------------------------------------
    // One (sub)step, in three phases over all wheels of the scene: the ground, the suspension and the
    // spin; passes of tyre impulses; the contact data.
    void BeginStep(float dt);
    void ApplySuspension();
    void SolveTyres();
    void EndStep();
    // A shape about to be released: the contact forgets it.
    void Forget(const Shape& shape);
    ~WheelShape() override;

private:
    friend Shape* MakeMeshOrWheelShape(Actor&, const ShapeDesc&, const char*);
    WheelShape(Actor& actor, const WheelShapeDesc& desc, btCollisionShape* shape);
    bool Check(bool valid, const char* operation);
    btVector3 RelativeVelocity() const;
    void Push(const btVector3& impulse);
    WheelShapeDesc m_Desc;
    WheelState* m_State;
};

// Actors ------------------------------------------------------------------------------------------------
enum BodyFlag : uint32_t
{
    kBodyDisableGravity = 1,
    kBodyFrozenPosX = 2,
    kBodyFrozenPosY = 4,
    kBodyFrozenPosZ = 8,
    kBodyFrozenRotX = 16,
    kBodyFrozenRotY = 32,
    kBodyFrozenRotZ = 64,
    kBodyFrozen = 0x7e,
    kBodyKinematic = 0x80,
    kBodyVisualization = 0x100,   // recorded only
    kBodyEnergySleepTest = 0x800, // recorded only: sleep is decided by the sleep velocities
};

enum class ForceMode : int
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 5,
};

// Wake counter of a fresh or woken actor [s]: it stays awake at least this long.
constexpr float kDefaultWakeCounter = 0.4f;
// Dynamic masses and each inertia component must be at least this.
constexpr float kMinimumMass = 1e-7f;
// Coordinates beyond this are refused.
constexpr float kMaximumCoordinate = 1e18f;
// A vector the kit takes as a position or an acceleration: finite, every coordinate within
// +-kMaximumCoordinate.
bool IsInRange(const Vec3& v);
// A pose the kit places (an actor's, a shape's, a mass frame's): a finite rotation and a position in range.
// Every pose setter and description check of the kit applies this rule.
bool IsPlaceablePose(const Mat34& pose);
// A dynamic actor's shapes must lie within this distance of its frame [m] (Bullet drops dynamic bodies
// whose bounds span 1e6 m or more).
constexpr float kMaximumDynamicReach = 1e5f;

struct BodyDesc
{
    Mat34 massLocalPose;
    Vec3 massSpaceInertia; // (0, 0, 0): from the shapes
    float mass = 0.0f;     // 0: from the shapes and the actor's density
    Vec3 linearVelocity;
    Vec3 angularVelocity;
    float wakeUpCounter = kDefaultWakeCounter;
    float linearDamping = 0.0f;       // Bullet's: velocity x (1 - d)^dt each step, d clamped to 0..1
    float angularDamping = 0.05f;     // the same
    float maxAngularVelocity = -1.0f; // [rad/s]; -1: the SDK's
    float CCDMotionThreshold = 0.0f;  // [m]; 0: the skeleton's inscribed radius
    uint32_t flags = kBodyVisualization | kBodyEnergySleepTest;
    float sleepLinearVelocity = -1.0f;            // [m/s]; -1: the SDK's
    float sleepAngularVelocity = -1.0f;           // [rad/s]; -1: the SDK's
    uint32_t solverIterationCount = 4;            // [Limit: 1..255]
    float sleepEnergyThreshold = -1.0f;           // kept
    float sleepDamping = 0.0f;                    // kept
    float contactReportThreshold = 3.4028235e38f; // kept
    bool IsValid() const;
};

struct ActorDesc
{
    Mat34 globalPose;
    const BodyDesc* body = nullptr; // null: a static actor
    float density = 0.0f;
    uint32_t flags = 0;
    uint16_t group = 0; // the actor group (contact-report pairs)
    void* userData = nullptr;
    std::vector<const ShapeDesc*> shapes;
    bool IsValid() const;
};

class Actor
{
public:
    Scene& GetScene() const { return *m_Scene; }
    bool IsDynamic() const { return m_Dynamic; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }
    void SetGroup(uint16_t group);
    uint16_t GetGroup() const { return m_Group; }

    // Shapes: null, with an error, for an invalid description, an unknown material or a shape a dynamic
    // actor cannot hold (planes, beyond kMaximumDynamicReach). The actor's mass is not recomputed.
    Shape* CreateShape(const ShapeDesc& desc);
    void ReleaseShape(Shape& shape);
    uint32_t GetNbShapes() const { return uint32_t(m_Shapes.size()); }
    Shape* const* GetShapes() const { return m_Shapes.data(); }

    // Poses of the actor's frame (not the mass frame).
    void SetGlobalPose(const Mat34& pose);
    void SetGlobalPosition(const Vec3& position);
    void SetGlobalOrientation(const Mat33& orientation);
    void SetGlobalOrientationQuat(const Quat& orientation);
    Mat34 GetGlobalPose() const;
    Vec3 GetGlobalPosition() const;
    Mat33 GetGlobalOrientation() const;
    Quat GetGlobalOrientationQuat() const;
    // Kinematic actors: the pose is reached in the next step, with the velocity that gets it there.
    void MoveGlobalPose(const Mat34& pose);
    void MoveGlobalPosition(const Vec3& position);
    void MoveGlobalOrientation(const Mat33& orientation);
    void MoveGlobalOrientationQuat(const Quat& orientation);

    // Body flags (dynamic actors).
    void RaiseBodyFlag(uint32_t flag);
    void ClearBodyFlag(uint32_t flag);
    bool ReadBodyFlag(uint32_t flag) const { return (m_BodyFlags & flag) != 0; }
    uint32_t GetBodyFlags() const { return m_BodyFlags; }

    // Velocities of the centre of mass.
    void SetLinearVelocity(const Vec3& velocity);
    void SetAngularVelocity(const Vec3& velocity);
    Vec3 GetLinearVelocity() const;
    Vec3 GetAngularVelocity() const;
    void SetLinearDamping(float damping);
    void SetAngularDamping(float damping);
    float GetLinearDamping() const { return m_LinearDamping; }
    float GetAngularDamping() const { return m_AngularDamping; }
    // Clamped inside each step before the pose is integrated. -1: the SDK's.
    void SetMaxAngularVelocity(float maximum);
    float GetMaxAngularVelocity() const; // the SDK's when set to -1

    // Forces act for the next step; the mode says how the value enters (see ForceMode).
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::kForce, bool wakeUp = true);
    void AddLocalForce(const Vec3& force, ForceMode mode = ForceMode::kForce, bool wakeUp = true);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::kForce, bool wakeUp = true);
    void AddLocalTorque(const Vec3& torque, ForceMode mode = ForceMode::kForce, bool wakeUp = true);
    void AddForceAtPos(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::kForce,
                       bool wakeUp = true);
    void AddForceAtLocalPos(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::kForce,
                            bool wakeUp = true);
    void AddLocalForceAtPos(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::kForce,
                            bool wakeUp = true);
    void AddLocalForceAtLocalPos(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::kForce,
                                 bool wakeUp = true);
    // The force the next step applies: the continuous forces added since the last step, summed (gravity is
    // added inside the step). Zero on a static actor.
    Vec3 GetPendingForce() const;

    // Mass [Limit: >= kMinimumMass] and inertia along the mass frame's axes [each >= kMinimumMass].
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetMassSpaceInertiaTensor(const Vec3& inertia);
    Vec3 GetMassSpaceInertiaTensor() const { return m_Inertia; }
    // Moves the centre of mass within the actor; the actor's pose stays.
    void SetCMassOffsetLocalPosition(const Vec3& position);
    void SetCMassOffsetLocalPose(const Mat34& pose);
    Vec3 GetCMassLocalPosition() const;
    Mat34 GetCMassLocalPose() const;
    Vec3 GetCMassGlobalPosition() const;
    // Mass frame and inertia from the solid shapes (not triggers), volume-weighted. totalMass > 0: scaled
    // to it; else density > 0: that density for every shape; else each shape's density. False, with an
    // error, without solid shapes.
    bool UpdateMassFromShapes(float density, float totalMass);

    // Sleep. WakeUp keeps the actor awake for at least `wakeCounter` seconds.
    void WakeUp(float wakeCounter = kDefaultWakeCounter);
    void PutToSleep();
    bool IsSleeping() const;
    void SetSleepLinearVelocity(float velocity);
    void SetSleepAngularVelocity(float velocity);
    float GetSleepLinearVelocity() const;
    float GetSleepAngularVelocity() const;

    // The scene's solver runs the largest count of its awake dynamic actors [Limit: 1..255].
    void SetSolverIterationCount(uint32_t count);
    uint32_t GetSolverIterationCount() const { return m_SolverIterations; }
    void SetCCDMotionThreshold(float threshold);
    float GetCCDMotionThreshold() const { return m_CCDMotionThreshold; }

    // The whole body state, for a new actor in another scene. False for a static actor.
    bool SaveBodyToDesc(BodyDesc& desc) const;

    // Kit-internal ------------------------------------------------------------------------------------
    btRigidBody* GetBulletBody() const { return m_Body; }
    const std::vector<btCollisionObject*>& GetTriggerObjects() const { return m_Triggers; }
    Sdk& GetSdk() const;
    void RebuildCollision();
    void RefreshFilter(bool force = false);
    uint32_t BodyGroupBits() const;
    void RefreshSleepThresholds();
    void RefreshCCD();
    void BeforeStep(bool stepping);
    // Restores an actor Bullet lost (non-finite pose or velocity, disabled) to its last finite pose at
    // rest, reported once; otherwise keeps the pose as the last finite one.
    void GuardAfterStep();
    void SaveFinitePose();
    bool IsAwakeDynamic() const;
    const char* Name() const { return m_Name.c_str(); }
    ~Actor();

private:
    friend class Scene;
    Actor(Scene& scene, const ActorDesc& desc);
    bool Build(const ActorDesc& desc);
    Shape* MakeShape(const ShapeDesc& desc, const char* operation);
    bool CheckDynamic(const char* operation) const;
    bool CheckVector(const Vec3& value, const char* operation) const;
    bool CheckPose(const Mat34& pose, const char* operation) const;
    void PlacePose(const Mat34& pose, const char* operation);
    bool CheckPositive(float value, float minimum, const char* operation) const;
    void SetBodyTransform(const Mat34& actorPose, bool teleport);
    void ApplyBodyFlags(uint32_t old);
    void ApplyMassProperties();
    void ApplyForce(const Vec3& force, const Vec3* position, bool localForce, bool localPosition,
                    ForceMode mode, bool wakeUp, const char* operation);
    void ApplyTorque(const Vec3& torque, bool local, ForceMode mode, bool wakeUp, const char* operation);
    void ReleaseTriggerObjects();
    std::vector<Shape*> SolidShapes() const;

    Scene* m_Scene;
    bool m_Dynamic;
    void* m_UserData;
    uint16_t m_Group;
    std::string m_Name;
    btRigidBody* m_Body = nullptr;
    btCollisionShape* m_EmptyShape = nullptr;
    btCompoundShape* m_Compound = nullptr;
    Mat34 m_MassPose;
    bool m_MassPoseIsIdentity = true;
    std::vector<Shape*> m_Shapes;
    std::vector<btCollisionObject*> m_Triggers; // a separate object per trigger shape of this actor
    std::vector<Shape*> m_TriggerShapes;
    bool m_InWorld = false;

    uint32_t m_BodyFlags = 0;
    float m_Mass = 0.0f;
    Vec3 m_Inertia;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    float m_MaxAngularVelocity = -1.0f;
    float m_SleepLinearVelocity = -1.0f;
    float m_SleepAngularVelocity = -1.0f;
    uint32_t m_SolverIterations = 4;
    float m_CCDMotionThreshold = 0.0f;
    float m_SleepEnergyThreshold = -1.0f;
    float m_SleepDamping = 0.0f;
    float m_ContactReportThreshold = 3.4028235e38f;

    bool m_HasTarget = false;
    Mat34 m_Target;
    float m_LastFinite[16];
    bool m_LostReported = false;
};

// Reports ---------------------------------------------------------------------------------------------
// Called inside Scene::FetchResults, on the thread that steps the scene, with plain data about the
// last Simulate. Receivers must not throw. Releasing shapes or actors inside a callback is allowed: the
// reports still to come carry the deleted bit in their place.

enum TriggerStatus : uint32_t
{
    kTriggerStatusEnter = 1,
    kTriggerStatusLeave = 2,
    kTriggerStatusStay = 4,
};

class UserTriggerReport
{
public:
    virtual ~UserTriggerReport() = default;
    virtual void OnTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;
};

struct ContactPoint
{
    Vec3 point;             // world space [m]
    float separation = 0.0f; // negative: penetration [m]
};

// Points that share one normal (world space, pointing from shape 1 towards shape 0).
struct ContactPatch
{
    Vec3 normal;
    std::vector<ContactPoint> points;
};

enum ContactShapeBit : uint32_t
{
    kContactShape0Deleted = 1,
    kContactShape1Deleted = 2,
};

struct ContactShapePair
{
    Shape* shapes[2] = {nullptr, nullptr}; // null where the deleted bit is set
    uint32_t flags = 0;                    // ContactShapeBit
    std::vector<ContactPatch> patches;
};

// One touching actor pair; the stream lists its shape pairs in child order.
struct ContactPair
{
    Actor* actors[2] = {nullptr, nullptr};
    bool isDeletedActor[2] = {false, false};
    Vec3 sumNormalForce;   // on actor 0: sum of normal impulses / dt [N]
    Vec3 sumFrictionForce; // on actor 0: sum of friction impulses / dt [N]
    // Each actor's linear velocity before the step (0 for static actors): after the solver a head-on
    // crash would read about 0.
    Vec3 linearVelocities[2];
    std::vector<ContactShapePair> stream;
};

class UserContactReport
{
public:
    virtual ~UserContactReport() = default;
    // `events`: the ActorPairFlag bits of this step (start, end, touch).
    virtual void OnContactNotify(ContactPair& pair, uint32_t events) = 0;
};

class UserNotify
{
public:
    virtual ~UserNotify() = default;
    virtual void OnWake(Actor** actors, uint32_t count) = 0;
    virtual void OnSleep(Actor** actors, uint32_t count) = 0;
    // A joint broke in the last step (Joints.h): `breakingValue` is the force [N] or torque [N m] that
    // exceeded its maximum. True lets the kit release the joint; false keeps it, broken.
    virtual bool OnJointBreak(float breakingValue, Joint& joint)
    {
        (void)breakingValue;
        (void)joint;
        return false;
    }
};

struct SceneReports;

// Scenes ------------------------------------------------------------------------------------------------
enum class TimeStepMethod : uint32_t
{
    kFixed = 0,    // Simulate(dt) runs up to maxIter steps of maxTimestep
    kVariable = 1, // Simulate(dt) runs exactly one step of dt
};

enum SceneFlag : uint32_t
{
    kSceneDisableSceneMutex = 0x1, // recorded: scenes have no lock of their own
};

struct SceneDesc
{
    Vec3 gravity;
    float maxTimestep = 1.0f / 60.0f; // [s], > 0
    uint32_t maxIter = 8;             // [Limit: >= 1] sub-steps of the fixed method
    TimeStepMethod timeStepMethod = TimeStepMethod::kFixed;
    uint32_t flags = 0;
    bool IsValid() const;
};

enum class SimulationStatus : uint32_t
{
    kRigidBodyFinished = 1,
};

enum ActorPairFlag : uint32_t
{
    kNotifyOnStartTouch = 2,
    kNotifyOnEndTouch = 4,
    kNotifyOnTouch = 8,
};

class Scene
{
public:
    Sdk& GetSdk() const { return *m_Sdk; }

    void SetGravity(const Vec3& gravity);
    Vec3 GetGravity() const { return m_Gravity; }
    void SetTiming(float maxTimestep, uint32_t maxIter, TimeStepMethod method);
    void GetTiming(float& maxTimestep, uint32_t& maxIter, TimeStepMethod& method) const;

    // Advances the scene by dt [s]; dt 0 runs collision detection only (contacts, no motion). A negative
    // or non-finite dt is refused with an error.
    void Simulate(float dt);
    // The step is synchronous: these only mark its stages; FetchResults always has the results.
    void FlushStream();
    bool FetchResults(SimulationStatus status = SimulationStatus::kRigidBodyFinished, bool block = true);
    void FlushCaches();

    // Null, with an error, for an invalid description.
    Actor* CreateActor(const ActorDesc& desc);
    void ReleaseActor(Actor& actor);
    uint32_t GetNbActors() const { return uint32_t(m_Actors.size()); }
    Actor* const* GetActors() const { return m_Actors.data(); }
    uint32_t GetNbStaticShapes() const;
    uint32_t GetNbDynamicShapes() const;
    // Joints (Joints.h): null, with an error, for an invalid description or an actor of another scene.
    Joint* CreateJoint(const JointDesc& desc);
    void ReleaseJoint(Joint& joint);
    uint32_t GetNbJoints() const;
    Joint* GetJoint(uint32_t index) const;
    // Cloths (Cloth.h): null, with an error, for an invalid description.
    Cloth* CreateCloth(const ClothDesc& desc);
    void ReleaseCloth(Cloth& cloth);
    uint32_t GetNbCloths() const;
    Cloth* GetCloth(uint32_t index) const;

    // Materials by index; index 0 is the scene's default material and is never released.
    Material* CreateMaterial(const MaterialDesc& desc);
    void ReleaseMaterial(Material& material);
    Material* GetMaterialFromIndex(uint16_t index) const;
    uint32_t GetNbMaterials() const;
    uint16_t GetHighestMaterialIndex() const { return uint16_t(m_Materials.size() - 1); }

    // Collision groups 0-31: symmetric, applied to every actor at once.
    void SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable);
    bool GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const;
    uint32_t GetGroupMask(uint16_t group) const { return group < kGroupCount ? m_GroupMask[group] : 0; }
    // Actor groups' contact-report flags (ActorPairFlag), kept for the contact reports.
    void SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags);
    uint32_t GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const;

    // Ray casts against the shapes of `shapeType` whose group bit is set in `groups`, skipping shapes with
    // kShapeDisableRaycasting. Rays are clipped to the scene's bounds before Bullet sees them (Bullet
    // loses hits on rays of about 1e15 m and more); the distance is taken from the hit point. A zero or
    // non-finite direction, a non-finite origin or a NaN or negative maximum distance is an error and no
    // hit. Never during a step; from several threads only under the caller's lock.
    Shape* RaycastClosestShape(const Ray& ray, ShapesType shapeType, RaycastHit& hit, uint32_t groups = 0xffffffff,
                               float maxDist = kMaxRayDistance, uint32_t hintFlags = 0xffffffff) const;
    // Every shape the ray hits, its nearest hit each, in Bullet's broadphase traversal order (not sorted
    // by distance). Returns the number of hits reported.
    uint32_t RaycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType shapeType,
                              uint32_t groups = 0xffffffff, float maxDist = kMaxRayDistance,
                              uint32_t hintFlags = 0xffffffff) const;
    // The shapes whose world bounds overlap `bounds`, at most `capacity` of them written to `shapes`;
    // returns the number written. Invalid bounds are an error and give 0.
    uint32_t OverlapAABBShapes(const Bounds3& bounds, ShapesType shapeType, uint32_t capacity, Shape** shapes,
                               uint32_t groups = 0xffffffff) const;

    // Report receivers (null: none). The scene does not own them.
    void SetUserTriggerReport(UserTriggerReport* report) { m_TriggerReport = report; }
    UserTriggerReport* GetUserTriggerReport() const { return m_TriggerReport; }
    void SetUserContactReport(UserContactReport* report) { m_ContactReport = report; }
    UserContactReport* GetUserContactReport() const { return m_ContactReport; }
    void SetUserNotify(UserNotify* notify) { m_Notify = notify; }
    UserNotify* GetUserNotify() const { return m_Notify; }

    // Kit-internal ------------------------------------------------------------------------------------
    SceneBullet& GetBullet() const { return *m_Bullet; }
    SceneJoints& GetJoints() const { return *m_Joints; }
    // A shape or actor about to be released: pending reports get the deleted bit, touch states go.
    void ForgetShape(const Shape& shape);
    void ForgetActor(const Actor& actor);
    // Wheel shapes of the scene, stepped before each (sub)step's solver.
    void AddWheel(WheelShape& wheel);
    void RemoveWheel(WheelShape& wheel);
    void StepWheels(float dt);
    uint32_t GetStepCount() const { return m_StepCount; }
    void ClampAngularVelocities();
    // Each cloth's particles out of the rigid shapes to their thickness, after each (sub)step.
    void ProjectClothContacts();
    void RefreshParameters();
    void ApplySolverSettings();
    uint32_t ActorFilterMask(uint32_t groupBits) const;
    bool HasAnisotropicMaterial() const;
    const char* Name() const { return m_Name.c_str(); }
    ~Scene();

private:
    friend class Sdk;
    Scene(Sdk& sdk, const SceneDesc& desc);

    Sdk* m_Sdk;
    std::string m_Name;
    SceneBullet* m_Bullet;
    Vec3 m_Gravity;
    float m_MaxTimestep;
    uint32_t m_MaxIter;
    TimeStepMethod m_Method;
    uint32_t m_Flags;
    std::vector<Actor*> m_Actors;
    std::vector<Material*> m_Materials; // by index; released slots are null
    uint32_t m_GroupMask[kGroupCount];
    std::map<uint32_t, uint32_t> m_ActorPairFlags; // (lower group << 16 | higher group) -> flags
    uint32_t m_StepCount = 0;
    UserTriggerReport* m_TriggerReport = nullptr;
    UserContactReport* m_ContactReport = nullptr;
    UserNotify* m_Notify = nullptr;
    SceneReports* m_Reports;
    SceneJoints* m_Joints;
    std::vector<WheelShape*> m_Wheels;
    SceneCloths* m_Cloths = nullptr; // made with the first cloth
};
} // namespace PhysicsKit
