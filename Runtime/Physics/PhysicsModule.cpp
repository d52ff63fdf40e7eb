/*
 * Brings the 3D physics kit up and down, keeps its handles in one static state and gives the
 * engine two service objects, one for raycasts and one for everything else. Startup creates the
 * services, the kit, mesh cooking and the scenes, then fills the player-loop slots; shutdown goes
 * the other way, so that whatever depends on a scene lets go before the scene does, and the scenes
 * go before the kit. The loop hooks hold no logic of their own: they look up the manager on each
 * call and forward to it. Cloth scenes sit in a pool that is sized along with the main scene but
 * filled on demand. A kit that could not be created shows as a null sdk pointer.
 */
#include "Runtime/Physics/PhysicsModule.h"

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Joint.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/KitCallbacks.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsRaycastService.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/RaycastCollider.h"
#include "Runtime/Physics/SkinnedCloth.h"
#include "Runtime/Physics/SkinnedClothHook.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"

namespace
{
// The engine's view of the 3D module: rigid-body state, gravity, capsule heights, collider materials and
// the managed collisions of the collision messages.
class PhysicsModule : public IPhysics
{
public:
    // Writes the pose first and the velocities after it, each through the body's own setters. A
    // component that is not a Rigidbody is ignored without a message.
    void SetRigidbodyState(Component& component, const RigidbodyState& state) override
    {
        Rigidbody* body = ObjectDynamicCast<Rigidbody>(&component);
        if (body == nullptr)
            return;
        body->SetPosition(state.position);
        body->SetRotation(state.rotation);
        body->SetVelocity(state.velocity);
        body->SetAngularVelocity(state.angularVelocity);
    }
    // On false the state is left as the caller passed it, so it must not be read without checking
    // the result.
    bool GetRigidbodyState(Component& component, RigidbodyState& state) override
    {
        Rigidbody* body = ObjectDynamicCast<Rigidbody>(&component);
        if (body == nullptr)
            return false;
        state.position = body->GetPosition();
        state.rotation = body->GetRotation();
        state.velocity = body->GetVelocity();
        state.angularVelocity = body->GetAngularVelocity();
        return true;
    }
    // A component of another class gives zero, which the caller cannot tell from a body at rest.
    Vector3f GetRigidbodyVelocity(Component& component) override
    {
        Rigidbody* body = ObjectDynamicCast<Rigidbody>(&component);
        return body != nullptr ? body->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
    }
    Vector3f GetGravity() override
    {
        PhysicsManager* manager = GetPhysicsManager();
        return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, 0.0f, 0.0f);
    }
    // The result is an untyped kit mesh, so the caller has to remember the convex flag: a mesh
    // made with true goes back through ReleaseNxConvexMesh, one made with false through
    // ReleaseNxTriangleMesh. Null without a kit.
    void* CreateNxMesh(bool convex, const PhysicsKit::Stream& stream) override
    {
        PhysicsKit::Sdk* sdk = GetPhysicsSDK();
        if (sdk == nullptr)
            return nullptr;
        return convex ? static_cast<void*>(sdk->CreateConvexMesh(stream))
                      : static_cast<void*>(sdk->CreateTriangleMesh(stream));
    }
    void* CreateNxMesh(bool convex, MemoryStream& stream) override
    {
        // The cast selects the overload above. Without it the argument would match this overload
        // exactly and the call would recurse without end.
        return CreateNxMesh(convex, static_cast<const PhysicsKit::Stream&>(stream));
    }
    void ReleaseNxTriangleMesh(void* mesh) override
    {
        // The cast back from void* is unchecked, so the pointer must come from CreateNxMesh with
        // convex false. Once the kit is gone the call does nothing.
        if (mesh != nullptr && GetPhysicsSDK() != nullptr)
            GetPhysicsSDK()->ReleaseTriangleMesh(*static_cast<PhysicsKit::TriangleMesh*>(mesh));
    }
    void ReleaseNxConvexMesh(void* mesh) override
    {
        if (mesh != nullptr && GetPhysicsSDK() != nullptr)
            GetPhysicsSDK()->ReleaseConvexMesh(*static_cast<PhysicsKit::ConvexMesh*>(mesh));
    }
    void SetCapsuleHeight(Component& component, float height) override
    {
        if (CapsuleCollider* capsule = ObjectDynamicCast<CapsuleCollider>(&component))
            capsule->SetHeight(height);
    }
    ScriptingObject* CreateScriptCollision(void* collisionRecord) override
    {
        // The record arrives untyped and is cast unchecked: it must point to a CollisionRecord.
        // Null gives null.
        return collisionRecord != nullptr
                   ? Collider::CreateScriptCollision(*static_cast<const CollisionRecord*>(collisionRecord))
                   : nullptr;
    }
    int GetColliderMaterialID(Component& component) override
    {
        // An instance ID of 0 stands for a component that is not a collider.
        Collider* collider = ObjectDynamicCast<Collider>(&component);
        return collider != nullptr ? collider->GetMaterialInstanceID() : 0;
    }
    int GetMeshColliderMeshID(Component& component) override
    {
        MeshCollider* collider = ObjectDynamicCast<MeshCollider>(&component);
        return collider != nullptr ? collider->GetSharedMesh().GetInstanceID() : 0;
    }
    bool CookMesh(Object& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                  MemoryStream& stream) override
    {
        return CookMeshObject(mesh, convex, matrix, transformType, stream);
    }
    // Cooks into a temporary stream and builds the kit mesh from it. Null means that either
    // cooking or creation failed. The caller owns the mesh and releases it by the call that
    // matches the convex flag.
    void* CookAndCreateNxMesh(Object& mesh, bool convex, const Matrix4x4f& matrix, int transformType) override
    {
        MemoryStream* stream = KAVRA_NEW(MemoryStream, kMemPhysics)(0u);
        void* made = nullptr;
        if (CookMeshObject(mesh, convex, matrix, transformType, *stream))
            made = CreateNxMesh(convex, *stream);
        // Deleted only after CreateNxMesh has read it, and on the failure path as well.
        KAVRA_DELETE(stream, kMemPhysics);
        return made;
    }
    // Cooks with an identity matrix, so the data stays in the mesh's own space. The caller gets a
    // stream whether or not cooking worked, and hands it back through ReleaseStream.
    MemoryStream* CookMeshToStream(Object& mesh, bool convex) override
    {
        MemoryStream* stream = KAVRA_NEW(MemoryStream, kMemPhysics)(0u);
        Matrix4x4f identity;
        identity.SetIdentity();
        if (!CookMeshObject(mesh, convex, identity, 0, *stream))
        {
            // An empty stream on failure.
            KAVRA_DELETE(stream, kMemPhysics);
            // A new object, so nothing a failed cook may already have written reaches the caller.
            stream = KAVRA_NEW(MemoryStream, kMemPhysics)(0u);
        }
        return stream;
    }
    // Frees under the same memory label that CookMeshToStream allocates with.
    void ReleaseStream(MemoryStream* stream) override
    {
        if (stream != nullptr)
            KAVRA_DELETE(stream, kMemPhysics);
    }
    void ReleaseNxHeightField(void* heightField) override
    {
        if (heightField != nullptr && GetPhysicsSDK() != nullptr)
            GetPhysicsSDK()->ReleaseHeightField(*static_cast<PhysicsKit::HeightField*>(heightField));
    }
    void* CreateNxHeightField(const PhysicsKit::HeightFieldDesc& desc) override
    {
        return GetPhysicsSDK() != nullptr ? GetPhysicsSDK()->CreateHeightField(desc) : nullptr;
    }
    // The skinned cloth's own hand-off; dropped until the skinned cloth installs it.
    void SetSkinnedClothVertices(Object& skinnedCloth, const void* positions, const void* normals,
                                 const void* tangents, int stride) override
    {
        if (SkinnedClothVerticesHandler handler = GetSkinnedClothVerticesHandler())
            handler(skinnedCloth, positions, normals, tangents, stride);
    }

private:
    // Extracts the mesh's collision data through the mesh source and cooks it.
    static bool CookMeshObject(Object& mesh, bool convex, const Matrix4x4f& matrix, int transformType,
                               MemoryStream& stream)
    {
        // Three stages, each ending the work on failure: the installed reader fills the source,
        // the extraction turns it into collision data, and the cooking writes the stream. Only the
        // last stage is given the stream, so a failure in the first two leaves it as it was. With
        // no reader installed nothing can be cooked.
        CollisionMeshSourceReader reader = GetCollisionMeshSourceReader();
        MeshCollisionSource source;
        if (reader == nullptr || !reader(mesh, source))
            return false;
        CollisionMeshData data;
        if (!ExtractCollisionMesh(source, data))
            return false;
        return CookCollisionData(data, convex, matrix, transformType, stream);
    }
};

// The handles behind the accessors at the end. The pointers are plain, so the order of release is
// kept by hand in CleanupPhysicsModule.
struct PhysicsState
{
    PhysicsKit::Sdk* sdk = nullptr;
    PhysicsKit::Scene* scene = nullptr;
    // Made once and kept while the main scene is released and created again; only the module's
    // shutdown releases it.
    PhysicsKit::Scene* holdingScene = nullptr;
    PhysicsModule* module = nullptr;
    PhysXRaycast* raycast = nullptr;
    // A null entry is a free slot whose scene has not been made yet or has been released, so code
    // that walks the pool has to test each entry.
    std::vector<PhysicsKit::Scene*> clothScenes;
};

PhysicsState s_State;
// Read once, when the kit is created. It lies outside PhysicsState because it is set before there
// is a kit.
PhysicsKit::SdkMode s_SdkMode = PhysicsKit::SdkMode::kSimulating;

// Contact-report flags of the actor groups: 0 none, 1 enter and exit, 2 enter, exit and stay.
constexpr uint32_t kActorGroupReportFlags[3] = {
    0, PhysicsKit::kNotifyOnStartTouch | PhysicsKit::kNotifyOnEndTouch,
    PhysicsKit::kNotifyOnStartTouch | PhysicsKit::kNotifyOnEndTouch | PhysicsKit::kNotifyOnTouch};

// The manager is looked up on every call, as the hook is installed whether or not a manager
// exists; without one the call does nothing. The hooks below work the same way.
void FirstFixedUpdateHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->FirstFixedUpdate();
}

void FixedUpdateHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->FixedUpdate();
}

void InterpolateHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->Interpolate();
}

void SimulateZeroTimeHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->SimulateZeroTime();
}

void BeforeRenderHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->BeforeRender();
}

// Registered on the global scene-unload callback rather than in the slot table, so startup and
// shutdown handle it apart from the others.
void RebuildSceneIfEmptyHook()
{
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RebuildSceneIfEmpty();
}

struct HookRow
{
    PlayerLoopSlot slot;
    PlayerLoopCallback hook;
};

// Startup and shutdown both walk this table, so a row added here is installed and removed with no
// further change.
constexpr HookRow kHooks[] = {
    {kPhysicsResetInterpolatedPoses, &FirstFixedUpdateHook}, {kPhysicsFixedUpdate, &FixedUpdateHook},
    {kPhysicsInterpolate, &InterpolateHook},                 {kPhysicsWhileTimeStopped, &SimulateZeroTimeHook},
    {kPhysicsFrameJobs, &BeforeRenderHook},
};

// Materials lose their kit material before the scene that holds it goes.
void DetachPhysicMaterials()
{
    std::vector<Object*> objects;
    Object::FindAllDerivedObjects(PhysicMaterial::kClassID, &objects, false);
    for (Object* object : objects)
    {
        PhysicMaterial& material = static_cast<PhysicMaterial&>(*object);
        material.ReleaseMainThreadResources();
    }
}
} // namespace

// The rows pass, in order, the class's register, initialize and cleanup functions, with the third
// of the four places null throughout. A class without its own initialize or cleanup gets null
// there, as BoxCollider does although its base Collider has both. Only function pointers are
// handed over, so no kit is needed yet.
void RegisterPhysicsModule()
{
    SetModuleClassCallbacks(Rigidbody::kClassID, ClassCallbacks{&Rigidbody::RegisterClass,
                                                                &Rigidbody::InitializeClass, nullptr, nullptr});
    SetModuleClassCallbacks(PhysicsManager::kClassID,
                            ClassCallbacks{&PhysicsManager::RegisterClass, &PhysicsManager::InitializeClass,
                                           nullptr, &PhysicsManager::CleanupClass});
    SetModuleClassCallbacks(Collider::kClassID, ClassCallbacks{&Collider::RegisterClass, &Collider::InitializeClass,
                                                               nullptr, &Collider::CleanupClass});
    SetModuleClassCallbacks(Kavra::Joint::kClassID, ClassCallbacks{&Kavra::Joint::RegisterClass,
                                                                   &Kavra::Joint::InitializeClass, nullptr,
                                                                   &Kavra::Joint::CleanupClass});
    SetModuleClassCallbacks(Kavra::HingeJoint::kClassID,
                            ClassCallbacks{&Kavra::HingeJoint::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(MeshCollider::kClassID, ClassCallbacks{&MeshCollider::RegisterClass,
                                                                   &MeshCollider::InitializeClass, nullptr, nullptr});
    SetModuleClassCallbacks(BoxCollider::kClassID,
                            ClassCallbacks{&BoxCollider::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(ConstantForce::kClassID,
                            ClassCallbacks{&ConstantForce::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(PhysicMaterial::kClassID,
                            ClassCallbacks{&PhysicMaterial::RegisterClass, &PhysicMaterial::InitializeClass,
                                           nullptr, nullptr});
    SetModuleClassCallbacks(SphereCollider::kClassID,
                            ClassCallbacks{&SphereCollider::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(CapsuleCollider::kClassID,
                            ClassCallbacks{&CapsuleCollider::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(Kavra::FixedJoint::kClassID,
                            ClassCallbacks{&Kavra::FixedJoint::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(RaycastCollider::kClassID,
                            ClassCallbacks{&RaycastCollider::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(CharacterController::kClassID,
                            ClassCallbacks{&CharacterController::RegisterClass, &CharacterController::InitializeClass,
                                           nullptr, nullptr});
    SetModuleClassCallbacks(Kavra::CharacterJoint::kClassID,
                            ClassCallbacks{&Kavra::CharacterJoint::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(Kavra::ConfigurableJoint::kClassID,
                            ClassCallbacks{&Kavra::ConfigurableJoint::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(Kavra::SpringJoint::kClassID,
                            ClassCallbacks{&Kavra::SpringJoint::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(WheelCollider::kClassID,
                            ClassCallbacks{&WheelCollider::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(Kavra::Cloth::kClassID, ClassCallbacks{&Kavra::Cloth::RegisterClass,
                                                                   &Kavra::Cloth::InitializeClass, nullptr,
                                                                   &Kavra::Cloth::CleanupClass});
    SetModuleClassCallbacks(Kavra::InteractiveCloth::kClassID,
                            ClassCallbacks{&Kavra::InteractiveCloth::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(ClothRenderer::kClassID,
                            ClassCallbacks{&ClothRenderer::RegisterClass, nullptr, nullptr, nullptr});
    SetModuleClassCallbacks(Kavra::SkinnedCloth::kClassID,
                            ClassCallbacks{&Kavra::SkinnedCloth::RegisterClass, &Kavra::SkinnedCloth::InitializeClass,
                                           nullptr, &Kavra::SkinnedCloth::CleanupClass});
    // TerrainCollider (154), last, comes with the terrain module (it installs its collider class and the
    // terrain-data setter).
}

// A failure of the kit or of cooking is logged but does not stop the startup: the services and
// hooks are installed all the same, and the module's kit calls test for a null sdk.
void InitializePhysicsModule()
{
    // Ties the two spellings of the field together for stored PhysicsManager data.
    RegisterFieldNameConversion("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    s_State.raycast = KAVRA_NEW(PhysXRaycast, kMemPhysics)();
    s_State.module = KAVRA_NEW(PhysicsModule, kMemPhysics)();
    SetIRaycast(s_State.raycast);
    SetIPhysics(s_State.module);
    // Until this is set, CookMeshObject turns down every mesh.
    SetCollisionMeshSourceReader(&ReadMeshCollisionSource);

    PhysicsKit::SdkDesc desc; // 65536, 256, 2048, 0, no hardware, 128, any core
    s_State.sdk = PhysicsKit::CreateSdk(PhysicsKit::kSdkVersion, &GetNovodexAllocator(), &GetPhysicsErrorStream(),
                                        desc, s_SdkMode);
    if (s_State.sdk == nullptr)
        LogEngineMessage("Couldn't load physics", 0, "", __LINE__, kLogError, 0);
    // Started independently of the kit, so either may be there without the other; shutdown tests
    // them separately for that reason.
    if (!PhysicsKit::InitCooking(nullptr, &GetPhysicsErrorStream()))
        LogEngineMessage("Couldn't load physics ", 0, "", __LINE__, kLogError, 0);
    if (s_State.sdk != nullptr)
    {
        s_State.sdk->SetParameter(PhysicsKit::Parameter::kImprovedSpringSolver, 0.0f);
        // The scene comes before the controller manager, and shutdown takes them down in the
        // opposite order.
        CreatePhysicsScene();
        CreateControllerManager();
    }

    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    for (const HookRow& row : kHooks)
        hooks.slots[row.slot] = row.hook;
    GetGlobalCallbacks().afterSceneUnloaded().Register(&RebuildSceneIfEmptyHook);
}

void CleanupPhysicsModule()
{
    // The callbacks go first, so neither a frame nor an unload pass enters the physics code while
    // its parts are being released.
    GetGlobalCallbacks().afterSceneUnloaded().Unregister(&RebuildSceneIfEmptyHook);
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    // Clears a slot only if it still holds this module's hook; one that something else has taken
    // over since is left alone.
    for (const HookRow& row : kHooks)
        if (hooks.slots[row.slot] == row.hook)
            hooks.slots[row.slot] = nullptr;

    // The engine's pointers are withdrawn before the objects behind them are deleted, so no one
    // can fetch a dangling service.
    SetIRaycast(nullptr);
    SetIPhysics(nullptr);
    // The same rule as for the slots: a reader installed by other code stays.
    if (GetCollisionMeshSourceReader() == &ReadMeshCollisionSource)
        SetCollisionMeshSourceReader(nullptr);
    KAVRA_DELETE(s_State.raycast, kMemPhysics);
    KAVRA_DELETE(s_State.module, kMemPhysics);
    s_State.raycast = nullptr;
    s_State.module = nullptr;

    // Controllers still alive are released with their manager, before their scene goes.
    DestroyControllerManager();
    if (s_State.sdk != nullptr)
    {
        DetachPhysicMaterials();
        // With false even the scenes that still have cloth are released. Clearing the pool
        // afterwards removes the slots too, so PickClothScene has nothing to fill until
        // CreatePhysicsScene sizes the pool again.
        ReleaseClothScenes(false);
        s_State.clothScenes.clear();
        ReleasePhysicsScene();
        if (s_State.holdingScene != nullptr)
            s_State.sdk->ReleaseScene(*s_State.holdingScene);
        s_State.holdingScene = nullptr;
        PhysicsKit::ReleaseSdk(s_State.sdk);
        // From here on GetPhysicsSDK returns null, which turns late mesh and height-field releases
        // into no-ops.
        s_State.sdk = nullptr;
    }
    // Outside the sdk branch, because cooking may have started although the kit did not.
    if (PhysicsKit::IsCookingInitialized())
        PhysicsKit::CloseCooking();
}

namespace
{
// The common starting point of the main, holding and cloth scenes. The main and cloth scenes
// replace the gravity and the timing right after creation; the holding scene keeps the zero
// gravity and the fixed 1/60 step.
PhysicsKit::SceneDesc MainSceneDesc()
{
    PhysicsKit::SceneDesc desc;
    desc.gravity = {0.0f, 0.0f, 0.0f};
    desc.maxTimestep = 1.0f / 60.0f;
    desc.maxIter = 8;
    desc.timeStepMethod = PhysicsKit::TimeStepMethod::kFixed;
    // With the scene's own mutex off, callers must see to it that two threads do not work on one
    // scene at once.
    desc.flags = PhysicsKit::kSceneDisableSceneMutex;
    return desc;
}
} // namespace

// Can run again after ReleasePhysicsScene, which has to come first: the main scene's pointer is
// overwritten here, and the old scene could no longer be released through it. The holding scene
// and the cloth scenes already in the pool are kept.
void CreatePhysicsScene()
{
    if (s_State.sdk == nullptr)
        return;
    const PhysicsKit::SceneDesc desc = MainSceneDesc();
    // New slots start null and existing entries keep their scenes; with an unchanged processor
    // count a second run changes nothing.
    s_State.clothScenes.resize(size_t(ClothScenePoolSize(GetProcessorCount())), nullptr);
    if (s_State.holdingScene == nullptr)
        s_State.holdingScene = s_State.sdk->CreateScene(desc);
    s_State.scene = s_State.sdk->CreateScene(desc);
    PhysicsKit::Scene* scene = s_State.scene;
    // The pool and the holding scene remain usable even if the main scene could not be made;
    // GetPhysicsScene then returns null.
    if (scene == nullptr)
        return;
    // Replaces the descriptor's zero until the manager applies the project's own gravity.
    scene->SetGravity({0.0f, -9.81f, 0.0f});
    // Every simulate call advances exactly the time it is given, in one step.
    scene->SetTiming(1.0f, 8, PhysicsKit::TimeStepMethod::kVariable);
    // Sets all nine ordered pairs, each to the union of what its two groups ask for. Group 0 with
    // group 2 reports enter, exit and stay, group 0 with group 1 enter and exit, and group 0 with
    // itself nothing: one interested side is enough for a report.
    for (uint16_t g1 = 0; g1 < 3; ++g1)
        for (uint16_t g2 = 0; g2 < 3; ++g2)
            scene->SetActorGroupPairFlags(g1, g2, kActorGroupReportFlags[g1] | kActorGroupReportFlags[g2]);
    // This concerns collision groups, not the actor groups set above. ApplyLayerCollisionMatrix
    // writes the same kind of flag from the layer matrix, diagonal included.
    scene->SetGroupCollisionFlag(3, 3, false);
    // Two materials are made in a fixed order right after the scene, before other code can add its
    // own, so a rebuilt scene starts out the same. They share one descriptor and differ only in
    // the flag that disables friction.
    PhysicsKit::MaterialDesc material; // all zero, direction (1, 0, 0), averaging
    scene->CreateMaterial(material);
    material.flags = PhysicsKit::kMaterialDisableFriction;
    scene->CreateMaterial(material);
}

// Releases the main scene only; the holding and cloth scenes stay. Pass true just when
// CreatePhysicsScene follows, since the kit then keeps its pools for the next scene instead of
// freeing them. Safe to call with no scene: the kit call is skipped.
void ReleasePhysicsScene(bool toBeMadeAnew)
{
    // The report objects installed in the scene go with it.
    RemoveSceneReports();
    if (s_State.sdk != nullptr && s_State.scene != nullptr)
        s_State.sdk->ReleaseScene(*s_State.scene, toBeMadeAnew ? PhysicsKit::SceneRelease::kKeepPoolsForNextScene
                                                                : PhysicsKit::SceneRelease::kFreeAll);
    s_State.scene = nullptr;
}

// One slot for a single processor, or for a count of zero or less; otherwise four per processor up
// to 32. So 2 processors give 8, 4 give 16, 7 give 28, and both 8 and 64 give 32.
int ClothScenePoolSize(int processorCount)
{
    if (processorCount <= 1)
        return 1;
    return processorCount >= 8 ? 32 : 4 * processorCount;
}

// The live pool, not a copy: entries can be null, and a change made through the reference changes
// the module's state.
std::vector<PhysicsKit::Scene*>& GetClothScenes()
{
    return s_State.clothScenes;
}

// Spreads cloths over the pool. The first slot that is empty or not yet made is taken at once, so
// with 16 slots and no failures the first 16 cloths get a scene each; the 17th joins the scene
// with the fewest particles. Null without a kit, with an empty pool, or if no scene exists and
// none could be made.
PhysicsKit::Scene* PickClothScene()
{
    if (s_State.sdk == nullptr)
        return nullptr;
    PhysicsKit::Scene* best = nullptr;
    uint64_t bestLoad = 0;
    // Taken by reference, so a scene created in the loop is stored in its slot.
    for (PhysicsKit::Scene*& entry : s_State.clothScenes)
    {
        if (entry == nullptr)
        {
            entry = s_State.sdk->CreateScene(MainSceneDesc());
            // The slot stays null, so the next pick tries it again while this one goes on to the
            // other slots.
            if (entry == nullptr)
                continue;
            // The main scene's startup gravity and timing, so here too a simulate call advances
            // exactly the time it is given.
            entry->SetGravity({0.0f, -9.81f, 0.0f});
            entry->SetTiming(1.0f, 8, PhysicsKit::TimeStepMethod::kVariable);
        }
        const uint32_t cloths = entry->GetNbCloths();
        if (cloths == 0)
            return entry;
        // Load is counted in particles, not cloths: one cloth of 900 particles weighs more than
        // three of 200. The sum is 64 bits wide so that large cloths cannot wrap it.
        uint64_t load = 0;
        for (uint32_t i = 0; i < cloths; ++i)
            load += entry->GetCloth(i)->GetNumberOfParticles();
        // No scene can have a lower load, so the search can stop here.
        if (load == 0)
            return entry;
        // The strict comparison keeps the earlier scene on a tie: loads of 500, 200 and 200 pick
        // the second.
        if (best == nullptr || load < bestLoad)
        {
            best = entry;
            bestLoad = load;
        }
    }
    return best;
}

// With true only the scenes without cloth go; with false all of them do, after their cloths are
// let go. The slots stay in the pool as null, so its size holds and PickClothScene can fill them
// again.
void ReleaseClothScenes(bool keepScenesWithCloth)
{
    if (s_State.sdk == nullptr)
        return;
    for (PhysicsKit::Scene*& entry : s_State.clothScenes)
    {
        if (entry == nullptr)
            continue;
        // A scene that goes takes its cloths with it: their owners let go of them first.
        if (entry->GetNbCloths() != 0)
        {
            if (keepScenesWithCloth)
                continue;
            // The count is read afresh on each pass and the last cloth is taken, so the index
            // stays valid while the list shrinks.
            while (entry->GetNbCloths() != 0)
            {
                PhysicsKit::Cloth* cloth = entry->GetCloth(entry->GetNbCloths() - 1);
                // Remembered to find out whether the owner really removed a cloth from the scene.
                const uint32_t before = entry->GetNbCloths();
                // The user data is cast unchecked, so whoever sets it on a kit cloth must store a
                // Kavra::Cloth pointer or null.
                if (auto* owner = static_cast<Kavra::Cloth*>(cloth->GetUserData()))
                    owner->ReleaseCloth();
                // An unchanged count means the cloth is still there, because it has no owner or
                // its owner did not release it. Dropping it directly guarantees progress; without
                // this the loop would never end. The pointer is used only in this case, as after a
                // release by the owner it may no longer be valid.
                if (entry->GetNbCloths() == before)
                    entry->ReleaseCloth(*cloth);
            }
        }
        s_State.sdk->ReleaseScene(*entry);
        entry = nullptr;
    }
}

// Null before startup, after shutdown and when the kit could not be created.
PhysicsKit::Sdk* GetPhysicsSDK()
{
    return s_State.sdk;
}

// Ask for it each time rather than keeping the pointer: a rebuild after an unload pass replaces
// the scene.
PhysicsKit::Scene* GetPhysicsScene()
{
    return s_State.scene;
}

// Unlike the main scene, this one stays the same object through a rebuild.
PhysicsKit::Scene* GetHoldingScene()
{
    return s_State.holdingScene;
}

// Takes effect at the next InitializePhysicsModule; a kit that already exists keeps the mode it
// was created with.
void SetPhysicsKitRecordingForTests(bool recording)
{
    s_SdkMode = recording ? PhysicsKit::SdkMode::kRecording : PhysicsKit::SdkMode::kSimulating;
}
