/*
 * Sets up Bullet for the whole process and implements the Sdk object that owns scenes, skeletons
 * and meshes. Creating an Sdk checks the inputs and then installs the allocation, profiling and
 * contact hooks, which happens once per process. During a step Bullet calls back into the contact
 * and child-pair functions, which reach the kit's materials and groups through a tagged user
 * pointer on the Bullet shape. The Sdk pushes parameter changes to its live scenes and can carry
 * one collision configuration from a released scene to a later one. When recording, calls are also
 * turned into text by the Format and Describe functions.
 */
#include <LinearMath/btAlignedAllocator.h>
#include <LinearMath/btPoolAllocator.h>
#include <LinearMath/btQuickprof.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/KitBullet.h"

namespace PhysicsKit
{
namespace
{
// Test switches and the cooking state are atomics because they are read and written without a
// lock.
std::atomic<bool> s_SdkCreationFails{false};
std::atomic<bool> s_CookingInitFails{false};
std::atomic<bool> s_CookingInitialized{false};

// Guards s_HooksInstalled and the one write to s_Allocator. The allocation hooks read s_Allocator
// without the lock, which works because it is set before they are registered and not changed
// afterwards.
std::mutex s_HookMutex;
bool s_HooksInstalled = false;
UserAllocator* s_Allocator = nullptr;

// Bullet's allocation hooks. The kit keeps the raw block's address just before the aligned one, so any
// alignment works with an allocator that only promises 16.
void* KitAlignedAlloc(size_t size, int alignment)
{
    // The mask below needs a power of two. With at least 16, the slot just before the aligned
    // address is also aligned well enough to hold a pointer.
    const size_t align = size_t(std::max(alignment, 16));
    // The extra bytes cover the worst case: one pointer for the stored address plus up to align -
    // 1 bytes of rounding. With 8-byte pointers, a request for 100 bytes at alignment 16 asks for
    // 124.
    char* raw =
        static_cast<char*>(s_Allocator->Malloc(size + align + sizeof(void*), MemoryType::kPersistent));
    if (raw == nullptr)
        return nullptr;
    uintptr_t first = reinterpret_cast<uintptr_t>(raw + sizeof(void*));
    // Rounds up to the next multiple of align. With raw at 0x1000, first is 0x1008 and aligned
    // becomes 0x1010, so the raw address is stored at 0x1008, inside the block.
    char* aligned = reinterpret_cast<char*>((first + align - 1) & ~(uintptr_t(align) - 1));
    reinterpret_cast<void**>(aligned)[-1] = raw;
    return aligned;
}

// Accepts only addresses that KitAlignedAlloc returned, since it reads the word in front of the
// block to find what to free. Null is ignored.
void KitAlignedFree(void* memory)
{
    if (memory != nullptr)
        s_Allocator->Free(reinterpret_cast<void**>(memory)[-1]);
}

void* KitAlloc(size_t size)
{
    return KitAlignedAlloc(size, 16);
}

// Bullet's default profiler keeps one process-wide tree: scenes stepped on several threads would share it.
void NoProfileEnter(const char*) {}
void NoProfileLeave() {}

// Clearing the lowest set bit leaves zero only for a single-bit value: 4096 & 4095 is 0, while 12
// & 11 is 8. Zero has no bit set and is refused separately.
bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

struct ParameterSpec
{
    Parameter parameter;
    float defaultValue;
};
// This table also decides which parameters exist. An id without a row is refused by SetParameter
// and reads as 0. The sleep limits are stored squared, so 0.15 becomes 0.0225 and 0.14 becomes
// 0.0196.
const ParameterSpec kParameters[] = {
    {Parameter::kSkinWidth, 0.025f},
    {Parameter::kDefaultSleepLinearVelocitySquared, 0.15f * 0.15f},
    {Parameter::kDefaultSleepAngularVelocitySquared, 0.14f * 0.14f},
    {Parameter::kBounceThreshold, -2.0f},
    {Parameter::kMaxAngularVelocity, 7.0f},
    {Parameter::kContinuousCollisionDetection, 0.0f},
    {Parameter::kCCDEpsilon, 0.01f},
    {Parameter::kImprovedSpringSolver, 1.0f},
};

// Supplies the wording for SetParameter's range error. A parameter added to kParameters needs a
// case here too, or its error will say "unknown".
const char* ParameterName(Parameter parameter)
{
    switch (parameter)
    {
    case Parameter::kSkinWidth:
        return "skin width";
    case Parameter::kDefaultSleepLinearVelocitySquared:
        return "sleep linear velocity squared";
    case Parameter::kDefaultSleepAngularVelocitySquared:
        return "sleep angular velocity squared";
    case Parameter::kBounceThreshold:
        return "bounce threshold";
    case Parameter::kMaxAngularVelocity:
        return "maximum angular velocity";
    case Parameter::kContinuousCollisionDetection:
        return "continuous collision detection";
    case Parameter::kCCDEpsilon:
        return "CCD epsilon";
    case Parameter::kImprovedSpringSolver:
        return "improved spring solver";
    }
    return "unknown";
}
} // namespace

// Math ------------------------------------------------------------------------------------------------------
Mat33 Mat33FromQuat(const Quat& q)
{
    // Bullet divides by the quaternion's squared length here, so q need not be exactly unit
    // length, but it must not be zero.
    return FromBullet(btMatrix3x3(btQuaternion(q.x, q.y, q.z, q.w)));
}

// The matrix must be a pure rotation. Scale or shear in it would give a quaternion that doesn't
// match.
Quat QuatFromMat33(const Mat33& m)
{
    btQuaternion q;
    ToBullet(m).getRotation(q);
    return Quat{q.x(), q.y(), q.z(), q.w()};
}

bool IsFinite(const Mat33& m)
{
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}

bool IsFinite(const Mat34& m)
{
    return IsFinite(m.M) && IsFinite(m.t);
}

bool IsFinite(const btTransform& t)
{
    const btMatrix3x3& b = t.getBasis();
    return IsFinite(b[0]) && IsFinite(b[1]) && IsFinite(b[2]) && IsFinite(t.getOrigin());
}

// The limit is inclusive and applies to each axis separately, so the accepted region is a cube
// around the origin, not a sphere.
bool IsInRange(const Vec3& v)
{
    return IsFinite(v) && std::fabs(v.x) <= kMaximumCoordinate && std::fabs(v.y) <= kMaximumCoordinate &&
           std::fabs(v.z) <= kMaximumCoordinate;
}

// Only the translation has a range limit. The basis is checked for finite values, not for being a
// rotation.
bool IsPlaceablePose(const Mat34& pose)
{
    return IsFinite(pose.M) && IsInRange(pose.t);
}

// Compares exactly, without a tolerance: a basis that has picked up the smallest rounding error no
// longer counts as identity.
bool IsIdentity(const btTransform& t)
{
    const btMatrix3x3& b = t.getBasis();
    return b[0] == btVector3(1, 0, 0) && b[1] == btVector3(0, 1, 0) && b[2] == btVector3(0, 0, 1) &&
           t.getOrigin() == btVector3(0, 0, 0);
}

// Process hooks ---------------------------------------------------------------------------------------------
void InstallProcessHooks(UserAllocator* allocator)
{
    // The first call decides for the life of the process. A later call returns at once and its
    // allocator is ignored, even if the first one passed null. Bullet's hooks are global, and a
    // block must go back to the allocator it came from.
    std::lock_guard<std::mutex> lock(s_HookMutex);
    if (s_HooksInstalled)
        return;
    s_HooksInstalled = true;
    if (allocator != nullptr)
    {
        // Set before the hooks are registered, because they dereference it without a null check.
        // The allocator has to outlive the Bullet memory taken from it.
        s_Allocator = allocator;
        btAlignedAllocSetCustom(KitAlloc, KitAlignedFree);
        btAlignedAllocSetCustomAligned(KitAlignedAlloc, KitAlignedFree);
    }
    btSetCustomEnterProfileZoneFunc(NoProfileEnter);
    btSetCustomLeaveProfileZoneFunc(NoProfileLeave);
    // An actor stays awake this long [s] below its sleep velocities before it sleeps.
    gDeactivationTime = kDefaultWakeCounter;
    // These callbacks are Bullet globals, so they also run for collision worlds in the process
    // that the kit didn't create. That is why they have to cope with shapes that aren't the kit's.
    gContactAddedCallback = KitContactAdded;
    gCompoundChildShapePairCallback = KitChildPairCallback;
    gCompoundCompoundChildShapePairCallback = KitChildPairCallback;
}

// An unlisted mode falls back to the average. For 0.2 and 0.6, min gives 0.2, multiply 0.12, max
// 0.6 and the average 0.4.
float CombineValues(uint32_t mode, float a, float b)
{
    switch (mode)
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return (a + b) * 0.5f;
    }
}

namespace
{
// The tag is checked before the cast because the user pointer of a foreign shape may point to
// something else entirely. Null means "not a kit shape".
const Shape* KitShape(const btCollisionShape* shape)
{
    if (shape == nullptr || shape->getUserIndex() != kKitObjectTag)
        return nullptr;
    return static_cast<const Shape*>(shape->getUserPointer());
}

} // namespace

// Every kit object carries CF_CUSTOM_MATERIAL_CALLBACK, so Bullet asks here for each new contact point:
// the larger combine mode of the two materials wins; friction-disabled materials give no friction.
bool KitContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                     const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    // A mesh's or height field's triangle names its shape through its parent wrapper.
    const Shape* shape0 = KitShapeOfWrapper(wrap0);
    const Shape* shape1 = KitShapeOfWrapper(wrap1);
    // With a foreign shape on either side there are no two materials to combine, so the point
    // keeps the values Bullet gave it.
    if (shape0 == nullptr || shape1 == nullptr)
        return false;
    // Keep this ahead of the friction directions below, which are computed from the point's
    // normal.
    AdjustSmoothContact(point, wrap0, part0, index0, wrap1, part1, index1);
    // The reports name a compound's child by the point's index, where a mesh child's points carry their
    // triangle: the child's index goes there.
    auto childIndex = [](const btCollisionObjectWrapper* wrap, const Shape* shape, int& index) {
        // Acts only when the object is a compound and the touching child is concave. If a mesh is
        // child 2 and was hit on triangle 57, the point's index changes from 57 to 2. A shape that
        // isn't a direct child leaves the index alone.
        const btCollisionShape* top = wrap->getCollisionObject()->getCollisionShape();
        if (top->getShapeType() != COMPOUND_SHAPE_PROXYTYPE || !shape->GetBulletShape()->isConcave())
            return;
        const auto* compound = static_cast<const btCompoundShape*>(top);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (compound->getChildShape(i) == shape->GetBulletShape())
            {
                index = i;
                return;
            }
    };
    childIndex(wrap0, shape0, point.m_index0);
    childIndex(wrap1, shape1, point.m_index1);
    const MaterialDesc& m0 = shape0->GetMaterialDesc();
    const MaterialDesc& m1 = shape1->GetMaterialDesc();
    // The mode is the larger enum value of the two, so the numeric order of the combine constants
    // is their priority. Only dynamic friction goes into the result.
    float friction = CombineValues(std::max(m0.frictionCombineMode, m1.frictionCombineMode),
                                   m0.dynamicFriction, m1.dynamicFriction);
    // Runs after combining, so one material with the flag is enough, whatever the combine mode
    // produced.
    if (((m0.flags | m1.flags) & kMaterialDisableFriction) != 0)
        friction = 0.0f;
    float restitution = CombineValues(std::max(m0.restitutionCombineMode, m1.restitutionCombineMode),
                                      m0.restitution, m1.restitution);
    point.m_combinedFriction = friction;
    // Keeps the bounce between 0 and 1. Two materials with restitution 1.5 would otherwise return
    // more speed than came in.
    point.m_combinedRestitution = std::min(std::max(restitution, 0.0f), 1.0f);

    // A contact has one pair of friction directions, so if both materials are anisotropic the
    // first one's direction is used.
    const MaterialDesc* anisotropic = (m0.flags & kMaterialAnisotropic) != 0   ? &m0
                                      : (m1.flags & kMaterialAnisotropic) != 0 ? &m1
                                                                               : nullptr;
    if (anisotropic != nullptr)
    {
        const btCollisionObjectWrapper* wrap = anisotropic == &m0 ? wrap0 : wrap1;
        // The material's direction is in the shape's own frame and turns with it, so the wrapper
        // of the shape that owns the material must supply the basis.
        btVector3 direction = wrap->getWorldTransform().getBasis() * ToBullet(anisotropic->dirOfAnisotropy);
        const btVector3& normal = point.m_normalWorldOnB;
        // Removes the part along the normal, leaving a direction in the contact plane. With normal
        // (0, 1, 0), a direction of (1, 1, 0) becomes (1, 0, 0).
        direction -= normal * normal.dot(direction);
        // A direction parallel to the normal leaves almost nothing after the projection, and
        // normalizing that would give noise or a division by zero. Such a point keeps Bullet's own
        // friction directions.
        if (direction.length2() > btScalar(1e-12))
        {
            direction.normalize();
            point.m_lateralFrictionDir1 = direction;
            point.m_lateralFrictionDir2 = direction.cross(normal);
            // Marks the two directions as already set. Bullet's solver reuses them when friction
            // direction caching is on; without the flag it computes its own.
            point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        }
    }
    return true;
}

// Child pairs of compound shapes: the scene's group table decides (the broadphase has let the pair of
// actors through on the union of their groups).
bool KitChildPairCallback(const btCollisionShape* a, const btCollisionShape* b)
{
    const Shape* shape0 = KitShape(a);
    const Shape* shape1 = KitShape(b);
    // Foreign shapes have no group, so the pair is let through unfiltered.
    if (shape0 == nullptr || shape1 == nullptr)
        return true;
    // Either shape can supply the scene, because two children tested against each other belong to
    // actors in the same world.
    return shape0->GetActor().GetScene().GetGroupCollisionFlag(shape0->GetGroup(), shape1->GetGroup());
}

// SDK -------------------------------------------------------------------------------------------------------
bool SdkDesc::IsValid() const
{
    return IsPowerOfTwo(hardwarePageSize) && hardwarePageMax > 0 && hardwareConvexMax > 0;
}

// A stride of at least 12 bytes leaves room for three floats or three 32-bit indices. The index
// values are not checked here; CreateCCDSkeleton does that as it reads them.
bool SimpleTriangleMesh::IsValid() const
{
    return numVertices >= 3 && numTriangles >= 1 && pointStrideBytes >= 12 && triangleStrideBytes >= 12 &&
           points != nullptr && triangles != nullptr;
}

Sdk* CreateSdk(uint32_t version, UserAllocator* allocator, UserOutputStream* stream, const SdkDesc& desc,
               SdkMode mode)
{
    // Reports to the caller's stream directly, since no Sdk exists yet. Without a stream the only
    // sign of failure is the null result.
    auto fail = [stream](const char* message, int line)
    {
        if (stream != nullptr)
            stream->ReportError(kErrorInvalidParameter, message, __FILE__, line);
        return nullptr;
    };
    if (version != kSdkVersion)
        return fail("CreateSdk: wrong SDK version (the kit is 0x02080300)", __LINE__);
    if (!desc.IsValid())
        return fail("CreateSdk: invalid SDK description", __LINE__);
    if (s_SdkCreationFails.load())
        return fail("CreateSdk: creation switched off for a test", __LINE__);
    // Comes after the checks, so a refused call leaves Bullet's globals untouched, and before the
    // Sdk exists. A block allocated before the hooks and freed through them would have no stored
    // address in front of it.
    InstallProcessHooks(allocator);
    return new Sdk(stream, desc, mode);
}

void ReleaseSdk(Sdk* sdk)
{
    delete sdk;
}

void SetSdkCreationFailsForTests(bool fails)
{
    s_SdkCreationFails = fails;
}

namespace
{
// Set by InitCooking, even when it fails, and not cleared by CloseCooking. The stream must
// therefore stay alive as long as CookingOutputStream may be used.
std::atomic<UserOutputStream*> s_CookingStream{nullptr};
}

UserOutputStream* CookingOutputStream()
{
    return s_CookingStream.load();
}

bool InitCooking(UserAllocator*, UserOutputStream* stream)
{
    s_CookingStream = stream;
    if (s_CookingInitFails.load())
    {
        if (stream != nullptr)
            stream->ReportError(kErrorInternal, "InitCooking: cooking switched off for a test", __FILE__,
                                __LINE__);
        return false;
    }
    s_CookingInitialized = true;
    return true;
}

// There is no count of InitCooking calls: a single close ends cooking however often it was
// initialized.
void CloseCooking()
{
    s_CookingInitialized = false;
}

bool IsCookingInitialized()
{
    return s_CookingInitialized.load();
}

void SetCookingInitFailsForTests(bool fails)
{
    s_CookingInitFails = fails;
}

// The parameter arrays are indexed directly by enum value and have gaps, so both are cleared first
// and then filled from kParameters.
Sdk::Sdk(UserOutputStream* stream, const SdkDesc& desc, SdkMode mode)
    : m_Stream(stream), m_Desc(desc), m_Mode(mode)
{
    std::fill(std::begin(m_Parameters), std::end(m_Parameters), 0.0f);
    std::fill(std::begin(m_ParameterKnown), std::end(m_ParameterKnown), false);
    for (const ParameterSpec& spec : kParameters)
    {
        m_Parameters[uint32_t(spec.parameter)] = spec.defaultValue;
        m_ParameterKnown[uint32_t(spec.parameter)] = true;
    }
    if (IsRecording())
    {
        // Even with all numbers at full width the text is about 115 characters, so it fits without
        // being cut.
        char line[200];
        std::snprintf(line, sizeof(line), "CreateSdk(0x%08x, SdkDesc{%u, %u, %u, %u, 0x%08x, %u, %d})",
                      kSdkVersion, desc.hardwarePageSize, desc.hardwarePageMax, desc.hardwareConvexMax,
                      desc.cookerThreadMask, desc.flags, desc.workerStackSizeKb, desc.workerAffinity);
        Record(line);
    }
}

// Scenes go first because their contents may still use skeletons and meshes. ReleaseScene removes
// the scene from m_Scenes, which is what ends the loop. The spare configuration goes last, since a
// released scene may have handed one in.
Sdk::~Sdk()
{
    while (!m_Scenes.empty())
        ReleaseScene(*m_Scenes.back());
    for (CCDSkeleton* skeleton : m_Skeletons)
        delete skeleton;
    for (CCDSkeleton* skeleton : m_ReleasedSkeletons)
        delete skeleton;
    for (TriangleMesh* mesh : m_Meshes)
        delete mesh;
    for (ConvexMesh* mesh : m_ConvexMeshes)
        delete mesh;
    for (HeightField* field : m_HeightFields)
        delete field;
    for (ClothMesh* mesh : m_ClothMeshes)
        delete mesh;
    delete m_SpareConfiguration;
}

// Passes ownership to the caller and empties the slot, so one configuration can't end up in two
// scenes. Returns null if none is kept.
btSoftBodyRigidBodyCollisionConfiguration* Sdk::TakeSpareConfiguration()
{
    btSoftBodyRigidBodyCollisionConfiguration* spare = m_SpareConfiguration;
    m_SpareConfiguration = nullptr;
    return spare;
}

// Takes ownership in all cases: the configuration is either kept or deleted here, and the caller
// must not touch it again.
void Sdk::KeepSpareConfiguration(btSoftBodyRigidBodyCollisionConfiguration* configuration)
{
    // A pool is reusable only when all its elements are back. With 4096 elements and 4095 free,
    // one is still in use, and the configuration is deleted instead of kept.
    const auto empty = [](const btPoolAllocator* pool)
    { return pool == nullptr || pool->getFreeCount() == pool->getMaxCount(); };
    if (configuration == nullptr || m_SpareConfiguration != nullptr ||
        !empty(configuration->getPersistentManifoldPool()) || !empty(configuration->getCollisionAlgorithmPool()))
    {
        delete configuration;
        return;
    }
    m_SpareConfiguration = configuration;
}

// The text passed to the stream is only valid during the call, so a stream that wants to keep it
// must copy it. Without a stream the error is dropped.
void Sdk::Report(ErrorCode code, const std::string& message, const char* file, int line) const
{
    if (m_Stream != nullptr)
        m_Stream->ReportError(code, message.c_str(), file, line);
}

void Sdk::Record(std::string line)
{
    m_Recorded.push_back(std::move(line));
}

// Recorded before validation, so the recording also shows calls that were refused. The Sdk owns
// the returned scene until ReleaseScene or its own destructor deletes it.
Scene* Sdk::CreateScene(const SceneDesc& desc)
{
    if (IsRecording())
        Record("Sdk.CreateScene(" + Describe(desc) + ")");
    if (!desc.IsValid())
    {
        KIT_ERROR(*this, kErrorInvalidParameter, "Sdk::CreateScene: invalid scene description");
        return nullptr;
    }
    Scene* scene = new Scene(*this, desc);
    m_Scenes.push_back(scene);
    return scene;
}

// Looks the scene up by address first, so a scene of another Sdk is reported and not deleted.
// Name() is read only after that check has passed.
void Sdk::ReleaseScene(Scene& scene, SceneRelease release)
{
    auto found = std::find(m_Scenes.begin(), m_Scenes.end(), &scene);
    if (found == m_Scenes.end())
    {
        KIT_ERROR(*this, kErrorInvalidOperation, "Sdk::ReleaseScene: the scene is not one of this SDK's");
        return;
    }
    if (IsRecording())
        Record(std::string("Sdk.ReleaseScene(") + scene.Name() + ")");
    m_Scenes.erase(found);
    // Held here while the scene goes: its world uses the pools to the end.
    std::unique_ptr<btSoftBodyRigidBodyCollisionConfiguration> configuration;
    // Takes the configuration out of the scene before the delete, which would otherwise destroy it
    // along with the scene.
    if (release == SceneRelease::kKeepPoolsForNextScene)
        configuration = std::move(scene.GetBullet().configuration);
    delete &scene;
    // Has to follow the delete: only then has the scene returned its pool elements, which
    // KeepSpareConfiguration checks for.
    if (configuration != nullptr)
        KeepSpareConfiguration(configuration.release());
}

// A refused value leaves the old one in place. An accepted one reaches the existing scenes before
// the call returns.
bool Sdk::SetParameter(Parameter parameter, float value)
{
    const uint32_t index = uint32_t(parameter);
    if (IsRecording())
        Record("Sdk.SetParameter(" + std::to_string(index) + ", " + FormatFloat(value) + ")");
    // The bound is tested first so that m_ParameterKnown is never read past its end.
    if (index >= 99 || !m_ParameterKnown[index])
    {
        KIT_ERROR(*this, kErrorInvalidParameter,
                  "Sdk::SetParameter: unknown parameter " + std::to_string(index));
        return false;
    }
    bool valid = std::isfinite(value);
    switch (parameter)
    {
    case Parameter::kSkinWidth:
    case Parameter::kDefaultSleepLinearVelocitySquared:
    case Parameter::kDefaultSleepAngularVelocitySquared:
    case Parameter::kCCDEpsilon:
        valid = valid && value >= 0.0f;
        break;
    case Parameter::kMaxAngularVelocity:
        valid = valid && value > 0.0f;
        break;
    // The remaining parameters only need to be finite. The bounce threshold, for one, is negative
    // by default.
    default:
        break;
    }
    if (!valid)
    {
        KIT_ERROR(*this, kErrorInvalidParameter,
                  std::string("Sdk::SetParameter: value out of range for the ") + ParameterName(parameter));
        return false;
    }
    m_Parameters[index] = value;
    RefreshSceneParameters();
    return true;
}

// An unknown parameter also reads as 0, so the result alone can't tell it from a parameter whose
// value is 0, such as continuous collision detection at its default.
float Sdk::GetParameter(Parameter parameter) const
{
    const uint32_t index = uint32_t(parameter);
    return index < 99 && m_ParameterKnown[index] ? m_Parameters[index] : 0.0f;
}

void Sdk::RefreshSceneParameters()
{
    for (Scene* scene : m_Scenes)
        scene->RefreshParameters();
}

// Copies points and indices into the skeleton, so the caller's arrays may go after the call. The
// skeleton is allocated only once all checks have passed, so the early returns have nothing to
// delete.
CCDSkeleton* Sdk::CreateCCDSkeleton(const SimpleTriangleMesh& mesh)
{
    if (IsRecording())
        Record("Sdk.CreateCCDSkeleton(" + std::to_string(mesh.numVertices) + " points, " +
               std::to_string(mesh.numTriangles) + " triangles)");
    if (!mesh.IsValid())
    {
        KIT_ERROR(*this, kErrorInvalidParameter, "Sdk::CreateCCDSkeleton: invalid mesh");
        return nullptr;
    }
    std::vector<Vec3> points(mesh.numVertices);
    const char* pointBytes = static_cast<const char*>(mesh.points);
    for (uint32_t i = 0; i < mesh.numVertices; ++i)
    {
        // The stride is in bytes: at 16 bytes, point 3 starts at byte 48. Widening to size_t first
        // keeps the product from wrapping at 32 bits on large meshes.
        const float* p = reinterpret_cast<const float*>(pointBytes + size_t(i) * mesh.pointStrideBytes);
        points[i] = Vec3{p[0], p[1], p[2]};
        if (!IsInRange(points[i]))
        {
            KIT_ERROR(*this, kErrorInvalidParameter,
                      "Sdk::CreateCCDSkeleton: a point is not finite or out of range");
            return nullptr;
        }
    }
    std::vector<uint32_t> indices(size_t(mesh.numTriangles) * 3);
    const char* triangleBytes = static_cast<const char*>(mesh.triangles);
    // Starts huge so that the first real plane replaces it. anyPlane records whether that
    // happened.
    float inscribed = 3.4028235e38f;
    bool anyPlane = false;
    for (uint32_t t = 0; t < mesh.numTriangles; ++t)
    {
        const uint32_t* tri =
            reinterpret_cast<const uint32_t*>(triangleBytes + size_t(t) * mesh.triangleStrideBytes);
        for (int k = 0; k < 3; ++k)
        {
            if (tri[k] >= mesh.numVertices)
            {
                KIT_ERROR(*this, kErrorInvalidParameter,
                          "Sdk::CreateCCDSkeleton: a triangle index is out of range");
                return nullptr;
            }
            indices[size_t(t) * 3 + k] = tri[k];
        }
        btVector3 a = ToBullet(points[tri[0]]), b = ToBullet(points[tri[1]]), c = ToBullet(points[tri[2]]);
        btVector3 normal = (b - a).cross(c - a);
        // The cross product's length is twice the triangle's area, so this skips slivers with no
        // usable normal. They don't affect the radius, but their indices stay in the skeleton.
        if (normal.length2() <= btScalar(1e-20))
            continue;
        normal.normalize();
        // Distance from the local origin to the triangle's plane; the absolute value makes winding
        // irrelevant. The smallest one wins: a box with half sizes 1, 0.5 and 2 around the origin
        // gives 0.5. An origin lying on a face's plane gives 0.
        inscribed = std::min(inscribed, float(std::fabs(normal.dot(a))));
        anyPlane = true;
    }
    if (!anyPlane)
    {
        KIT_ERROR(*this, kErrorInvalidParameter, "Sdk::CreateCCDSkeleton: every triangle is degenerate");
        return nullptr;
    }
    CCDSkeleton* skeleton = new CCDSkeleton();
    skeleton->m_Points = std::move(points);
    skeleton->m_Indices = std::move(indices);
    skeleton->m_InscribedRadius = inscribed;
    m_Skeletons.push_back(skeleton);
    return skeleton;
}

// A skeleton still referenced is parked in m_ReleasedSkeletons instead of deleted. It has left
// m_Skeletons by then, so releasing it a second time is reported as an error.
void Sdk::ReleaseCCDSkeleton(CCDSkeleton& skeleton)
{
    auto found = std::find(m_Skeletons.begin(), m_Skeletons.end(), &skeleton);
    if (found == m_Skeletons.end())
    {
        KIT_ERROR(*this, kErrorInvalidOperation,
                  "Sdk::ReleaseCCDSkeleton: the skeleton is not one of this SDK's");
        return;
    }
    if (IsRecording())
        Record("Sdk.ReleaseCCDSkeleton()");
    m_Skeletons.erase(found);
    if (skeleton.m_References == 0)
        delete &skeleton;
    else
        m_ReleasedSkeletons.push_back(&skeleton);
}

void Sdk::DropSkeletonReference(CCDSkeleton* skeleton)
{
    // The count is tested before the decrement, so a surplus call can't push it below zero.
    if (skeleton == nullptr || skeleton->m_References == 0)
        return;
    if (--skeleton->m_References > 0)
        return;
    // Reaching zero deletes only a skeleton that was already released; otherwise it stays
    // available in m_Skeletons. With two references at release, the first drop leaves one and the
    // second deletes it.
    auto released = std::find(m_ReleasedSkeletons.begin(), m_ReleasedSkeletons.end(), skeleton);
    if (released != m_ReleasedSkeletons.end())
    {
        m_ReleasedSkeletons.erase(released);
        delete skeleton;
    }
}

// Recording ---------------------------------------------------------------------------------------------
std::string FormatFloat(float value)
{
    // Nine significant digits are enough to read back exactly the same float, so 0.1f is written
    // as 0.100000001.
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

std::string FormatVec(const Vec3& v)
{
    std::string text;
    text.reserve(48);
    text += '(';
    text += FormatFloat(v.x);
    text += ", ";
    text += FormatFloat(v.y);
    text += ", ";
    text += FormatFloat(v.z);
    text += ')';
    return text;
}

// Writes the three rows of the basis and then the translation. The identity pose gives "[(1, 0, 0)
// (0, 1, 0) (0, 0, 1) (0, 0, 0)]".
std::string FormatPose(const Mat34& pose)
{
    std::string text = "[";
    for (int r = 0; r < 3; ++r)
    {
        text += r == 0 ? "(" : " (";
        for (int c = 0; c < 3; ++c)
        {
            if (c > 0)
                text += ", ";
            text += FormatFloat(pose.M.m[r][c]);
        }
        text += ")";
    }
    text += ' ';
    text += FormatVec(pose.t);
    text += ']';
    return text;
}

namespace
{
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}
} // namespace

// GetType() picks the downcast, so it must match the object's real class. Each case leaves its
// brace open, and the common fields at the end close it. Types without a case are written by
// number.
std::string Describe(const ShapeDesc& desc)
{
    std::string text;
    switch (desc.GetType())
    {
    case ShapeType::kBox:
        text = "BoxShapeDesc{dimensions " + FormatVec(static_cast<const BoxShapeDesc&>(desc).dimensions);
        break;
    case ShapeType::kSphere:
        text = "SphereShapeDesc{radius " + FormatFloat(static_cast<const SphereShapeDesc&>(desc).radius);
        break;
    case ShapeType::kCapsule:
    {
        const auto& capsule = static_cast<const CapsuleShapeDesc&>(desc);
        text = "CapsuleShapeDesc{radius " + FormatFloat(capsule.radius) + ", height " +
               FormatFloat(capsule.height) + ", flags " + Hex(capsule.flags);
        break;
    }
    case ShapeType::kPlane:
    {
        const auto& plane = static_cast<const PlaneShapeDesc&>(desc);
        text = "PlaneShapeDesc{normal " + FormatVec(plane.normal) + ", d " + FormatFloat(plane.d);
        break;
    }
    default:
        text = "ShapeDesc{type " + std::to_string(uint32_t(desc.GetType()));
        break;
    }
    // The skeleton appears only as present or absent, since its address would differ from run to
    // run.
    return text + ", pose " + FormatPose(desc.localPose) + ", flags " + Hex(desc.shapeFlags) + ", group " +
           std::to_string(desc.group) + ", material " + std::to_string(desc.materialIndex) + ", skeleton " +
           (desc.ccdSkeleton != nullptr ? "yes" : "none") + ", density " + FormatFloat(desc.density) +
           ", mass " + FormatFloat(desc.mass) + ", skin width " + FormatFloat(desc.skinWidth) + "}";
}

std::string Describe(const BodyDesc& desc)
{
    const Vec3& inertia = desc.massSpaceInertia;
    return "BodyDesc{mass pose " + FormatPose(desc.massLocalPose) + ", inertia " + FormatVec(inertia) +
           ", mass " + FormatFloat(desc.mass) + ", velocity " + FormatVec(desc.linearVelocity) +
           ", angular velocity " + FormatVec(desc.angularVelocity) + ", wake counter " +
           FormatFloat(desc.wakeUpCounter) + ", damping " + FormatFloat(desc.linearDamping) +
           ", angular damping " + FormatFloat(desc.angularDamping) + ", max angular velocity " +
           FormatFloat(desc.maxAngularVelocity) + ", CCD threshold " + FormatFloat(desc.CCDMotionThreshold) +
           ", flags " + Hex(desc.flags) + ", sleep velocities " + FormatFloat(desc.sleepLinearVelocity) +
           ", " + FormatFloat(desc.sleepAngularVelocity) + ", solver iterations " +
           std::to_string(desc.solverIterationCount) + ", sleep energy " +
           FormatFloat(desc.sleepEnergyThreshold) + ", sleep damping " + FormatFloat(desc.sleepDamping) +
           ", contact report threshold " + FormatFloat(desc.contactReportThreshold) + "}";
}

// A missing body or a null entry in the shape list is written as a word, so an incomplete
// description can still be printed.
std::string Describe(const ActorDesc& desc)
{
    std::string text = "ActorDesc{pose " + FormatPose(desc.globalPose) + ", body " +
                       (desc.body != nullptr ? Describe(*desc.body) : std::string("none")) + ", density " +
                       FormatFloat(desc.density) + ", flags " + Hex(desc.flags) + ", group " +
                       std::to_string(desc.group) + ", shapes [";
    for (size_t i = 0; i < desc.shapes.size(); ++i)
        text += (i == 0 ? "" : ", ") +
                (desc.shapes[i] != nullptr ? Describe(*desc.shapes[i]) : std::string("null"));
    return text + "]}";
}

std::string Describe(const MaterialDesc& desc)
{
    return "MaterialDesc{friction " + FormatFloat(desc.dynamicFriction) + ", static " +
           FormatFloat(desc.staticFriction) + ", restitution " + FormatFloat(desc.restitution) +
           ", friction V " + FormatFloat(desc.dynamicFrictionV) + ", static V " +
           FormatFloat(desc.staticFrictionV) + ", anisotropy " + FormatVec(desc.dirOfAnisotropy) +
           ", flags " + Hex(desc.flags) + ", combine " + std::to_string(desc.frictionCombineMode) + ", " +
           std::to_string(desc.restitutionCombineMode) + "}";
}

std::string Describe(const SceneDesc& desc)
{
    return "SceneDesc{gravity " + FormatVec(desc.gravity) + ", max timestep " +
           FormatFloat(desc.maxTimestep) + ", max iterations " + std::to_string(desc.maxIter) + ", method " +
           std::to_string(uint32_t(desc.timeStepMethod)) + ", flags " + Hex(desc.flags) + "}";
}
} // namespace PhysicsKit
