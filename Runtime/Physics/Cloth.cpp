/*
 * Builds the buffers of a simulated cloth from a mesh, cooks them into a kit cloth mesh, and keeps
 * the running kit cloth in step with the component's settings. BuildClothMeshData must come first:
 * it fills the vertex and index buffers that CookClothMesh reads and whose addresses
 * FillClothDescriptor hands to the kit along with the reported counts. ProcessMeshData later
 * compares those reported counts with its own to pick up what tearing added, and refreshes the
 * render copies through the vertex map. Rendering reads through view pointers, which lead either
 * to the simulated buffers or to separate render buffers. Pausing is counted, with the disabled
 * state as one of the possible reasons. Setters validate a value, store it and pass it to the kit
 * cloth if there is one.
 */
#include "Runtime/Physics/Cloth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/Cloth.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/PhysicsModule.h"

namespace Kavra
{
namespace
{
constexpr const char* kGreaterThanZero = "value must be greater than 0";
constexpr const char* kNotNegative = "value must be greater than or equal to 0";
constexpr const char* kAtMostOne = "value must be smaller than or equal to 1";

// The generator's initial state: the seed 1, then s(n+1) = 1812433253 s(n) + 1.
struct RandomState
{
    uint32_t x = 1, y = 0x6C078966u, z = 0x714ACB3Fu, w = 0xDBFFE6DCu;
};
RandomState s_Random;

void LogSetterError(const char* message, int instanceID)
{
    LogEngineMessage(message, 0, "", __LINE__, kLogError, instanceID);
}

// Each range check logs its message and gives the bound it broke; a NaN breaks the lower bound.
float AtLeastPositive(float value, int instanceID)
{
    // Written as a negated comparison because a NaN fails every comparison and so lands in this
    // branch.
    if (!(value > 0.0f))
    {
        LogSetterError(kGreaterThanZero, instanceID);
        return Cloth::kSmallestPositive;
    }
    return value;
}

float NotNegative(float value, int instanceID)
{
    if (!(value >= 0.0f))
    {
        LogSetterError(kNotNegative, instanceID);
        return 0.0f;
    }
    return value;
}

float AtMostOne(float value, int instanceID)
{
    // A NaN would pass this test, so the setters run the lower bound check first and feed its
    // result in here.
    if (value > 1.0f)
    {
        LogSetterError(kAtMostOne, instanceID);
        return 1.0f;
    }
    return value;
}

template <class T> bool SameBytes(const T& a, const T& b)
{
    // A bitwise comparison is stricter than a numeric one: 0.0 and -0.0 count as different. In
    // BuildClothMeshData such a difference only leads to separate render vertices.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The scene the kit cloth was made in, when the SDK still has it (a released scene took its cloths).
bool SceneIsAlive(PhysicsKit::Scene* scene)
{
    PhysicsKit::Sdk* sdk = GetPhysicsSDK();
    if (sdk == nullptr || scene == nullptr)
        return false;
    // The pointer is only compared, not followed, so asking about a scene that has already been
    // released is fine.
    for (uint32_t i = 0; i < sdk->GetNbScenes(); ++i)
        if (sdk->GetScene(i) == scene)
            return true;
    return false;
}

// A channel's first `count` entries copied from the mesh into `size` entries; emptied without the channel.
template <class T>
void CopyChannel(const MeshCollisionSource& source, const std::vector<T>& channel, size_t size, size_t count,
                 DynamicArray<T>& out)
{
    if (!source.Has(channel))
    {
        out.clear();
        return;
    }
    // Shrinking to zero first makes the second resize fill every entry with the default, so
    // nothing survives from an earlier mesh. Slots past the copied ones wait for vertices made by
    // tearing.
    out.resize(0);
    out.resize(size, T());
    const size_t copied = std::min({count, size, channel.size()});
    for (size_t i = 0; i < copied; ++i)
        out[i] = channel[i];
}
} // namespace

Object* MeshReference::Dereference() const
{
    Object* object = DereferenceInstanceID(instanceID);
    if (object == nullptr)
        return nullptr;
    // An unset or missing object gives null quietly, whereas an object of another class is
    // reported as well. Callers see null in both cases.
    if (!Object::IsDerivedFromClassID(object->GetCachedClassID(), ClassID::Mesh))
    {
        ReportReferenceClassMismatch(instanceID, *object, ClassID::Mesh);
        return nullptr;
    }
    return object;
}

// The views point at the simulated buffers from the start, so they lead to valid, if empty, arrays
// before any mesh is built.
Cloth::Cloth(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_Positions(kMemPhysics), m_RenderPositions(kMemPhysics),
      m_Normals(kMemPhysics), m_RenderNormals(kMemPhysics), m_Indices(kMemPhysics),
      m_RenderIndices(kMemPhysics), m_Tangents(kMemPhysics), m_UV0(kMemPhysics), m_UV1(kMemPhysics),
      m_Colors(kMemPhysics), m_ParentIndices(kMemPhysics), m_VertexMap(kMemPhysics),
      m_PositionsView(&m_Positions), m_NormalsView(&m_Normals), m_IndicesView(&m_Indices),
      m_FixedUpdateNode(this)
{
    ResetSettings();
}

Cloth::~Cloth()
{
    // A subclass has released its kit cloth already; this only catches what is left.
    Cloth::ReleaseCloth();
    // The node is a member of this object, so it has to leave the manager's list before its memory
    // goes away.
    m_FixedUpdateNode.RemoveFromList();
}

void Cloth::InitializeClass()
{
    // The generator restarts after each level load, so the random accelerations begin with the
    // same sequence every time. CleanupClass must take the callback out again.
    GetGlobalCallbacks().afterLevelLoaded().Register(&Cloth::ReseedRandom);
}

void Cloth::CleanupClass()
{
    GetGlobalCallbacks().afterLevelLoaded().Unregister(&Cloth::ReseedRandom);
}

uint32_t Cloth::NextRandom()
{
    RandomState& s = s_Random;
    // A xorshift step over four words: the oldest is mixed into the newest while the others move
    // down by one. A state of four zeros would yield zeros forever; the non-zero start state rules
    // that out, because the step is reversible.
    const uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

void Cloth::ReseedRandom()
{
    s_Random = RandomState();
}

void Cloth::ResetSettings()
{
    // The fields are written directly, without the setters, so a live kit cloth learns of these
    // values only when the setters run, as they do in OnAfterLoad.
    m_BendingStiffness = 0.0f;
    m_StretchingStiffness = 1.0f;
    m_Damping = 0.0f;
    m_Thickness = 0.2f;
    m_UseGravity = true;
    m_SelfCollision = false;
    m_ExternalAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
}

void Cloth::Reset()
{
    Super::Reset();
    ResetSettings();
}

template <class TransferFunction> void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemappingReferences())
        return;
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    // The two flags just written can leave the stream unaligned, so padding follows before the
    // vectors. Moving it would change the stored layout.
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
}

IMPLEMENT_OBJECT_SERIALIZE(Cloth)

void Cloth::AddToManager()
{
    GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, kSortKey);
}

void Cloth::RemoveFromManager()
{
    GetFixedBehaviourManager().RemoveBehaviour(m_FixedUpdateNode);
}

void Cloth::SetKitFlag(uint32_t flag, bool on)
{
    if (m_Cloth == nullptr)
        return;
    // Reading the flags first leaves the other bits as they are. With no kit cloth nothing is
    // lost, because FillClothDescriptor derives the same flags from the stored fields.
    uint32_t flags = m_Cloth->GetFlags();
    flags = on ? (flags | flag) : (flags & ~flag);
    m_Cloth->SetFlags(flags);
}

// Mesh data -------------------------------------------------------------------------------------------------
bool Cloth::BuildClothMeshData(bool worldSpace, bool keepMeshLayout, int vertexMultiplier)
{
    // 1. The welded mesh.
    Object* mesh = m_Mesh.Dereference();
    CollisionMeshSourceReader reader = GetCollisionMeshSourceReader();
    // Every failure return in this method comes before the first member is written, so a failed
    // build leaves the previous buffers, views and counts as they were.
    if (mesh == nullptr || reader == nullptr)
        return false;
    MeshCollisionSource source;
    if (!reader(*mesh, source))
        return false;
    CollisionMeshData data;
    if (!ExtractCollisionMesh(source, data))
        return false;
    // The kit takes 16-bit indices only: more merged vertices would be narrowed before cooking refuses
    // them.
    if (data.vertices.size() > kMaximumClothVertices)
    {
        LogEngineMessage("Failed cooking cloth", 0, "", __LINE__, kLogError, GetInstanceID());
        return false;
    }
    const size_t meshVertexCount = source.vertices.size();
    // Zero and negative multipliers count as 1, which means no room for tearing and keeps the
    // unsigned (multiplier - 1) below from wrapping.
    const uint32_t multiplier = uint32_t(std::max(vertexMultiplier, 1));

    // 2.
    const uint32_t V = uint32_t(data.vertices.size());
    const uint32_t I = uint32_t(data.indices.size());
    // Entry i names the simulated vertex that mesh vertex i was merged into. An empty map later
    // means that rendering and simulation share one numbering.
    m_VertexMap.assign(data.remap.begin(), data.remap.end());

    // 3. Rendering shares the simulated buffers only while mesh vertex i is simulated vertex i for the
    // first V vertices and every later vertex matches its merge partner's UVs and colour.
    bool ownRenderVertices = keepMeshLayout;
    // Take four mesh vertices of which two coincide. If the last repeats vertex 1, the map is 0,
    // 1, 2, 1 with V = 3, and sharing works as long as its UVs and colour match those of vertex 1.
    // If instead vertex 1 repeats vertex 0, the map is 0, 0, 1, 2; index 1 already differs from
    // its entry and rendering needs vertices of its own.
    if (!ownRenderVertices)
    {
        const bool hasUV0 = source.Has(source.uv0), hasUV1 = source.Has(source.uv1);
        const bool hasColors = source.Has(source.colors);
        for (size_t i = 0; i < meshVertexCount && !ownRenderVertices; ++i)
        {
            const size_t j = i < m_VertexMap.size() ? m_VertexMap[i] : i;
            if (i < V)
                ownRenderVertices = j != i;
            else
                ownRenderVertices = (hasUV0 && !SameBytes(source.uv0[i], source.uv0[j])) ||
                                    (hasUV1 && !SameBytes(source.uv1[i], source.uv1[j])) ||
                                    (hasColors && !SameBytes(source.colors[i], source.colors[j]));
        }
        if (!ownRenderVertices)
            m_VertexMap.clear();
    }

    // 4. The simulated buffers, with room for the torn vertices and triangles.
    const uint32_t N = std::max({V, m_ReportedVertexCount, multiplier * V});
    m_Positions.resize(0);
    m_Positions.resize(N, Vector3f(0.0f, 0.0f, 0.0f));
    for (uint32_t i = 0; i < V; ++i)
        m_Positions[i] = data.vertices[i];
    m_Normals.resize(0);
    m_Normals.resize(N, Vector3f(0.0f, 0.0f, 0.0f));
    m_Indices.resize(0);
    m_Indices.resize(std::max(I, multiplier * I), 0);
    for (uint32_t i = 0; i < I; ++i)
        m_Indices[i] = data.indices[i];
    m_ParentIndices.resize(0);
    // Parent indices matter only when tearing has room to add vertices. An empty array makes
    // FillClothDescriptor leave the parent fields unset.
    if (multiplier >= 2)
        m_ParentIndices.resize(N, 0);
    else
        m_ParentIndices.clear();

    // 5. The render layout.
    if (ownRenderVertices && !keepMeshLayout)
    {
        std::vector<uint16_t> triangles;
        for (size_t s = 0; s < source.subMeshes.size(); ++s)
            AppendSubMeshTriangles(source, int(s), triangles);
        // A cube with 24 mesh vertices, 8 merged ones and 36 indices gets, at a multiplier of 2,
        // 24 + 8 = 32 render vertices and 36 + 36 = 72 render indices.
        const size_t extraVertices = size_t(multiplier - 1) * V;
        m_RenderIndices.resize(0);
        m_RenderIndices.resize(triangles.size() + size_t(multiplier - 1) * I, 0);
        for (size_t i = 0; i < triangles.size(); ++i)
            m_RenderIndices[i] = triangles[i];
        // Positions and normals are only sized here and stay zero until ProcessMeshData copies
        // them through the map, so it has to run before anything is drawn from these buffers.
        m_RenderPositions.resize(0);
        m_RenderPositions.resize(meshVertexCount + extraVertices, Vector3f(0.0f, 0.0f, 0.0f));
        m_RenderNormals.resize(0);
        m_RenderNormals.resize(meshVertexCount + extraVertices, Vector3f(0.0f, 0.0f, 0.0f));
        m_RenderVertexCount = uint32_t(meshVertexCount);
        m_RenderIndexCount = uint32_t(triangles.size());
        m_PositionsView = &m_RenderPositions;
        m_NormalsView = &m_RenderNormals;
        m_IndicesView = &m_RenderIndices;
    }
    else
    {
        // With keepMeshLayout the map stays filled although these copies are empty.
        // ProcessMeshData then finds a count of zero and copies no render vertices.
        m_RenderIndices.clear();
        m_RenderPositions.clear();
        m_RenderNormals.clear();
        m_PositionsView = &m_Positions;
        m_NormalsView = &m_Normals;
        m_IndicesView = &m_Indices;
        m_RenderVertexCount = V;
        m_RenderIndexCount = I;
    }

    // 6. Normals (a merged vertex ends with the normal of its last mesh vertex).
    const bool hasNormals = source.Has(source.normals);
    if (hasNormals)
    {
        // Without a map the first V mesh vertices are the simulated ones, so their normals can be
        // taken by index.
        if (!m_VertexMap.empty())
        {
            for (size_t i = 0; i < meshVertexCount; ++i)
                m_Normals[m_VertexMap[i]] = source.normals[i];
        }
        else
        {
            for (uint32_t i = 0; i < V; ++i)
                m_Normals[i] = source.normals[i];
        }
    }
    else
    {
        // Missing normals do not fail the build: the cloth goes on with the zero normals set in
        // step 4.
        LogEngineMessage("Cloth simulation requires normals!", 0, "", __LINE__, kLogWarning, GetInstanceID());
    }

    // 7. The channels the renderer reads beside the views.
    if (!keepMeshLayout)
    {
        // The channels get the same capacity as the buffer being drawn, spare slots included, so
        // that one index is valid in all of them.
        const size_t R = ownRenderVertices ? m_RenderPositions.size() : N;
        CopyChannel(source, source.uv0, R, m_RenderVertexCount, m_UV0);
        CopyChannel(source, source.uv1, R, m_RenderVertexCount, m_UV1);
        CopyChannel(source, source.colors, R, m_RenderVertexCount, m_Colors);
        CopyChannel(source, source.tangents, R, m_RenderVertexCount, m_Tangents);
    }

    // 8. World space: positions through the local-to-world matrix, normals and tangents rotated (no scale).
    if (worldSpace)
    {
        Transform& transform = GetGameObject().GetTransform();
        const Matrix4x4f localToWorld = transform.GetLocalToWorldMatrix();
        Matrix3x3f worldToLocal;
        worldToLocal.FromMatrix4x4(transform.GetWorldToLocalMatrixNoScale());
        for (uint32_t i = 0; i < V; ++i)
            m_Positions[i] = localToWorld.MultiplyPoint3(m_Positions[i]);
        // The world-to-local rotation applied transposed: local directions into world ones.
        if (hasNormals)
            for (uint32_t i = 0; i < V; ++i)
                m_Normals[i] = worldToLocal.MultiplyVector3Transpose(m_Normals[i]);
        // Every tangent the renderer draws (the mesh's own vertices when rendering has them).
        const size_t tangents = std::min<size_t>(m_Tangents.size(), m_RenderVertexCount);
        for (size_t i = 0; i < tangents; ++i)
        {
            // Only the direction is rotated; the fourth component is carried over unchanged. A
            // tangent too short to normalize becomes zero instead of being divided by almost
            // nothing.
            Vector3f t = worldToLocal.MultiplyVector3Transpose(m_Tangents[i].xyz());
            const float length = Magnitude(t);
            t = length > 1e-5f ? t / length : Vector3f(0.0f, 0.0f, 0.0f);
            m_Tangents[i] = Vector4f(t, m_Tangents[i].w);
        }
        // This has to follow the sizing in step 4, which still reads the old count. With the count
        // at V, ProcessMeshData sees no new vertices until a larger number is reported.
        m_ReportedVertexCount = V;
    }
    m_VertexCount = V;
    m_IndexCount = I;
    m_PendingVertexChange = true;
    return true;
}

PhysicsKit::ClothMesh* Cloth::CookClothMesh(bool tearable)
{
    PhysicsKit::ClothMeshDesc desc;
    // Only the filled part of the buffers is cooked, not the spare room. The strides below are the
    // packed sizes of three floats (12 bytes) and three 16-bit indices (6 bytes).
    desc.numVertices = m_VertexCount;
    desc.numTriangles = m_IndexCount / 3;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = m_Positions.data();
    desc.triangles = m_Indices.data();
    desc.flags = PhysicsKit::kClothMesh16BitIndices | (tearable ? PhysicsKit::kClothMeshTearable : 0u);
    desc.vertexMasses = nullptr;
    desc.vertexFlags = nullptr;
    desc.weldingDistance = 0.0f;
    desc.numHierarchyLevels = 0;

    // The stream only carries the cooked data from the cooker to the SDK and is deleted on every
    // path.
    MemoryStream* stream = KAVRA_NEW(MemoryStream, kMemPhysics)(0u);
    PhysicsKit::ClothMesh* mesh = nullptr;
    if (PhysicsKit::CookClothMesh(desc, *stream))
    {
        // Without an SDK the result is null and nothing is logged; the message below is for a
        // failed cooking only.
        if (PhysicsKit::Sdk* sdk = GetPhysicsSDK())
            mesh = sdk->CreateClothMesh(*stream);
    }
    else
        LogEngineMessage("Failed cooking cloth", 0, "", __LINE__, kLogError, GetInstanceID());
    KAVRA_DELETE(stream, kMemPhysics);
    return mesh;
}

void Cloth::FillClothDescriptor(PhysicsKit::ClothDesc& desc, bool tearable)
{
    // 1. The receive buffers.
    PhysicsKit::MeshData& meshData = desc.meshData;
    // The descriptor carries raw addresses of this object's buffers and counters. Resizing one of
    // those arrays can move its storage and leave the descriptor pointing at the old place.
    meshData.verticesPosBegin = m_Positions.data();
    meshData.verticesNormalBegin = m_Normals.empty() ? nullptr : m_Normals.data();
    meshData.verticesPosByteStride = 12;
    meshData.verticesNormalByteStride = 12;
    // The maximum is the full capacity, with the room for torn vertices, not the number in use.
    meshData.maxVertices = uint32_t(m_Positions.size());
    meshData.numVerticesPtr = &m_ReportedVertexCount;
    meshData.indicesBegin = m_Indices.data();
    meshData.indicesByteStride = 2;
    meshData.maxIndices = uint32_t(m_Indices.size());
    meshData.numIndicesPtr = &m_ReportedIndexCount;
    meshData.flags = PhysicsKit::kMeshData16BitIndices;
    if (!m_ParentIndices.empty())
    {
        meshData.parentIndicesBegin = m_ParentIndices.data();
        meshData.parentIndicesByteStride = 2;
        meshData.maxParentIndices = uint32_t(m_ParentIndices.size());
        meshData.numParentIndicesPtr = &m_ReportedParentIndexCount;
    }
    // 2.-4.
    desc.collisionGroup = uint16_t(GetGameObject().GetLayer());
    // The mesh made here is not remembered in a member; ReleaseCloth gets it back from the kit
    // cloth. It is null when cooking fails.
    desc.clothMesh = CookClothMesh(tearable);
    desc.bendingStiffness = m_BendingStiffness;
    desc.stretchingStiffness = m_StretchingStiffness;
    desc.dampingCoefficient = m_Damping;
    desc.thickness = m_Thickness;
    desc.selfCollisionThickness = m_Thickness;
    desc.userData = this;
    // 5.
    auto setFlag = [&desc](uint32_t flag, bool on)
    { desc.flags = on ? (desc.flags | flag) : (desc.flags & ~flag); };
    // A stiffness or damping of zero switches the effect off by its flag, the same rule that
    // SetBendingStiffness and SetDamping follow on a live cloth.
    setFlag(PhysicsKit::kClothBending, m_BendingStiffness > 0.0f);
    setFlag(PhysicsKit::kClothDamping, m_Damping > 0.0f);
    setFlag(PhysicsKit::kClothGravity, m_UseGravity);
    setFlag(PhysicsKit::kClothSelfCollision, m_SelfCollision);
}

void Cloth::ProcessMeshData()
{
    // 1. Vertices made by tearing take their parents' UVs, colours and tangents. Only what fits the
    // buffers is taken.
    if (m_ReportedVertexCount > m_VertexCount)
    {
        const bool mapped = !m_VertexMap.empty();
        // With a map, new vertices go behind the mesh's own in the render buffers. In a mesh of 24
        // vertices merged into 8, simulated vertex 8 becomes render vertex 24.
        const size_t start = mapped ? m_VertexMap.size() : m_VertexCount;
        size_t n = m_ReportedVertexCount - m_VertexCount;
        // The inner minimum keeps the unsigned subtraction from wrapping when the count already
        // exceeds the buffer, in which case no room is left.
        n = std::min(n, m_Positions.size() - std::min<size_t>(m_Positions.size(), m_VertexCount));
        if (mapped)
            n = std::min(n, m_RenderPositions.size() - std::min(m_RenderPositions.size(), start));
        for (size_t k = 0; k < n; ++k)
        {
            const size_t vertex = m_VertexCount + k;
            if (mapped)
                m_VertexMap.push_back(uint16_t(vertex));
            if (vertex >= m_ParentIndices.size())
                continue;
            const size_t parent = m_ParentIndices[vertex];
            const size_t slot = start + k;
            auto copy = [parent, slot](auto& buffer)
            {
                if (parent < buffer.size() && slot < buffer.size())
                    buffer[slot] = buffer[parent];
            };
            copy(m_UV0);
            copy(m_UV1);
            copy(m_Colors);
            copy(m_Tangents);
        }
        // Advancing the counts by what was taken keeps the next call from handling the same
        // vertices twice.
        m_VertexCount += uint32_t(n);
        m_RenderVertexCount += uint32_t(n);
    }
    if (!m_VertexMap.empty())
    {
        // 2. The render vertices refreshed through the map, the new triangles appended.
        const size_t count = std::min({m_VertexMap.size(), m_RenderPositions.size(), m_RenderNormals.size()});
        for (size_t i = 0; i < count; ++i)
        {
            // Several render vertices can name one simulated vertex. They all receive the same
            // position, which keeps seams closed although their UVs differ.
            const uint16_t source = m_VertexMap[i];
            if (source < m_Positions.size())
                m_RenderPositions[i] = m_Positions[source];
            if (source < m_Normals.size())
                m_RenderNormals[i] = m_Normals[source];
        }
        if (m_ReportedIndexCount > m_IndexCount)
        {
            const size_t available = std::min<size_t>(m_ReportedIndexCount, m_Indices.size());
            size_t added = available > m_IndexCount ? available - m_IndexCount : 0;
            const size_t room =
                m_RenderIndices.size() > m_RenderIndexCount ? m_RenderIndices.size() - m_RenderIndexCount : 0;
            added = std::min(added, room);
            for (size_t k = 0; k < added; ++k)
                m_RenderIndices[m_RenderIndexCount + k] = m_Indices[m_IndexCount + k];
            m_RenderIndexCount += uint32_t(added);
            m_IndexCount += uint32_t(added);
        }
    }
    else if (m_ReportedIndexCount > m_IndexCount)
    {
        // 3.
        m_IndexCount = std::min<uint32_t>(m_ReportedIndexCount, uint32_t(m_Indices.size()));
        m_RenderIndexCount = m_IndexCount;
    }
}

// Step and suspension ---------------------------------------------------------------------------------------
void Cloth::FixedUpdate()
{
    if (m_Cloth != nullptr)
    {
        Vector3f random;
        for (int c = 0; c < 3; ++c)
        {
            // The low 23 bits divided by 2^23 give a fraction from 0 up to, but not including, 1.
            // The generator advances three times per step even with a random acceleration of zero,
            // and all cloths draw from the same sequence.
            const float f = float(NextRandom() & 0x7FFFFFu) / 8388608.0f;
            const float r = m_RandomAcceleration[c];
            // This equals r * (1 - 2f), which spreads the value between -r and r: for r = 2, f = 0
            // gives 2 and f = 0.25 gives 1.5 - 0.5 = 1.
            random[c] = r * (1.0f - f) - r * f;
        }
        const Vector3f acceleration = m_ExternalAcceleration + random;
        m_Cloth->SetExternalAcceleration({acceleration.x, acceleration.y, acceleration.z});
        m_PendingVertexChange = true;
        // A suspended cloth must not be woken by a changed setting. The change mark is cleared
        // below all the same, because ResumeSimulation does its own waking.
        if (m_Changed && !m_Suspended)
            m_Cloth->WakeUp(kWakeCounter);
    }
    m_Changed = false;
}

void Cloth::SuspendSimulation()
{
    // A cloth that already sleeps is not marked as suspended, so resuming later does not wake one
    // that had come to rest by itself.
    if (m_Cloth != nullptr && !m_Cloth->IsSleeping())
    {
        m_Suspended = true;
        m_Cloth->PutToSleep();
    }
}

void Cloth::ResumeSimulation()
{
    if (m_Suspended)
    {
        m_Suspended = false;
        if (m_Cloth != nullptr)
            m_Cloth->WakeUp(kWakeCounter);
    }
}

void Cloth::ApplySuspendCount()
{
    if (m_Cloth == nullptr)
        return;
    // Calling this repeatedly is harmless: suspending skips a sleeping cloth, and resuming skips
    // one that was not suspended here.
    if (m_SuspendCount != 0)
        SuspendSimulation();
    else
        ResumeSimulation();
}

void Cloth::AdjustSuspendCount(bool add)
{
    // A removal without a matching addition is ignored, so the count stays at zero or above.
    if (add)
        ++m_SuspendCount;
    else if (m_SuspendCount > 0)
        --m_SuspendCount;
    ApplySuspendCount();
}

void Cloth::CountDisabledState()
{
    // The marker makes the disabled state count once however often this runs. Loading a disabled
    // cloth twice leaves the count at 1, and enabling it brings it back to 0. If another reason is
    // still counted, the cloth stays paused.
    const bool disabled = !GetEnabled();
    if (disabled && !m_DisabledCounted)
        ++m_SuspendCount;
    else if (!disabled && m_DisabledCounted && m_SuspendCount > 0)
        --m_SuspendCount;
    m_DisabledCounted = disabled;
}

void Cloth::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    // The base has to store the new state first, because CountDisabledState reads it back through
    // GetEnabled.
    Super::SetEnabled(enabled);
    CountDisabledState();
    ApplySuspendCount();
}

void Cloth::ReleaseCloth()
{
    if (m_Cloth != nullptr)
    {
        // A scene released before the component took its cloths (and their meshes' references) with it.
        if (SceneIsAlive(m_ClothScene))
        {
            // The mesh is fetched while the cloth still exists, and released only after the cloth
            // that uses it.
            PhysicsKit::ClothMesh& mesh = m_Cloth->GetClothMesh();
            m_ClothScene->ReleaseCloth(*m_Cloth);
            GetPhysicsSDK()->ReleaseClothMesh(mesh);
        }
        // Clearing both pointers makes a second call skip the release, which matters because
        // deactivation and the destructor both end up here.
        m_Cloth = nullptr;
        m_ClothScene = nullptr;
    }
    // The suspend count is deliberately not among the values cleared: its reasons outlast the kit
    // cloth, and OnAfterLoad applies them to the next one.
    m_Suspended = false;
    m_VertexCount = 0;
    m_ReportedVertexCount = 0;
    m_RenderVertexCount = 0;
    m_IndexCount = 0;
    m_ReportedIndexCount = 0;
    m_RenderIndexCount = 0;
}

void Cloth::Deactivate(int operation)
{
    Super::Deactivate(operation);
    ReleaseCloth();
}

void Cloth::OnAfterLoad(int awakeMode)
{
    // 1.
    if (m_Cloth != nullptr)
    {
        // Passing the fields through their own setters checks the loaded values and pushes them to
        // the kit. The setters therefore have to forward a value even when it equals the stored
        // one.
        SetThickness(m_Thickness);
        SetBendingStiffness(m_BendingStiffness);
        SetStretchingStiffness(m_StretchingStiffness);
        SetDamping(m_Damping);
        SetUseGravity(m_UseGravity);
        SetSelfCollision(m_SelfCollision);
    }
    // 2.
    Super::OnAfterLoad(awakeMode);
    // 3.
    if (IsActive())
    {
        // The mark makes the next FixedUpdate wake the cloth, unless it is suspended.
        if (m_Cloth != nullptr)
            m_Changed = true;
        else
            CreateCloth();
    }
    else
        ReleaseCloth();
    // 4. A cloth read disabled counts that as one reason to pause, as disabling it would.
    CountDisabledState();
    // This comes after CreateCloth so that a newly made cloth is put to sleep too when reasons to
    // pause already exist.
    if (!GetEnabled() || m_SuspendCount != 0)
        SuspendSimulation();
}

// Setters ---------------------------------------------------------------------------------------------------
void Cloth::SetThickness(float value)
{
    value = AtLeastPositive(value, GetInstanceID());
    // Only a real change sets the mark, so assigning the same value again does not wake a resting
    // cloth.
    if (value != m_Thickness)
    {
        m_Thickness = value;
        m_Changed = true;
    }
    if (m_Cloth != nullptr)
    {
        // One setting drives both thicknesses, as in FillClothDescriptor; changing only one would
        // make a live cloth differ from a newly created one.
        m_Cloth->SetThickness(value);
        m_Cloth->SetSelfCollisionThickness(value);
    }
}

void Cloth::SetBendingStiffness(float value)
{
    // The checks run from the inside out: -0.5 and NaN become 0, and 1.5 becomes 1.
    value = AtMostOne(NotNegative(value, GetInstanceID()), GetInstanceID());
    if (value != m_BendingStiffness)
    {
        m_BendingStiffness = value;
        m_Changed = true;
    }
    if (m_Cloth != nullptr)
    {
        // Zero is not sent as a coefficient; clearing the flag turns bending off. For a positive
        // value the coefficient is set before the flag goes on.
        if (value > 0.0f)
        {
            m_Cloth->SetBendingStiffness(value);
            SetKitFlag(PhysicsKit::kClothBending, true);
        }
        else
            SetKitFlag(PhysicsKit::kClothBending, false);
    }
}

void Cloth::SetStretchingStiffness(float value)
{
    // Unlike bending and damping, stretching has no flag to switch it off, and zero is raised to
    // the smallest positive value.
    value = AtMostOne(AtLeastPositive(value, GetInstanceID()), GetInstanceID());
    if (value != m_StretchingStiffness)
    {
        m_StretchingStiffness = value;
        m_Changed = true;
    }
    if (m_Cloth != nullptr)
        m_Cloth->SetStretchingStiffness(value);
}

void Cloth::SetDamping(float value)
{
    value = AtMostOne(NotNegative(value, GetInstanceID()), GetInstanceID());
    if (value != m_Damping)
    {
        m_Damping = value;
        m_Changed = true;
    }
    if (m_Cloth != nullptr)
    {
        if (value > 0.0f)
        {
            m_Cloth->SetDampingCoefficient(value);
            SetKitFlag(PhysicsKit::kClothDamping, true);
        }
        else
            SetKitFlag(PhysicsKit::kClothDamping, false);
    }
}

void Cloth::SetUseGravity(bool value)
{
    if (value != m_UseGravity)
    {
        m_UseGravity = value;
        m_Changed = true;
    }
    // Sent even when the value is unchanged, because OnAfterLoad relies on this call to bring the
    // live cloth's flag in line with the loaded field.
    SetKitFlag(PhysicsKit::kClothGravity, value);
}

void Cloth::SetSelfCollision(bool value)
{
    if (value != m_SelfCollision)
    {
        m_SelfCollision = value;
        m_Changed = true;
    }
    SetKitFlag(PhysicsKit::kClothSelfCollision, value);
}
} // namespace Kavra
