/*
 * Simulates a skinned mesh as cloth held near its skinned shape. The renderer's skinned vertices
 * arrive through an installed hook and become per-particle constraint targets; after the
 * simulation the results are rotated into the root bone's axes and written back into the same
 * vertex buffer. In between, LateUpdate turns the root bone's motion into an acceleration on the
 * cloth and fades the constraint weight. The kit cloth is rebuilt when the renderer's mesh or its
 * data changes. The vertex buffer is borrowed, so releasing the cloth also forgets its pointers.
 */
#include "Runtime/Physics/SkinnedCloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Camera/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Serialize/ResourceImageRecords.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/SkinnedClothHook.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace Kavra
{
namespace
{
// The hook passes a plain Object, so the cast picks out skinned cloths and any other object is
// ignored.
void HandOverSkinnedVertices(Object& cloth, const void* positions, const void* normals, const void* tangents,
                             int stride)
{
    if (SkinnedCloth* skinned = ObjectDynamicCast<SkinnedCloth>(&cloth))
        skinned->SetSkinnedClothVertices(positions, normals, tangents, stride);
}

// Copied bytewise because a vertex stream with a free stride does not promise an address aligned
// for Vector3f.
Vector3f ReadVector(const uint8_t* at)
{
    Vector3f v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}

void WriteVector(uint8_t* at, const Vector3f& v)
{
    std::memcpy(at, &v, sizeof(v));
}
} // namespace

SkinnedCloth::SkinnedCloth(MemoryLabel label, ObjectCreateMode mode)
    : Cloth(label, mode), m_LastRootPosition(0.0f, 0.0f, 0.0f), m_LastRootVelocity(0.0f, 0.0f, 0.0f),
      m_LateUpdateNode(this), m_Coefficients(kMemPhysics), m_ConstrainPositions(kMemPhysics),
      m_ConstrainNormals(kMemPhysics)
{
    m_RootToLocal.SetIdentity();
}

// The release runs here, while the members it uses still exist, and takes this cloth off its
// renderer so that no pointer to a destroyed object stays there.
SkinnedCloth::~SkinnedCloth()
{
    m_Coefficients.clear_dealloc();
    m_LateUpdateNode.RemoveFromList();
    SkinnedCloth::ReleaseCloth();
}

void SkinnedCloth::InitializeClass()
{
    SetSkinnedClothVerticesHandler(&HandOverSkinnedVertices);
}

void SkinnedCloth::CleanupClass()
{
    // Removes the handler only if it is still this one, so a handler installed later by someone
    // else survives.
    if (GetSkinnedClothVerticesHandler() == &HandOverSkinnedVertices)
        SetSkinnedClothVerticesHandler(nullptr);
}

void SkinnedCloth::Reset()
{
    Super::Reset();
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
}

template <class TransferFunction> void SkinnedCloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // A reference-remapping pass ends after the base class and never visits the scales and
    // coefficients below.
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_WorldVelocityScale, "m_WorldVelocityScale");
    transfer.Transfer(m_WorldAccelerationScale, "m_WorldAccelerationScale");
    if constexpr (TransferFunction::IsReading())
    {
        // The records may come as a view of a resource image: the component keeps its own copy, since the
        // array grows with the particle count.
        DynamicArray<ClothConstrainCoefficients> read(kMemPhysics);
        TransferResourceImageRecords(transfer, read, "m_Coefficients", kMetaHidden);
        m_Coefficients.clear_dealloc();
        m_Coefficients.assign(read.begin(), read.end());
    }
    else
        transfer.Transfer(m_Coefficients, "m_Coefficients", kMetaHidden);
}

IMPLEMENT_OBJECT_SERIALIZE(SkinnedCloth)

void SkinnedCloth::AddToManager()
{
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kSortKey);
}

void SkinnedCloth::RemoveFromManager()
{
    GetLateBehaviourManager().RemoveBehaviour(m_LateUpdateNode);
}

SkinnedMeshRenderer* SkinnedCloth::FindRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    return gameObject->QueryComponent<SkinnedMeshRenderer>();
}

// Without a renderer or a root bone the origin stands in, so the root then counts as not moving.
Vector3f SkinnedCloth::RootPosition(SkinnedMeshRenderer* renderer) const
{
    Transform* root = renderer != nullptr ? renderer->GetEffectiveRootBone() : nullptr;
    return root != nullptr ? root->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void SkinnedCloth::ClearOutput()
{
    m_OutStride = 0;
    m_OutVertexCount = 0;
    m_OutPositions = nullptr;
    m_OutNormals = nullptr;
    m_OutTangents = nullptr;
}

// Creation and release
// ----------------------------------------------------------------------------------------
void SkinnedCloth::CreateCloth()
{
    // 1.
    ReleaseCloth();
    // 2.
    SkinnedMeshRenderer* renderer = FindRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return;
    // 3.
    m_LastRootPosition = RootPosition(renderer);
    // A zero velocity and the current position keep the next LateUpdate from seeing a jump from an
    // old pose.
    m_LastRootVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    renderer->SetCloth(this);
    m_RendererID = renderer->GetInstanceID();
    // The mesh stamps are stored before the steps that can fail. SetSkinnedClothVertices compares
    // them, so a mesh that gives no cloth is not built again at each call, only once the mesh or
    // its change count differs.
    m_BuiltMeshID = mesh->GetInstanceID();
    m_BuiltMeshChangeCount = mesh->GetDataChangeCount();
    // 4. The mesh's own space and vertex order: the skinned vertices arrive in that order.
    m_Mesh.SetInstanceID(m_BuiltMeshID);
    if (!BuildClothMeshData(false, true, 1))
        return;
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return;
    // 5.
    PhysicsKit::ClothDesc desc;
    FillClothDescriptor(desc, false);
    if (desc.clothMesh == nullptr)
        return;
    desc.flags |= PhysicsKit::kClothDisableCollision;
    // 6.
    PhysicsKit::Scene* scene = PickClothScene();
    m_Cloth = scene != nullptr ? scene->CreateCloth(desc) : nullptr;
    if (m_Cloth == nullptr)
    {
        // No cloth took the cooked mesh over, so it has to be released here or it would leak.
        sdk->ReleaseClothMesh(*desc.clothMesh);
        return;
    }
    m_ClothScene = scene;
    const uint32_t particles = m_Cloth->GetNumberOfParticles();
    // Shrinking to zero first makes the second resize fill every entry with zero, not just the
    // added ones.
    m_ConstrainPositions.resize(0);
    m_ConstrainPositions.resize(particles, Vector3f(0.0f, 0.0f, 0.0f));
    m_ConstrainNormals.resize(0);
    m_ConstrainNormals.resize(particles, Vector3f(0.0f, 0.0f, 0.0f));
    // 7.
    ApplyConstrainCoefficients();
    ClearOutput();
    ApplySuspendCount();
}

// Also clears the output pointers, so a later PostSimulationUpdate does not write into the
// renderer's buffer. The renderer is looked up by its ID and detached only if it still refers to
// this cloth, as another may have taken its place.
void SkinnedCloth::ReleaseCloth()
{
    Cloth::ReleaseCloth();
    ClearOutput();
    if (SkinnedMeshRenderer* renderer =
            ObjectDynamicCast<SkinnedMeshRenderer>(Object::LookupInstanceID(m_RendererID)))
    {
        if (renderer->GetCloth() == this)
            renderer->SetCloth(nullptr);
    }
    m_RendererID = 0;
}

// Hands the kit one coefficient record per particle, with maxDistance scaled by the current fade
// weight. LateUpdate calls it again whenever the weight moves.
void SkinnedCloth::ApplyConstrainCoefficients()
{
    if (m_Cloth == nullptr)
        return;
    const uint32_t particles = m_Cloth->GetNumberOfParticles();
    // The kit reads one record per particle: missing ones are added with default values and
    // surplus ones dropped.
    m_Coefficients.resize(particles, ClothConstrainCoefficients());
    if (particles == 0)
        return;
    if (m_ConstrainWeight == 1.0f)
    {
        m_Cloth->SetConstrainCoefficients(m_Coefficients.data(), particles,
                                          sizeof(ClothConstrainCoefficients));
        return;
    }
    // The scaling works on a temporary copy, so repeated fade steps do not compound. A stored
    // maxDistance of 2 at weight 0.25 is sent as 0.5, and at weight 1 as 2 again.
    DynamicArray<ClothConstrainCoefficients> scaled(kMemTempAlloc);
    scaled.assign(m_Coefficients.begin(), m_Coefficients.end());
    for (ClothConstrainCoefficients& c : scaled)
        c.maxDistance *= m_ConstrainWeight;
    m_Cloth->SetConstrainCoefficients(scaled.data(), particles, sizeof(ClothConstrainCoefficients));
}

// Per frame -------------------------------------------------------------------------------------------------
void SkinnedCloth::LateUpdate()
{
    const TimeManager& time = GetTimeManager();
    // 1.
    if (m_Cloth != nullptr)
    {
        const Vector3f& external = GetExternalAcceleration();
        const Vector3f& random = GetRandomAcceleration();
        Vector3f e;
        for (int c = 0; c < 3; ++c)
        {
            // The low 23 bits divided by 2^23 give u in [0, 1), so the factor 1 - 2u lies in (-1,
            // 1]. With external 1, random 2 and u = 0.25 the component becomes 1 + 2 * 0.5 = 2.
            const float u = float(NextRandom() & 0x7FFFFFu) / 8388608.0f;
            e[c] = external[c] + random[c] * (1.0f - 2.0f * u);
        }
        const Vector3f p = RootPosition(FindRenderer());
        const float k = time.GetInvDeltaTime();
        // Last minus current, so v points against the root's motion and both terms below push the
        // cloth backwards. From rest, a move of 0.1 along x with k = 50 gives v = -5; with scales
        // 0.5 and 1 the drag term is -5 * 2.5 = -12.5 and the inertia term -(0 + 5) * 50 = -250.
        const Vector3f v = (m_LastRootPosition - p) * k;
        const float speed = Magnitude(v);
        const Vector3f acceleration = e + v * (speed * m_WorldVelocityScale) -
                                      (m_LastRootVelocity - v) * (k * m_WorldAccelerationScale);
        m_LastRootPosition = p;
        m_LastRootVelocity = v;
        m_Cloth->SetExternalAcceleration({acceleration.x, acceleration.y, acceleration.z});
    }
    // 2.
    if (m_ConstrainWeight != m_TargetWeight)
    {
        // A zero fade time jumps straight to the target, which also avoids the division below.
        if (m_FadeTime == 0.0f)
            m_ConstrainWeight = m_TargetWeight;
        else
        {
            // The weight moves by the frame's share of the fade time: 0.02 s of a 0.5 s fade is a
            // step of 0.04. The min and max stop it exactly on the target, so the inequality test
            // above ends the fade.
            const float step = time.GetDeltaTime() / m_FadeTime;
            if (m_ConstrainWeight < m_TargetWeight)
                m_ConstrainWeight = std::min(m_ConstrainWeight + step, m_TargetWeight);
            else
                m_ConstrainWeight = std::max(m_ConstrainWeight - step, m_TargetWeight);
            // A NaN step (a NaN fade time) must not leave the weight NaN for good.
            if (std::isnan(m_ConstrainWeight))
                m_ConstrainWeight = m_TargetWeight;
        }
        ApplyConstrainCoefficients();
        // A finished fade to zero switches the component off. The target is tested too, since a
        // fade-in also starts from weight 0.
        if (m_ConstrainWeight == 0.0f && m_TargetWeight == 0.0f)
            SetEnabled(false);
    }
}

// Enabling restarts the fade-in from weight 0 and registers with the renderer; disabling only
// detaches. An unchanged state returns early, so enabling twice does not restart a running fade.
void SkinnedCloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SkinnedMeshRenderer* renderer = FindRenderer();
    if (enabled)
    {
        m_ConstrainWeight = 0.0f;
        m_TargetWeight = 1.0f;
        m_FadeTime = kDefaultFadeTime;
        // The next skinned vertices then set the particles' positions outright, so the cloth
        // starts from the current pose and not from where it was when switched off.
        m_PositionsDirty = true;
        // Registered even without a kit cloth: the next skinned vertices then make one.
        if (renderer != nullptr)
        {
            renderer->SetCloth(this);
            m_RendererID = renderer->GetInstanceID();
        }
        m_LastRootPosition = RootPosition(renderer);
        m_LastRootVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    }
    else if (renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
}

// Takes the renderer's skinned vertices as the constraint targets and keeps the buffer pointers
// for PostSimulationUpdate. The buffer must therefore stay valid until that write-back. Normals
// and tangents may be null; a stride below 12 cannot hold the three floats of a position.
void SkinnedCloth::SetSkinnedClothVertices(const void* positions, const void* normals, const void* tangents,
                                           int stride)
{
    if (positions == nullptr || stride < 12)
        return;
    // 1.
    SkinnedMeshRenderer* renderer = FindRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    if (mesh == nullptr)
        return;
    if (mesh->GetInstanceID() != m_BuiltMeshID || mesh->GetDataChangeCount() != m_BuiltMeshChangeCount)
        CreateCloth();
    if (m_Cloth == nullptr)
        return;
    // 2.
    Quaternionf rotation;
    Vector3f position;
    if (Transform* root = renderer->GetEffectiveRootBone())
        root->GetPositionAndRotation(position, rotation);
    else
        rotation = Quaternionf::identity();
    // For a unit quaternion the conjugate is the inverse, so this matrix turns world directions
    // into the root's axes. It is kept for the write-back and holds no translation.
    QuaternionToMatrix3x3(Conjugate(rotation), m_RootToLocal);
    // 3.
    const uint32_t particles = uint32_t(m_ConstrainPositions.size());
    const DynamicArray<uint16_t>& map = GetVertexMap();
    // The smaller count keeps the loop inside both the vertex map and the mesh's vertices.
    const size_t vertices = std::min<size_t>(map.size(), mesh->GetVertexCount());
    const auto* source = static_cast<const uint8_t*>(positions);
    const auto* sourceNormals = static_cast<const uint8_t*>(normals);
    for (size_t i = 0; i < vertices; ++i)
    {
        const uint16_t particle = map[i];
        if (particle >= particles)
            continue;
        // Several vertices may share a particle; the last one in vertex order then supplies its
        // target.
        m_ConstrainPositions[particle] = ReadVector(source + i * size_t(stride));
        if (sourceNormals != nullptr)
            m_ConstrainNormals[particle] = ReadVector(sourceNormals + i * size_t(stride));
    }
    // 4.
    if (m_PositionsDirty)
    {
        m_PositionsDirty = false;
        m_Cloth->SetPositions(m_ConstrainPositions.data(), particles, 12);
    }
    // 5.
    m_Cloth->SetConstrainPositions(m_ConstrainPositions.data(), particles, 12);
    if (sourceNormals != nullptr)
        m_Cloth->SetConstrainNormals(m_ConstrainNormals.data(), particles, 12);
    // 6. The renderer's own output buffer, which it lends for the write-back.
    m_OutPositions = static_cast<uint8_t*>(const_cast<void*>(positions));
    m_OutNormals = static_cast<uint8_t*>(const_cast<void*>(normals));
    m_OutTangents = static_cast<uint8_t*>(const_cast<void*>(tangents));
    m_OutStride = stride;
    m_OutVertexCount = vertices;
}

// Spreads the simulated particles back over the mesh's vertices, in the buffer last handed over.
// Vertices that share a particle receive the same position and normal.
void SkinnedCloth::PostSimulationUpdate()
{
    if (m_OutPositions == nullptr || m_Cloth == nullptr)
        return;
    const DynamicArray<Vector3f>& simulated = GetSimulatedPositions();
    const DynamicArray<Vector3f>& simulatedNormals = GetSimulatedNormals();
    const DynamicArray<uint16_t>& map = GetVertexMap();
    const size_t stride = size_t(m_OutStride);
    const size_t vertices = std::min(map.size(), m_OutVertexCount);
    for (size_t i = 0; i < vertices; ++i)
    {
        const uint16_t particle = map[i];
        uint8_t* vertex = m_OutPositions + i * stride;
        // A particle without a simulated result leaves the vertex at its skinned position.
        if (particle < simulated.size())
            WriteVector(vertex, m_RootToLocal.MultiplyVector3(simulated[particle]));
        if (m_OutNormals != nullptr && particle < simulatedNormals.size())
            WriteVector(m_OutNormals + i * stride, m_RootToLocal.MultiplyVector3(simulatedNormals[particle]));
        if (m_OutTangents != nullptr)
        {
            uint8_t* tangent = m_OutTangents + i * stride;
            // Tangents are not taken from the simulation: the one already in the buffer is rotated
            // in place, and only its first 12 bytes are rewritten.
            WriteVector(tangent, m_RootToLocal.MultiplyVector3(ReadVector(tangent)));
        }
    }
}
} // namespace Kavra
