#pragma once

// The process-wide slots through which the core reaches the optional modules. A module installs its
// implementation when it starts and clears the slot when it stops; an empty slot means the module is
// absent, and callers skip the work or take their fallback. Slots are plain pointers written on the
// main thread outside the frames that read them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Object;
class Animation;
class Component;
struct ScriptingObject;
class AudioClip;
class AudioCustomFilter;
struct MovieAudioSource;
class WWW;

// The interfaces' operations are declared with their modules.
// A rigid body's state as networking and audio exchange it.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};
namespace PhysicsKit
{
class Stream;
struct HeightFieldDesc;
} // namespace PhysicsKit
class MemoryStream;
class Matrix4x4f;
// The renderer scene's node (pointer-aligned; the renderer scene checks it).
struct SceneNode;

// The 3D module as the rest of the engine reaches it. Kit meshes and height fields are opaque here.
class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // The body's position, rotation, velocity and angular velocity, set in this order; nothing for a
    // component that is no rigid body.
    virtual void SetRigidbodyState(Component& /*rigidbody*/, const RigidbodyState& /*state*/) {}
    // False, with the state untouched, for a component that is no rigid body.
    virtual bool GetRigidbodyState(Component& /*rigidbody*/, RigidbodyState& /*state*/) { return false; }
    virtual Vector3f GetRigidbodyVelocity(Component& /*rigidbody*/) { return Vector3f(0.0f, 0.0f, 0.0f); }
    // The physics settings' gravity.
    virtual Vector3f GetGravity() { return Vector3f(0.0f, 0.0f, 0.0f); }
    // A kit convex or triangle mesh read from cooked bytes; null for a bad stream.
    virtual void* CreateNxMesh(bool /*convex*/, const PhysicsKit::Stream& /*stream*/) { return nullptr; }
    virtual void ReleaseNxTriangleMesh(void* /*mesh*/) {}
    virtual void ReleaseNxConvexMesh(void* /*mesh*/) {}
    // Sets a capsule collider's height.
    virtual void SetCapsuleHeight(Component& /*capsuleCollider*/, float /*height*/) {}
    // The managed collision that a script's "OnCollisionEnter", "OnCollisionStay" or "OnCollisionExit"
    // receives for one contact report's collision record; null until the physics module provides it.
    virtual ScriptingObject* CreateScriptCollision(void* /*collisionRecord*/) { return nullptr; }
    // The instance ID of a collider's physic material; 0 for none or a component that is no collider.
    virtual int GetColliderMaterialID(Component& /*collider*/) { return 0; }
    // The mesh instance ID of a mesh collider; 0 for anything else.
    virtual int GetMeshColliderMeshID(Component& /*meshCollider*/) { return 0; }
    // Cooks the mesh's collision data into the stream (the matrix applied for a non-zero transform type,
    // bit 4 of which flips the winding); false when it cannot be cooked.
    virtual bool CookMesh(Object& /*mesh*/, bool /*convex*/, const Matrix4x4f& /*matrix*/, int /*transformType*/,
                          MemoryStream& /*stream*/)
    {
        return false;
    }
    // Cooks and makes the kit mesh; null when cooking failed.
    virtual void* CookAndCreateNxMesh(Object& /*mesh*/, bool /*convex*/, const Matrix4x4f& /*matrix*/,
                                      int /*transformType*/)
    {
        return nullptr;
    }
    // A new stream the caller owns (ReleaseStream), empty when cooking failed.
    virtual MemoryStream* CookMeshToStream(Object& /*mesh*/, bool /*convex*/) { return nullptr; }
    virtual void ReleaseStream(MemoryStream* /*stream*/) {}
    // A kit mesh from a stream that CookMeshToStream made (the meshes' loading-thread cooking); null for an
    // empty or bad stream.
    virtual void* CreateNxMesh(bool /*convex*/, MemoryStream& /*stream*/) { return nullptr; }
    virtual void ReleaseNxHeightField(void* /*heightField*/) {}
    virtual void* CreateNxHeightField(const PhysicsKit::HeightFieldDesc& /*desc*/) { return nullptr; }
    // A skinned cloth's vertices from its skinned mesh; nothing until cloth exists.
    virtual void SetSkinnedClothVertices(Object& /*skinnedCloth*/, const void* /*positions*/, const void* /*normals*/,
                                         const void* /*tangents*/, int /*stride*/)
    {
    }
};
// One hit of the ray-cast service: the point, the surface normal, the hit collider's instance ID and its
// rigid body's (the collider's again when it has none).
struct RaycastServiceHit
{
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID = 0;
    int bodyInstanceID = 0;
};
// A batch hit: the index of its segment in the batch, then the hit.
struct BatchedRaycastHit
{
    uint32_t segmentIndex = 0;
    RaycastServiceHit hit;
};
struct SegmentBatchElement;
struct Ray;
// Ray casts for systems outside physics (lens flares, particle collision).
class IRaycast
{
public:
    virtual ~IRaycast() = default;
    // The nearest non-trigger hit of each segment against the shapes in `layerMask` (static shapes only
    // when asked), written to `hits` in segment order (room for `count` entries); returns the number
    // written. Safe from several threads at once.
    virtual size_t BatchRaycast(const SegmentBatchElement* /*segments*/, size_t /*count*/,
                                BatchedRaycastHit* /*hits*/, uint32_t /*layerMask*/, bool /*staticOnly*/)
    {
        return 0;
    }
    // The closest hit along the ray (unit direction) within `maxDistance`. Main thread only.
    virtual bool Raycast(const Ray& /*ray*/, uint32_t /*layerMask*/, RaycastServiceHit& /*hit*/,
                         float /*maxDistance*/)
    {
        return false;
    }
};
// The terrain module as culling calls it; both operations do nothing until the terrain module overrides
// them.
class ITerrainManager
{
public:
    virtual ~ITerrainManager() = default;
    // Culls every terrain for a camera with this culling mask (before the camera's renderers are culled).
    virtual void CullAllTerrains(uint32_t /*cullingMask*/) {}
    // Appends the terrain renderers that join the camera's culling: their scene nodes and world bounds.
    virtual void AddDetailPatchesToCulling(DynamicArray<SceneNode, alignof(void*)>& /*nodes*/,
                                           DynamicArray<AABB>& /*bounds*/)
    {
    }
};
// The audio module as the player loop and the player's life cycle call it; every operation does nothing
// until the audio module overrides it.
class IAudio
{
public:
    virtual ~IAudio() = default;

    // Pauses (true) or resumes (false) all playing sound.
    virtual void SetPause(bool /*pause*/) {}
    // Once per fixed step, before the fixed-update behaviours.
    virtual void FixedUpdate() {}
    // Once per frame, after the late-update behaviours.
    virtual void Update() {}
    // Video textures: stopped at quit, updated every rendered frame, paused with the player.
    virtual void StopVideoTextures() {}
    virtual void UpdateVideoTextures() {}
    virtual void PauseVideoTextures() {}
    // Clips made from a web request (audio type 0: from the URL's extension) or from a movie's audio;
    // null when the clip cannot be set up. No caller in the engine yet.
    virtual AudioClip* CreateAudioClipFromWWW(WWW& /*request*/, bool /*threeD*/, bool /*stream*/,
                                              bool /*keepCompressed*/, int /*audioType*/)
    {
        return nullptr;
    }
    virtual AudioClip* CreateAudioClipFromMovie(MovieAudioSource& /*movie*/) { return nullptr; }
    // Whether a web download of this file extension can become a clip.
    virtual bool IsFormatSupported(const char* /*extension*/) { return false; }

    // Script audio filters: the custom filter that runs a script behaviour's OnAudioFilterRead, and its
    // signal-processing unit (opaque here). Without the audio module's overrides no filter is made.
    virtual void* GetOrCreateFilterDSP(AudioCustomFilter& /*filter*/) { return nullptr; }
    virtual AudioCustomFilter* CreateAudioCustomFilter(Object& /*behaviour*/) { return nullptr; }
    virtual void* GetFilterDSP(AudioCustomFilter& /*filter*/) { return nullptr; }
    virtual void SetDSPBypass(void* /*dsp*/, bool /*bypass*/) {}
    // Applies the project's audio settings again (volume, 3D settings; a speaker-mode change rebuilds
    // the audio system).
    virtual void ReapplyAudioSettings() {}
    // The behaviour's destruction destroys its filter.
    virtual void DestroyAudioCustomFilter(AudioCustomFilter* /*filter*/) {}
};
// The 2D physics module as the player loop reaches it: one world step inside each fixed step, and the
// per-frame pose interpolation after the fixed-step loop; and as the scripting bridge reaches it, the
// managed argument of a 2D collision message.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    virtual void FixedUpdate() = 0;
    virtual void DynamicUpdate() = 0;
    // The managed collision that a script's "OnCollisionEnter2D", "OnCollisionStay2D" or
    // "OnCollisionExit2D" receives for one contact record of the 2D contact report; null until the 2D
    // module provides it.
    virtual ScriptingObject* Collision2DToManaged(void* /*contactRecord*/) { return nullptr; }
};
// One skinned renderer's bone matrices to compute from an animator's skeleton pose: destination[i] :=
// rootMatrix x (world matrix of skeleton bone skeletonIndices[i]) x bindPoses[i] (no bind pose when
// bindPoses is null), for boneCount bones.
struct SkeletonPoseRequest
{
    const void* skeletonPose = nullptr;
    const uint16_t* skeletonIndices = nullptr;
    Matrix4x4f rootMatrix;
    int32_t boneCount = 0;
    const Matrix4x4f* bindPoses = nullptr;
    Matrix4x4f* destination = nullptr;
};

// The skeletal animation module as the skinned renderers use it. The answers here are those of a player
// without the module: no poses, no bindings, no job.
class IAnimation
{
public:
    virtual ~IAnimation() = default;

    // The animator's current skeleton pose, or null.
    virtual const void* GetSkeletonPose(Object& /*animator*/) { return nullptr; }
    // The world matrices of the given skeleton bones (bind poses are the caller's).
    virtual bool CalculateSkinMatrices(Object& /*animator*/, const uint16_t* /*skeletonIndices*/, int /*count*/,
                                       Matrix4x4f* /*out*/)
    {
        return false;
    }
    // A job function taking a SkeletonPoseRequest* as its user data, or null.
    using SkinMatricesJobFunction = void* (*)(void* request);
    virtual SkinMatricesJobFunction GetSkinMatricesJobFunction() { return nullptr; }
    // outIndices[i] := the skeleton index of the bone whose name hash is boneNameHashes[i].
    virtual bool BindBonesToSkeleton(Object& /*animator*/, const uint32_t* /*boneNameHashes*/, int /*count*/,
                                     uint16_t* /*outIndices*/)
    {
        return false;
    }
    // Listeners of an animator's events; kind 3 = its skeleton binding became invalid.
    enum
    {
        kAnimatorEventSkeletonInvalid = 3
    };
    using AnimatorEventCallback = void (*)(void* userData, Object& animator, int kind);
    virtual void AddAnimatorEventCallback(Object& /*animator*/, AnimatorEventCallback, void* /*userData*/) {}
    virtual void RemoveAnimatorEventCallback(Object& /*animator*/, AnimatorEventCallback, void* /*userData*/) {}
};
// One state of a legacy Animation as network views send it: 12 bytes.
struct AnimationStateForNetwork
{
    bool enabled;
    float weight;
    float time;
};
static_assert(sizeof(AnimationStateForNetwork) == 12);

// Reads and writes the states of a legacy Animation for state synchronisation. The record loops stop at
// the number of states, whatever count the caller passes.
class IAnimationStateNetworkProvider
{
public:
    virtual int GetStateCount(Animation& animation) = 0;
    virtual void GetStates(Animation& animation, AnimationStateForNetwork* states, int count) = 0;
    virtual void SetStates(Animation& animation, const AnimationStateForNetwork* states, int count) = 0;

protected:
    ~IAnimationStateNetworkProvider() = default;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* raycast);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* terrainManager);
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* physics2D);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);
IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);

// Active colour space.
enum ColorSpace : int
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1,
};

// -1 before the PlayerSettings exist; the PlayerSettings setting when the graphics device supports
// linear rendering; else gamma.
int GetActiveColorSpace();
// The PlayerSettings' colour-space setting, installed by the PlayerSettings class.
typedef int (*ColorSpaceSettingReader)(Object& playerSettings);
void SetColorSpaceSettingReader(ColorSpaceSettingReader reader);
ColorSpaceSettingReader GetColorSpaceSettingReader();
// Whether the graphics device supports linear rendering, installed by the graphics device layer.
typedef bool (*LinearRenderingSupportQuery)();
void SetLinearRenderingSupportQuery(LinearRenderingSupportQuery query);
LinearRenderingSupportQuery GetLinearRenderingSupportQuery();

// One segment of a batch ray cast: a tag and the segment's end points (28 bytes).
struct SegmentBatchElement
{
    int32_t tag;
    float start[3];
    float end[3];
};
static_assert(sizeof(SegmentBatchElement) == 28);

struct MinMaxBounds
{
    float min[3];
    float max[3];
};

struct CenterExtentBox
{
    float center[3];
    float extents[3];
};

// The box holding both end points of every element; an empty batch gives min +inf, max -inf.
MinMaxBounds ComputeSegmentBatchBounds(const SegmentBatchElement* batch, size_t count);
// The segment's own box against each box in order, touching counts as overlapping; false for none.
bool SegmentBoxOverlapsAny(const SegmentBatchElement& element, const CenterExtentBox* boxes, size_t count);
// The centre/extent box of a segment.
CenterExtentBox SegmentBox(const SegmentBatchElement& element);
